// Composing one output frame from the layers.
#pragma once

#include <cstdint>

#include "driver/picture_buffer.h"

// Inclusive rectangle of CurrentFrame that was drawn into.
struct DrawnRectangle {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = -1;
  int32_t Bottom = -1;
};

extern PictureBuffer CurrentFrame;
extern DrawnRectangle DrawnRect;
// OpaquePicture is declared in input/reader_state.h (readers clear it).

// Composes output frame OutputFrameIndex (driver/frame_loop.h) into CurrentFrame.
void ComposeFrame();
