// What a reader hands back, and what loaded pictures leave behind for the
// later ones: the palette entries.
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

// What a reader hands back about the picture it filled the buffer with.
struct PictureRead {
  int32_t Width = 0;
  int32_t Height = 0;
  PixelLayoutCode Layout = kLayoutBgra;
  // Pixels or palette entries with alpha: the picture may not be opaque, so
  // shifting and rotation must weigh colours by alpha.
  bool MayBeTransparent = false;
};

// 256 entries of blue, green, red, alpha. Entries a file does not define keep
// what an earlier picture left there.
extern std::array<std::array<uint8_t, 4>, 256> InputPalette;
