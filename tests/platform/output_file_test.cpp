/*
 * Checks that new output is collected in a temporary file beside the target and takes over the
 * target's name only on commit. The module holds one current output, which the calls reach without
 * a handle: creating it returns a descriptor, and commit or abandon ends it. The tests look at the
 * directory listing as well as the contents, so a leftover temporary file would fail them.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no defined order, so the names are sorted to make lists comparable.
std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A failed ASSERT returns from this helper only; the calling test goes on with the failure
// recorded.
void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

}  // namespace

TEST(OutputFileTest, AnAbandonedOutputLeavesTheOldFileUntouched) {
  TempDir dir;
  WriteFileBytes(dir / "OUT.FLC", "old");
  int fd = CreateOutputFile((dir / "OUT.FLC").string());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(OutputFileDescriptor(), fd);
  WriteAll(fd, "new and longer");
  EXPECT_EQ(NamesIn(dir.Path()).size(), 2u);  // the temporary sits beside it
  EXPECT_EQ(ReadFileBytes(dir / "OUT.FLC"), "old");

  AbandonOutputFile();
  EXPECT_EQ(OutputFileDescriptor(), -1);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"OUT.FLC"});
  EXPECT_EQ(ReadFileBytes(dir / "OUT.FLC"), "old");
}

TEST(OutputFileTest, CommitReplacesTheFileWhileAReaderKeepsTheOldContent) {
  TempDir dir;
  WriteFileBytes(dir / "OUT.FLC", "old");
  // The output is also an input that is still being read.
  int reader = open((dir / "OUT.FLC").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  // Mask 027 removes group write and all access for others: 0666 becomes 0640, the mode checked
  // below.
  mode_t savedMask = umask(027);
  int fd = CreateOutputFile((dir / "OUT.FLC").string());
  // Restored before the first ASSERT that could leave the test, so the mask cannot stay changed
  // for later tests.
  umask(savedMask);
  ASSERT_GE(fd, 0);
  WriteAll(fd, "new");
  ASSERT_TRUE(CommitOutputFile());

  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"OUT.FLC"});
  EXPECT_EQ(ReadFileBytes(dir / "OUT.FLC"), "new");
  char old[8] = {};
  // The descriptor still refers to the old file, though its name now leads to the new one.
  EXPECT_EQ(read(reader, old, sizeof old), 3);
  EXPECT_STREQ(old, "old");
  close(reader);
  struct stat info;
  ASSERT_EQ(stat((dir / "OUT.FLC").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // 0666 under the umask, like any new file
  EXPECT_FALSE(CommitOutputFile());       // nothing open any more
}

TEST(OutputFileTest, ReplacesACaseVariantAndResolvesTheDirectory) {
  TempDir dir;
  fs::create_directories(dir / "outdir");
  WriteFileBytes(dir / "outdir" / "anim.flc", "old");
  std::string typed = (dir / "OUTDIR" / "ANIM.FLC").string();
  ASSERT_GE(CreateOutputFile(typed), 0);
  EXPECT_EQ(OutputFileFinalPath(), (dir / "outdir" / "anim.flc").string());
  ASSERT_TRUE(CommitOutputFile());
  EXPECT_EQ(NamesIn(dir / "outdir"), std::vector<std::string>{"anim.flc"});

  // A new name keeps the typed file name in the directory found on disk.
  ASSERT_GE(CreateOutputFile((dir / "OUTDIR" / "FRAME1.TGA").string()), 0);
  ASSERT_TRUE(CommitOutputFile());
  // Upper case sorts first in byte order, hence FRAME1.TGA before anim.flc.
  EXPECT_EQ(NamesIn(dir / "outdir"), (std::vector<std::string>{"FRAME1.TGA", "anim.flc"}));
}

TEST(OutputFileTest, ReportsWhyItCannotCreate) {
  TempDir dir;
  fs::create_directories(dir / "adir");
  errno = 0;
  EXPECT_EQ(CreateOutputFile((dir / "missing" / "OUT.FLC").string()), -1);
  EXPECT_EQ(errno, ENOENT);
  // ADIR resolves to the existing adir, so the failure is about a directory, not a missing name.
  EXPECT_EQ(CreateOutputFile((dir / "ADIR").string()), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(OutputFileDescriptor(), -1);
  // Neither failed attempt may leave a temporary file behind.
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"adir"});
}
