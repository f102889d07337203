#include "input/bmp_run_length.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/input_buffer.h"
#include "input/pixel_rows.h"

namespace {

constexpr size_t kChunkBytes = 16384;
// A code is two bytes: a count and a value. A count of 0 makes the value an
// escape: these three, or the length of an absolute run.
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfPicture = 1;
constexpr uint8_t kDelta = 2;  // followed by two bytes: columns right, rows up

// The compressed bytes, taken from the read block a chunk at a time.
struct CodeStream {
  std::vector<uint8_t> Chunk = std::vector<uint8_t>(kChunkBytes);
  size_t Position = 0;
  size_t Fill = 0;
};

uint8_t NextByte(const std::string& fileName, CodeStream& stream) {
  if (stream.Position == stream.Fill) {
    stream.Fill = ReadBufferedUpTo(stream.Chunk.data(), stream.Chunk.size());
    stream.Position = 0;
    if (stream.Fill == 0) PictureEndsEarly(fileName);
  }
  return stream.Chunk[stream.Position++];
}

void TakeBytes(const std::string& fileName, CodeStream& stream, uint8_t* target, size_t count) {
  while (count > 0) {
    if (stream.Position == stream.Fill) {
      target[0] = NextByte(fileName, stream);
      ++target;
      --count;
      continue;
    }
    const size_t taken = std::min(count, stream.Fill - stream.Position);
    std::memcpy(target, stream.Chunk.data() + stream.Position, taken);
    stream.Position += taken;
    target += taken;
    count -= taken;
  }
}

// Where the next pixel goes: x may run past the right edge, whose pixels are
// dropped; y counts rows from the bottom.
struct Cursor {
  uint64_t X = 0;
  uint64_t Y = 0;
};

// The pixels of a run that fall inside the row.
uint32_t PixelsInside(const Cursor& at, uint32_t count, uint32_t width) {
  if (at.X >= width) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(count, width - at.X));
}

// A run of one value; 4-bit runs alternate the value's high and low index.
void PutRun(uint8_t* row, const Cursor& at, uint32_t count, uint8_t value, uint32_t bitsPerIndex, uint32_t width) {
  const uint32_t inside = PixelsInside(at, count, width);
  if (inside == 0) return;
  uint8_t* target = row + at.X;
  if (bitsPerIndex == 8) {
    std::memset(target, value, inside);
    return;
  }
  const uint8_t pair[2] = {static_cast<uint8_t>(value >> 4), static_cast<uint8_t>(value & 0x0F)};
  for (uint32_t i = 0; i < inside; ++i) target[i] = pair[i & 1];
}

}  // namespace

void DecodeBmpRunLength(const std::string& fileName, uint32_t bitsPerIndex, PictureBuffer& buffer) {
  const uint32_t width = buffer.BytesPerRow;
  const uint32_t rows = buffer.RowCount;
  CodeStream stream;
  Cursor at;
  std::array<uint8_t, 256> absolute{};  // the stored bytes of one absolute run
  std::array<uint8_t, 256> indices{};   // and its indices
  while (at.Y < rows) {
    uint8_t* row = buffer.Rows[rows - 1 - at.Y];
    const uint8_t count = NextByte(fileName, stream);
    const uint8_t value = NextByte(fileName, stream);
    if (count > 0) {
      PutRun(row, at, count, value, bitsPerIndex, width);
      at.X += count;
    } else if (value == kEndOfLine) {
      at = {0, at.Y + 1};
    } else if (value == kEndOfPicture) {
      break;
    } else if (value == kDelta) {
      at.X += NextByte(fileName, stream);
      at.Y += NextByte(fileName, stream);
    } else {
      // An absolute run of `value` indices, its bytes padded to an even count.
      const size_t storedBytes = bitsPerIndex == 8 ? value : (value + 1u) / 2;
      TakeBytes(fileName, stream, absolute.data(), storedBytes + storedBytes % 2);
      const uint8_t* source = absolute.data();
      if (bitsPerIndex == 4) {
        UnpackIndexRow(absolute.data(), value, 4, indices.data());
        source = indices.data();
      }
      std::memcpy(row + std::min<uint64_t>(at.X, width), source, PixelsInside(at, value, width));
      at.X += value;
    }
  }
}
