#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace {

const std::string kFlicData = std::string(TEST_DATA_DIR) + "/flic/";

// Stores the low byte first, as flic files do: 0xAF12 becomes 12 AF. The string must already reach
// past at + 1, since nothing here makes it longer.
void PutWord(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// A 128-byte flic header with the fields animstat prints; the high word of
// the speed field is set so that a reader of the whole dword would show it.
std::string Header(uint16_t type, uint16_t frames, uint16_t width, uint16_t height, uint16_t depth,
                   uint16_t speed) {
  // Bytes that no call below sets stay zero, the first four among them, and the tests expect a
  // full report all the same.
  std::string bytes(128, '\0');
  PutWord(bytes, 4, type);
  PutWord(bytes, 6, frames);
  PutWord(bytes, 8, width);
  PutWord(bytes, 10, height);
  PutWord(bytes, 12, depth);
  PutWord(bytes, 16, speed);
  // With this word set, a speed of 70 read as a dword would come out as 65606 (65536 + 70).
  PutWord(bytes, 18, 0x0001);
  return bytes;
}

// The program runs inside the directory and gets the bare name, so the first output line is the
// name without a path. The output is already captured when the directory is removed on return.
ProgramResult RunOnHeader(const std::string& bytes, const std::string& name = "TEST.FLC") {
  TempDir dir;
  WriteFileBytes(dir / name, bytes);
  return RunProgram(ANIMSTAT_BINARY, {name}, dir.Path());
}

TEST(AnimstatTest, PrintsTheEightLinesOfAHeader) {
  ProgramResult result = RunOnHeader(Header(0xAF12, 12, 640, 480, 8, 70));
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out,
            "TEST.FLC:\n"
            " Flic type: FLC\n"
            " Number of frames: 12\n"
            " Image width: 640\n"
            " Image height: 480\n"
            " Pixel size: 8 bits\n"
            " Speed: 70 ms. per frame\n"
            " Magic number: AF12\n");
  EXPECT_EQ(result.Err, "");
}

TEST(AnimstatTest, NamesTheVariantFromTypeWordAndDepth) {
  struct Case {
    uint16_t Type;
    uint16_t Depth;
    const char* Name;
    const char* Magic;
  };
  // Depth matters only for two of the type words: AF12 is FLX at 16 bits and FLC at 8 or 24, AF43
  // is FLT at 24 bits and FLH at 8 or 16. AF11 is FLI at either depth tried. An unknown type word
  // is still reported in full, with exit code 0.
  const Case cases[] = {
      {0xAF11, 8, "FLI", "AF11"},      {0xAF11, 24, "FLI", "AF11"},
      {0xAF12, 8, "FLC", "AF12"},      {0xAF12, 16, "FLX", "AF12"},
      {0xAF12, 24, "FLC", "AF12"},     {0xAF43, 16, "FLH", "AF43"},
      {0xAF43, 24, "FLT", "AF43"},     {0xAF43, 8, "FLH", "AF43"},
      {0x0A0B, 8, "Unknown", "0A0B"},  {0x0000, 0, "Unknown", "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Magic + std::string(" depth ") + std::to_string(c.Depth));
    ProgramResult result = RunOnHeader(Header(c.Type, 1, 2, 3, c.Depth, 0));
    ASSERT_EQ(result.ExitCode, 0);
    std::vector<std::string> lines = Lines(result.Out);
    // This has to be an ASSERT: with fewer lines the indexing below would run past the end of the
    // vector. A failure ends the whole test, leaving the remaining cases untried.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], std::string(" Flic type: ") + c.Name);
    EXPECT_EQ(lines[5], " Pixel size: " + std::to_string(c.Depth) + " bits");
    EXPECT_EQ(lines[7], std::string(" Magic number: ") + c.Magic);
  }
}

TEST(AnimstatTest, SpeedUnitFollowsTheTypeWord) {
  struct Case {
    uint16_t Type;
    uint16_t Depth;
    uint16_t Speed;
    const char* Line;
  };
  // Only AF11 counts in jiffies; the other type words, even the unknown 1234, count in
  // milliseconds. The singular is used for 1 alone, so 0 takes "jiffies". Depth has no say in the
  // unit.
  const Case cases[] = {
      {0xAF11, 8, 5, " Speed: 5 jiffies (1/70 sec.) per frame"},
      {0xAF11, 8, 1, " Speed: 1 jiffy (1/70 sec.) per frame"},
      {0xAF11, 8, 0, " Speed: 0 jiffies (1/70 sec.) per frame"},
      {0xAF12, 8, 70, " Speed: 70 ms. per frame"},
      {0xAF12, 16, 1, " Speed: 1 ms. per frame"},
      {0xAF43, 24, 65535, " Speed: 65535 ms. per frame"},
      {0x1234, 8, 1, " Speed: 1 ms. per frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ProgramResult result = RunOnHeader(Header(c.Type, 1, 2, 3, c.Depth, c.Speed));
    ASSERT_EQ(result.ExitCode, 0);
    std::vector<std::string> lines = Lines(result.Out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], c.Line);
  }
}

// Each number is above 32767, the largest signed 16-bit value. Read as signed, 65535 would print
// as -1, 40000 as -25536 and 32768 as -32768.
TEST(AnimstatTest, NumbersAreUnsignedWords) {
  ProgramResult result = RunOnHeader(Header(0xAF12, 65535, 40000, 32768, 8, 0));
  ASSERT_EQ(result.ExitCode, 0);
  std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], " Number of frames: 65535");
  EXPECT_EQ(lines[3], " Image width: 40000");
  EXPECT_EQ(lines[4], " Image height: 32768");
}

TEST(AnimstatTest, ReadsOnlyTheHeaderAndKeepsTheTypedName) {
  TempDir dir;
  // The 1000 bytes after the header are filler and no valid animation data, so the run succeeds
  // only if they are not examined.
  WriteFileBytes(dir / "anim.flc", Header(0xAF12, 3, 4, 5, 8, 6) + std::string(1000, '\x55'));
  // Found case-insensitively; the first line shows the name as typed.
  ProgramResult result = RunProgram(ANIMSTAT_BINARY, {"ANIM.FLC"}, dir.Path());
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(Lines(result.Out).at(0), "ANIM.FLC:");
}

TEST(AnimstatTest, WrongParameterCountShowsTheSyntax) {
  TempDir dir;
  WriteFileBytes(dir / "a.flc", Header(0xAF12, 1, 1, 1, 8, 0));
  // No, two and three parameters: exactly one is accepted. a.flc exists and has a valid header, so
  // the failure comes from the count and not from the file.
  const std::vector<std::vector<std::string>> calls = {{}, {"a.flc", "a.flc"}, {"a.flc", "b", "c"}};
  for (const auto& arguments : calls) {
    SCOPED_TRACE(arguments.size());
    ProgramResult result = RunProgram(ANIMSTAT_BINARY, arguments, dir.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "Syntax: animstat <filename>\n");
  }
}

// A request for help is answered on standard output, even next to a file.
TEST(AnimstatTest, HelpShowsTheSyntax) {
  TempDir dir;
  WriteFileBytes(dir / "a.flc", Header(0xAF12, 1, 1, 1, 8, 0));
  const std::vector<std::vector<std::string>> calls = {{"--help"}, {"-h"}, {"a.flc", "-h"}};
  for (const auto& arguments : calls) {
    SCOPED_TRACE(arguments.back());
    ProgramResult result = RunProgram(ANIMSTAT_BINARY, arguments, dir.Path());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "Syntax: animstat <filename>\n");
    EXPECT_EQ(result.Err, "");
  }
}

// The run-time error report: the error number, a code address and the file
// as typed.
TEST(AnimstatTest, UnreadableFileEndsWithRunTimeErrorReport) {
  TempDir dir;
  // One byte less than a full header, the closest a file can come and still be too short.
  WriteFileBytes(dir / "short.flc", Header(0xAF12, 1, 1, 1, 8, 0).substr(0, 127));
  std::filesystem::create_directories(dir / "frames.flc");
  // Each way of failing has its own number: 2 for no such file, 100 for a file that ends too
  // early, 5 for a failed read. Getting 100 for SHORT.FLC also shows that short.flc was found
  // despite the different case, while the report keeps the typed name.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.flc", "Runtime error 2 at SSSS:OOOO, missing.flc\n"},
      {"SHORT.FLC", "Runtime error 100 at SSSS:OOOO, SHORT.FLC\n"},
      {"frames.flc", "Runtime error 5 at SSSS:OOOO, frames.flc\n"},  // a directory opens but does not read
  };
  for (const auto& [name, report] : cases) {
    SCOPED_TRACE(name);
    ProgramResult result = RunProgram(ANIMSTAT_BINARY, {name}, dir.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "");
    // The address is masked because the test cannot know it. Its form is still checked: anything
    // but two groups of four upper-case hex digits would stay unmasked and fail the comparison.
    EXPECT_EQ(MaskFaultLocation(result.Err), report);
  }
}

TEST(AnimstatTest, ReportsEachVariantOfTheFixtures) {
  struct Case {
    const char* File;
    const char* Expected;
  };
  // Expected starts at the second output line, because the first holds the path, which depends on
  // TEST_DATA_DIR and is added in the loop.
  const Case cases[] = {
      {"fli_320x200.fli",
       " Flic type: FLI\n Number of frames: 5\n Image width: 320\n Image height: 200\n"
       " Pixel size: 8 bits\n Speed: 5 jiffies (1/70 sec.) per frame\n Magic number: AF11\n"},
      {"flc_64x48.flc",
       " Flic type: FLC\n Number of frames: 5\n Image width: 64\n Image height: 48\n"
       " Pixel size: 8 bits\n Speed: 66 ms. per frame\n Magic number: AF12\n"},
      {"flx_64x48.flx",
       " Flic type: FLX\n Number of frames: 4\n Image width: 64\n Image height: 48\n"
       " Pixel size: 16 bits\n Speed: 66 ms. per frame\n Magic number: AF12\n"},
      {"flh_64x48.flh",
       " Flic type: FLH\n Number of frames: 4\n Image width: 64\n Image height: 48\n"
       " Pixel size: 16 bits\n Speed: 66 ms. per frame\n Magic number: AF43\n"},
      {"flt_64x48.flt",
       " Flic type: FLT\n Number of frames: 4\n Image width: 64\n Image height: 48\n"
       " Pixel size: 24 bits\n Speed: 66 ms. per frame\n Magic number: AF43\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string path = kFlicData + c.File;
    ProgramResult result = RunProgram(ANIMSTAT_BINARY, {path});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, path + ":\n" + c.Expected);
    EXPECT_EQ(result.Err, "");
  }
}

}  // namespace
