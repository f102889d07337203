#include "platform/process_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/output_file.h"
#include "platform/scratch.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Each death test's child runs the test again from its start in a fresh
// process (threadsafe style), so no state left by other tests in this binary
// (a scratch directory, registered hooks) leaks into it. The directory the
// parent made reaches the child through the environment.
class SharedDirectory {
 public:
  SharedDirectory() {
    static constexpr char kVariable[] = "QOR_PROCESS_END_TEST_DIR";
    if (const char* inherited = std::getenv(kVariable)) {
      path_ = inherited;
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "qor-end-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    setenv(kVariable, pattern.c_str(), 1);
    owner_ = true;
    if (const char* tmpdir = std::getenv("TMPDIR")) savedTmpdir_ = tmpdir;
  }
  ~SharedDirectory() {
    if (!owner_) return;
    fs::remove_all(path_);
    unsetenv("QOR_PROCESS_END_TEST_DIR");
    if (savedTmpdir_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", savedTmpdir_.c_str(), 1);
  }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
  bool owner_ = false;
  std::string savedTmpdir_;
};

struct EndCase {
  const char* name;
  int signal;  // 0: an ordinary EndProcess
  int exitCode;
};

class ProcessEndTest : public testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int gMarkerFd = -1;
void WriteA() { (void)!write(gMarkerFd, "A", 1); }
void WriteB() { (void)!write(gMarkerFd, "B", 1); }
void WriteLetter(void* letter) { (void)!write(gMarkerFd, static_cast<const char*>(letter), 1); }

}  // namespace

TEST_P(ProcessEndTest, EveryEndRemovesScratchFilesAndTheUnfinishedOutput) {
  const EndCase end = GetParam();
  SharedDirectory shared;
  fs::create_directories(shared / "tmp");
  fs::create_directories(shared / "work");
  WriteFileBytes(shared / "work" / "OUT.FLC", "old");
  setenv("TMPDIR", (shared / "tmp").c_str(), 1);

  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        CreateScratchDirectory();
        WriteFileBytes(ScratchPath("frame1.anm"), "scratch");
        // A file made in the directory without ScratchPath goes as well.
        WriteFileBytes(fs::path(ScratchDirectory()) / "member.tga", "member");
        int fd = CreateOutputFile((shared / "work" / "OUT.FLC").string());
        (void)!write(fd, "partial", 7);
        if (end.signal != 0) raise(end.signal);
        EndProcess(end.exitCode);
      },
      testing::ExitedWithCode(end.exitCode), "");

  EXPECT_TRUE(fs::is_empty(shared / "tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(shared / "work"), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadFileBytes(shared / "work" / "OUT.FLC"), "old");
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessEndTest,
                         testing::Values(EndCase{"Interrupt", SIGINT, 130}, EndCase{"Terminate", SIGTERM, 143},
                                         EndCase{"EndProcess", 0, 1}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(ProcessEndHooksTest, RunLastRegisteredFirstAndOnlyOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SharedDirectory shared;
  EXPECT_EXIT(
      {
        gMarkerFd = open((shared / "marker").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        AtProcessEnd(WriteA);
        AtProcessEnd(WriteB);
        AtProcessEnd(WriteA);  // already there
        InstallSignalHandlers();
        RunEndHooks();    // a normal end has run them...
        raise(SIGINT);    // ...so the signal finds nothing left to do
      },
      testing::ExitedWithCode(130), "");
  EXPECT_EQ(ReadFileBytes(shared / "marker"), "BA");
}

// A hook with data runs with it at the end, like the others, unless its
// owner dropped it; dropped slots are taken again, so records made and
// dropped many times never fill the table.
TEST(ProcessEndHooksTest, HooksOfRecordsRunWithTheirDataUnlessDropped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SharedDirectory shared;
  EXPECT_EXIT(
      {
        gMarkerFd = open((shared / "marker").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        char dropped[] = "X";
        for (int i = 0; i < 100; ++i) {
          AtOrderlyEndOf(WriteLetter, dropped);
          DropOrderlyEndOf(WriteLetter, dropped);
        }
        char kept[] = "C";
        AtOrderlyEndOf(WriteLetter, kept);
        AtOrderlyEndOf(WriteLetter, kept);  // already there
        AtProcessEnd(WriteA);
        EndProcess(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFileBytes(shared / "marker"), "AC");
}
