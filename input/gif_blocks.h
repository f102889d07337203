// The block structure of GIF87a and GIF89a files: the header with the
// logical screen and its colour table, and the blocks in front of each image
// (extensions, the graphic control extension, the image descriptor and its
// local table). Bytes come from the shared read block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_buffer.h"

// Colours in a palette's order: blue, green, red, alpha.
using GifColourTable = InputColours;

struct GifScreen {
  uint16_t Width = 0;
  uint16_t Height = 0;
  // Codes up to it are single pixels: 2^(n+1) - 1 from the size field of the
  // screen flags, which counts even when no global table follows.
  uint16_t RootMask = 0;
};

// Disposal methods: what becomes of an image's rectangle before the next
// image is drawn. Methods 4 to 7 are undefined and act like 0.
inline constexpr uint8_t kGifDisposalNone = 0;
inline constexpr uint8_t kGifDisposalLeave = 1;
inline constexpr uint8_t kGifDisposalClear = 2;    // back to transparent
inline constexpr uint8_t kGifDisposalRestore = 3;  // back to what it was before the image

// A graphic control extension: it applies to the next image only.
struct GifControl {
  uint8_t Disposal = kGifDisposalNone;
  bool UserInput = false;
  bool Transparent = false;
  uint16_t Delay = 0;  // in 1/100 s
  uint8_t TransparentIndex = 0;
};

struct GifImage {
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  bool Interlaced = false;
  uint16_t RootMask = 0;       // the local table's when there is one
  uint32_t LocalEntries = 0;   // 0: no local table
  GifColourTable LocalTable{};
  GifControl Control;
};

// Signature (at offset 0, or at 128 behind a header of another program),
// logical screen, and the global colour table into `palette`. Leaves the
// read position at the first block.
GifScreen ReadGifScreen(const std::string& fileName, InputColours& palette);

// Reads the blocks from the read position up to and including the next
// image descriptor and its local table; the read position is then at the
// image's LZW minimum code size. Extensions are passed over sub-block by
// sub-block; a graphic control extension fills image.Control. False at the
// trailer. An unknown extension label writes a line when `reportUnknown`;
// an unknown block introducer ends the run with three lines.
bool ReadToNextImage(const std::string& fileName, bool reportUnknown, const GifScreen& screen, GifImage& image);

// Passes over image data sub-blocks from the read position up to the
// terminator or the end of the file.
void SkipGifSubBlocks();

// The delay (1/100 s) of each image of the current input file, in file
// order, at most `most` of them, found by walking the blocks from offset 0
// without decoding. The walk stops quietly at the trailer, at the end of the
// file and at anything that is not a block; an image counts once its
// descriptor is complete. Empty for a file that is not a GIF.
std::vector<uint16_t> WalkGifImageDelays(uint32_t most);
