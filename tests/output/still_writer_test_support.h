// What the tests of the still and VAN writers share: a quiet run in a fresh
// current directory with one layer and the write block started, frames built
// from rows, and files read back with Pillow.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/frame_source.h"
#include "core/job_settings.h"
#include "support/run_program.h"

using Bytes = std::vector<uint8_t>;

struct PillowPicture {
  std::string Header;  // "<width> <height> <mode>"
  Bytes Rgba;          // top row first
};

PillowPicture ReadWithPillow(const std::filesystem::path& path);
Bytes FileBytes(const std::filesystem::path& path);
uint32_t LittleEndian(const Bytes& bytes, size_t offset, size_t size);

// Palette entry i: a colour no other entry has.
void FillDistinctPalette();
// Random bytes from a fixed seed.
Bytes NoiseBytes(size_t count, uint32_t seed);

class StillWriterTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A width x height frame of `bytesPerPixel` bytes per pixel holding
  // `pixels`, row after row, all of it drawn; also the output size.
  void MakeFrame(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const Bytes& pixels);
  std::filesystem::path Path(const std::string& name) const { return directory_.Path() / name; }

  PictureBuffer frame_;
  DrawnRectangle drawn_;
  TempDir directory_;

 private:
  std::filesystem::path savedDirectory_;
};
