// Small PNG files of every colour type, bit depth and interlace method, made
// once per test run by tests/support/png_kinds.py (Pillow writes those it
// can, the script encodes the rest), with Pillow's RGBA decoding of each.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct PngKind {
  std::string Name;  // the file is <Name>.png in PngKindsDirectory()
  int Width = 0;
  int Height = 0;
  std::string Rgba;  // Pillow's decoding, top row first (16-bit grey as its high bytes)
};

const std::filesystem::path& PngKindsDirectory();
const std::vector<PngKind>& PngKinds();
const PngKind& PngKindNamed(const std::string& name);
