// Mapping to the 3/3/2 palette, and packing true colour into 15-bit or
// 24-bit pixels for the flic writer.
#include <bit>
#include <cstring>

#include "colour/dither_tables.h"
#include "colour/dithered_mapping.h"
#include "colour/error_table.h"
#include "colour/frame_mapping.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"

namespace {


// Index bits RRRGGGBB.
inline uint8_t Index332(int red, int green, int blue) {
  return static_cast<uint8_t>((red & 0xE0) | ((green & 0xE0) >> 3) | (blue >> 6));
}

// Bits 0-4 blue, 5-9 green, 10-14 red; bit 15 clear.
inline uint16_t Pixel15(int red, int green, int blue) {
  return static_cast<uint16_t>((blue >> 3) | ((green >> 3) << 5) | ((red >> 3) << 10));
}

[[noreturn]] void UnsupportedDither() { FatalError("Some dithers not supported yet."); }

bool DiffusionDither() {
  return JobSettings.DitherKind == DitherKindCode::FloydSteinberg || JobSettings.DitherKind == DitherKindCode::SierraLite;
}

void Map332Plain(const PictureBuffer& frame, const MapArea& area, PictureBuffer& output) {
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* index = output.Rows[y];
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes)
      index[x] = Index332(pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]);
    ProgressUpdate(static_cast<uint32_t>(y), area.Rows);
  }
}

}  // namespace

void MapTo332(PictureBuffer& frame, const MapArea& area) {
  if (DiffusionDither()) UnsupportedDither();
  PictureBuffer output;
  AllocPicture(output, area.Width, area.Rows);
  StartMappingProgress();
  switch (JobSettings.DitherKind) {
    case DitherKindCode::RandomNoise: MapWithNoise(frame, area, output, Index332); break;
    case DitherKindCode::Ordered: MapOrdered(frame, area, output, Index332); break;
    default: Map332Plain(frame, area, output); break;
  }
  ProgressDone();
  MovePicture(frame, output);
}

namespace {

uint64_t Load64(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class Value>
void Store(uint8_t* p, Value value) {
  std::memcpy(p, &value, sizeof value);
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Packs true-colour pixels into 15-bit words, low byte first. `packed` may
// be `pixels` itself: each step writes only bytes it has already read.
void PackRow15(const uint8_t* pixels, uint32_t count, uint8_t* packed) {
  uint32_t x = 0;
  if constexpr (kLittleEndian) {
    // Two pixels per 8-byte load; within a pixel's 32 bits blue is bits
    // 0-7, green 8-15 and red 16-23.
    for (; x + 2 <= count; x += 2, pixels += 8, packed += 4) {
      const uint64_t two = Load64(pixels);
      const uint64_t words = ((two >> 3) & 0x0000001F0000001F) | ((two >> 6) & 0x000003E0000003E0) |
                             ((two >> 9) & 0x00007C0000007C00);
      Store(packed, static_cast<uint32_t>(words | (words >> 16)));
    }
  }
  for (; x < count; ++x, pixels += kTrueColourBytes, packed += 2) {
    const uint16_t value = Pixel15(pixels[kRedByte], pixels[kGreenByte], pixels[kBlueByte]);
    packed[0] = static_cast<uint8_t>(value);
    packed[1] = static_cast<uint8_t>(value >> 8);
  }
}

// Packs true-colour pixels into blue, green, red bytes. `packed` may be
// `pixels` itself, as above.
void PackRow24(const uint8_t* pixels, uint32_t count, uint8_t* packed) {
  uint32_t x = 0;
  if constexpr (kLittleEndian) {
    // Four pixels (16 bytes) in, 12 bytes out per step.
    for (; x + 4 <= count; x += 4, pixels += 16, packed += 12) {
      const uint64_t first = Load64(pixels);
      const uint64_t second = Load64(pixels + 8);
      Store(packed, (first & 0xFFFFFF) | ((first >> 8) & 0xFFFFFF000000) | (second << 48));
      Store(packed + 8, static_cast<uint32_t>(((second >> 16) & 0xFF) | ((second >> 24) & 0xFFFFFF00)));
    }
  }
  for (; x < count; ++x, pixels += kTrueColourBytes, packed += 3) {
    const uint8_t blue = pixels[kBlueByte];
    const uint8_t green = pixels[kGreenByte];
    const uint8_t red = pixels[kRedByte];
    packed[0] = blue;
    packed[1] = green;
    packed[2] = red;
  }
}

using PackRow = void (*)(const uint8_t* pixels, uint32_t count, uint8_t* packed);

// True when the area is the whole frame and the frame is one block of rows
// back to back, so it can be packed where it lies as one long row.
bool PackableInPlace(const PictureBuffer& frame, const MapArea& area) {
  if (area.Left != 0 || area.Top != 0 || area.Right + 1 != static_cast<int32_t>(area.Width) ||
      area.Bottom + 1 != static_cast<int32_t>(area.Rows) || area.Rows != frame.RowCount ||
      size_t{area.Width} * kTrueColourBytes != frame.BytesPerRow) {
    return false;
  }
  for (uint32_t y = 0; y < frame.RowCount; ++y)
    if (frame.Rows[y] != frame.Block + size_t{y} * frame.BytesPerRow) return false;
  return true;
}

// Replaces the frame by its packed form of `pixelBytes` per pixel; outside
// the area the packed frame is 0. A whole frame is packed in its own block,
// which then has room to spare, instead of into a new one.
void PackFrame(PictureBuffer& frame, const MapArea& area, uint32_t pixelBytes, PackRow packRow) {
  StartMappingProgress();
  if (PackableInPlace(frame, area)) {
    packRow(frame.Block, area.Width * area.Rows, frame.Block);
    frame.BytesPerRow = area.Width * pixelBytes;
    for (uint32_t y = 0; y < frame.RowCount; ++y) frame.Rows[y] = frame.Block + size_t{y} * frame.BytesPerRow;
  } else {
    PictureBuffer output;
    AllocPicture(output, area.Width * pixelBytes, area.Rows);
    const uint32_t count = area.IsEmpty() ? 0 : static_cast<uint32_t>(area.Right - area.Left + 1);
    for (int32_t y = area.Top; y <= area.Bottom && count > 0; ++y) {
      packRow(frame.Rows[y] + size_t{kTrueColourBytes} * area.Left, count, output.Rows[y] + size_t{pixelBytes} * area.Left);
    }
    MovePicture(frame, output);
  }
  ProgressDone();
}

}  // namespace

void PackPixels15(PictureBuffer& frame, const MapArea& area) {
  if (JobSettings.DitherKind != DitherKindCode::NoDither) UnsupportedDither();
  PackFrame(frame, area, 2, PackRow15);
}

// The dither setting does not apply to 24-bit pixels.
void PackPixels24(PictureBuffer& frame, const MapArea& area) { PackFrame(frame, area, 3, PackRow24); }
