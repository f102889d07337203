// Pictures decoded by Pillow, the independent reader the tests trust.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct PillowReading {
  std::string Size;  // "<width> <height>"
  std::string Mode;  // Pillow's mode of the file before conversion ("RGB", "P", "L", ...)
  std::string Rgba;  // the picture converted to RGBA, top row first
};

// Runs Pillow on the file; a failure is a test failure and gives an empty reading.
PillowReading ReadRgbaWithPillow(const std::filesystem::path& path);
// Every frame of an animation (Pillow's seek(k)), each converted to RGBA;
// Mode is the frame's own mode.
std::vector<PillowReading> ReadFramesWithPillow(const std::filesystem::path& path);
