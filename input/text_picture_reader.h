// Text pictures (TXT, SIG): the first line of a text file, drawn in one of
// the two built-in fonts on a transparent background.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/reader_state.h"

// How the text is drawn: the channel group's TextFont and TextColour.
struct TextStyle {
  uint8_t Font = 0;                          // 0 small, anything else large
  std::array<uint8_t, 4> Ink{0, 0, 0, 255};  // blue, green, red, alpha
};

// Reads the first line of the current input file (InputBuffer, at offset 0)
// and draws it into an empty buffer of 4-byte pixels.
PictureRead ReadTextPicture(const TextStyle& style, PictureBuffer& buffer);
// The size the drawn line takes.
PictureShape ReadTextPictureSize(const TextStyle& style);
