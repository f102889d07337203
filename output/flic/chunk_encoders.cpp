#include "output/flic/chunk_encoders.h"

#include <cstring>
#include <span>

#include "core/console_messages.h"

namespace {

std::span<const uint8_t> RowOf(const PictureBuffer& picture, uint32_t y) {
  return {picture.Rows[y], picture.BytesPerRow};
}

std::span<uint8_t> MutableRowOf(PictureBuffer& picture, uint32_t y) { return {picture.Rows[y], picture.BytesPerRow}; }

bool RowsEqual(const PictureBuffer& previous, const PictureBuffer& current, uint32_t y, uint32_t bytes) {
  return std::memcmp(previous.Rows[y], current.Rows[y], bytes) == 0;
}

// A BYTE_RUN, PIXEL_RUN or LINE_DELTA row: its packet count in one byte,
// then the packets. A row of more packets than the byte can count (a very
// wide row) is left out and reported, so the caller drops the chunk.
bool AppendCountedRow(ChunkSpool& spool, const LineBuffer& line) {
  if (line.Packets > kMaxCountedRowPackets) return false;
  AppendChunkSpoolByte(spool, static_cast<uint8_t>(line.Packets));
  if (line.Packets != 0) AppendChunkSpool(spool, {line.Bytes.data(), line.Count});
  return true;
}

// A WORD_DELTA or PIXEL_DELTA row: rows passed over since the last coded row
// as a negative word, then the packet count as a word, then the packets.
void AppendDeltaRow(ChunkSpool& spool, const LineBuffer& line, uint32_t& rowsPassed) {
  if (rowsPassed > 0) {
    AppendChunkSpoolWord(spool, static_cast<uint16_t>(-static_cast<int32_t>(rowsPassed)));
    rowsPassed = 0;
  }
  AppendChunkSpoolWord(spool, line.Packets);
  if (line.Packets != 0) AppendChunkSpool(spool, {line.Bytes.data(), line.Count});
}

uint32_t FirstPixelDifference(const uint8_t* previous, uint8_t* current, uint32_t pixels,
                              const PixelTolerance& tolerance) {
  if (tolerance.BytesPerPixel == 2) return FirstDifference<2>(previous, current, pixels, tolerance);
  return FirstDifference<3>(previous, current, pixels, tolerance);
}

}  // namespace

bool EncodeByteRun(const PictureBuffer& current, LineBuffer& line, ChunkSpool& spool) {
  ResetChunkSpool(spool);
  bool fits = true;
  for (uint32_t y = 0; y < current.RowCount && fits; ++y) {
    BuildByteRunRow(RowOf(current, y), line);
    fits = AppendCountedRow(spool, line);
  }
  PollEscape();
  return fits;
}

bool EncodePixelRun(const PictureBuffer& current, uint32_t bytesPerPixel, LineBuffer& line, ChunkSpool& spool) {
  ResetChunkSpool(spool);
  bool fits = true;
  for (uint32_t y = 0; y < current.RowCount && fits; ++y) {
    BuildPixelRunRow(RowOf(current, y), bytesPerPixel, line);
    fits = AppendCountedRow(spool, line);
  }
  return fits;
}

void EncodeLineDelta(const PictureBuffer& previous, const PictureBuffer& current, LineBuffer& line,
                     ChunkSpool& spool) {
  ResetChunkSpool(spool);
  const uint32_t height = current.RowCount;
  const uint32_t bytes = current.BytesPerRow;
  uint32_t first = 0;
  while (first < height && RowsEqual(previous, current, first, bytes)) ++first;
  uint32_t count = 1;
  if (first == height) {
    // Nothing changed: the chunk names the last row, with no packets.
    first = height - 1;
  } else {
    uint32_t last = height - 1;
    while (RowsEqual(previous, current, last, bytes)) --last;
    count = last - first + 1;
  }
  AppendChunkSpoolWord(spool, static_cast<uint16_t>(first));
  AppendChunkSpoolWord(spool, static_cast<uint16_t>(count));
  for (uint32_t y = first; y < first + count; ++y) {
    if (RowsEqual(previous, current, y, bytes)) {
      AppendChunkSpoolByte(spool, 0);
      continue;
    }
    BuildLineDeltaRow(RowOf(previous, y), RowOf(current, y), line);
    AppendCountedRow(spool, line);  // at most 3 literals: FLI rows are 320 bytes
  }
}

uint16_t EncodeWordDelta(const PictureBuffer& previous, const PictureBuffer& current, LineBuffer& line,
                         ChunkSpool& spool) {
  ResetChunkSpool(spool);
  const uint32_t wordBytes = current.BytesPerRow / 2 * 2;
  uint32_t rowsPassed = 0;
  uint16_t rowsWithPackets = 0;
  for (uint32_t y = 0; y < current.RowCount; ++y) {
    if (RowsEqual(previous, current, y, wordBytes)) {
      ++rowsPassed;
      continue;
    }
    BuildWordDeltaRow(RowOf(previous, y).first(wordBytes), RowOf(current, y).first(wordBytes), line);
    AppendDeltaRow(spool, line, rowsPassed);
    ++rowsWithPackets;
  }
  return rowsWithPackets;
}

uint16_t EncodePixelDelta(const PictureBuffer& previous, PictureBuffer& current, uint32_t bytesPerPixel,
                          uint32_t squaredTolerance, LineBuffer& line, ChunkSpool& spool) {
  ResetChunkSpool(spool);
  const PixelTolerance tolerance{bytesPerPixel, squaredTolerance};
  const uint32_t width = current.BytesPerRow / bytesPerPixel;
  uint32_t rowsPassed = 0;
  uint16_t rowsWithPackets = 0;
  for (uint32_t y = 0; y < current.RowCount; ++y) {
    // Also rewrites the pixels within tolerance of a row that has no change.
    if (FirstPixelDifference(previous.Rows[y], current.Rows[y], width, tolerance) == 0) {
      ++rowsPassed;
      continue;
    }
    BuildPixelDeltaRow(RowOf(previous, y), MutableRowOf(current, y), tolerance, line);
    AppendDeltaRow(spool, line, rowsPassed);
    ++rowsWithPackets;
  }
  return rowsWithPackets;
}
