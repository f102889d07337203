// One MindImage RLE file per output frame: a text format of 64 grey levels,
// run-length coded with references to the 30 most recent runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/frame_source.h"

inline constexpr size_t kMindImageLineLength = 75;
inline constexpr uint32_t kRecentPairLimit = 30;
inline constexpr uint32_t kMindImageLongestRun = 94;  // count characters run from ' ' + 1 to '~'

struct MindImagePair {
  uint8_t Value = 0;  // grey level 0..63
  uint8_t Count = 0;  // 1..94
};

// The text as it is made. Every data character joins the checksum.
struct MindImageCoder {
  std::string Text;  // finished lines, each ended by a line feed, not yet written
  std::string Line;  // the data line being filled, at most 75 characters
  uint32_t Checksum = 0;
  std::array<MindImagePair, kRecentPairLimit> RecentPairs{};  // oldest first
  uint32_t PairCount = 0;
  uint8_t RunValue = 0;
  uint32_t RunCount = 0;  // 0 before the first pixel
};

// True for the sizes the format can describe: 64, 128, 256 or 512.
bool IsMindImageSide(uint32_t side);
// The first line, then the width and height characters.
void StartMindImage(MindImageCoder& coder, uint32_t width, uint32_t height);
// Adds a row of grey levels; runs go on from one row into the next.
void AppendMindImageRow(MindImageCoder& coder, const uint8_t* row, uint32_t width);
// Closes the last run and ends the text with the checksum character.
void FinishMindImage(MindImageCoder& coder);

// Writes output frame `frameIndex` of grey levels 0..63 (the grey palette's
// indices), OutputWidth x OutputHeight, each side 64, 128, 256 or 512.
void WriteMindImage(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t frameIndex, const FrameNames& names);
