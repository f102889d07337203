// Video clips through the whole program: each frame an entry, frame ranges,
// the speed taken from the clip, the errors, against ffmpeg's own decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/flic_format.h"
#include "input/video_clips.h"
#include "input/video_library.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFrameBytes = size_t{96} * 64 * 4;

// The Targa stills a run wrote, OUT00000.TGA on, in order.
std::vector<fs::path> Stills(const fs::path& directory, size_t count) {
  std::vector<fs::path> stills;
  for (size_t i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    stills.push_back(directory / ("OUT" + std::string(5 - number.size(), '0') + number + ".TGA"));
  }
  return stills;
}

// The largest difference between the stills and the frames of ffmpeg's
// decoding at `order`.
int LargestDifferenceFrom(const std::string& stills, const std::string& frames, const std::vector<size_t>& order) {
  if (stills.size() != order.size() * kFrameBytes) return 256;
  int largest = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    largest = std::max(largest, LargestDifference(stills.substr(i * kFrameBytes, kFrameBytes),
                                                  FrameOf(frames, order[i], kFrameBytes)));
  }
  return largest;
}

std::vector<size_t> FramesFrom(size_t first, size_t last) {
  std::vector<size_t> frames;
  for (size_t i = first; i <= last; ++i) frames.push_back(i);
  return frames;
}

std::vector<std::string> TranscriptLines(const ProgramResult& result) {
  std::vector<std::string> lines = Lines(MaskElapsed(result.Out));
  if (lines.size() >= 2) lines.erase(lines.begin(), lines.begin() + 2);  // the banner
  return lines;
}

// The transcript of "qor CLIP /FT /B24" on a clip of `total` frames that
// wrote `written` stills and then failed reading the next frame.
std::vector<std::string> StillsThenFailure(const std::string& clip, size_t total, size_t written) {
  const std::string totalText = std::to_string(total);
  const auto label = [&](size_t frame) {
    std::string number = std::to_string(frame);
    return " (" + std::string(totalText.size() - std::min(number.size(), totalText.size()), '0') + number + " of " +
           totalText + ")";
  };
  const std::string indent(label(1).size() + 1, ' ');
  std::vector<std::string> lines;
  for (size_t frame = 1; frame <= written; ++frame) {
    const std::string number = std::to_string(frame - 1);
    lines.push_back(label(frame) + " Reading " + clip + "(frame " + std::to_string(frame) + "), 100%");
    lines.push_back(indent + "Saving OUT" + std::string(5 - number.size(), '0') + number + ".TGA, 100%");
  }
  lines.push_back(label(written + 1) + " Reading " + clip + "(frame " + std::to_string(written + 1) + "), 0%");
  return lines;
}

// How many stills OUT00000.TGA on a run wrote.
size_t StillsWritten(const fs::path& directory) {
  size_t count = 0;
  while (fs::exists(Stills(directory, count + 1).back())) ++count;
  return count;
}

struct StillsCase {
  const char* Name;
  const char* File;
  std::vector<std::string> Encoding;
  int Tolerance;
};

// "qor CLIP /FT /B24": one still per frame, equal to ffmpeg's decoding
// (lossless codecs exactly, H.264 within 2), announced like flic frames but
// with a percentage.
TEST(VideoProgramTest, EveryFrameBecomesAStillEqualToFfmpegsDecoding) {
  const StillsCase cases[] = {
      {"ffv1 bgr0 in Matroska", "CLIP.MKV", {"-c:v", "ffv1", "-pix_fmt", "bgr0"}, 0},
      {"PNG in QuickTime", "CLIP.MOV", {"-c:v", "png"}, 0},
      {"H.264 yuv420p in MP4", "CLIP.MP4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 2},
  };
  for (const StillsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir directory;
    MakeClip(directory / c.File, c.Encoding);
    const ProgramResult result = RunProgram(QOR_BINARY, {c.File, "/FT", "/B24"}, directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const std::vector<std::string> lines = TranscriptLines(result);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], " (01 of 50) Reading " + std::string(c.File) + "(frame 1), 100%");
    EXPECT_EQ(lines[1], "            Saving OUT00000.TGA, 100%");
    EXPECT_EQ(lines[98], " (50 of 50) Reading " + std::string(c.File) + "(frame 50), 100%");
    const std::string stills = PicturesRgbaByPillow(Stills(directory.Path(), 50));
    EXPECT_LE(LargestDifferenceFrom(stills, FfmpegFramesRgba(directory / c.File), FramesFrom(0, 49)), c.Tolerance);
  }
}

// FFmpeg's libraries are opened by the first clip read, never at the start:
// a run on a picture loads none of them. The loader's own report (LD_DEBUG)
// tells which libraries a run loads and how.
TEST(VideoProgramTest, OnlyARunThatReadsAClipLoadsTheVideoLibraries) {
  TempDir directory;
  fs::copy_file(fs::path(TEST_DATA_DIR) / "pictures" / "tga_t10_24_cross.tga", directory / "PIC.TGA");
  MakeClip(directory / "CLIP.MKV", {"-c:v", "ffv1"}, kTestPattern, "0.4");
  const std::vector<std::string> loaderReport = {"LD_DEBUG=files"};
  const ProgramResult picture = RunProgram(QOR_BINARY, {"PIC.TGA", "/FT"}, directory.Path(), loaderReport);
  ASSERT_EQ(picture.ExitCode, 0) << picture.Err;
  EXPECT_NE(picture.Err.find("file=libc.so"), std::string::npos);
  EXPECT_EQ(picture.Err.find("file=libav"), std::string::npos);
  EXPECT_EQ(picture.Err.find("file=libsw"), std::string::npos);

  const ProgramResult clip = RunProgram(QOR_BINARY, {"CLIP.MKV", "/FT"}, directory.Path(), loaderReport);
  ASSERT_EQ(clip.ExitCode, 0) << clip.Err;
  for (const char* library : {"libavutil.so.", "libavcodec.so.", "libavformat.so.", "libswscale.so."}) {
    SCOPED_TRACE(library);
    const size_t at = clip.Err.find("file=" + std::string(library));
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(clip.Err.substr(at, clip.Err.find('\n', at) - at).find("dynamically loaded by"), std::string::npos);
  }
}

// Libraries that cannot be loaded (here libavcodec, an empty file found
// first on the library path) end the run at the first clip with a message
// naming the clip and the library; a run without clips does not need them.
TEST(VideoProgramTest, VideoLibrariesThatCannotBeLoadedEndTheRunAtTheClip) {
  TempDir directory;
  TempDir libraries;
  const std::string codec = BuiltVideoSonames().Codec;
  WriteFileBytes(libraries / codec, "");
  const std::vector<std::string> libraryPath = {"LD_LIBRARY_PATH=" + libraries.Path().string()};
  MakeClip(directory / "X.MP4", {"-c:v", "libx264"}, kTestPattern, "0.4");
  fs::copy_file(fs::path(TEST_DATA_DIR) / "pictures" / "tga_t10_24_cross.tga", directory / "PIC.TGA");

  const ProgramResult clip = RunProgram(QOR_BINARY, {"X.MP4", "/FT"}, directory.Path(), libraryPath);
  EXPECT_EQ(clip.ExitCode, 1);
  EXPECT_EQ(clip.Err, "\nERROR: X.MP4: the video libraries cannot be loaded (" + codec +
                          ": file too short).\nAborting.\n");
  EXPECT_FALSE(fs::exists(directory / "OUT00000.TGA"));

  const ProgramResult picture = RunProgram(QOR_BINARY, {"PIC.TGA", "/FT"}, directory.Path(), libraryPath);
  EXPECT_EQ(picture.ExitCode, 0) << picture.Err;
  EXPECT_TRUE(fs::exists(directory / "OUT00000.TGA"));
}

// "CLIP.MP4:10,20" gives frames 10 to 20; ping-pong asks for them backwards
// too, across keyframes every 10 frames and B-frames between.
TEST(VideoProgramTest, RangesAndPingPongGiveThoseFrames) {
  TempDir directory;
  MakeClip(directory / "CLIP.MP4", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "10", "-bf", "3"});
  const std::string frames = FfmpegFramesRgba(directory / "CLIP.MP4");

  ProgramResult result = RunProgram(QOR_BINARY, {"CLIP.MP4:10,20", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(TranscriptLines(result)[0], " (01 of 11) Reading CLIP.MP4(frame 10), 100%");
  EXPECT_FALSE(fs::exists(directory / "OUT00011.TGA"));
  EXPECT_LE(LargestDifferenceFrom(PicturesRgbaByPillow(Stills(directory.Path(), 11)), frames, FramesFrom(9, 19)), 2);

  result = RunProgram(QOR_BINARY, {"CLIP.MP4:5,30", "/P", "/FT", "/B24", "/OPP"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::vector<size_t> order = FramesFrom(4, 29);
  for (size_t frame = 28; frame > 4; --frame) order.push_back(frame);
  std::vector<fs::path> stills;
  for (size_t i = 0; i < order.size(); ++i) {
    std::string number = std::to_string(i);
    stills.push_back(directory / ("PP00" + std::string(4 - number.size(), '0') + number + ".TGA"));
  }
  EXPECT_LE(LargestDifferenceFrom(PicturesRgbaByPillow(stills), frames, order), 2);
}

// The first four bytes of the flic header hold its speed field from byte 16.
uint32_t FlicSpeed(const fs::path& flic) {
  const std::string bytes = ReadFileBytes(flic);
  if (bytes.size() < kFlicHeaderSize) return 0;
  FlicHeaderBytes header{};
  std::copy(bytes.begin(), bytes.begin() + kFlicHeaderSize, header.begin());
  return LoadFlicHeader(header).Speed;
}

// The delay of the first graphic control extension, in 1/100 s.
uint32_t GifDelay(const fs::path& gif) {
  const std::string bytes = ReadFileBytes(gif);
  const size_t at = bytes.find("\x21\xF9\x04");
  if (at == std::string::npos || at + 6 > bytes.size()) return 0;
  return static_cast<uint8_t>(bytes[at + 4]) | (static_cast<uint8_t>(bytes[at + 5]) << 8);
}

struct SpeedCase {
  const char* Name;
  std::string Source;
  std::vector<std::string> Encoding;
  std::vector<std::string> Options;
  const char* Output;
  uint32_t Speed;     // the header's speed field, or the GIF delay
  const char* Line;   // the console's line about it; "" for none
  std::string Seconds = "0.5";
};

// Without "/S" the speed is the clip's most common frame duration: in ms for
// an FLC and the animated GIF (whose delays count 1/100 s), in 1/70 s for an
// FLI. "/S" keeps its own speed.
TEST(VideoProgramTest, SpeedComesFromTheClipUnlessGiven) {
  const std::string rate25 = kTestPattern;
  const std::string ntsc = "testsrc2=size=96x64:rate=30000/1001";
  // 10 frames of 80 ms, then 30 of 40 ms: the first and the mean duration
  // are not the most common.
  const std::vector<std::string> variable = {"-vf", "setpts='(N+min(N,10))/25/TB'", "-fps_mode", "passthrough",
                                             "-c:v", "libx264", "-pix_fmt", "yuv420p"};
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
  const char* line40 = "Speed taken from CLIP.MP4: 40 ms per frame.";
  const SpeedCase cases[] = {
      {"25 per second to an FLC", rate25, h264, {"/DF"}, "ANIM.FLC", 40, line40},
      {"25 per second to an FLI", rate25, h264, {"/R320,200", "/SC", "/DF"}, "ANIM.FLI", 3, line40},
      {"25 per second to an animated GIF", rate25, h264, {"/FA"}, "ANIM.GIF", 4, line40},
      {"30000/1001 per second", ntsc, h264, {"/DF"}, "ANIM.FLC", 33, "Speed taken from CLIP.MP4: 33 ms per frame."},
      {"variable frame rate", rate25, variable, {"/DF"}, "ANIM.FLC", 40, line40, "2"},
      {"speed given", rate25, h264, {"/S7", "/DF"}, "ANIM.FLC", 7, ""},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir directory;
    MakeClip(directory / "CLIP.MP4", c.Encoding, c.Source, c.Seconds);
    std::vector<std::string> arguments = {"CLIP.MP4"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    const ProgramResult result = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<std::string> lines = TranscriptLines(result);
    ASSERT_FALSE(lines.empty());
    if (std::string(c.Line).empty()) {
      EXPECT_EQ(result.Out.find("Speed taken"), std::string::npos);
    } else {
      EXPECT_EQ(lines[0], c.Line);
    }
    const fs::path output = directory / c.Output;
    EXPECT_EQ(std::string(c.Output).ends_with(".GIF") ? GifDelay(output) : FlicSpeed(output), c.Speed);
  }
}

// Every frame of a clip of variable frame rate is read once, in the order
// the frames are shown.
TEST(VideoProgramTest, VariableFrameRateClipGivesEveryFrame) {
  TempDir directory;
  MakeClip(directory / "CLIP.MKV",
           {"-vf", "setpts='(N+min(N,10))/25/TB'", "-fps_mode", "passthrough", "-c:v", "libx264", "-pix_fmt",
            "yuv420p"},
           kTestPattern, "2");
  const std::string frames = FfmpegFramesRgba(directory / "CLIP.MKV");
  ASSERT_EQ(frames.size(), 40 * kFrameBytes);
  const ProgramResult result = RunProgram(QOR_BINARY, {"CLIP.MKV", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_FALSE(fs::exists(directory / "OUT00040.TGA"));
  EXPECT_LE(LargestDifferenceFrom(PicturesRgbaByPillow(Stills(directory.Path(), 40)), frames, FramesFrom(0, 39)), 2);
}

// Clips are known by their whole extension, four letters too; a wildcard
// picks them up with the pictures, and pixels that are not square are told.
TEST(VideoProgramTest, WildcardPicksUpClipsByTheirWholeExtension) {
  TempDir directory;
  MakeClip(directory / "A.WEBM", {"-c:v", "libvpx", "-deadline", "realtime"}, kTestPattern, "0.2");
  MakeClip(directory / "B.APNG", {"-f", "apng"}, kTestPattern, "0.2");
  MakeClip(directory / "C.MPEG", {"-vf", "setsar=32/27", "-c:v", "mpeg2video"}, kTestPattern, "0.2");
  fs::copy_file(directory / "A.WEBM", directory / "D.WEB");
  const ProgramResult result = RunProgram(QOR_BINARY, {"*.*", "/FT", "/B24"}, directory.Path());
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::vector<std::string> lines = TranscriptLines(result);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "C.MPEG has pixels of aspect 32:27, shown square (/SC scales).");
  EXPECT_EQ(lines[1], " (01 of 15) Reading A.WEBM(frame 1), 100%");
  EXPECT_TRUE(fs::exists(directory / "OUT00014.TGA"));
  EXPECT_FALSE(fs::exists(directory / "OUT00015.TGA"));

  const ProgramResult web = RunProgram(QOR_BINARY, {"D.WEB", "/FT"}, directory.Path());
  EXPECT_EQ(web.ExitCode, 1);
  EXPECT_EQ(web.Err, "\nERROR: D.WEB: .WEB pictures cannot be read.\nAborting.\n");
}

struct ErrorCase {
  const char* Name;
  const char* File;
  std::function<void(const fs::path&)> Make;
  const char* Specification;
  std::string Message;  // between "ERROR: " and "Aborting."
};

// Clips the program cannot read end the run with a message naming the file
// and exit code 1, before any output file.
TEST(VideoProgramTest, UnreadableClipsEndTheRunNamingTheFile) {
  const auto clip = [](std::vector<std::string> encoding, std::string source = kTestPattern) {
    return [encoding, source](const fs::path& path) { MakeClip(path, encoding, source, "0.4"); };
  };
  const auto bytes = [](std::string content) {
    return [content](const fs::path& path) { WriteFileBytes(path, content); };
  };
  // The codec's four characters changed to ones no decoder knows.
  const auto unknownCodec = [](const fs::path& path) {
    MakeClip(path, {"-c:v", "ffv1"}, kTestPattern, "0.4");
    std::string avi = ReadFileBytes(path);
    for (size_t at = avi.find("FFV1"); at != std::string::npos; at = avi.find("FFV1", at)) avi.replace(at, 4, "QQQQ");
    WriteFileBytes(path, avi);
  };
  // An MP4 whose index (written last) is cut off.
  const auto cut = [](const fs::path& path) {
    MakeClip(path, {"-c:v", "libx264"}, kTestPattern, "0.4");
    const std::string mp4 = ReadFileBytes(path);
    WriteFileBytes(path, mp4.substr(0, mp4.size() / 2));
  };
  const ErrorCase cases[] = {
      {"audio only", "X.MKV", clip({}, "sine"), "X.MKV", "X.MKV has no video stream."},
      {"no clip at all", "X.MP4", bytes(std::string(3000, 'x')), "X.MP4",
       "X.MP4 is a damaged video file (Invalid data found when processing input)."},
      {"index cut off", "X.MP4", cut, "X.MP4",
       "X.MP4 is a damaged video file (Invalid data found when processing input)."},
      {"codec no decoder knows", "X.AVI", unknownCodec, "X.AVI", "X.AVI: video codec QQQQ cannot be decoded."},
      {"sound file under a clip's name", "X.MP4", clip({"-f", "wav"}, "sine"), "X.MP4",
       "X.MP4 is not a video file (WAV / WAVE (Waveform Audio))."},
      {"range past the last frame", "X.MP4", clip({"-c:v", "libx264"}), "X.MP4:5,12",
       "X.MP4 has 10 frames; frame 12 asked."},
      {"empty", "X.MP4", bytes(""), "X.MP4", "X.MP4 is empty."},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir directory;
    c.Make(directory / c.File);
    const ProgramResult result = RunProgram(QOR_BINARY, {c.Specification, "/FT"}, directory.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, "\nERROR: " + c.Message + "\nAborting.\n");
    EXPECT_FALSE(fs::exists(directory / "OUT00000.TGA"));
  }
}

// A frame damaged in the middle of a clip ends the run when it is reached,
// with the library's reason; the frames before it stay written, and so do
// their lines.
TEST(VideoProgramTest, DamagedFrameEndsTheRunAfterTheFramesBefore) {
  TempDir directory;
  MakeClip(directory / "CLIP.MOV", {"-c:v", "png"});
  std::string mov = ReadFileBytes(directory / "CLIP.MOV");
  for (size_t i = mov.size() / 2; i < mov.size() / 2 + 64; ++i) mov[i] = static_cast<char>(mov[i] ^ 0x5A);
  WriteFileBytes(directory / "CLIP.MOV", mov);
  const ProgramResult result = RunProgram(QOR_BINARY, {"CLIP.MOV", "/FT", "/B24"}, directory.Path());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_TRUE(result.Err.starts_with("\nERROR: CLIP.MOV is a damaged video file (")) << result.Err;
  const size_t written = StillsWritten(directory.Path());
  EXPECT_GE(written, 11u);
  EXPECT_LT(written, 50u);
  EXPECT_EQ(TranscriptLines(result), StillsThenFailure("CLIP.MOV", 50, written));
}

// Frames are counted from the packets, before decoding; a clip whose
// decoding gives fewer frames ends the run at the first frame it lacks,
// the frames before it written. Here VP9's hidden reference frames are
// packets of their own (as they are once split out of their superframes),
// which the decoder takes without showing a picture.
TEST(VideoProgramTest, ClipDecodingToFewerFramesThanItsPacketsEndsTheRun) {
  TempDir directory;
  const std::string log = (directory / "vp9").string();
  MakeClip(directory / "PASS1.WEBM", {"-c:v", "libvpx-vp9", "-b:v", "200k", "-pass", "1", "-passlogfile", log});
  MakeClip(directory / "CLIP.AVI", {"-c:v", "libvpx-vp9", "-b:v", "200k", "-pass", "2", "-passlogfile", log,
                                    "-auto-alt-ref", "1", "-lag-in-frames", "16", "-bsf:v", "vp9_superframe_split"});
  const ProgramResult probe =
      RunProgram("/usr/bin/ffprobe", {"-v", "error", "-count_packets", "-count_frames", "-select_streams", "v:0",
                                      "-show_entries", "stream=nb_read_packets,nb_read_frames", "-of",
                                      "default=noprint_wrappers=1:nokey=1", (directory / "CLIP.AVI").string()});
  ASSERT_EQ(probe.ExitCode, 0) << probe.Err;
  const std::vector<std::string> counts = Lines(probe.Out);
  ASSERT_EQ(counts.size(), 2u) << probe.Out;
  const size_t frames = std::stoul(counts[0]);
  const size_t packets = std::stoul(counts[1]);
  ASSERT_EQ(frames, 50u);
  ASSERT_GT(packets, frames) << "the encoder made no hidden frame";

  const ProgramResult result = RunProgram(QOR_BINARY, {"CLIP.AVI", "/FT", "/B24"}, directory.Path());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Err, "\nERROR: CLIP.AVI decodes to 50 frames, not the " + std::to_string(packets) +
                            " its packets count.\nAborting.\n");
  EXPECT_EQ(StillsWritten(directory.Path()), 50u);
  EXPECT_EQ(TranscriptLines(result), StillsThenFailure("CLIP.AVI", packets, 50));
}

}  // namespace
