/*
 * Runs short Python scripts in a child process and cuts their standard output into text headers
 * and raw RGBA bytes. A single picture takes everything after its header line, while frames follow
 * one another and so carry their byte count in the header.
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

// Per frame: "<width> <height> <mode> <bytes>\n" and the RGBA bytes.
constexpr const char* kPillowFrames = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
for k in range(getattr(im, 'n_frames', 1)):
    im.seek(k)
    rgba = im.convert('RGBA').tobytes()
    sys.stdout.buffer.write(('%d %d %s %d\n' % (im.size[0], im.size[1], im.mode, len(rgba))).encode() + rgba)
)";

}  // namespace

PillowReading ReadRgbaWithPillow(const std::filesystem::path& path) {
  const ProgramResult result = RunProgram(PYTHON_BINARY, {"-c", kPillowRgba, path.string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  PillowReading reading;
  const size_t lineEnd = result.Out.find('\n');
  // Without a header line there is nothing to cut, as when the script failed; the exit code check
  // above has already reported that.
  if (lineEnd == std::string::npos) return reading;
  const std::string header = result.Out.substr(0, lineEnd);
  // The last space divides size from mode: "10 20 RGB" gives "10 20" and "RGB".
  const size_t modeStart = header.rfind(' ');
  reading.Size = header.substr(0, modeStart);
  reading.Mode = header.substr(modeStart + 1);
  reading.Rgba = result.Out.substr(lineEnd + 1);
  return reading;
}

std::vector<PillowReading> ReadFramesWithPillow(const std::filesystem::path& path) {
  const ProgramResult result = RunProgram(PYTHON_BINARY, {"-c", kPillowFrames, path.string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  std::vector<PillowReading> frames;
  size_t at = 0;
  while (at < result.Out.size()) {
    const size_t lineEnd = result.Out.find('\n', at);
    if (lineEnd == std::string::npos) break;
    const std::string header = result.Out.substr(at, lineEnd - at);
    // The second space ends the size. In "10 20 RGB 800" sizeEnd is 5 and modeEnd 9, so the mode
    // is 3 characters long.
    const size_t sizeEnd = header.find(' ', header.find(' ') + 1);
    const size_t modeEnd = header.rfind(' ');
    PillowReading frame;
    frame.Size = header.substr(0, sizeEnd);
    frame.Mode = header.substr(sizeEnd + 1, modeEnd - sizeEnd - 1);
    const size_t bytes = std::stoul(header.substr(modeEnd + 1));
    frame.Rgba = result.Out.substr(lineEnd + 1, bytes);
    frames.push_back(frame);
    // Steps by the count, since pixel data may itself contain newline bytes.
    at = lineEnd + 1 + bytes;
  }
  return frames;
}
