// The tables made before the first frame, and whole runs of the frame loop:
// the console transcript, quiet runs and the "/NM" check.
#include "driver/frame_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/gamma_table.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Checks the arithmetic behind the gamma table by direct calls, and the frame loop from outside
// through whole runs. Power supplies the curve and BuildGammaTable turns it into 256 byte levels.
// The run tests copy sample pictures from this directory into a temporary one under short names,
// start QOR_BINARY there, and judge it by its exit code, both output streams and the files it
// leaves. The copies keep the output out of the test data and the names in the transcript
// predictable.
const fs::path kPictureDir = fs::path(TEST_DATA_DIR) / "pictures";

TEST(PowerTest, SpecialCasesWholeAndFractionalExponents) {
  struct Case {
    float X, Y, Expected;
  };
  // The order of the special cases shows in the results: 0 ^ 0 is 1 because the exponent is tested
  // first, and 0 ^ -1 is 0 rather than infinity. Whole exponents keep the sign, as in -2 ^ 3 = -8,
  // while -2 ^ 0.5 gives -1 where std::pow would give NaN.
  const Case cases[] = {
      {5.0f, 0.0f, 1.0f},    {0.0f, 0.0f, 1.0f},   // y = 0 first
      {0.0f, -1.0f, 0.0f},   {0.0f, 2.5f, 0.0f},   // then x = 0
      {3.0f, 1.0f, 3.0f},    {10.0f, 3.0f, 1000.0f}, {2.0f, -2.0f, 0.25f}, {-2.0f, 3.0f, -8.0f},
      {-2.0f, 2.0f, 4.0f},   {-2.0f, 0.5f, -1.0f},  // a fractional power of a negative number
  };
  for (const Case& c : cases) EXPECT_EQ(Power(c.X, c.Y), c.Expected) << c.X << " ^ " << c.Y;
  // Fractional exponents are not exact in floats, so these two get a tolerance where the table
  // above is compared exactly.
  EXPECT_NEAR(Power(4.0f, 0.5f), 2.0f, 1e-6f);
  EXPECT_NEAR(Power(255.0f, 1.0f / 2.2f), std::pow(255.0, 1.0 / 2.2), 1e-4);
}

// There is no clock here: one multiplication per unit of the exponent would show as a test that
// hardly ends, since 1e30 steps can never be counted.
TEST(PowerTest, HugeWholeExponentsEndPromptly) {
  EXPECT_TRUE(std::isinf(Power(255.0f, 1e30f)));
  EXPECT_EQ(Power(1.0f, 1e9f), 1.0f);
  EXPECT_EQ(Power(0.5f, 3e6f), 0.0f);
  EXPECT_TRUE(std::isinf(Power(1.5f, 1e7f)));
  // 10000001 is below 2^24, so a float holds it exactly and it stays odd; the result must
  // therefore be -1 and not 1.
  EXPECT_EQ(Power(-1.0f, 1e7f + 1.0f), -1.0f);
}

TEST(GammaTableTest, EntriesFollowThePowerOfTheInverseGamma) {
  std::array<uint8_t, 256> table{};
  BuildGammaTable(1.0f, table);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(table[v], v);

  struct Entry {
    int Level;
    uint8_t Expected;
  };
  // Gamma 2: 255 sqrt(v / 255), truncated.
  BuildGammaTable(2.0f, table);
  // Level 100 gives 255 * sqrt(100 / 255) = 159.7 and is stored as 159; rounding to nearest would
  // make it 160 and fail.
  for (const Entry& e : {Entry{0, 0}, Entry{1, 15}, Entry{64, 127}, Entry{100, 159}, Entry{200, 225}})
    EXPECT_EQ(table[e.Level], e.Expected) << "gamma 2, level " << e.Level;
  // Gamma 0.5: v² / 255, from whole-number multiplication.
  BuildGammaTable(0.5f, table);
  // 15 * 15 / 255 is 0.88 and becomes 0, while 16 * 16 / 255 is just over 1, so 16 is the first
  // level that is not black.
  for (const Entry& e : {Entry{15, 0}, Entry{16, 1}, Entry{128, 64}, Entry{255, 255}})
    EXPECT_EQ(table[e.Level], e.Expected) << "gamma 0.5, level " << e.Level;
  // A gamma so small that the floats overflow still gives levels.
  BuildGammaTable(1e-30f, table);
  // The exponent is now 1e30. Any level below 255, taken as a fraction of 255, shrinks to 0 under
  // it, and 255 itself stays 1, which is full level.
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 0);
  EXPECT_EQ(table[254], 0);
  EXPECT_EQ(table[255], 255);
}

// ---------------------------------------------------------------------------
// Whole runs.

class FrameLoopRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // The same picture under two names makes "a?.tga" a layer of two frames; the mask does not
    // match b.tga, which is kept for the second layer.
    for (const char* name : {"a1.tga", "a2.tga"}) fs::copy_file(kPictureDir / "tga_t2_24_bu.tga", directory_ / name);
    fs::copy_file(kPictureDir / "tga_t2_32_td.tga", directory_ / "b.tga");
  }
  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(QOR_BINARY, arguments, directory_.Path());
  }

  // Holds the inputs and is the working directory of the runs. Each test gets a new fixture object
  // and so a new directory, and an OUT00000.TGA found here was written by that test.
  TempDir directory_;
};

// The two pictures of the first layer set the number of frames. The second layer has one picture,
// which is read and added again for each frame.
TEST_F(FrameLoopRunTest, TwoLayerTranscript) {
  const ProgramResult run = Run({"a?.tga", "/L", "b.tga", "/FT", "/B32"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  std::vector<std::string> lines = Lines(MaskElapsed(run.Out));
  // Stops the test on short output, since erasing two lines from a list with fewer is undefined.
  ASSERT_GT(lines.size(), 2u);
  lines.erase(lines.begin(), lines.begin() + 2);  // the banner
  const std::vector<std::string> expected{
      " (1 of 2) Reading a1.tga, 100%",
      "          Building composition, 100%",
      "          Reading b.tga, 100%",
      "          Adding to composition, 100%",
      "          Saving OUT00000.TGA, 100%",
      " (2 of 2) Reading a2.tga, 100%",
      "          Building composition, 100%",
      "          Reading b.tga, 100%",
      "          Adding to composition, 100%",
      "          Saving OUT00001.TGA, 100%",
      " (Time: # seconds.)Total time: # seconds.",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(fs::exists(directory_ / "OUT00000.TGA"));
  EXPECT_TRUE(fs::exists(directory_ / "OUT00001.TGA"));
}

TEST_F(FrameLoopRunTest, QuietRunWritesNothingButItsFiles) {
  const ProgramResult run = Run({"a?.tga", "/L", "b.tga", "/FT", "/B32", "/Q"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "");
  EXPECT_TRUE(fs::exists(directory_ / "OUT00000.TGA"));
  EXPECT_TRUE(fs::exists(directory_ / "OUT00001.TGA"));
}

TEST_F(FrameLoopRunTest, KeepingIndicesNeedsColourMappedPictures) {
  const ProgramResult run = Run({"a1.tga", "/FT", "/NM", "/Q"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "\nERROR: Can't specify /NM unless you're using colormapped pictures.\nAborting.\n");
  EXPECT_FALSE(fs::exists(directory_ / "OUT00000.TGA"));

  // Indices kept from a colour-mapped picture have no true-colour output.
  fs::copy_file(kPictureDir / "tga_t9_8.tga", directory_ / "m.tga");
  // "/FT" without "/B" means more than 8 bits per pixel, which kept indices cannot fill; the next
  // run differs only by "/B8" and succeeds.
  const ProgramResult trueColour = Run({"m.tga", "/FT", "/NM", "/Q"});
  EXPECT_EQ(trueColour.ExitCode, 1);
  EXPECT_EQ(trueColour.Err, "\nERROR: Pictures kept colour-mapped with /NM need 8-bit output.\nAborting.\n");
  const ProgramResult eightBits = Run({"m.tga", "/FT", "/B8", "/NM", "/Q"});
  EXPECT_EQ(eightBits.ExitCode, 0) << eightBits.Err;
  // The picture's own colour map becomes the file's.
  const ProgramResult same = RunProgram(
      PYTHON_BINARY, {"-c",
                      "import sys\nfrom PIL import Image\n"
                      "a, b = (Image.open(p).convert('RGB').tobytes() for p in sys.argv[1:])\nprint(a == b)",
                      (directory_ / "OUT00000.TGA").string(), (kPictureDir / "tga_t9_8.ref.png").string()});
  EXPECT_EQ(same.Out, "True\n") << same.Err;
}

}  // namespace
