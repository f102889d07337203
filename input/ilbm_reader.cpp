#include "input/ilbm_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"

namespace {

constexpr std::string_view kInvalidFile = "Invalid IFF/ILBM file.";
constexpr std::string_view kOnly24Bit = "Only 24-bit IFF/ILBM files are currently supported.";

constexpr size_t kChunkHeaderBytes = 8;  // identifier and big-endian length
constexpr size_t kHeaderBytes = 20;      // the fields of "BMHD"
constexpr uint8_t kMaskPlane = 1;        // masking: one more plane row after the planes
constexpr uint8_t kUncompressed = 0;
constexpr uint8_t kByteRun1 = 1;
constexpr uint32_t kPlanesPerChannel = 8;  // red, green and blue take 8 planes each
constexpr uint32_t kColourPlanes = 3 * kPlanesPerChannel;
constexpr uint8_t kByteRunSkip = 128;    // a ByteRun1 code that stands for nothing
constexpr uint8_t kOpaque = 255;

// The fields of "BMHD" this reader uses, big-endian in the file. The
// position, transparent colour, aspect and page size are not looked at.
struct BitmapHeader {
  uint16_t Width = 0;      // pixels
  uint16_t Height = 0;     // rows
  uint8_t Planes = 0;      // bit planes of the picture, without the mask plane
  uint8_t Masking = 0;
  uint8_t Compression = 0;
};

uint32_t BigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

// Where the chunk walk stopped: at the data of "BODY", with the header that
// came before it.
struct BodyStart {
  BitmapHeader Header;
  uint64_t Length = 0;  // bytes of the BODY chunk
};

BitmapHeader ReadBitmapHeader(uint32_t length) {
  std::array<uint8_t, kHeaderBytes> bytes{};
  ReadBuffered(bytes.data(), std::min<size_t>(length, bytes.size()));
  BitmapHeader header;
  header.Width = BigEndian16(&bytes[0]);
  header.Height = BigEndian16(&bytes[2]);
  header.Planes = bytes[8];
  header.Masking = bytes[9];
  header.Compression = bytes[10];
  return header;
}

// Passes over the last `left` bytes of a chunk of `length` bytes and its pad
// byte (chunks start on even offsets). A chunk that runs past the end of the
// file leaves no room for the picture.
void SkipChunk(uint64_t left, uint32_t length) {
  const uint64_t skip = left + (length & 1);
  if (InputOffset() + skip > InputFileSize()) FatalError(kInvalidFile);
  SkipBuffered(skip);
}

// Walks the chunks from the start of the file: the file is one "FORM" of
// type "ILBM", whose chunks are taken one after the other. Stops at the
// first "BMHD" when `toHeader`, otherwise at "BODY"; the file must hold a
// "BMHD" before its "BODY".
BodyStart WalkChunks(bool toHeader) {
  BodyStart found;
  bool haveHeader = false;
  bool inForm = false;
  for (;;) {
    std::array<uint8_t, kChunkHeaderBytes> chunk{};
    if (ReadBufferedUpTo(chunk.data(), chunk.size()) < chunk.size()) FatalError(kInvalidFile);
    const std::string_view id(reinterpret_cast<const char*>(chunk.data()), 4);
    const uint32_t length = BigEndian32(&chunk[4]);
    if (!inForm) {
      // The form's length is not needed: its chunks run to the end of the file.
      std::array<char, 4> formType{};
      if (id != "FORM" || ReadBufferedUpTo(formType.data(), formType.size()) < formType.size() ||
          std::string_view(formType.data(), formType.size()) != "ILBM") {
        FatalError(kInvalidFile);
      }
      inForm = true;
    } else if (id == "BMHD") {
      if (InputOffset() + length > InputFileSize()) FatalError(kInvalidFile);
      found.Header = ReadBitmapHeader(length);
      haveHeader = true;
      if (toHeader) return found;
      SkipChunk(length - std::min<uint32_t>(length, kHeaderBytes), length);
    } else if (id == "BODY") {
      if (!haveHeader) FatalError(kInvalidFile);
      found.Length = length;
      return found;
    } else {
      SkipChunk(length, length);
    }
  }
}

// The bytes of the BODY chunk, taken from the read block; none after the
// chunk or the file ends.
struct BodyReader {
  uint64_t Left = 0;
};

// Copies up to `count` bytes; returns how many there were.
size_t TakeBody(BodyReader& body, uint8_t* destination, size_t count) {
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, body.Left));
  const size_t got = ReadBufferedUpTo(destination, wanted);
  body.Left = got < wanted ? 0 : body.Left - got;
  return got;
}

bool TakeBodyByte(BodyReader& body, uint8_t& byte) { return TakeBody(body, &byte, 1) == 1; }

// Decodes one ByteRun1 plane row. Literal and repeat runs that reach past
// the end of the row are cut there. False when the data end first.
bool DecodeByteRun1(BodyReader& body, std::span<uint8_t> row) {
  size_t x = 0;
  while (x < row.size()) {
    uint8_t code = 0;
    if (!TakeBodyByte(body, code)) return false;
    if (code < kByteRunSkip) {
      const size_t count = size_t{code} + 1;
      const size_t kept = std::min(count, row.size() - x);
      if (TakeBody(body, row.data() + x, kept) < kept) return false;
      for (size_t dropped = kept; dropped < count; ++dropped) {
        uint8_t unused = 0;
        if (!TakeBodyByte(body, unused)) return false;
      }
      x += kept;
    } else if (code > kByteRunSkip) {
      uint8_t value = 0;
      if (!TakeBodyByte(body, value)) return false;
      const size_t count = std::min<size_t>(257 - code, row.size() - x);
      std::memset(row.data() + x, value, count);
      x += count;
    }
  }
  return true;
}

// Sets the bit of plane `plane` in every pixel of the row: planes 0 to 7
// build red, 8 to 15 green, 16 to 23 blue, each from its lowest bit up. The
// leftmost pixel is the top bit of the first byte.
void AddPlane(const uint8_t* planeRow, uint32_t plane, uint32_t width, uint8_t* pixels) {
  static constexpr uint32_t kPlaneChannels[] = {kRedByte, kGreenByte, kBlueByte};
  const uint32_t channel = kPlaneChannels[plane / kPlanesPerChannel];
  const uint8_t bit = static_cast<uint8_t>(1u << (plane % kPlanesPerChannel));
  for (uint32_t x = 0; x < width; ++x) {
    if ((planeRow[x >> 3] >> (7 - (x & 7))) & 1) pixels[x * kTrueColourBytes + channel] |= bit;
  }
}

}  // namespace

PictureRead ReadIlbm(const std::string& fileName, PictureBuffer& buffer) {
  const BodyStart start = WalkChunks(false);
  const BitmapHeader& header = start.Header;
  if (header.Planes / kPlanesPerChannel != 3) FatalError(kOnly24Bit);
  if (header.Compression != kUncompressed && header.Compression != kByteRun1) FatalError(kInvalidFile);
  // Nothing after the reader can work on a picture without pixels.
  if (header.Width == 0 || header.Height == 0) FatalError(fileName + " has a width or height of 0.");

  AllocPicture(buffer, kTrueColourBytes * header.Width, header.Height);
  // Each row holds one plane row per plane, plane 0 first; planes past the
  // 24th and the mask plane are decoded and passed over.
  const uint32_t planeRowBytes = 2 * ((header.Width + 15u) / 16u);
  const uint32_t planeRows = header.Planes + (header.Masking == kMaskPlane ? 1u : 0u);
  std::vector<uint8_t> planes(size_t{planeRowBytes} * planeRows);
  BodyReader body{start.Length};
  for (uint32_t y = 0; y < header.Height; ++y) {
    // Data that end early leave the rest of the picture 0.
    for (uint32_t plane = 0; plane < planeRows; ++plane) {
      const std::span<uint8_t> row(planes.data() + size_t{plane} * planeRowBytes, planeRowBytes);
      const bool whole = header.Compression == kByteRun1 ? DecodeByteRun1(body, row)
                                                          : TakeBody(body, row.data(), row.size()) == row.size();
      if (!whole) return {header.Width, header.Height, kLayoutBgra};
    }
    uint8_t* pixels = buffer.Rows[y];
    for (uint32_t plane = 0; plane < kColourPlanes; ++plane) {
      AddPlane(planes.data() + size_t{plane} * planeRowBytes, plane, header.Width, pixels);
    }
    for (uint32_t x = 0; x < header.Width; ++x) pixels[x * kTrueColourBytes + kAlphaByte] = kOpaque;
    ProgressUpdate(y, header.Height);
  }
  return {header.Width, header.Height, kLayoutBgra};
}

PictureShape ReadIlbmSize(const std::string& /*fileName*/) {
  const BitmapHeader header = WalkChunks(true).Header;
  return {header.Width, header.Height, false};
}
