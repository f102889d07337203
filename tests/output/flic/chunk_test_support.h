// Frames, a spool reader and an independent decoder for the chunk encoder
// tests. The decoder follows the chunk layouts of the flic format and checks
// every count against what remains, so a layout fault shows as an error
// text instead of a wrong picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_buffer.h"
#include "output/flic/chunk_spool.h"

// A frame of `rows` rows of `bytesPerRow` bytes that owns its storage and
// lends it out as a PictureBuffer.
struct TestFrame {
  TestFrame(uint32_t bytesPerRow, uint32_t rows, uint8_t fill = 0);
  TestFrame(const TestFrame& other);
  TestFrame& operator=(const TestFrame& other);

  uint8_t* Row(uint32_t y) { return Bytes.data() + static_cast<size_t>(y) * Picture.BytesPerRow; }
  const uint8_t* Row(uint32_t y) const { return Bytes.data() + static_cast<size_t>(y) * Picture.BytesPerRow; }
  bool operator==(const TestFrame& other) const { return Bytes == other.Bytes; }

  std::vector<uint8_t> Bytes;
  std::vector<uint8_t*> RowPointers;
  PictureBuffer Picture;

 private:
  void PointRows();
};

// Everything the spool holds, from memory and the spill file; empties it.
std::vector<uint8_t> DrainToBytes(ChunkSpool& spool);

// Each applies chunk data to `frame` and returns "" or what is wrong.
std::string DecodeByteRun(const std::vector<uint8_t>& data, TestFrame& frame);
std::string DecodePixelRun(const std::vector<uint8_t>& data, uint32_t bytesPerPixel, TestFrame& frame);
std::string DecodeLineDelta(const std::vector<uint8_t>& data, TestFrame& frame);
// WORD_DELTA and PIXEL_DELTA data start after the count of rows with packets,
// which the writer puts in front; it is passed here.
std::string DecodeWordDelta(uint16_t rowsWithPackets, const std::vector<uint8_t>& data, TestFrame& frame);
std::string DecodePixelDelta(uint16_t rowsWithPackets, const std::vector<uint8_t>& data, uint32_t bytesPerPixel,
                             TestFrame& frame);
