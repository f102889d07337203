/*
 * Puts the process-wide state a writer reads (settings, layers, palette, current directory) into a
 * known form before a test and clears it afterwards. A test calls MakeFrame to fill the frame and
 * set the matching output size, runs a writer, then loads the file as raw bytes or as Pillow's
 * pixels.
 */
#include "output/still_writer_test_support.h"

#include <algorithm>
#include <random>

#include "colour/palette.h"
#include "core/layers.h"
#include "core/output_buffer.h"
#include "support/pillow.h"

namespace fs = std::filesystem;

PillowPicture ReadWithPillow(const fs::path& path) {
  const PillowReading reading = ReadRgbaWithPillow(path);
  return {reading.Size + " " + reading.Mode, Bytes(reading.Rgba.begin(), reading.Rgba.end())};
}

Bytes FileBytes(const fs::path& path) {
  const std::string bytes = ReadFileBytes(path);
  return Bytes(bytes.begin(), bytes.end());
}

uint32_t LittleEndian(const Bytes& bytes, size_t offset, size_t size) {
  uint32_t value = 0;
  // Goes from the last byte down, so 0x40 0x01 gives 0x01 and then 0x0140; at() throws if the
  // field runs past the end.
  for (size_t i = size; i-- > 0;) value = (value << 8) | bytes.at(offset + i);
  return value;
}

void FillDistinctPalette() {
  // The first channel is i itself, which keeps the entries distinct; the third wraps, so entry 37
  // holds 262 - 256 = 6.
  for (size_t i = 0; i < Palette.size(); ++i)
    Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7 + 3)};
}

Bytes NoiseBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

void StillWriterTest::SetUp() {
  savedDirectory_ = fs::current_path();
  fs::current_path(directory_.Path());
  ResetJobSettings();
  JobSettings.Quiet = true;
  JobSettings.OutputFrameCount = 1;
  JobSettings.OutputName = "frame";
  Layers.assign(1, Layer{});
  StartOutputBuffer();
}

void StillWriterTest::TearDown() {
  FreePicture(frame_);
  ReleaseLayers();
  ReleaseOutputBuffer();
  ResetJobSettings();
  JobSettings.Quiet = false;
  Palette = {};
  // Goes back before directory_ is destroyed with the fixture, so the process does not stay in a
  // temporary directory.
  fs::current_path(savedDirectory_);
}

void StillWriterTest::MakeFrame(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const Bytes& pixels) {
  FreePicture(frame_);
  JobSettings.OutputWidth = static_cast<int16_t>(width);
  JobSettings.OutputHeight = static_cast<int16_t>(height);
  AllocPicture(frame_, width * bytesPerPixel, height);
  const size_t rowBytes = size_t{width} * bytesPerPixel;
  for (uint32_t y = 0; y < height; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes, frame_.Rows[y]);
  // Corners are inclusive: 37 x 11 gives 0, 0, 36, 10.
  drawn_ = {0, 0, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1};
}
