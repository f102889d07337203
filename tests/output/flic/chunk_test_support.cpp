/*
 * Provides frames that own their pixels, and decoders that check encoded chunks without using the
 * encoders' code. A Reader walks the chunk and remembers its first error. Two packet loops share
 * it, one for chunks that rebuild whole rows and one for chunks that change parts of them. The
 * public decoders choose the unit size and skip scale and return an empty string on success. They
 * write into the frame as they go, so after an error it may be partly changed.
 */
#include "output/flic/chunk_test_support.h"

#include <cstring>

TestFrame::TestFrame(uint32_t bytesPerRow, uint32_t rows, uint8_t fill)
    : Bytes(static_cast<size_t>(bytesPerRow) * rows, fill) {
  Picture.BytesPerRow = bytesPerRow;
  Picture.RowCount = rows;
  PointRows();
}

// Copying Picture alone would leave its rows pointing into the other frame, so the pointers are
// set again to this frame's own Bytes.
TestFrame::TestFrame(const TestFrame& other) : Bytes(other.Bytes), Picture(other.Picture) { PointRows(); }

TestFrame& TestFrame::operator=(const TestFrame& other) {
  Bytes = other.Bytes;
  Picture = other.Picture;
  PointRows();
  return *this;
}

// Has to run after each change of Bytes' storage or of the row count, because Picture.Rows holds
// addresses into both vectors.
void TestFrame::PointRows() {
  RowPointers.resize(Picture.RowCount);
  for (uint32_t y = 0; y < Picture.RowCount; ++y) RowPointers[y] = Row(y);
  Picture.Rows = RowPointers.data();
  Picture.Block = nullptr;  // not the picture module's memory
}

// Collects the pieces the spool hands out in one vector. Draining empties the spool, so a second
// call does not return the same bytes.
std::vector<uint8_t> DrainToBytes(ChunkSpool& spool) {
  std::vector<uint8_t> bytes;
  DrainChunkSpool(spool, [&](const uint8_t* data, size_t count) { bytes.insert(bytes.end(), data, data + count); });
  return bytes;
}

namespace {

// Reads the chunk front to back and never past its end. It refers to the caller's vector, which
// must outlive it.
struct Reader {
  explicit Reader(const std::vector<uint8_t>& data) : Data(data) {}
  const std::vector<uint8_t>& Data;
  size_t At = 0;
  std::string Error;

  bool Has(size_t count) {
    if (At + count <= Data.size()) return true;
    // Keeps the first error only, since later ones would just follow from it.
    if (Error.empty()) Error = "data ends at byte " + std::to_string(Data.size()) + ", needed " +
                               std::to_string(At + count);
    return false;
  }
  // Returns 0 when the data has run out. Zero is also a possible value, so callers have to look at
  // Error to tell the two apart.
  uint8_t Byte() { return Has(1) ? Data[At++] : 0; }
  int8_t Signed() { return static_cast<int8_t>(Byte()); }
  uint16_t Word() {
    if (!Has(2)) return 0;
    const uint16_t value = static_cast<uint16_t>(Data[At] | (Data[At + 1] << 8));
    At += 2;
    return value;
  }
  // Returns a pointer into the data, or null if fewer than count bytes are left; At then stays
  // where it was.
  const uint8_t* Take(size_t count) {
    if (!Has(count)) return nullptr;
    const uint8_t* p = Data.data() + At;
    At += count;
    return p;
  }
  // Bytes left over are an error too, so a chunk with surplus data fails even if the picture came
  // out right.
  std::string Finish() {
    if (Error.empty() && At != Data.size()) {
      Error = std::to_string(Data.size() - At) + " bytes left over";
    }
    return Error;
  }
};

std::string Where(uint32_t y, const std::string& what) { return "row " + std::to_string(y) + ": " + what; }

// BYTE_RUN and PIXEL_RUN: every row is rebuilt whole.
std::string DecodeRuns(const std::vector<uint8_t>& data, uint32_t unit, TestFrame& frame) {
  Reader in(data);
  // n counts units, so row positions and limits do too: a 12-byte row of 3-byte pixels has 4.
  const uint32_t units = frame.Picture.BytesPerRow / unit;
  for (uint32_t y = 0; y < frame.Picture.RowCount; ++y) {
    const uint8_t packets = in.Byte();
    uint32_t x = 0;
    for (uint32_t i = 0; i < packets && in.Error.empty(); ++i) {
      const int n = in.Signed();
      if (n == 0) return Where(y, "packet with n = 0");
      const uint32_t count = static_cast<uint32_t>(n > 0 ? n : -n);
      // Checked before anything is copied, so a wrong count cannot write outside the row.
      if (x + count > units) return Where(y, "packet runs past the row end");
      if (n > 0) {
        const uint8_t* value = in.Take(unit);
        if (value == nullptr) break;
        for (uint32_t k = 0; k < count; ++k) std::memcpy(frame.Row(y) + (x + k) * unit, value, unit);
      } else {
        const uint8_t* values = in.Take(count * unit);
        if (values == nullptr) break;
        std::memcpy(frame.Row(y) + x * unit, values, count * unit);
      }
      x += count;
    }
    if (!in.Error.empty()) return Where(y, in.Error);
    // The packets must fill the row exactly, since nothing else supplies the missing units.
    if (x != units) return Where(y, "decodes to " + std::to_string(x) + " units of " + std::to_string(units));
  }
  return in.Finish();
}

// The packets of one delta row: a skip (in units), then n; n > 0 copies n
// units, n < 0 repeats one unit -n times.
std::string DecodeDeltaPackets(Reader& in, uint32_t packets, uint32_t unit, uint32_t skipScale, uint32_t units,
                               uint8_t* row, uint32_t y) {
  // Position in units. It moves over skipped units, which keep the old frame's values, and need
  // not reach the row end.
  uint32_t x = 0;
  for (uint32_t i = 0; i < packets; ++i) {
    const uint8_t skip = in.Byte();
    const int n = in.Signed();
    // Comes before the test for n = 0, because a read past the end also returns 0 and would be
    // reported as a bad packet.
    if (!in.Error.empty()) return Where(y, in.Error);
    if (skip % skipScale != 0) return Where(y, "odd skip " + std::to_string(skip));
    if (n == 0) return Where(y, "packet with n = 0");
    // Turns the skip into units: a WORD_DELTA skip of 144 bytes with scale 2 is 72 words. An odd
    // skip would fall inside a word and is refused above.
    x += skip / skipScale;
    const uint32_t count = static_cast<uint32_t>(n > 0 ? n : -n);
    if (x + count > units) return Where(y, "packet runs past the row end");
    if (n > 0) {
      const uint8_t* values = in.Take(count * unit);
      if (values == nullptr) return Where(y, in.Error);
      std::memcpy(row + x * unit, values, count * unit);
    } else {
      const uint8_t* value = in.Take(unit);
      if (value == nullptr) return Where(y, in.Error);
      for (uint32_t k = 0; k < count; ++k) std::memcpy(row + (x + k) * unit, value, unit);
    }
    x += count;
  }
  return "";
}

// WORD_DELTA and PIXEL_DELTA: rows with packets, each after an optional
// negative skip-rows word, with a packet count word.
std::string DecodeRowsWithPackets(uint16_t rowsWithPackets, const std::vector<uint8_t>& data, uint32_t unit,
                                  uint32_t skipScale, TestFrame& frame) {
  Reader in(data);
  const uint32_t units = frame.Picture.BytesPerRow / unit;
  uint32_t y = 0;
  for (uint32_t r = 0; r < rowsWithPackets; ++r) {
    uint16_t word = in.Word();
    // The top bit marks a negative word: 0xFFFE is -2 and passes two rows. The word after it must
    // be a packet count.
    if (word & 0x8000) {
      const int skipped = -static_cast<int16_t>(word);
      y += static_cast<uint32_t>(skipped);
      word = in.Word();
      if (word & 0x8000) return Where(y, "two skip-rows words in a row");
    }
    if (!in.Error.empty()) return in.Error;
    if (y >= frame.Picture.RowCount) return Where(y, "past the last row");
    // Unchanged rows have to be passed by a skip word, so a count of 0 is an error here, unlike in
    // LINE_DELTA.
    if (word == 0) return Where(y, "row without packets");
    std::string error = DecodeDeltaPackets(in, word, unit, skipScale, units, frame.Row(y), y);
    if (!error.empty()) return error;
    ++y;
  }
  return in.Finish();
}

}  // namespace

std::string DecodeByteRun(const std::vector<uint8_t>& data, TestFrame& frame) { return DecodeRuns(data, 1, frame); }

std::string DecodePixelRun(const std::vector<uint8_t>& data, uint32_t bytesPerPixel, TestFrame& frame) {
  return DecodeRuns(data, bytesPerPixel, frame);
}

std::string DecodeLineDelta(const std::vector<uint8_t>& data, TestFrame& frame) {
  Reader in(data);
  const uint16_t first = in.Word();
  const uint16_t count = in.Word();
  if (!in.Error.empty()) return in.Error;
  // An empty range is refused. The sum is formed as int, so two large 16-bit values cannot wrap
  // round and pass the test.
  if (count == 0 || first + count > frame.Picture.RowCount) return "row range out of the picture";
  for (uint32_t y = first; y < first + count; ++y) {
    // A count of 0 is valid: the row lies inside the range but did not change.
    const uint8_t packets = in.Byte();
    if (!in.Error.empty()) return Where(y, in.Error);
    std::string error = DecodeDeltaPackets(in, packets, 1, 1, frame.Picture.BytesPerRow, frame.Row(y), y);
    if (!error.empty()) return error;
  }
  return in.Finish();
}

std::string DecodeWordDelta(uint16_t rowsWithPackets, const std::vector<uint8_t>& data, TestFrame& frame) {
  // Units of two bytes with skips in bytes, hence the scale of 2.
  return DecodeRowsWithPackets(rowsWithPackets, data, 2, 2, frame);
}

std::string DecodePixelDelta(uint16_t rowsWithPackets, const std::vector<uint8_t>& data, uint32_t bytesPerPixel,
                             TestFrame& frame) {
  // Skips already count pixels, so the scale is 1 for either pixel size.
  return DecodeRowsWithPackets(rowsWithPackets, data, bytesPerPixel, 1, frame);
}
