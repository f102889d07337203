#include "input/ani_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kHeaderSize = 26;
constexpr size_t kWidthOffset = 12;    // word: pixels
constexpr size_t kHeightOffset = 14;   // word: rows
constexpr size_t kColoursOffset = 16;  // word: 256 or 32768
constexpr uint32_t kIndexedColours = 256;
constexpr uint32_t kPacked15Colours = 32768;

enum AniChunkType : uint8_t {
  kChunkEndOfFrame = 1,
  kChunkFullPicture = 3,
  kChunkDifference = 9,
};

// Chunk types this reader does not take: each ends the run with its name.
std::string_view UnreadChunkName(uint8_t type) {
  switch (type) {
    case 0:  return "chunk=difference";
    case 2:  return "chunk=palette";
    case 4:  return "frame time";
    case 5:  return "sound file";
    case 6:  return "sound play";
    case 7:  return "volume set";
    case 10: return "loop def";
    case 11: return "event trigger";
    case 12: return "frame info";
    case 13: return "repeated sound play";
    case 14: return "animation memo";
    default: return {};
  }
}

struct AniPicture {
  PictureBuffer& Buffer;
  uint32_t Width;       // pixels
  uint32_t PixelBytes;  // 1 or 2
};

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

int16_t TakeSignedWord() {
  std::array<uint8_t, 2> bytes{};
  ReadBuffered(bytes.data(), bytes.size());
  return static_cast<int16_t>(Word(bytes.data()));
}

uint8_t TakeByte() {
  uint8_t byte = 0;
  ReadBuffered(&byte, 1);
  return byte;
}

// Full picture: W and H, then per row run-length words until W pixels are
// filled: f >= 0 is followed by f + 1 pixels, f < 0 by one pixel used 1 - f
// times. Rows and columns beyond the header's size have no place and are
// dropped.
void DecodeFullPicture(const AniPicture& picture) {
  const uint32_t rowWidth = static_cast<uint16_t>(TakeSignedWord());
  const uint32_t rows = static_cast<uint16_t>(TakeSignedWord());
  const uint32_t unit = picture.PixelBytes;
  std::vector<uint8_t> row(size_t{rowWidth} * unit);
  const size_t keptBytes = size_t{std::min(rowWidth, picture.Width)} * unit;
  for (uint32_t y = 0; y < rows; ++y) {
    uint32_t x = 0;
    while (x < rowWidth) {
      const int32_t f = TakeSignedWord();
      const uint32_t count = f >= 0 ? static_cast<uint32_t>(f) + 1 : static_cast<uint32_t>(1 - f);
      if (count > rowWidth - x) EndRunWithMessage("Error! Too many bytes read in.");
      uint8_t* at = row.data() + size_t{x} * unit;
      if (f >= 0) {
        ReadBuffered(at, size_t{count} * unit);
      } else {
        ReadBuffered(at, unit);
        for (size_t i = unit; i < size_t{count} * unit; ++i) at[i] = at[i - unit];
      }
      x += count;
    }
    // A chunk of width 0 has no row storage at all: nothing to copy.
    if (y < picture.Buffer.RowCount && keptBytes > 0) std::memcpy(picture.Buffer.Rows[y], row.data(), keptBytes);
  }
}

// Exclusive-or of `bytes` into the row at byte x; what falls past the row is dropped.
void XorInto(uint8_t* row, uint64_t x, uint32_t rowBytes, const uint8_t* bytes, uint64_t count) {
  if (row == nullptr || x >= rowBytes) return;
  const uint64_t kept = std::min<uint64_t>(count, rowBytes - x);
  for (uint64_t i = 0; i < kept; ++i) row[x + i] ^= bytes[i];
}

// Difference: words of -s (skip s rows), c > 0 (a row of c packets) or 0
// (the end). A packet is a skip byte in pixels and a signed count n: n > 0
// pixels follow, or for n < 0 one pixel used -n times; each is combined with
// the picture by exclusive-or.
void DecodeDifference(const AniPicture& picture) {
  const uint32_t unit = picture.PixelBytes;
  const uint32_t rowBytes = picture.Buffer.BytesPerRow;
  std::vector<uint8_t> pixels(size_t{128} * unit);
  int64_t y = 0;
  for (;;) {
    const int32_t word = TakeSignedWord();
    if (word == 0) return;
    if (word < 0) {
      y -= word;
      continue;
    }
    uint8_t* row = y < picture.Buffer.RowCount ? picture.Buffer.Rows[y] : nullptr;
    uint64_t x = 0;
    for (int32_t p = 0; p < word; ++p) {
      x += uint64_t{TakeByte()} * unit;
      const int32_t n = static_cast<int8_t>(TakeByte());
      const uint32_t count = static_cast<uint32_t>(n >= 0 ? n : -n);
      if (n >= 0) {
        ReadBuffered(pixels.data(), size_t{count} * unit);
      } else {
        ReadBuffered(pixels.data(), unit);
        for (size_t i = unit; i < size_t{count} * unit; ++i) pixels[i] = pixels[i - unit];
      }
      XorInto(row, x, rowBytes, pixels.data(), uint64_t{count} * unit);
      x += uint64_t{count} * unit;
    }
    ++y;
  }
}

// Takes chunks until one completes the frame.
void DecodeFrame(const AniPicture& picture, bool firstFrame) {
  for (bool firstChunk = true;; firstChunk = false) {
    const uint8_t type = TakeByte();
    if (firstFrame && firstChunk && type != kChunkFullPicture) {
      EndRunWithMessage("Error! This shouldn't be in frame 0");
    }
    switch (type) {
      case kChunkFullPicture: DecodeFullPicture(picture); return;
      case kChunkDifference:  DecodeDifference(picture); return;
      case kChunkEndOfFrame:  return;
      default: {
        const std::string_view name = UnreadChunkName(type);
        if (!name.empty()) EndRunWithMessage(name);
        return;  // any other type completes the frame
      }
    }
  }
}

}  // namespace

PictureRead ReadAniFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer) {
  std::array<uint8_t, kHeaderSize> header{};
  ReadPictureBytes(fileName, header.data(), header.size());
  const uint32_t width = Word(header.data() + kWidthOffset);
  const uint32_t height = Word(header.data() + kHeightOffset);
  const uint32_t colours = Word(header.data() + kColoursOffset);
  if (colours != kIndexedColours && colours != kPacked15Colours) {
    EndRunWithMessage("Error: Can't read " + std::to_string(colours) + "-color ANIs.");
  }
  if (width == 0 || height == 0) FatalError(fileName + " has a width or height of 0.");
  const PixelLayoutCode layout = colours == kIndexedColours ? kLayoutIndexed : kLayoutPacked15;
  const uint32_t pixelBytes = layout == kLayoutIndexed ? 1 : 2;
  AllocPicture(buffer, width * pixelBytes, height);

  const AniPicture picture{buffer, width, pixelBytes};
  for (uint32_t i = 0; i <= frame; ++i) DecodeFrame(picture, i == 0);
  return {static_cast<int32_t>(width), static_cast<int32_t>(height), layout};
}
