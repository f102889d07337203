// Clips made by ffmpeg for the video tests, and ffmpeg's own decoding of
// them, the independent reading the tests compare with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// ffmpeg's moving test pattern, 96 x 64 at 25 frames a second.
inline const std::string kTestPattern = "testsrc2=size=96x64:rate=25";

// A clip of `seconds` of the lavfi source `source`, written by ffmpeg with
// `outputArguments` (codec, pixel format, container) to `clip`. A failure
// is a test failure.
void MakeClip(const std::filesystem::path& clip, const std::vector<std::string>& outputArguments,
              const std::string& source = kTestPattern, const std::string& seconds = "2");

// Every frame of the clip as ffmpeg decodes it to RGBA, 4 bytes a pixel, one
// frame after the other, converted with the bit-exact flags and each frame
// once (no frame rate conversion).
std::string FfmpegFramesRgba(const std::filesystem::path& clip);

// The pictures as Pillow reads them, converted to RGBA, one after the other
// (one Python run for all of them).
std::string PicturesRgbaByPillow(const std::vector<std::filesystem::path>& pictures);

// Frame `index` of such a decoding, `frameBytes` long.
std::string FrameOf(const std::string& frames, size_t index, size_t frameBytes);

// The largest difference of one byte between two pictures of the same
// size; 256 when their sizes differ.
int LargestDifference(const std::string& a, const std::string& b);
