// Composing one output frame from the layers.
#pragma once

#include <cstdint>

#include "driver/picture_buffer.h"

// Inclusive rectangle of CurrentFrame that was drawn into; (-1, -1, -1, -1)
// when nothing was. The composition keeps it inside the frame.
struct DrawnRectangle {
  int32_t Left = -1;
  int32_t Top = -1;
  int32_t Right = -1;
  int32_t Bottom = -1;
};

extern PictureBuffer CurrentFrame;
extern DrawnRectangle DrawnRect;
// OpaquePicture is declared in input/reader_state.h (readers clear it).

// Size in pixels of the layer picture being worked on. The layer's geometric
// steps (scaling, rotation, shifting) read and update it.
extern int32_t PictureWidth;
extern int32_t PictureHeight;

// Size and pixel form of a picture the composition works on.
struct PictureShape {
  int32_t Width = 0;
  int32_t Height = 0;
  bool ColourMapped = false;  // 1 byte per pixel, an InputPalette index
};

// Loads entry `index` of the current layer's current group into an empty
// buffer and sets LastPictureWidth, LastPictureHeight and
// PictureIsColourMapped, as LoadPicture does.
using PictureLoader = void (*)(uint32_t index, PictureBuffer& buffer);

// Composes output frame OutputFrameIndex (driver/frame_loop.h) into
// CurrentFrame, loading pictures with LoadPicture. CurrentFrame must be empty
// (the previous frame was handed on or released).
void ComposeFrame();
// The same for any frame and loader.
void ComposeFrameFrom(uint32_t frame, PictureLoader load);
