// Pictures in memory: a row table over one zero-filled block. Row 0 is the
// top row. 1 byte per pixel for palette indices; 4 bytes (blue, green, red,
// alpha) for true colour; 2 or 3 bytes only in the writers' packed frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Bytes of a true-colour pixel.
// Pictures have 16-bit signed sides.
inline constexpr int32_t kLargestPictureSide = 32767;
// "<name> is <width> x <height> pixels; pictures can be at most 32767 x 32767."
std::string PictureTooLargeMessage(std::string_view name, int64_t width, int64_t height);

inline constexpr uint32_t kBlueByte = 0;
inline constexpr uint32_t kGreenByte = 1;
inline constexpr uint32_t kRedByte = 2;
inline constexpr uint32_t kAlphaByte = 3;
inline constexpr uint32_t kTrueColourBytes = 4;

// The palette of colour-mapped pictures: 256 entries of blue, green, red,
// alpha.
using InputColours = std::array<std::array<uint8_t, kTrueColourBytes>, 256>;

// Size and pixel form of a loaded or composed picture.
struct PictureShape {
  int32_t Width = 0;
  int32_t Height = 0;
  bool ColourMapped = false;  // 1 byte per pixel, an index into the loads' palette
  bool MayBeTransparent = false;  // the reader found alpha in pixels or palette
};

struct PictureBuffer {
  uint32_t BytesPerRow = 0;
  uint32_t RowCount = 0;
  uint8_t** Rows = nullptr;   // RowCount pointers into Block
  uint8_t* Block = nullptr;   // owned; BytesPerRow x RowCount bytes
};

// Fills the buffer with zeroed rows. When the picture needs more memory than
// the process has available, writes the memory report and ends the run.
void AllocPicture(PictureBuffer& buffer, uint32_t bytesPerRow, uint32_t rowCount);
void FreePicture(PictureBuffer& buffer);
// Releases the destination, takes over the source's rows, empties the source.
void MovePicture(PictureBuffer& destination, PictureBuffer& source);

// Float arrays for the geometric transforms: false when they cannot be had.
bool AllocFloats(float*& pointer, size_t count);
void FreeFloats(float*& pointer, size_t count);

// Memory available to the process (MemAvailable), or the test's value.
uint64_t AvailableMemory();
void SetAvailableMemoryForTest(std::optional<uint64_t> bytes);
