/*
 * Decodes a picture by running a Python script with Pillow and splitting its standard output into
 * a one-line text header and raw RGBA bytes.
 */
#include "support/pillow.h"

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

// "<width> <height> <mode>\n" and the RGBA bytes.
constexpr const char* kPillowRgba = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
mode = im.mode
im = im.convert('RGBA')
sys.stdout.buffer.write(('%d %d %s\n' % (im.size[0], im.size[1], mode)).encode() + im.tobytes())
)";

}  // namespace

PillowReading ReadRgbaWithPillow(const std::filesystem::path& path) {
  const ProgramResult result = RunProgram(PYTHON_BINARY, {"-c", kPillowRgba, path.string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  PillowReading reading;
  // Only the first newline ends the header; later ones may be pixel bytes.
  const size_t lineEnd = result.Out.find('\n');
  if (lineEnd == std::string::npos) return reading;
  const std::string header = result.Out.substr(0, lineEnd);
  // The size itself contains a space, so the mode is split off at the last one.
  const size_t modeStart = header.rfind(' ');
  reading.Size = header.substr(0, modeStart);
  reading.Mode = header.substr(modeStart + 1);
  reading.Rgba = result.Out.substr(lineEnd + 1);
  return reading;
}
