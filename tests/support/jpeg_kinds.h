// Small JPEG files of every kind the reader takes, made once per test run by
// tests/support/jpeg_kinds.py (Pillow, and ImageMagick for YCCK), with
// Pillow's decoding of each turned by its Exif orientation.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct JpegKind {
  std::string Name;  // the file is <Name>.jpg in JpegKindsDirectory()
  int Width = 0;     // as shown, after the orientation
  int Height = 0;
  std::string Rgba;  // Pillow's decoding, turned, top row first
};

const std::filesystem::path& JpegKindsDirectory();
const std::vector<JpegKind>& JpegKinds();
const JpegKind& JpegKindNamed(const std::string& name);
