// Runs the flic writer in this process on frames a test makes, with the
// settings a run would settle, and takes the written file apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/flic/chunk_test_support.h"
#include "output/flic/flic_file_support.h"

struct FlicRun {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BytesPerPixel = 1;
  bool Flc = false;  // /FLC
  bool Flx = false;  // /FLX
  uint16_t Speed = 0;
  uint32_t Tolerance = 0;  // squared
  int32_t FullFrameInterval = 0;
  bool Quiet = true;
  std::string OutputName = "anim";  // in the test's directory
  std::vector<TestFrame> Frames;    // W x B bytes per row, H rows
};

struct FlicOutcome {
  std::string Path;       // of the file written
  int FilesWritten = 0;   // files in the directory afterwards: only the flic
  std::string Bytes;    // its contents
  std::string Console;  // what the log console showed
  FlicFileRecord File;
  std::string LayoutError;  // "" when the file reads back
};

// Colours that survive the 6 bits of COLOR_64: every component a multiple of 4.
void SetSixBitSafePalette();
TestFrame BandedFrame(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed);
TestFrame NoiseFrame(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed);

// Writes `run` into `directory` through WriteFlic. `onFrame`, when given, is
// called as each frame is produced, with the writer's buffer it goes into,
// before the frame is handed over.
FlicOutcome RunFlicWriter(const FlicRun& run, const std::filesystem::path& directory,
                          const std::function<void(uint32_t index, const PictureBuffer& frame)>& onFrame = {});
