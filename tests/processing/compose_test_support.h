// Composition tests in-process: the arguments are read as in a run (small
// Targa files make the names and the output size), but the pictures come
// from memory through a loader that stands in for LoadPicture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "driver/argument_test_support.h"
#include "core/frame_source.h"
#include "core/picture_buffer.h"
#include "processing/compose.h"

struct Rgba {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  uint8_t A = 255;
  bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

// A picture as a test gives it: true-colour pixels, or palette indices.
struct TestPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<Rgba> Pixels;      // rows top first
  std::vector<uint8_t> Indices;  // colour-mapped pictures only
};

TestPicture SolidPicture(int32_t width, int32_t height, Rgba colour);
// Pixel (x, y) has red x, green y and the given blue.
TestPicture CoordinatePicture(int32_t width, int32_t height, uint8_t blue = 0);
TestPicture IndexedPicture(int32_t width, int32_t height, uint8_t index);

// An uncompressed 32-bit Targa file of the picture, top row first, made by
// hand. Its image ID field makes even a tiny picture longer than the 128
// bytes of an empty file.
std::string Targa32File(const TestPicture& picture);

// A 4-byte buffer made from the picture's pixels, and back.
void FillBuffer(PictureBuffer& buffer, const TestPicture& picture);
Rgba PixelAt(const PictureBuffer& buffer, int32_t x, int32_t y);

class ComposeTest : public ArgumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers a picture under a file name and writes a Targa of its size, so
  // that a picture specification finds it.
  void AddPicture(const std::string& name, const TestPicture& picture);
  // Reads and settles the arguments, then makes the tables ProduceOutput
  // makes before the first frame (grey weights, gamma).
  void Settle(const std::vector<std::string>& arguments);
  // Composes output frame i into Composition.Frame; Loaded() names the
  // pictures loaded for it, in order.
  ComposedFrame Compose(uint32_t frame);
  const std::vector<std::string>& Loaded() const;
  // Pixel (x, y) of the composed 4-byte frame.
  Rgba At(int32_t x, int32_t y) const;
  // Composes frame 0 of 1 with console lines on and returns what they say.
  std::string ComposeTranscript();

  FrameComposition Composition;
};
