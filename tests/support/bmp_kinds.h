// Small BMP files of every variant, made once per test run by
// tests/support/bmp_kinds.py (Pillow and ImageMagick write them, a few are
// their bytes with the headers rewritten), with the RGBA picture each holds
// as Pillow reads it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct BmpKind {
  std::string Name;       // the file is <Name>.bmp in BmpKindsDirectory()
  int Width = 0;
  int Height = 0;
  std::string Reference;  // how it was read: "pillow", "pillow5" (5 bits x 8) or "unpacked"
  bool HasAlpha = false;  // the file has an alpha mask
  bool ColourMapped = false;
  std::string Rgba;       // top row first
};

const std::filesystem::path& BmpKindsDirectory();
const std::vector<BmpKind>& BmpKinds();
