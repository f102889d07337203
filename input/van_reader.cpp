#include "input/van_reader.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kHeaderBytes = 256;
constexpr size_t kWidthOffset = 24;        // header: little-endian dwords
constexpr size_t kHeightOffset = 28;
constexpr uint64_t kPaletteOffset = 256;   // 256 entries of red, green, blue
constexpr uint32_t kPaletteEntries = 256;
constexpr uint64_t kFramesOffset = 1024;   // frame n at 1024 + n x width x height
constexpr uint8_t kSixBitScale = 4;        // palette components are 0 to 63
constexpr uint8_t kOpaque = 255;
constexpr std::string_view kTruncated = "ERROR: File truncated?";

uint32_t LittleEndian32(const uint8_t* bytes) {
  return bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

struct VanSize {
  uint32_t Width = 0;
  uint32_t Height = 0;
};

// A frame of no pixels has no place in the file.
VanSize ReadHeader(const std::string& fileName) {
  std::array<uint8_t, kHeaderBytes> header{};
  ReadPictureBytes(fileName, header.data(), header.size());
  const VanSize size{LittleEndian32(&header[kWidthOffset]), LittleEndian32(&header[kHeightOffset])};
  if (size.Width == 0 || size.Height == 0) FatalError(fileName + " has a width or height of 0.");
  return size;
}

void ReadPalette(InputColours& palette) {
  SeekInput(kPaletteOffset);
  std::array<uint8_t, 3 * kPaletteEntries> table{};
  ReadBuffered(table.data(), table.size());
  for (uint32_t i = 0; i < kPaletteEntries; ++i) {
    const uint8_t* rgb = &table[3 * i];
    palette[i] = {static_cast<uint8_t>(kSixBitScale * rgb[2]), static_cast<uint8_t>(kSixBitScale * rgb[1]),
                  static_cast<uint8_t>(kSixBitScale * rgb[0]), kOpaque};
  }
}

}  // namespace

PictureRead ReadVanFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer,
                         InputColours& palette) {
  const VanSize size = ReadHeader(fileName);
  ReadPalette(palette);
  // The frame must lie wholly inside the file; this is found before the
  // picture is allocated, and keeps the offset within 64 bits.
  const uint64_t frameBytes = uint64_t{size.Width} * size.Height;
  const uint64_t fileSize = InputFileSize();
  const uint64_t framesInFile = fileSize > kFramesOffset ? (fileSize - kFramesOffset) / frameBytes : 0;
  if (frame >= framesInFile) EndRunWithMessage(kTruncated);

  AllocPicture(buffer, size.Width, size.Height);
  SeekInput(kFramesOffset + frame * frameBytes);
  for (uint32_t y = 0; y < size.Height; ++y) {
    ReadBuffered(buffer.Rows[y], size.Width);
    ProgressUpdate(y, size.Height);
  }
  return {static_cast<int32_t>(size.Width), static_cast<int32_t>(size.Height), kLayoutIndexed};
}

PictureShape ReadVanSize(const std::string& fileName) {
  const VanSize size = ReadHeader(fileName);
  return {static_cast<int32_t>(size.Width), static_cast<int32_t>(size.Height), true};
}
