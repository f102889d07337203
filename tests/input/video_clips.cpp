/*
 * Runs ffmpeg and Python as child processes to make clips and to turn clips or pictures into plain
 * RGBA bytes. Both decodings come back as one string of pictures without separators, which FrameOf
 * cuts by frame size and LargestDifference compares byte by byte.
 */
#include "input/video_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/run_program.h"

namespace {

// Where Debian's ffmpeg package puts it (scripts/install-deps.sh installs it).
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

// With "-c", sys.argv[1] is the output file and the rest are the pictures, written in argument
// order.
constexpr const char* kPillowScript = R"(
import sys
from PIL import Image
with open(sys.argv[1], 'wb') as out:
    for name in sys.argv[2:]:
        out.write(Image.open(name).convert('RGBA').tobytes())
)";

}  // namespace

void MakeClip(const std::filesystem::path& clip, const std::vector<std::string>& outputArguments,
              const std::string& source, const std::string& seconds) {
  std::vector<std::string> arguments = {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-t", seconds};
  // ffmpeg applies options to the next file named, so these must stand after the source and before
  // the clip.
  arguments.insert(arguments.end(), outputArguments.begin(), outputArguments.end());
  arguments.push_back(clip.string());
  const ProgramResult result = RunProgram(kFfmpeg, arguments);
  ASSERT_EQ(result.ExitCode, 0) << "ffmpeg could not make " << clip << ": " << result.Err;
}

std::string FfmpegFramesRgba(const std::filesystem::path& clip) {
  const std::filesystem::path raw = clip.string() + ".rgba";
  const ProgramResult result =
      RunProgram(kFfmpeg, {"-nostdin", "-v", "error", "-y", "-i", clip.string(), "-sws_flags", "accurate_rnd+bitexact",
                           "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", raw.string()});
  EXPECT_EQ(result.ExitCode, 0) << "ffmpeg could not decode " << clip << ": " << result.Err;
  // A function that returns a value cannot use ASSERT_EQ, so a failure is recorded and gives an
  // empty string.
  return result.ExitCode == 0 ? ReadFileBytes(raw) : std::string();
}

std::string PicturesRgbaByPillow(const std::vector<std::filesystem::path>& pictures) {
  // front() below needs at least one picture.
  if (pictures.empty()) return {};
  const std::filesystem::path out = pictures.front().parent_path() / "pillow.rgba";
  std::vector<std::string> arguments = {"-c", kPillowScript, out.string()};
  for (const std::filesystem::path& picture : pictures) arguments.push_back(picture.string());
  const ProgramResult result = RunProgram(PYTHON_BINARY, arguments);
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  std::string rgba = result.ExitCode == 0 ? ReadFileBytes(out) : std::string();
  std::filesystem::remove(out);
  return rgba;
}

std::string FrameOf(const std::string& frames, size_t index, size_t frameBytes) {
  // A frame that is not wholly there gives an empty string, so a comparison with a full picture
  // yields 256.
  if ((index + 1) * frameBytes > frames.size()) return {};
  return frames.substr(index * frameBytes, frameBytes);
}

int LargestDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // char may be signed: without the casts 0xFF and 0x00 would differ by 1, not 255.
    largest = std::max(largest, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  }
  return largest;
}
