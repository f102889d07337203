// Mapping to the 3/3/2 palette, and packing true colour into 15-bit or
// 24-bit pixels for the flic writer.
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

void PackPixels15(PictureBuffer& frame, const MapArea& area) {
  if (JobSettings.DitherKind != DitherKindCode::NoDither) UnsupportedDither();
  PictureBuffer output;
  AllocPicture(output, area.Width * 2, area.Rows);
  StartMappingProgress();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* packed = output.Rows[y] + 2 * area.Left;
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes, packed += 2) {
      const uint16_t value = Pixel15(pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]);
      packed[0] = static_cast<uint8_t>(value);
      packed[1] = static_cast<uint8_t>(value >> 8);
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}

// The dither setting does not apply to 24-bit pixels.
void PackPixels24(PictureBuffer& frame, const MapArea& area) {
  PictureBuffer output;
  AllocPicture(output, area.Width * 3, area.Rows);
  StartMappingProgress();
  for (int32_t y = area.Top; y <= area.Bottom; ++y) {
    const uint8_t* pixel = frame.Rows[y] + kTrueColourBytes * area.Left;
    uint8_t* packed = output.Rows[y] + 3 * area.Left;
    for (int32_t x = area.Left; x <= area.Right; ++x, pixel += kTrueColourBytes, packed += 3) {
      packed[0] = pixel[kBlueByte];
      packed[1] = pixel[kGreenByte];
      packed[2] = pixel[kRedByte];
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}
