#include "input/flic_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/flic_frame_cache.h"
#include "input/reader_state.h"
#include "core/flic_format.h"


namespace {

constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kColour64Shift = 2;       // COLOR_64 components run 0..63
constexpr uint16_t kWordOpcodeMask = 0xC000; // WORD_DELTA: the two top bits tell a word's meaning
constexpr uint16_t kWordLastByte = 0x8000;   // 10: the low byte is the last byte of the row

// What one frame decode works on: the picture, the unit sizes and the names
// for messages.
struct FlicPicture {
  PictureBuffer& Buffer;
  uint32_t RowBytes;     // width x bytes per pixel
  uint32_t PixelBytes;   // depth / 8
  const std::string& FileName;
  uint32_t Frame;        // 0-based, for messages
  InputColours& Palette; // what colour chunks change
};

[[noreturn]] void DamagedFrame(const FlicPicture& picture, const std::string& fault) {
  FatalError(picture.FileName + " frame " + std::to_string(picture.Frame + 1) + ": " + fault);
}

// The data of one chunk, taken in order. Every take is checked against the
// chunk's end: a packet may not read the next chunk's bytes.
struct ChunkData {
  const uint8_t* At;
  const uint8_t* End;
  const FlicPicture& Picture;
};

const uint8_t* TakeBytes(ChunkData& data, size_t count) {
  if (static_cast<size_t>(data.End - data.At) < count) DamagedFrame(data.Picture, "a chunk ends inside its data.");
  const uint8_t* bytes = data.At;
  data.At += count;
  return bytes;
}

uint8_t TakeByte(ChunkData& data) { return *TakeBytes(data, 1); }
int8_t TakeSignedByte(ChunkData& data) { return static_cast<int8_t>(TakeByte(data)); }
uint16_t TakeWord(ChunkData& data) { return LoadFlicWord(TakeBytes(data, 2)); }

// The row at y, or nothing for a row outside the picture (its packets are
// read and dropped).
uint8_t* RowAt(const FlicPicture& picture, int64_t y) {
  if (y < 0 || y >= picture.Buffer.RowCount) return nullptr;
  return picture.Buffer.Rows[y];
}

// Writes `count` units of `unit` bytes from `source` at byte x of a row of
// `limit` bytes; what falls past the row is dropped.
void PutUnits(uint8_t* row, uint64_t x, uint32_t limit, const uint8_t* source, uint32_t unit, uint32_t count) {
  if (row == nullptr || x >= limit) return;
  const uint64_t bytes = std::min<uint64_t>(uint64_t{unit} * count, limit - x);
  std::memcpy(row + x, source, bytes);
}

// Writes one unit `count` times, the same way.
void RepeatUnit(uint8_t* row, uint64_t x, uint32_t limit, const uint8_t* unitBytes, uint32_t unit, uint32_t count) {
  if (row == nullptr || x >= limit) return;
  const uint64_t bytes = std::min<uint64_t>(uint64_t{unit} * count, limit - x);
  if (unit == 1) {
    std::memset(row + x, unitBytes[0], bytes);
    return;
  }
  uint8_t* target = row + x;
  for (uint64_t i = 0; i < bytes; ++i) target[i] = unitBytes[i % unit];
}

// COLOR_256 and COLOR_64: packets of a skip and a count of red, green, blue
// triples. COLOR_256 starts from a cleared palette; COLOR_64 components are
// scaled up by 4. Entries past 255 have no place and are dropped.
void DecodeColours(ChunkData& data, bool colour64) {
  InputColours& palette = data.Picture.Palette;
  if (!colour64) {
    for (auto& entry : palette) entry = {0, 0, 0, 0};
  }
  const uint32_t packets = TakeWord(data) & 0xFF;
  const uint32_t shift = colour64 ? kColour64Shift : 0;
  uint32_t index = 0;
  for (uint32_t p = 0; p < packets; ++p) {
    index += TakeByte(data);
    uint32_t count = TakeByte(data);
    if (count == 0) count = kPaletteEntries;
    const uint8_t* triples = TakeBytes(data, size_t{3} * count);
    for (uint32_t i = 0; i < count && index + i < kPaletteEntries; ++i) {
      const uint8_t* rgb = triples + 3 * i;
      palette[index + i] = {static_cast<uint8_t>(rgb[2] << shift), static_cast<uint8_t>(rgb[1] << shift),
                            static_cast<uint8_t>(rgb[0] << shift), 255};
    }
    index += count;
  }
}

// BYTE_RUN and PIXEL_RUN: per row a packet count byte, then packets of n:
// n > 0 repeats one unit n times, n < 0 copies -n units.
void DecodeRuns(ChunkData& data, const FlicPicture& picture, uint32_t unit) {
  for (uint32_t y = 0; y < picture.Buffer.RowCount; ++y) {
    uint8_t* row = picture.Buffer.Rows[y];
    const uint32_t packets = TakeByte(data);
    uint64_t x = 0;
    for (uint32_t p = 0; p < packets; ++p) {
      const int32_t n = TakeSignedByte(data);
      if (n > 0) {
        RepeatUnit(row, x, picture.RowBytes, TakeBytes(data, unit), unit, static_cast<uint32_t>(n));
        x += uint64_t{unit} * static_cast<uint32_t>(n);
      } else {
        const uint32_t count = static_cast<uint32_t>(-n);
        PutUnits(row, x, picture.RowBytes, TakeBytes(data, size_t{unit} * count), unit, count);
        x += uint64_t{unit} * count;
      }
    }
  }
}

// COPY: every row raw.
void DecodeCopy(ChunkData& data, const FlicPicture& picture) {
  for (uint32_t y = 0; y < picture.Buffer.RowCount; ++y) {
    std::memcpy(picture.Buffer.Rows[y], TakeBytes(data, picture.RowBytes), picture.RowBytes);
  }
}

// LINE_DELTA: first row and row count words, then per row a packet count
// byte and packets of a skip byte (bytes) and n: n >= 0 copies n bytes,
// n < 0 repeats one byte -n times.
void DecodeLineDelta(ChunkData& data, const FlicPicture& picture) {
  const uint32_t firstRow = TakeWord(data);
  const uint32_t rows = TakeWord(data);
  for (uint32_t r = 0; r < rows; ++r) {
    uint8_t* row = RowAt(picture, int64_t{firstRow} + r);
    const uint32_t packets = TakeByte(data);
    uint64_t x = 0;
    for (uint32_t p = 0; p < packets; ++p) {
      x += TakeByte(data);
      const int32_t n = TakeSignedByte(data);
      if (n >= 0) {
        PutUnits(row, x, picture.RowBytes, TakeBytes(data, static_cast<size_t>(n)), 1, static_cast<uint32_t>(n));
        x += static_cast<uint32_t>(n);
      } else {
        RepeatUnit(row, x, picture.RowBytes, TakeBytes(data, 1), 1, static_cast<uint32_t>(-n));
        x += static_cast<uint32_t>(-n);
      }
    }
  }
}

// The packets of one row of WORD_DELTA (unit 2, skip in bytes) or
// PIXEL_DELTA (unit = a pixel, skip in pixels): n >= 0 copies n units, n < 0
// repeats one unit -n times.
void DecodeDeltaRow(ChunkData& data, uint8_t* row, uint32_t limit, uint32_t unit, uint32_t skipUnit,
                    uint32_t packets) {
  uint64_t x = 0;
  for (uint32_t p = 0; p < packets; ++p) {
    x += uint64_t{TakeByte(data)} * skipUnit;
    const int32_t n = TakeSignedByte(data);
    if (n >= 0) {
      const uint32_t count = static_cast<uint32_t>(n);
      PutUnits(row, x, limit, TakeBytes(data, size_t{unit} * count), unit, count);
      x += uint64_t{unit} * count;
    } else {
      const uint32_t count = static_cast<uint32_t>(-n);
      RepeatUnit(row, x, limit, TakeBytes(data, unit), unit, count);
      x += uint64_t{unit} * count;
    }
  }
}

// WORD_DELTA and PIXEL_DELTA: a count of rows that carry packets, then words
// before each such row: a negative word skips rows; a word with the top bits
// 10 (WORD_DELTA only) sets the last byte of an odd-length row; any other
// word is the row's packet count.
void DecodeDelta(ChunkData& data, const FlicPicture& picture, bool pixelUnits) {
  const uint32_t unit = pixelUnits ? picture.PixelBytes : 2;
  const uint32_t skipUnit = pixelUnits ? picture.PixelBytes : 1;
  // A WORD_DELTA line is whole words; an odd last byte has its own word.
  const uint32_t limit = pixelUnits ? picture.RowBytes : picture.RowBytes & ~1u;
  const uint32_t lines = TakeWord(data);
  int64_t y = 0;
  for (uint32_t line = 0; line < lines;) {
    const uint16_t word = TakeWord(data);
    if (!pixelUnits && (word & kWordOpcodeMask) == kWordLastByte) {
      uint8_t* row = RowAt(picture, y);
      if (row != nullptr && picture.RowBytes > 0) row[picture.RowBytes - 1] = static_cast<uint8_t>(word);
      continue;
    }
    if (static_cast<int16_t>(word) < 0) {
      y -= static_cast<int16_t>(word);
      continue;
    }
    DecodeDeltaRow(data, RowAt(picture, y), limit, unit, skipUnit, word);
    ++y;
    ++line;
  }
}

void DecodeChunk(uint16_t type, ChunkData& data, const FlicPicture& picture) {
  switch (type) {
    case COLOR_256:   DecodeColours(data, false); break;
    case COLOR_64:    DecodeColours(data, true); break;
    case BYTE_RUN:    DecodeRuns(data, picture, 1); break;
    case PIXEL_RUN:   DecodeRuns(data, picture, picture.PixelBytes); break;
    case COPY:        DecodeCopy(data, picture); break;
    case LINE_DELTA:  DecodeLineDelta(data, picture); break;
    case WORD_DELTA:  DecodeDelta(data, picture, false); break;
    case PIXEL_DELTA: DecodeDelta(data, picture, true); break;
    default:          break;  // thumbnails, labels and the like: passed over by their size
  }
}

FlicHeader ReadHeader(const std::string& fileName) {
  std::array<uint8_t, kFlicHeaderSize> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  return LoadFlicHeader(bytes);
}

// Decodes the frame at `offset` into the picture; returns the offset of the
// next frame.
uint64_t DecodeFrame(uint64_t offset, const FlicPicture& picture, std::vector<uint8_t>& chunkBytes,
                     uint64_t& framesDecoded) {
  SeekInput(offset);
  std::array<uint8_t, kFrameHeaderSize> headerBytes{};
  ReadBuffered(headerBytes.data(), headerBytes.size());
  const FrameHeader header = LoadFrameHeader(headerBytes);
  if (!IsFrameMagic(header.Magic)) {
    char magic[8];
    std::snprintf(magic, sizeof magic, "%04X", header.Magic);
    EndRunWithMessage("\nERROR: Magic Number for frame header is not $f1fa\n       Magic Number is " +
                      std::string(magic));
  }
  if (header.Size < kFrameHeaderSize) DamagedFrame(picture, "its size is below 16 bytes.");
  if (offset + header.Size > InputFileSize()) PictureEndsEarly(picture.FileName);

  uint64_t left = header.Size - kFrameHeaderSize;
  for (uint32_t c = 0; c < header.Chunks; ++c) {
    if (left < kChunkHeaderSize) DamagedFrame(picture, "a chunk reaches past its frame.");
    std::array<uint8_t, kChunkHeaderSize> chunkHeaderBytes{};
    ReadBuffered(chunkHeaderBytes.data(), chunkHeaderBytes.size());
    const ChunkHeader chunk = LoadChunkHeader(chunkHeaderBytes);
    if (chunk.Size < kChunkHeaderSize) DamagedFrame(picture, "a chunk size is below 6 bytes.");
    if (chunk.Size > left) DamagedFrame(picture, "a chunk reaches past its frame.");
    left -= chunk.Size;
    chunkBytes.resize(chunk.Size - kChunkHeaderSize);
    ReadBuffered(chunkBytes.data(), chunkBytes.size());
    ChunkData data{chunkBytes.data(), chunkBytes.data() + chunkBytes.size(), picture};
    DecodeChunk(chunk.Type, data, picture);
  }
  ++framesDecoded;
  return offset + header.Size;
}

}  // namespace

PictureRead ReadFlicFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, FlicFrameCache& cache,
                          InputColours& palette) {
  const FlicHeader header = ReadHeader(fileName);
  if (header.Depth != 8 && header.Depth != 16 && header.Depth != 24) {
    FatalError(fileName + " has a depth of " + std::to_string(header.Depth) + " bits, not 8, 16 or 24.");
  }
  if (header.Width == 0 || header.Height == 0) FatalError(fileName + " has a width or height of 0.");
  const uint32_t pixelBytes = header.Depth / 8u;
  AllocPicture(buffer, uint32_t{header.Width} * pixelBytes, header.Height);

  const FileKey key = KeyOfInputFile();
  int64_t start = 0;
  uint64_t offset = header.FirstFrameOffset != 0 ? header.FirstFrameOffset : kFlicDefaultFirstFrame;
  if ((cache.Key == key) && cache.Frame >= 0 && cache.Frame < frame &&
      cache.BytesPerRow == buffer.BytesPerRow && cache.RowCount == buffer.RowCount) {
    RestoreFlicFrame(cache, buffer, palette);
    start = cache.Frame + 1;
    offset = cache.NextFrameOffset;
  }

  std::vector<uint8_t> chunkBytes;
  for (int64_t j = start; j <= frame; ++j) {
    const FlicPicture picture{buffer, buffer.BytesPerRow, pixelBytes, fileName, static_cast<uint32_t>(j), palette};
    offset = DecodeFrame(offset, picture, chunkBytes, cache.FramesDecoded);
  }
  KeepFlicFrame(cache, key, frame, offset, buffer, palette);

  const PixelLayoutCode layout = pixelBytes == 1 ? kLayoutIndexed : pixelBytes == 2 ? kLayoutPacked15 : kLayoutBgr;
  return {header.Width, header.Height, layout};
}

PictureShape ReadFlicSize(const std::string& fileName) {
  const FlicHeader header = ReadHeader(fileName);
  return {header.Width, header.Height, header.Depth == 8};
}
