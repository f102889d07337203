// The headers at the start of a BMP or DIB file: the 14-byte file header and
// an information header of 12 bytes (OS/2 1.x) or 40, 52, 56, 64 (OS/2 2.x),
// 108 or 124 bytes, and the checks of what they say.
#pragma once

#include <cstdint>
#include <string>

#include "input/bmp_masks.h"

inline constexpr uint32_t kBmpFileHeaderBytes = 14;
inline constexpr uint32_t kOs2HeaderBytes = 12;     // 16-bit width and height, 3-byte colour table entries
inline constexpr uint32_t kOs2LongHeaderBytes = 64;  // the 40-byte fields and OS/2 fields of its own

enum BmpCompression : uint32_t {
  kBmpUncompressed = 0,
  kBmpRunLength8 = 1,
  kBmpRunLength4 = 2,
  kBmpBitFields = 3,     // red, green and blue masks
  kBmpJpeg = 4,
  kBmpPng = 5,
  kBmpAlphaBitFields = 6,  // red, green, blue and alpha masks
};

struct BmpHeader {
  uint32_t DataOffset = 0;    // file offset of the pixel data
  uint32_t HeaderSize = 0;    // bytes of the information header
  int32_t Width = 0;
  int32_t Height = 0;         // negative when the top row is stored first
  uint16_t Planes = 0;
  uint16_t BitsPerPixel = 0;
  uint32_t Compression = kBmpUncompressed;
  uint32_t ImageSize = 0;     // bytes of pixel data, or 0
  uint32_t ColoursUsed = 0;   // colour table entries, 0 for all
  uint32_t MasksInHeader = 0; // how many of the masks below the header holds (0, 3 or 4)
  BmpMasks Masks;             // red, green, blue, alpha, as far as the header holds them
};

// Reads both headers, leaving the read position right after them. A file
// that is not a BMP, or has an information header of a size no writer uses,
// ends the run before anything else is read.
BmpHeader ReadBmpHeaders(const std::string& fileName);
// Planes, bits per pixel and compression: the run ends, naming the file,
// for a picture that cannot be read.
void CheckBmpHeader(const std::string& fileName, const BmpHeader& header);

// The masks of a picture stored in bit fields: those the information header
// holds, and after it those it has no room for (three masks for compression
// 3, four for 6). Leaves the read position after them.
BmpMasks ReadBmpMasks(const std::string& fileName, const BmpHeader& header);

bool IsRunLength(const BmpHeader& header);
bool HasBitFields(const BmpHeader& header);
// Rows stored, whichever way round.
uint32_t RowCountOf(int32_t height);
