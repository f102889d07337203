// Whole runs of qor that compose frames from small Targa files and write
// them as 32-bit Targa files, read back by Pillow.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "processing/compose_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct PillowPicture {
  std::string Size;  // "<width> <height>"
  std::vector<Rgba> Pixels;
};

// Cuts the flat string of red, green, blue and alpha bytes into pixels, in the order they come.
PillowPicture ReadWithPillow(const fs::path& path) {
  const PillowReading reading = ReadRgbaWithPillow(path);
  PillowPicture picture;
  picture.Size = reading.Size;
  // Testing i + 3 rather than size - 4 keeps an empty reading from wrapping the unsigned size
  // round, and drops an incomplete last pixel.
  for (size_t i = 0; i + 3 < reading.Rgba.size(); i += 4) {
    // Plain char may be signed, so the bytes are read as uint8_t; otherwise a value such as 200
    // could turn negative.
    const auto* b = reinterpret_cast<const uint8_t*>(reading.Rgba.data() + i);
    picture.Pixels.push_back(Rgba{b[0], b[1], b[2], b[3]});
  }
  return picture;
}

// Runs the real program with the temporary directory as its working directory, so bare file names
// in the arguments meet the files from Write, and Frame finds the output beside them.
class ComposeProgramTest : public testing::Test {
 protected:
  void Write(const std::string& name, const TestPicture& picture) { WriteFileBytes(directory_ / name, Targa32File(picture)); }
  ProgramResult Run(const std::vector<std::string>& arguments) {
    ProgramResult result = RunProgram(QOR_BINARY, arguments, directory_.Path());
    // A failed run prints the program's error text but does not stop the test, so later checks may
    // fail as a consequence.
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result;
  }
  PillowPicture Frame(const std::string& name) { return ReadWithPillow(directory_ / name); }

  TempDir directory_;
};

TEST_F(ComposeProgramTest, SecondLayerBlendsOverTheFirst) {
  Write("BACK.TGA", SolidPicture(16, 8, Rgba{255, 255, 255, 255}));
  Write("TOP.TGA", SolidPicture(6, 4, Rgba{0, 0, 0, 128}));
  const ProgramResult result = Run({"BACK.TGA", "/L", "TOP.TGA", "/FT", "/B32"});
  EXPECT_NE(result.Out.find(" (1 of 1) Reading BACK.TGA, 100%\n"
                            "          Building composition, 100%\n"
                            "          Reading TOP.TGA, 100%\n"
                            "          Adding to composition, 100%\n"),
            std::string::npos)
      << result.Out;
  const PillowPicture frame = Frame("OUT00000.TGA");
  // The size must hold before the loops index 16 x 8 pixels.
  ASSERT_EQ(frame.Size, "16 8");
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      // The 6 x 4 layer starts at ((16 - 6) / 2, (8 - 4) / 2) = (5, 2). Black at alpha 128 leaves
      // 255 - 128 = 127 of the white.
      const bool covered = x >= 5 && x < 11 && y >= 2 && y < 6;  // centred
      const Rgba expected = covered ? Rgba{127, 127, 127, 255} : Rgba{255, 255, 255, 255};
      ASSERT_EQ(frame.Pixels[y * 16 + x], expected) << x << "," << y;
    }
  }
}

TEST_F(ComposeProgramTest, AveragedFramesWeighTheirPictures) {
  const uint8_t reds[] = {0, 60, 120, 30, 90, 150};
  for (int i = 0; i < 6; ++i) Write("P" + std::to_string(i) + ".TGA", SolidPicture(8, 6, Rgba{reds[i], 7, 0, 255}));
  const ProgramResult result = Run({"P*.TGA", "/A3", "/WI1", "/FT", "/B32", "/Q"});
  EXPECT_EQ(result.Out, "");
  // The weights rise 1, 2, 3 within a frame: (0 x 1 + 60 x 2 + 120 x 3) / 6 = 80, where a plain
  // average would give 60. The constant green 7 must survive the weighting. Pixel 47 is the last
  // of 8 x 6.
  EXPECT_EQ(Frame("OUT00000.TGA").Pixels.at(47), (Rgba{80, 7, 0, 255}));
  // Frame 1 takes the next three pictures: (30 + 2 x 90 + 3 x 150) / 6 = 110.
  EXPECT_EQ(Frame("OUT00001.TGA").Pixels.at(0), (Rgba{110, 7, 0, 255}));
  // Six pictures taken three at a time make two frames, so a third file would mean that a group
  // was counted wrongly.
  EXPECT_FALSE(fs::exists(directory_ / "OUT00002.TGA"));
}

TEST_F(ComposeProgramTest, TrailOfThreeWrapsRound) {
  // Ten pictures keep the names at one digit, so P0 to P9 sort in number order, and the largest
  // red, 180, fits a byte.
  for (int i = 0; i < 10; ++i)
    Write("P" + std::to_string(i) + ".TGA", SolidPicture(8, 6, Rgba{static_cast<uint8_t>(20 * i), 0, 0, 255}));
  Run({"P*.TGA", "/T3", "/FT", "/B32", "/Q"});
  EXPECT_EQ(Frame("OUT00000.TGA").Pixels.at(0).R, 20);  // 0, 20, 40
  // The trail starts at the last picture and goes on with the first two: (180 + 0 + 20) / 3 =
  // 66.7, rounded to 67.
  EXPECT_EQ(Frame("OUT00009.TGA").Pixels.at(0).R, 67);  // 180, 0, 20
}

TEST_F(ComposeProgramTest, KeyedLayerMovesAndKeysOutItsBackground) {
  TestPicture sprite = SolidPicture(4, 4, Rgba{0, 255, 0, 255});
  sprite.Pixels[5] = Rgba{200, 0, 0, 255};  // (1, 1) is not the key colour
  Write("BACK.TGA", SolidPicture(16, 8, Rgba{0, 0, 255, 255}));
  Write("S0.TGA", sprite);
  Write("S1.TGA", sprite);
  Write("S2.TGA", sprite);
  // The keys run from (0, 0) at 0 % to (12, 4) at 100 %, so the middle frame stands at (6, 2). All
  // three positions are whole pixels, so no edge is blended. The single background picture serves
  // all three frames.
  Run({"BACK.TGA", "/L", "S*.TGA", "/CK0,255,0", "/LOC0,0,0", "/LOC12,4,100", "/LL", "/LT", "/FT", "/B32", "/Q"});
  const Rgba blue{0, 0, 255, 255};
  const Rgba red{200, 0, 0, 255};
  // Frames at 0, 50 and 100 %: the sprite's one red pixel at (1, 1), (7, 3), (13, 5).
  const int32_t spots[3][2] = {{1, 1}, {7, 3}, {13, 5}};
  for (int frame = 0; frame < 3; ++frame) {
    const PillowPicture picture = Frame("OUT0000" + std::to_string(frame) + ".TGA");
    ASSERT_EQ(picture.Pixels.size(), 128u);
    for (int32_t i = 0; i < 128; ++i) {
      // i is a position in rows of 16, so the remainder is the column and the quotient the row.
      // Any green left over from the sprite fails as well, since every other pixel must be blue.
      const bool spot = i % 16 == spots[frame][0] && i / 16 == spots[frame][1];
      ASSERT_EQ(picture.Pixels[i], spot ? red : blue) << "frame " << frame << " pixel " << i;
    }
  }
}

}  // namespace
