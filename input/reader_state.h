// What the last loaded picture left behind, shared by every reader.
#pragma once

#include <array>
#include <cstdint>

// How a reader stored the pixels of the buffer it filled.
enum PixelLayoutCode : int16_t {
  kLayoutIndexed = 1,     // 1 byte, an InputPalette index
  kLayoutPacked15 = 2,    // 2 bytes, a 15-bit word
  kLayoutBgr = 3,         // 3 bytes, blue, green, red
  kLayoutBgra = 4,        // 4 bytes, blue, green, red, alpha
};

// 256 entries of blue, green, red, alpha. Entries a file does not define keep
// what an earlier picture left there.
extern std::array<std::array<uint8_t, 4>, 256> InputPalette;
extern bool PictureIsColourMapped;
extern int32_t LastPictureWidth;
extern int32_t LastPictureHeight;

// False while the picture being composed may hold pixels that are not opaque,
// so shifting and rotation weigh colours by alpha. The composition sets it for
// each layer; a reader of 32-bit pictures clears it.
extern bool OpaquePicture;
