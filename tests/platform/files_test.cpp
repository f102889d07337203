/*
 * Runs the wildcard search, path resolution, file operations and line reader against real files in
 * a temporary directory. Most tests build a small tree there and make it the current directory, so
 * that relative patterns and results compare as plain strings. The guard that switches directory
 * is declared after the temporary directory, so it is destroyed first and the process has left the
 * tree by the time that object goes. Several cases put names that differ only in case side by
 * side, which needs a case-sensitive file system.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Searches without a directory part look in the current directory.
class CurrentDirectory {
 public:
  // The initializer list runs before the body, so the old directory is recorded before the switch.
  explicit CurrentDirectory(const fs::path& path) : saved_(fs::current_path()) { fs::current_path(path); }
  // The current directory belongs to the whole process; without this step it would carry over into
  // later tests in the same binary.
  ~CurrentDirectory() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// Keeps the order and any duplicates of the search result, so comparing against a list also checks
// the sorting.
std::vector<std::string> PathsOf(const std::vector<FoundFile>& found) {
  std::vector<std::string> paths;
  for (const FoundFile& file : found) paths.push_back(file.Path);
  return paths;
}

// frames/ holds three frames, another picture, a hidden frame and a
// directory whose name looks like a frame.
void MakeFramesTree(const fs::path& root) {
  // Creates frames/ on the way to fdir.tga, so the files below have a directory to go into.
  fs::create_directories(root / "frames" / "fdir.tga");
  for (const char* name : {"f001.tga", "f002.tga", "f010.tga", "g001.tga", ".f003.tga"}) {
    // Each file holds its own name as content, so its size is the length of that name: 8 bytes for
    // f001.tga.
    WriteFileBytes(root / "frames" / name, name);
  }
  WriteFileBytes(root / "pic:1.tga", "colon");
}

}  // namespace

TEST(FindFilesTest, MatchesCaseInsensitivelyWithWildcardsInTheLastComponent) {
  TempDir dir;
  MakeFramesTree(dir.Path());
  CurrentDirectory here(dir.Path());
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  // Expected paths carry the spelling found on disk, not the typed one, and are in sorted order.
  // An empty list means the search finds nothing, which covers a missing directory as well as a
  // pattern without a match.
  const Case cases[] = {
      {"FRAMES/F*.TGA", {"frames/f001.tga", "frames/f002.tga", "frames/f010.tga"}},
      {"frames/f*.tga", {"frames/f001.tga", "frames/f002.tga", "frames/f010.tga"}},
      {"Frames/F00?.Tga", {"frames/f001.tga", "frames/f002.tga"}},
      {"frames/f0?.tga", {}},                  // "?" is exactly one character
      {"frames/f*", {"frames/f001.tga", "frames/f002.tga", "frames/f010.tga"}},  // "*" crosses dots
      {"frames/*", {"frames/f001.tga", "frames/f002.tga", "frames/f010.tga", "frames/g001.tga"}},
      {"frames/.*", {"frames/.f003.tga"}},     // hidden names only when asked for
      {"frames\\F01*", {"frames/f010.tga"}},   // a typed backslash separates too
      {"FRAMES/G001.TGA", {"frames/g001.tga"}},  // no wildcard: one file, resolved
      {"frames/fdir.tga", {}},                 // directories are not listed
      {"frames/fdir.*", {}},
      {"PIC:?.TGA", {"pic:1.tga"}},            // ":" is an ordinary character
      {"missing/*.tga", {}},
      {"frames/", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathsOf(FindFiles(c.pattern)), c.expected) << c.pattern;
  }

  std::vector<FoundFile> found = FindFiles("FRAMES/F001.*");
  // Stops the test here on a wrong count, since found[0] would be out of range for an empty
  // result.
  ASSERT_EQ(found.size(), 1u);
  // Name is the last component alone, while Path also carries the directory.
  EXPECT_EQ(found[0].Name, "f001.tga");
  EXPECT_EQ(found[0].Size, 8u);
}

TEST(FindFilesTest, KeepsTheTypedSpellingOfDirectoriesThatExistAsTyped) {
  TempDir dir;
  fs::create_directories(dir / "Work" / "Frames");
  WriteFileBytes(dir / "Work" / "Frames" / "f1.tga", "x");
  // The absolute part exists exactly and is kept; the rest takes the disk's names.
  std::string typed = (dir.Path() / "WORK" / "frames" / "F*.TGA").string();
  // WORK and frames do not exist as typed, so they come back as Work and Frames.
  EXPECT_EQ(PathsOf(FindFiles(typed)), std::vector<std::string>{(dir / "Work/Frames/f1.tga").string()});

  CurrentDirectory here(dir.Path() / "Work" / "Frames");
  // A pattern without a directory part gives bare names; a typed "./" or ".." stays in the result,
  // as the next two checks show.
  EXPECT_EQ(PathsOf(FindFiles("*.TGA")), std::vector<std::string>{"f1.tga"});
  EXPECT_EQ(PathsOf(FindFiles("./F1.TGA")), std::vector<std::string>{"./f1.tga"});
  EXPECT_EQ(PathsOf(FindFiles("../frames/*")), std::vector<std::string>{"../Frames/f1.tga"});
}

TEST(FindFilesTest, PrefersTheExactNameOverACaseVariant) {
  TempDir dir;
  fs::create_directories(dir / "pics");
  // A second directory beside pics, not the same one; each holds a differently named file, so the
  // result tells which was searched.
  fs::create_directories(dir / "PICS");
  WriteFileBytes(dir / "pics" / "lower.tga", "");
  WriteFileBytes(dir / "PICS" / "upper.tga", "");
  WriteFileBytes(dir / "Name.tga", "");
  WriteFileBytes(dir / "name.tga", "");
  CurrentDirectory here(dir.Path());

  EXPECT_EQ(PathsOf(FindFiles("pics/*.tga")), std::vector<std::string>{"pics/lower.tga"});
  EXPECT_EQ(PathsOf(FindFiles("PICS/*.tga")), std::vector<std::string>{"PICS/upper.tga"});
  // Neither spelling typed: the first in byte order, whatever the disk's order.
  EXPECT_EQ(PathsOf(FindFiles("Pics/*.tga")), std::vector<std::string>{"PICS/upper.tga"});
  EXPECT_EQ(PathsOf(FindFiles("name.tga")), std::vector<std::string>{"name.tga"});
  // Neither file is spelled this way, so byte order decides: "N" (78) comes before "n" (110).
  EXPECT_EQ(ResolvePath("NAME.TGA"), "Name.tga");
  // A wildcard lists both: they are different files.
  EXPECT_EQ(PathsOf(FindFiles("NAME.*")), (std::vector<std::string>{"Name.tga", "name.tga"}));
}

TEST(FindFilesTest, SortsByNameInByteOrder) {
  TempDir dir;
  // Exists next to frame0050.tga, so the search must return 101 files, both spellings included.
  std::vector<std::string> expected = {"FRAME0050.tga"};  // upper case sorts before lower
  for (int i = 1; i <= 100; ++i) {
    char name[32];
    // Zero padding makes byte order agree with number order: frame0002 sorts before frame0010,
    // whereas frame10 would sort before frame2.
    std::snprintf(name, sizeof name, "frame%04d.tga", i);
    expected.push_back(name);
  }
  // Files are created in reverse of the expected order, so a search that returned them in creation
  // order would fail.
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) WriteFileBytes(dir / *it, "");
  CurrentDirectory here(dir.Path());
  EXPECT_EQ(PathsOf(FindFiles("frame*.TGA")), expected);
}

TEST(WildcardMatchTest, MatchesLikeTheSearch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*" also matches an empty name, while "*.*" demands a real dot. "*a*b" fails on "ab_a" because
  // the pattern must reach the end of the name, which is not a "b".
  const Case cases[] = {
      {"*", "", true},           {"*", "a.b.c", true},          {"*.*", "noext", false},
      {"A*.TGA", "abc.tga", true}, {"a?c", "abc", true},        {"a?c", "ac", false},
      {"*a*b*", "xxaxxbxx", true}, {"*a*b", "ab_a", false},     {"*.fl*", "ANIM.FLC", true},
      {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},  // no blow-up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(FilesTest, ResolvesFileOperationsCaseInsensitively) {
  TempDir dir;
  fs::create_directories(dir / "sub");
  WriteFileBytes(dir / "sub" / "Data.bin", "abc");
  CurrentDirectory here(dir.Path());

  EXPECT_TRUE(FileExists("SUB\\DATA.BIN"));
  EXPECT_FALSE(FileExists("sub"));  // a directory is not a file
  EXPECT_EQ(FileSize("sub/data.BIN"), 3u);
  EXPECT_EQ(AccessPath("Sub/data.bin"), "sub/Data.bin");
  // With nothing on disk to match, the typed name is kept and only the separator is converted, in
  // contrast to ResolvePath, which fails below.
  EXPECT_EQ(AccessPath("nope\\x.bin"), "nope/x.bin");

  // Cleared first, so that a value left by an earlier call cannot satisfy the check.
  errno = 0;
  EXPECT_FALSE(ResolvePath("SUB/missing.bin"));
  EXPECT_EQ(errno, ENOENT);  // "File not found."
  // Here the directory is missing, not the file; the different errno lets a caller tell the two
  // apart.
  EXPECT_FALSE(ResolvePath("missing/data.bin"));
  EXPECT_EQ(errno, ENOTDIR);  // "Path not found."

  // Nanosecond times survive a set and a get.
  FileTimes times;
  times.Accessed = {1234567890, 123456789};
  // The two times differ in seconds and nanoseconds, so swapped fields would show. Cutting to
  // microseconds would turn 987654321 into 987654000 and fail.
  times.Modified = {1000000000, 987654321};
  ASSERT_TRUE(SetFileTimes("SUB/DATA.BIN", times));
  std::optional<FileTimes> read = GetFileTimes("sub/Data.bin");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Modified.tv_sec, 1000000000);
  EXPECT_EQ(read->Modified.tv_nsec, 987654321);
  EXPECT_EQ(read->Accessed.tv_sec, 1234567890);
  EXPECT_EQ(read->Accessed.tv_nsec, 123456789);
  // The search must report the same full-precision time as GetFileTimes.
  std::vector<FoundFile> found = FindFiles("sub/*.bin");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Times.Modified.tv_nsec, 987654321);

  EXPECT_TRUE(DeleteFile("sub/DATA.bin"));
  // Looks for the exact disk name through the standard library, independent of the
  // case-insensitive lookup under test.
  EXPECT_FALSE(fs::exists(dir / "sub" / "Data.bin"));
  EXPECT_FALSE(DeleteFile("sub/DATA.bin"));
  EXPECT_FALSE(FileSize("sub/DATA.bin"));
}

TEST(ReadTextLineTest, DropsTheLineEndAndATrailingCarriageReturn) {
  TempDir dir;
  std::string longLine(5000, 'x');
  // Covers a CR LF end, a plain LF, an empty line, a CR inside a line, which must stay, a very
  // long line, and a last line with a CR but no LF.
  WriteFileBytes(dir / "text.txt", "one\r\ntwo\n\r\na\rb\n" + longLine + "\nlast\r");
  std::FILE* file = std::fopen((dir / "text.txt").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> lines;
  std::string line;
  while (ReadTextLine(file, line)) lines.push_back(line);
  std::fclose(file);
  // The unterminated last line is still returned, and no extra empty line follows it.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "a\rb", longLine, "last"}));
}
