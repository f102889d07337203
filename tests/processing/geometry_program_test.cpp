// Whole runs of qor that turn and rescale small 32-bit Targa pictures, their
// output read back by Pillow: quarter turns against Pillow's own transpose,
// rescales against values worked out by hand from the scalers' formulas.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "processing/compose_test_support.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

// "<width> <height>\n" and the RGBA bytes of the picture after Pillow's transpose.
constexpr const char* kPillowTranspose = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGBA').transpose(getattr(Image.Transpose, sys.argv[2]))
sys.stdout.buffer.write(('%d %d\n' % im.size).encode() + im.tobytes())
)";

class GeometryProgramTest : public testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& arguments) {
    ProgramResult result = RunProgram(QOR_BINARY, arguments, directory_.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result;
  }
  // Pillow's reading of a file as "<width> <height>\n" and RGBA bytes.
  std::string Read(const std::string& name) {
    const PillowReading reading = ReadRgbaWithPillow(directory_ / name);
    return reading.Size + "\n" + reading.Rgba;
  }
  std::string Transposed(const std::string& name, const std::string& method) {
    const ProgramResult result =
        RunProgram(PYTHON_BINARY, {"-c", kPillowTranspose, (directory_ / name).string(), method});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result.Out;
  }
  // Red of every pixel of a file, row by row.
  std::vector<int> Reds(const std::string& name) {
    const std::string rgba = ReadRgbaWithPillow(directory_ / name).Rgba;
    std::vector<int> reds;
    for (size_t i = 0; i < rgba.size(); i += 4) reds.push_back(static_cast<uint8_t>(rgba[i]));
    return reds;
  }

  TempDir directory_;
};

TEST_F(GeometryProgramTest, QuarterTurnsMatchPillowsTranspose) {
  // Every pixel different, alpha included.
  TestPicture picture{5, 3, {}, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      picture.Pixels.push_back(Rgba{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(70 * y),
                                    static_cast<uint8_t>(x + 5 * y), static_cast<uint8_t>(255 - 10 * (x + y))});
  WriteFileBytes(directory_ / "P.TGA", Targa32File(picture));
  struct Case {
    const char* Angle;
    const char* Transpose;  // Pillow turns anticlockwise for positive angles
  };
  const Case cases[] = {{"/ROT90", "ROTATE_270"}, {"/ROT-90", "ROTATE_90"}, {"/ROT180", "ROTATE_180"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Angle);
    const ProgramResult result = Run({"P.TGA", c.Angle, "/FT", "/B32"});
    EXPECT_NE(result.Out.find(" (1 of 1) Reading P.TGA, 100%\n          Rotating " + std::string(c.Angle + 4) +
                              " degrees...\n"),
              std::string::npos)
        << result.Out;
    EXPECT_EQ(Read("OUT00000.TGA"), Transposed("P.TGA", c.Transpose));
  }
}

TEST_F(GeometryProgramTest, RescalesGiveTheValuesOfTheFormulas) {
  // Red 16x + 64y on 4 x 4.
  TestPicture picture{4, 4, {}, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) picture.Pixels.push_back(Rgba{static_cast<uint8_t>(16 * x + 64 * y), 0, 0, 255});
  WriteFileBytes(directory_ / "P.TGA", Targa32File(picture));

  // Smooth halving: target column 0 takes the mean of columns 0 and 1,
  // column 1 of columns 2 and 3; rows likewise.
  const ProgramResult smooth = Run({"P.TGA", "/SC2,2", "/FT", "/B32"});
  EXPECT_NE(smooth.Out.find(" (1 of 1) Reading P.TGA, 100%\n          Scaling, 100%\n"), std::string::npos)
      << smooth.Out;
  EXPECT_EQ(Reds("OUT00000.TGA"), (std::vector<int>{40, 72, 168, 200}));

  // Fast: across, 4 to 6 steps 43690 (0, 0.67, 1.33, 1.99997, 2.67, 3.33 source
  // columns, truncated); down, 4 to 2 steps 131070 (rows 0 and 1.99997).
  Run({"P.TGA", "/SCF6,2", "/FT", "/B32", "/Q"});
  EXPECT_EQ(Reds("OUT00000.TGA"), (std::vector<int>{0, 0, 16, 16, 32, 48, 64, 64, 80, 80, 96, 112}));
}

// A ramp across, red 16x on 16 x 4: smooth halving gives the mean of each
// pair of columns, from the first to the last, in both rows.
TEST_F(GeometryProgramTest, SmoothHalvingOfARampKeepsItsEnds) {
  TestPicture picture{16, 4, {}, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) picture.Pixels.push_back(Rgba{static_cast<uint8_t>(16 * x), 0, 0, 255});
  WriteFileBytes(directory_ / "RAMP.TGA", Targa32File(picture));
  Run({"RAMP.TGA", "/SC8,2", "/FT", "/B32", "/Q"});
  const std::vector<int> row{8, 40, 72, 104, 136, 168, 200, 232};
  std::vector<int> both = row;
  both.insert(both.end(), row.begin(), row.end());
  EXPECT_EQ(Reds("OUT00000.TGA"), both);
}

}  // namespace
