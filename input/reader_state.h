// What a reader hands back about the picture it read.
#pragma once

#include <cstdint>

// How a reader stored the pixels of the buffer it filled.
enum PixelLayoutCode : int16_t {
  kLayoutIndexed = 1,     // 1 byte, an index into the reader's palette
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
