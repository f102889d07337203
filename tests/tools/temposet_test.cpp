#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

const std::string kFlicData = std::string(TEST_DATA_DIR) + "/flic/";
const std::string kBanner =
    "TEMPOSET" + std::string(39, ' ') + "Rel 1.02 (07/16/93)\n"
    "Sets the playback speed stored in flic animation files.\n"
    "\n";

void CopyFixture(const std::string& fixture, const std::filesystem::path& to) {
  WriteFileBytes(to, ReadFileBytes(kFlicData + fixture));
}

uint16_t SpeedWord(const std::string& bytes) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[16]) | (static_cast<uint8_t>(bytes[17]) << 8));
}

// `after` equals `before` except for the speed word, which holds `speed`.
void ExpectOnlySpeedChanged(const std::string& before, const std::string& after, uint16_t speed) {
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(SpeedWord(after), speed);
  std::string expected = before;
  expected[16] = static_cast<char>(speed & 0xFF);
  expected[17] = static_cast<char>(speed >> 8);
  EXPECT_TRUE(after == expected) << "bytes other than 16-17 changed";
}

TEST(TemposetTest, NoParametersShowsTheSyntax) {
  TempDir dir;
  ProgramResult result = RunProgram(TEMPOSET_BINARY, {}, dir.Path());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out, kBanner + "Syntax: TEMPOSET <filename[s]> /S<speed>\n");
  EXPECT_EQ(result.Err, "");
}

// "ANIM" means "ANIM.FL*": every variant is changed, in name order, and the
// speed given after the names applies to them.
TEST(TemposetTest, DefaultExtensionChangesEveryFlicInNameOrder) {
  TempDir dir;
  CopyFixture("fli_320x200.fli", dir / "anim.fli");
  CopyFixture("flc_64x48.flc", dir / "anim.flc");
  CopyFixture("flt_64x48.flt", dir / "ANIM.FLT");
  CopyFixture("flc_64x48.flc", dir / "animx.flc");
  CopyFixture("flc_64x48.flc", dir / "anim.tga");
  const std::vector<std::string> names = {"anim.fli", "anim.flc", "ANIM.FLT", "animx.flc", "anim.tga"};
  std::vector<std::string> before;
  for (const auto& name : names) before.push_back(ReadFileBytes(dir / name));

  ProgramResult result = RunProgram(TEMPOSET_BINARY, {"ANIM", "/S5"}, dir.Path());
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, kBanner +
                            "Setting ANIM.FLT to speed 5\n"
                            "Setting anim.flc to speed 5\n"
                            "Setting anim.fli to speed 5\n");
  EXPECT_EQ(result.Err, "");
  // An FLI and an FLC get the same number.
  ExpectOnlySpeedChanged(before[0], ReadFileBytes(dir / "anim.fli"), 5);
  ExpectOnlySpeedChanged(before[1], ReadFileBytes(dir / "anim.flc"), 5);
  ExpectOnlySpeedChanged(before[2], ReadFileBytes(dir / "ANIM.FLT"), 5);
  EXPECT_EQ(ReadFileBytes(dir / "animx.flc"), before[3]);
  EXPECT_EQ(ReadFileBytes(dir / "anim.tga"), before[4]);
}

TEST(TemposetTest, SpeedParameter) {
  struct Case {
    std::vector<std::string> Arguments;  // around the one file "a.flc"
    uint16_t Stored;
  };
  const Case cases[] = {
      {{"a.flc", "/s10"}, 10},        {{"a.flc", "/S-1"}, 0xFFFF},   {{"a.flc", "/Sfast"}, 0},
      {{"a.flc", "/S12x"}, 0},        {{"a.flc", "/S+7"}, 7},
      {{"/S3", "a.flc", "/S4"}, 4},   {{"/S9", "a.flc", "/S"}, 9},   {{"/S32767", "a.flc"}, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    TempDir dir;
    CopyFixture("flc_64x48.flc", dir / "a.flc");
    const std::string before = ReadFileBytes(dir / "a.flc");
    ProgramResult result = RunProgram(TEMPOSET_BINARY, c.Arguments, dir.Path());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, kBanner + "Setting a.flc to speed " + std::to_string(c.Stored) + "\n");
    ExpectOnlySpeedChanged(before, ReadFileBytes(dir / "a.flc"), c.Stored);
  }
}

// Without a speed every file would get 0 and lose its own: nothing changes.
TEST(TemposetTest, NoSpeedChangesNothing) {
  const std::vector<std::vector<std::string>> calls = {{"a.flc"}, {"a.flc", "/S"}, {"/s", "a.flc"}};
  for (const auto& arguments : calls) {
    SCOPED_TRACE(arguments.back());
    TempDir dir;
    CopyFixture("flc_64x48.flc", dir / "a.flc");
    const std::string before = ReadFileBytes(dir / "a.flc");
    ProgramResult result = RunProgram(TEMPOSET_BINARY, arguments, dir.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, kBanner + "Syntax: TEMPOSET <filename[s]> /S<speed>\n");
    EXPECT_EQ(result.Err, "ERROR: No speed given.\n");
    EXPECT_EQ(ReadFileBytes(dir / "a.flc"), before);
  }
}

// A request for help shows the syntax and changes nothing, wherever it stands.
TEST(TemposetTest, HelpShowsTheSyntaxAndChangesNothing) {
  const std::vector<std::vector<std::string>> calls = {{"--help"}, {"-h"}, {"a.flc", "/S5", "--help"}};
  for (const auto& arguments : calls) {
    SCOPED_TRACE(arguments.back());
    TempDir dir;
    CopyFixture("flc_64x48.flc", dir / "a.flc");
    const std::string before = ReadFileBytes(dir / "a.flc");
    ProgramResult result = RunProgram(TEMPOSET_BINARY, arguments, dir.Path());
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, kBanner + "Syntax: TEMPOSET <filename[s]> /S<speed>\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(ReadFileBytes(dir / "a.flc"), before);
  }
}

// Only the low word of the speed field is written: the high word, the rest of
// the header and everything after it stay as they were.
TEST(TemposetTest, OnlyTheSpeedWordChanges) {
  TempDir dir;
  std::string bytes(128 + 300, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  bytes[4] = '\x12';
  bytes[5] = '\xAF';
  WriteFileBytes(dir / "odd.flc", bytes);
  ProgramResult result = RunProgram(TEMPOSET_BINARY, {"odd.flc", "/S258"}, dir.Path());
  EXPECT_EQ(result.ExitCode, 0);
  ExpectOnlySpeedChanged(bytes, ReadFileBytes(dir / "odd.flc"), 258);
}

TEST(TemposetTest, KeepsFileTimesToTheNanosecond) {
  TempDir dir;
  const std::filesystem::path file = dir / "anim.flh";
  CopyFixture("flh_64x48.flh", file);
  const timespec times[2] = {{1000000000, 123456789}, {900000000, 987654321}};  // access, modify
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

  ProgramResult result = RunProgram(TEMPOSET_BINARY, {"anim", "/S70"}, dir.Path());
  EXPECT_EQ(result.ExitCode, 0);
  // Times first: reading the file here would move its access time.
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_atim.tv_sec, times[0].tv_sec);
  EXPECT_EQ(after.st_atim.tv_nsec, times[0].tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, times[1].tv_nsec);
  EXPECT_EQ(SpeedWord(ReadFileBytes(file)), 70);
}

// Refused parameters: error lines on standard error, the pattern shown
// upper-cased with the default extension, exit code 1.
TEST(TemposetTest, RefusedPatterns) {
  struct Case {
    std::vector<std::string> Arguments;
    std::string Err;
    bool Changed;  // a.flc, also named where it is not the refused parameter
  };
  const Case cases[] = {
      {{"*.tga", "/S5"}, "ERROR: Don't know how to handle file \"*.TGA\".\n", false},
      {{"a.*", "/S5"}, "ERROR: Don't know how to handle file \"A.*\".\n", false},
      {{"nope", "/S5"}, "ERROR: No Input File[s] Matching \"NOPE.FL*\" found.\n", false},
      {{"nope", "a.flc", "/S5"}, "ERROR: No Input File[s] Matching \"NOPE.FL*\" found.\n", true},
      {{"sub/x?.flc", "a.flc", "/S5"}, "ERROR: No Input File[s] Matching \"SUB/X?.FLC\" found.\n", true},
      // An invalid option ends the run before any file is touched.
      {{"a.flc", "/x5", "/S5"}, "ERROR: Invalid option \"/x5\"\n", false},
      {{"nope", "/Q"},
       "ERROR: No Input File[s] Matching \"NOPE.FL*\" found.\nERROR: Invalid option \"/Q\"\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Err);
    TempDir dir;
    CopyFixture("flc_64x48.flc", dir / "a.flc");
    CopyFixture("flc_64x48.flc", dir / "a.tga");
    const std::string before = ReadFileBytes(dir / "a.flc");
    ProgramResult result = RunProgram(TEMPOSET_BINARY, c.Arguments, dir.Path());
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(result.Out, kBanner + (c.Changed ? "Setting a.flc to speed 5\n" : ""));
    EXPECT_EQ(SpeedWord(ReadFileBytes(dir / "a.flc")), c.Changed ? 5 : SpeedWord(before));
    EXPECT_EQ(ReadFileBytes(dir / "a.tga"), before);
  }
}

// A file that cannot be read or written ends the run with the run-time error
// report, which names the file as the "Setting" line does.
TEST(TemposetTest, RunTimeErrorReportNamesTheFile) {
  struct Case {
    std::filesystem::perms Mode;
    std::string Out;  // after the banner
  };
  const Case cases[] = {
      {std::filesystem::perms::none, ""},                                   // cannot be read
      {std::filesystem::perms::owner_read, "Setting sub/a.flc to speed 5\n"},  // cannot be written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Out);
    TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    CopyFixture("flc_64x48.flc", dir / "sub" / "a.flc");
    const std::string before = ReadFileBytes(dir / "sub" / "a.flc");
    std::filesystem::permissions(dir / "sub" / "a.flc", c.Mode);
    std::optional<ProgramResult> result = RunProgramWithPermissions(TEMPOSET_BINARY, {"sub/a", "/S5"}, dir.Path());
    if (!result) GTEST_SKIP() << "cannot run without root's file access";
    EXPECT_EQ(result->ExitCode, 1);
    EXPECT_EQ(result->Out, kBanner + c.Out);
    EXPECT_EQ(MaskFaultLocation(result->Err), "Runtime error 5 at SSSS:OOOO, sub/a.flc\n");
    std::filesystem::permissions(dir / "sub" / "a.flc", std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadFileBytes(dir / "sub" / "a.flc"), before);
  }
}

// "ANIM.FL*" also matches audio and video files and files too short for a
// flic header: they are reported and left alone, the flics are still changed.
TEST(TemposetTest, MatchesThatAreNoFlicsAreLeftAlone) {
  TempDir dir;
  std::string flac = "fLaC" + std::string(400, '\x11');
  std::string zeros(128, '\0');
  const std::string shortFlic("\x10\0\0\0\x12\xAF", 6);
  WriteFileBytes(dir / "anim.flac", flac);
  WriteFileBytes(dir / "anim.flv", zeros);
  WriteFileBytes(dir / "anim.fl", shortFlic);
  CopyFixture("flc_64x48.flc", dir / "anim.flc");
  const std::string flcBefore = ReadFileBytes(dir / "anim.flc");

  ProgramResult result = RunProgram(TEMPOSET_BINARY, {"anim", "/S7"}, dir.Path());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out, kBanner + "Setting anim.flc to speed 7\n");
  EXPECT_EQ(result.Err,
            "ERROR: anim.fl is not a flic file.\n"
            "ERROR: anim.flac is not a flic file.\n"
            "ERROR: anim.flv is not a flic file.\n");
  EXPECT_EQ(ReadFileBytes(dir / "anim.flac"), flac);
  EXPECT_EQ(ReadFileBytes(dir / "anim.flv"), zeros);
  EXPECT_EQ(ReadFileBytes(dir / "anim.fl"), shortFlic);
  ExpectOnlySpeedChanged(flcBefore, ReadFileBytes(dir / "anim.flc"), 7);
}

// The directory prefix is shown as typed, the name as found on disk; "\" is a
// separator and a dot in the directory is no extension.
TEST(TemposetTest, DirectoryPrefixAsTyped) {
  struct Case {
    std::string Pattern;
    std::string RunIn;  // below the temporary directory
    std::string Shown;
  };
  const Case cases[] = {
      {"Frames/anim", "dir.v2", "Frames/anim.Flc"},
      {"FRAMES\\ANIM", "dir.v2", "FRAMES\\anim.Flc"},
      {"./frames/ANIM.FLC", "dir.v2", "./frames/anim.Flc"},
      {"../frames/*", "dir.v2/work", "../frames/anim.Flc"},
      {"../../DIR.V2/frames/anim", "dir.v2/work", "../../DIR.V2/frames/anim.Flc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pattern);
    TempDir dir;
    std::filesystem::create_directories(dir / "dir.v2" / "Frames");
    std::filesystem::create_directories(dir / "dir.v2" / "work");
    const std::filesystem::path file = dir / "dir.v2" / "Frames" / "anim.Flc";
    CopyFixture("flc_64x48.flc", file);
    ProgramResult result = RunProgram(TEMPOSET_BINARY, {c.Pattern, "/S12"}, dir / c.RunIn);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, kBanner + "Setting " + c.Shown + " to speed 12\n");
    EXPECT_EQ(SpeedWord(ReadFileBytes(file)), 12);
  }
}

// An absolute path is a file specification, not an option: "/srv/anim" must
// not be read as "/S" with a speed that does not convert.
TEST(TemposetTest, AbsolutePathsAreFileSpecifications) {
  TempDir dir;
  std::filesystem::create_directories(dir / "srv");
  const std::filesystem::path file = dir / "srv" / "anim.flc";
  CopyFixture("flc_64x48.flc", file);
  const std::string pattern = (dir / "srv" / "anim").string();
  ProgramResult result = RunProgram(TEMPOSET_BINARY, {pattern, "/S9"}, dir.Path());
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out, kBanner + "Setting " + (dir / "srv").string() + "/anim.flc to speed 9\n");
  EXPECT_EQ(SpeedWord(ReadFileBytes(file)), 9);
}

}  // namespace
