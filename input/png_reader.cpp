#include "input/png_reader.h"

#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/reader_state.h"

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint32_t kIndexBits = 8;
constexpr uint32_t kAdam7Passes = 7;
// libspng holds a few rows of the widest stored form (16-bit RGBA, 8 bytes a
// pixel) while it decodes; a picture wider than that budget allows cannot be
// read in the memory there is.
constexpr uint64_t kDecoderBytesPerColumn = 32;
// Ancillary chunks (text, profiles) that libspng keeps may take this share
// of the memory, however much a compressed chunk claims to expand to.
constexpr uint64_t kChunkMemoryShare = 4;
constexpr uint64_t kLongestChunk = 0x7FFFFFFF;  // a chunk's length field holds 31 bits
// The widest picture whose 4-byte rows still have a 32-bit length.
constexpr uint64_t kWidestPicture = std::numeric_limits<uint32_t>::max() / kTrueColourBytes;

struct DecoderRelease {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using PngDecoder = std::unique_ptr<spng_ctx, DecoderRelease>;

// Every byte libspng asks for comes through the shared read block; it asks
// for exact lengths, so a short read is the end of the file.
int ReadFromInputBuffer(spng_ctx* /*context*/, void* /*user*/, void* destination, size_t length) {
  return ReadBufferedUpTo(destination, length) == length ? 0 : SPNG_IO_EOF;
}

[[noreturn]] void PngFailed(const std::string& fileName, int error) {
  switch (error) {
    case SPNG_ESIGNATURE:    FatalError("Invalid PNG file.");
    case SPNG_IO_EOF:        PictureEndsEarly(fileName);
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
    case SPNG_ECHUNK_LIMITS:
    case SPNG_EMEM:          FatalError(fileName + " needs more memory than is available.");
    default:                 FatalError(fileName + " is a damaged PNG file (" + spng_strerror(error) + ").");
  }
}

void Check(const std::string& fileName, int error) {
  if (error != SPNG_OK) PngFailed(fileName, error);
}

// A decoder on the current input file, its limits set from the memory the
// process has: a header or chunk that claims more ends the read cleanly.
PngDecoder OpenDecoder(const std::string& fileName) {
#ifdef QOR_FUZZ_SKIP_CHECKSUMS
  // Fuzzing builds only: mutated files would otherwise stop at the first
  // chunk CRC or at the zlib checksum and never reach the decoding.
  PngDecoder decoder(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
  if (decoder == nullptr) FatalError("Unable to allocate memory to read PNG file.");
  Check(fileName, spng_set_crc_action(decoder.get(), SPNG_CRC_USE, SPNG_CRC_USE));
#else
  PngDecoder decoder(spng_ctx_new(0));
  if (decoder == nullptr) FatalError("Unable to allocate memory to read PNG file.");
#endif
  const uint64_t available = AvailableMemory();
  const uint64_t widest = std::min(kWidestPicture, available / kDecoderBytesPerColumn);
  const uint64_t chunkMemory = available / kChunkMemoryShare;
  Check(fileName, spng_set_image_limits(decoder.get(), static_cast<uint32_t>(widest), static_cast<uint32_t>(widest)));
  Check(fileName, spng_set_chunk_limits(decoder.get(), std::min(kLongestChunk, chunkMemory), chunkMemory));
  Check(fileName, spng_set_png_stream(decoder.get(), ReadFromInputBuffer, nullptr));
  return decoder;
}

spng_ihdr ReadHeader(spng_ctx* decoder, const std::string& fileName) {
  spng_ihdr header{};
  Check(fileName, spng_get_ihdr(decoder, &header));
  return header;
}

// The tRNS chunk, when there is one (it stands before the image data).
bool ReadTransparency(spng_ctx* decoder, const std::string& fileName, spng_trns& transparency) {
  const int error = spng_get_trns(decoder, &transparency);
  if (error == SPNG_ECHUNKAVAIL) return false;
  Check(fileName, error);
  return true;
}

// A palette picture is kept colour-mapped only when every entry is opaque.
bool HasTransparentEntry(const spng_trns& transparency) {
  const uint32_t entries = std::min<uint32_t>(transparency.n_type3_entries, 256);
  return std::any_of(transparency.type3_alpha, transparency.type3_alpha + entries,
                     [](uint8_t alpha) { return alpha != kOpaque; });
}

// Entries the file does not define keep what an earlier picture left.
void ReadPalette(spng_ctx* decoder, const std::string& fileName, InputColours& palette) {
  spng_plte plte{};
  Check(fileName, spng_get_plte(decoder, &plte));
  const uint32_t entries = std::min<uint32_t>(plte.n_entries, 256);
  for (uint32_t i = 0; i < entries; ++i) {
    const spng_plte_entry& entry = plte.entries[i];
    palette[i] = {entry.blue, entry.green, entry.red, kOpaque};
  }
}

// Decodes every stored row into the picture row it belongs to; interlaced
// pictures visit each row once per pass, filling in that pass's pixels.
void DecodeRows(spng_ctx* decoder, const std::string& fileName, int format, int flags, size_t rowBytes,
                PictureBuffer& buffer, bool interlaced) {
  Check(fileName, spng_decode_image(decoder, nullptr, 0, format, flags | SPNG_DECODE_PROGRESSIVE));
  const bool showProgress = !JobSettings.Quiet;
  int error = SPNG_OK;
  for (;;) {
    spng_row_info row{};
    error = spng_get_row_info(decoder, &row);
    if (error != SPNG_OK) break;
    if (row.row_num >= buffer.RowCount) PngFailed(fileName, SPNG_EINTERNAL);
    error = spng_decode_row(decoder, buffer.Rows[row.row_num], rowBytes);
    if (error != SPNG_OK) break;
    if (showProgress) {
      if (interlaced) ProgressUpdate(static_cast<uint32_t>(row.pass), kAdam7Passes);
      else ProgressUpdate(row.row_num, buffer.RowCount);
    }
  }
  if (error != SPNG_EOI) PngFailed(fileName, error);
}

// Samples of `depth` bits, packed from the high bits of each byte at the
// start of the row, widened to one byte each in place. The last pixel goes
// first, so no packed byte is overwritten before it is read.
void UnpackIndicesInPlace(uint8_t* row, uint32_t width, uint32_t depth) {
  const uint32_t perByte = kIndexBits / depth;
  const uint32_t mask = (1u << depth) - 1;
  for (uint32_t x = width; x-- > 0;) {
    const uint32_t shift = kIndexBits - depth * (x % perByte + 1);
    row[x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
  }
}

// libspng gives red, green, blue, alpha; pictures hold blue, green, red, alpha.
void SwapRedAndBlue(uint8_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) std::swap(row[kTrueColourBytes * x], row[kTrueColourBytes * x + 2]);
}

void ReadIndices(spng_ctx* decoder, const std::string& fileName, const spng_ihdr& header, PictureBuffer& buffer) {
  const uint32_t depth = header.bit_depth;
  const size_t packedBytes = (size_t{header.width} * depth + kIndexBits - 1) / kIndexBits;
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  DecodeRows(decoder, fileName, SPNG_FMT_PNG, 0, packedBytes, buffer, interlaced);
  if (depth < kIndexBits) {
    for (uint32_t y = 0; y < buffer.RowCount; ++y) UnpackIndicesInPlace(buffer.Rows[y], header.width, depth);
  }
}

void ReadTrueColour(spng_ctx* decoder, const std::string& fileName, const spng_ihdr& header, PictureBuffer& buffer) {
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  DecodeRows(decoder, fileName, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, buffer.BytesPerRow, buffer, interlaced);
  for (uint32_t y = 0; y < buffer.RowCount; ++y) SwapRedAndBlue(buffer.Rows[y], header.width);
}

bool HasAlphaChannel(const spng_ihdr& header) {
  return header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
}

}  // namespace

PictureRead ReadPng(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  PngDecoder decoder = OpenDecoder(fileName);
  const spng_ihdr header = ReadHeader(decoder.get(), fileName);
  spng_trns transparency{};
  const bool hasTransparency = ReadTransparency(decoder.get(), fileName, transparency);
  const bool indexed = header.color_type == SPNG_COLOR_TYPE_INDEXED;
  const bool colourMapped = indexed && !(hasTransparency && HasTransparentEntry(transparency));
  const bool mayBeTransparent = !colourMapped && (HasAlphaChannel(header) || hasTransparency);

  const uint32_t width = header.width;
  AllocPicture(buffer, (colourMapped ? 1u : kTrueColourBytes) * width, header.height);
  if (colourMapped) {
    ReadPalette(decoder.get(), fileName, palette);
    ReadIndices(decoder.get(), fileName, header, buffer);
  } else {
    ReadTrueColour(decoder.get(), fileName, header, buffer);
  }
  return {static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
          colourMapped ? kLayoutIndexed : kLayoutBgra, mayBeTransparent};
}

PictureShape ReadPngSize(const std::string& fileName) {
  PngDecoder decoder = OpenDecoder(fileName);
  const spng_ihdr header = ReadHeader(decoder.get(), fileName);
  return {static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), false};
}
