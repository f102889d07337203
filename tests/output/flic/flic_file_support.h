// A whole flic file taken apart and played back, for the writer tests: every
// size and count is checked against what remains, so a layout fault shows as
// an error text instead of a wrong picture. Decoding reuses the chunk
// decoders of chunk_test_support.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/flic/chunk_test_support.h"
#include "output/flic/flic_format.h"

struct FlicChunkRecord {
  uint16_t Type = 0;
  std::vector<uint8_t> Data;  // after the chunk header
};

struct FlicFrameRecord {
  uint32_t Offset = 0;  // in the file
  FrameHeader Header;
  std::vector<FlicChunkRecord> Chunks;
};

struct FlicFileRecord {
  FlicHeader Header;
  std::vector<FlicFrameRecord> Frames;  // every frame in the file, the ring frame included
};

// "" or what is wrong with the layout.
std::string ReadFlicFile(const std::string& bytes, FlicFileRecord& file);

struct PlayedFlic {
  std::vector<TestFrame> Pictures;     // the picture after each frame, the ring frame's last
  std::array<uint8_t, 768> Palette{};  // red, green, blue as the colour chunk holds them
};

// Plays every frame from a black picture; "" or what is wrong.
std::string PlayFlic(const FlicFileRecord& file, PlayedFlic& played);

// The chunk types of each frame, e.g. "4 15|7|-|12" ("-": empty frame).
std::string ChunkTypesOf(const FlicFileRecord& file);
