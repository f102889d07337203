// GIFs through whole runs: transparency kept in 32-bit output, frames and
// frame ranges of animated GIFs, the speed taken from them, and the animated
// GIF that qor writes read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "input/gif_test_files.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// The tests compare standard output with this text byte for byte, runs of spaces included, so a
// change to the program's banner has to be made here too.
const std::string kBanner =
    "QOR (Velmo's .TGA Animator)                              Rel 2.1.0  (04/23/94)\n"
    "Copyright (c) the QOR developers. Provided without warranty.\n";

// RGBA of GifHeader's table entry, or transparent for -1.
std::string Rgba(int index) {
  // The count constructor is needed because a literal of NUL characters would give an empty
  // string. The colour bytes are zero as well, so the tests also fix the colour under transparent
  // pixels.
  if (index < 0) return std::string(4, '\0');
  // The table entry comes as blue, green, red, hence the swapped subscripts.
  const std::vector<uint8_t> bgra = GifHeaderColour(static_cast<uint8_t>(index));
  return {static_cast<char>(bgra[2]), static_cast<char>(bgra[1]), static_cast<char>(bgra[0]), '\xFF'};
}

// A 16 x 8 image at 4, 2 on a 24 x 12 screen, index 3 transparent; pixel
// x, y of the image has index (x + y) % 6.
GifBytes TransparentPartialGif() {
  std::vector<uint8_t> pixels;
  // The indices form diagonal stripes, so a picture shifted by one row or column no longer
  // matches. Index 3 falls on 3, 0 and on 2, 1, for instance.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) pixels.push_back(static_cast<uint8_t>((x + y) % 6));
  return GifConcat({GifHeader(24, 12, 3, "GIF89a"), GifControl(0, 0, 3), GifImageDescriptor(16, 8, 0, 4, 2),
                    LiteralGifData(pixels), {0x3B}});
}

// Pixels can be transparent for two reasons here, lying outside the image or having index 3, and
// both must come out the same in the PNG.
TEST(GifProgramTest, TransparencyAndTheScreenReachA32BitPicture) {
  TempDir directory;
  WriteFileBytes(directory / "X.GIF", GifString(TransparentPartialGif()));
  const ProgramResult run = RunProgram(QOR_BINARY, {"X.GIF", "/FN", "/B32", "/Q"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const PillowReading written = ReadRgbaWithPillow(directory / "X.PNG");
  ASSERT_EQ(written.Size, "24 12");
  std::string expected;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 24; ++x) {
      // The image covers columns 4 to 19 and rows 2 to 9 of the screen. Subtracting its corner
      // gives image coordinates: screen pixel 7, 2 is image pixel 3, 0, so index 3 and
      // transparent.
      const bool inImage = x >= 4 && x < 20 && y >= 2 && y < 10;
      const int index = inImage ? (x - 4 + y - 2) % 6 : -1;
      expected += Rgba(index == 3 ? -1 : index);
    }
  }
  // Comparing inside EXPECT_TRUE reports only "false" on a mismatch, where EXPECT_EQ would print
  // both strings of 1152 raw bytes.
  EXPECT_TRUE(written.Rgba == expected);
}

// The smallest GIFs in use: one white pixel, 35 bytes, and the same pixel
// made transparent by a graphic control extension, 43 bytes.
TEST(GifProgramTest, OnePixelGifsLoad) {
  // These literals contain NUL bytes, so their lengths are given explicitly; without them a string
  // would stop at its first NUL. An edit to the bytes must adjust the count: 19 + 16 = 35, and 8
  // more for the control extension make 43.
  const std::string head("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00", 19);
  const std::string control("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
  const std::string image(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
  TempDir directory;
  WriteFileBytes(directory / "WHITE.GIF", head + image);
  WriteFileBytes(directory / "CLEAR.GIF", head + control + image);
  ASSERT_EQ(ReadFileBytes(directory / "CLEAR.GIF").size(), 43u);
  const ProgramResult white = RunProgram(QOR_BINARY, {"WHITE.GIF", "/FN", "/B32", "/Q"}, directory.Path());
  ASSERT_EQ(white.ExitCode, 0) << white.Err;
  EXPECT_EQ(ReadRgbaWithPillow(directory / "WHITE.PNG").Rgba, "\xFF\xFF\xFF\xFF");
  const ProgramResult clear = RunProgram(QOR_BINARY, {"CLEAR.GIF", "/FN", "/B32", "/Q"}, directory.Path());
  ASSERT_EQ(clear.ExitCode, 0) << clear.Err;
  EXPECT_EQ(ReadRgbaWithPillow(directory / "CLEAR.PNG").Rgba, std::string(4, '\0'));
}

// A 6 x 4 screen: frame 1 fills it, later frames change a corner, with
// disposal 2 after frame 2; delays 40, 80, 40, 40 / 100 s.
GifBytes SmallAnimation() {
  std::vector<uint8_t> first(24, 1);
  // The one delay of 80 ms among three of 40 tells a speed picked from the delays from their
  // average, which would be 50. Disposal 2 clears the 2 x 2 corner before frame 3 is drawn, while
  // the disposal 1 frames stay in place.
  return GifConcat({GifHeader(6, 4, 3, "GIF89a"), GifControl(1, 4), GifImageDescriptor(6, 4), LiteralGifData(first),
                    GifControl(2, 8), GifImageDescriptor(2, 2), LiteralGifData({2, 2, 2, 2}),
                    GifControl(1, 4), GifImageDescriptor(1, 1, 0, 5, 3), LiteralGifData({4}),
                    GifControl(1, 4), GifImageDescriptor(1, 1, 0, 5, 0), LiteralGifData({5}), {0x3B}});
}

// Frame k of SmallAnimation as RGBA.
std::string SmallAnimationFrame(int frame) {
  std::string rgba;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      int index = 1;
      if (frame == 2 && x < 2 && y < 2) index = 2;
      // The cleared corner becomes transparent and does not return to frame 1's index 1.
      if (frame >= 3 && x < 2 && y < 2) index = -1;
      // Frame 4 still shows this pixel, since frame 3 has disposal 1.
      if (frame >= 3 && x == 5 && y == 3) index = 4;
      if (frame == 4 && x == 5 && y == 0) index = 5;
      rgba += Rgba(index);
    }
  }
  return rgba;
}

// Frame numbers in a range count from 1 and include both ends, while the output files are numbered
// from 0 in the order written.
TEST(GifProgramTest, FrameRangeGivesOneStillPerFrame) {
  TempDir directory;
  WriteFileBytes(directory / "ANIM.GIF", GifString(SmallAnimation()));
  const ProgramResult run = RunProgram(QOR_BINARY, {"ANIM.GIF:2,3", "/FT", "/B32"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(MaskElapsed(run.Out), kBanner +
                                      " (1 of 2) Reading ANIM.GIF(frame 2), 100%\n"
                                      "          Saving OUT00000.TGA, 100%\n"
                                      " (2 of 2) Reading ANIM.GIF(frame 3), 100%\n"
                                      "          Saving OUT00001.TGA, 100%\n"
                                      " (Time: # seconds.)Total time: # seconds.\n");
  EXPECT_TRUE(ReadRgbaWithPillow(directory / "OUT00000.TGA").Rgba == SmallAnimationFrame(2));
  // Frame 3 stores a single pixel, so this picture is right only if frame 1, outside the range,
  // was drawn and frame 2 was disposed of.
  EXPECT_TRUE(ReadRgbaWithPillow(directory / "OUT00001.TGA").Rgba == SmallAnimationFrame(3));
  EXPECT_FALSE(fs::exists(directory / "OUT00002.TGA"));

  // This run writes over OUT00000 and OUT00001, which held frames 2 and 3, so files left from the
  // first run would fail the comparison.
  const ProgramResult all = RunProgram(QOR_BINARY, {"ANIM.GIF", "/FT", "/B32", "/Q"}, directory.Path());
  ASSERT_EQ(all.ExitCode, 0) << all.Err;
  for (int frame = 1; frame <= 4; ++frame) {
    EXPECT_TRUE(ReadRgbaWithPillow(directory / ("OUT0000" + std::to_string(frame - 1) + ".TGA")).Rgba ==
                SmallAnimationFrame(frame))
        << "frame " << frame;
  }

  // Frame 3 exists, yet no "Reading" line appears: the range is checked against the frame count
  // before the first frame is reported.
  const ProgramResult past = RunProgram(QOR_BINARY, {"ANIM.GIF:3,5", "/FT"}, directory.Path());
  EXPECT_EQ(past.ExitCode, 1);
  EXPECT_EQ(past.Out, kBanner);
  EXPECT_EQ(past.Err, "\nERROR: ANIM.GIF has 4 frames; frame 5 asked.\nAborting.\n");
}

// A GIF inside an archive is expanded into frames just like one on disk, whether it is matched by
// a wildcard or named.
TEST(GifProgramTest, FramesOfAnArchiveMember) {
  TempDir directory;
  WriteFileBytes(directory / "ANIM.GIF", GifString(SmallAnimation()));
  const ProgramResult zipped = RunProgram(
      PYTHON_BINARY, {"-c", "import zipfile; zipfile.ZipFile('PICS.ZIP', 'w').write('ANIM.GIF')"}, directory.Path());
  ASSERT_EQ(zipped.ExitCode, 0) << zipped.Err;
  // With the loose file gone, the frames can only come from the archive.
  fs::remove(directory / "ANIM.GIF");
  const ProgramResult run = RunProgram(QOR_BINARY, {"PICS.ZIP:*.GIF", "/FT", "/B32", "/Q"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (int frame = 1; frame <= 4; ++frame) {
    EXPECT_TRUE(ReadRgbaWithPillow(directory / ("OUT0000" + std::to_string(frame - 1) + ".TGA")).Rgba ==
                SmallAnimationFrame(frame))
        << "frame " << frame;
  }
  const ProgramResult flic = RunProgram(QOR_BINARY, {"PICS.ZIP:ANIM.GIF", "/B8"}, directory.Path());
  ASSERT_EQ(flic.ExitCode, 0) << flic.Err;
  // The message names the member alone, without PICS.ZIP.
  EXPECT_NE(flic.Out.find("\nSpeed taken from ANIM.GIF: 40 ms per frame.\n"), std::string::npos) << flic.Out;
}

// A 24-bit Targa of red, green, blue bytes given top row first.
std::string TargaOfRgb(uint32_t width, uint32_t height, const std::string& rgb) {
  // Header fields not set below stay zero. Width and height are stored low byte first, so 320
  // becomes 0x40, 0x01.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  // Targa stores blue first, so each triple is reversed. The length of rgb must be a multiple of
  // 3.
  for (size_t p = 0; p < rgb.size(); p += 3) bytes += {rgb[p + 2], rgb[p + 1], rgb[p]};
  return bytes;
}

// Frames of at most 200 colours each: bands, then a block that moves, an
// unchanged frame and a frame that changes nearly everything.
std::vector<std::string> SourceFrames(uint32_t width, uint32_t height) {
  // Because 37 is odd, the red byte alone differs between any two indices below 256, so different
  // indices never share a colour.
  auto colour = [](uint32_t index) {
    return std::string{static_cast<char>(index * 37 % 256), static_cast<char>(index * 91 % 256),
                       static_cast<char>(index * 13 % 256)};
  };
  std::vector<std::string> frames;
  for (uint32_t k = 0; k < 5; ++k) {
    // Frame 3, counted from 0, repeats frame 2 byte for byte.
    const uint32_t shown = k == 3 ? 2 : k;
    std::string rgb;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t index = (y / 3 + x / 5) % 150;
        // The block moves 4 columns a step and is 6 wide, so its places overlap: columns 0 to 5,
        // then 4 to 9. Its indices start at 160, clear of the bands, which stay below 150.
        if (x >= 4 * shown && x < 4 * shown + 6 && y >= 2 && y < 9) index = 160 + shown;
        if (shown == 4) index = (index + 7) % 200;
        rgb += colour(index);
      }
    }
    frames.push_back(rgb);
  }
  return frames;
}

std::string RgbOf(const std::string& rgba) {
  std::string rgb;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  return rgb;
}

// Reads the 32-bit little-endian speed at offset 16 of the FLIC header; the string must hold at
// least 20 bytes. The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into
// the higher bytes.
uint32_t SpeedField(const std::string& flic) {
  return static_cast<uint8_t>(flic[16]) | static_cast<uint8_t>(flic[17]) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(flic[18])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(flic[19])) << 24;
}

// qor's own animated GIF read back: the frames that went in, and the speed
// of the run that wrote it.
TEST(GifProgramTest, AnimatedGifOfQorGivesBackItsFramesAndSpeed) {
  struct Case {
    uint32_t Width;
    uint32_t Height;
    std::string Palette;  // "/PO": one palette; without it a local table per frame
    std::string Flic;     // the variant written from the GIF
    uint32_t FlicSpeed;   // 70 ms: 70 in an FLC, 4.9 -> 5 in 1/70 s of an FLI
  };
  for (const Case& c : {Case{40, 24, "/PO", "ANIM.FLC", 70}, Case{320, 200, "/PO", "ANIM.FLI", 5},
                        Case{40, 24, "/PF", "ANIM.FLC", 70}}) {
    SCOPED_TRACE(c.Flic + " " + c.Palette);
    // A new directory per case keeps one case's ANIM files from being read in the next.
    TempDir directory;
    const std::vector<std::string> frames = SourceFrames(c.Width, c.Height);
    for (size_t k = 0; k < frames.size(); ++k) {
      WriteFileBytes(directory / ("F" + std::to_string(k) + ".TGA"), TargaOfRgb(c.Width, c.Height, frames[k]));
    }
    // GIF delays count hundredths of a second, so 70 ms is stored exactly as 7 and can come back
    // unchanged.
    const ProgramResult written = RunProgram(QOR_BINARY, {"F*.TGA", "/FA", c.Palette, "/S70", "/Q"}, directory.Path());
    ASSERT_EQ(written.ExitCode, 0) << written.Err;

    const ProgramResult stills = RunProgram(QOR_BINARY, {"ANIM.GIF", "/FT", "/B24", "/Q"}, directory.Path());
    ASSERT_EQ(stills.ExitCode, 0) << stills.Err;
    // The unchanged frame must still come back as a picture of its own, or the frame after it
    // would be compared under the wrong number.
    for (size_t k = 0; k < frames.size(); ++k) {
      EXPECT_TRUE(RgbOf(ReadRgbaWithPillow(directory / ("OUT0000" + std::to_string(k) + ".TGA")).Rgba) ==
                  frames[k])
          << "frame " << k + 1;
    }

    const ProgramResult flic = RunProgram(QOR_BINARY, {"ANIM.GIF"}, directory.Path());
    ASSERT_EQ(flic.ExitCode, 0) << flic.Err;
    EXPECT_TRUE(flic.Out.starts_with(kBanner + "Speed taken from ANIM.GIF: 70 ms per frame.\n")) << flic.Out;
    EXPECT_EQ(SpeedField(ReadFileBytes(directory / c.Flic)), c.FlicSpeed);
  }
}

// "/S" decides, and "/Q" keeps the console quiet; still output has no speed.
TEST(GifProgramTest, SpeedFromTheGifOnlyWithoutS) {
  TempDir directory;
  WriteFileBytes(directory / "ANIM.GIF", GifString(SmallAnimation()));
  struct Case {
    std::vector<std::string> Arguments;
    bool Message;
    uint32_t Speed;
  };
  const Case cases[] = {
      {{"ANIM.GIF", "/FLC"}, true, 40},
      {{"ANIM.GIF", "/FLC", "/S25"}, false, 25},
      {{"ANIM.GIF", "/FLC", "/Q"}, false, 40},
      {{"/S", "ANIM.GIF", "/FLC"}, true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    const ProgramResult run = RunProgram(QOR_BINARY, c.Arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // With "/S25" the GIF's speed is neither used nor reported, whereas "/Q" hides only the
    // message and the speed still applies.
    EXPECT_EQ(run.Out.find("Speed taken from ANIM.GIF: 40 ms per frame.\n") != std::string::npos, c.Message)
        << run.Out;
    EXPECT_EQ(SpeedField(ReadFileBytes(directory / "ANIM.FLC")), c.Speed);
  }
  const ProgramResult stills = RunProgram(QOR_BINARY, {"ANIM.GIF", "/FT"}, directory.Path());
  ASSERT_EQ(stills.ExitCode, 0) << stills.Err;
  EXPECT_EQ(stills.Out.find("Speed taken"), std::string::npos);

  // An animated GIF made from it shows every frame for that time, as Pillow
  // reads the delays.
  const ProgramResult again = RunProgram(QOR_BINARY, {"ANIM.GIF", "/FA", "/OAGAIN"}, directory.Path());
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_NE(again.Out.find("\nSpeed taken from ANIM.GIF: 40 ms per frame.\n"), std::string::npos) << again.Out;
  const ProgramResult durations = RunProgram(
      PYTHON_BINARY, {"-c", "import sys\nfrom PIL import Image, ImageSequence\n"
                            "print(*[f.info['duration'] for f in ImageSequence.Iterator(Image.open(sys.argv[1]))])",
                      (directory / "AGAIN.GIF").string()});
  ASSERT_EQ(durations.ExitCode, 0) << durations.Err;
  // Pillow gives durations in milliseconds. Frame 2 had 80 in the source and now has 40, as one
  // speed applies to the whole output.
  EXPECT_EQ(durations.Out, "40 40 40 40\n");
}

}  // namespace
