// Whole runs that end early, by an error, a full disk, the ESC key or a
// signal, leave every file that was there before as it was, and no
// temporary output or scratch file behind; every writer (flic, VAN, each
// still format, MAP and COL palettes) is run. Also the faults around the files: a
// directory given as a picture and an output directory that may not be
// written.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/stored_zip.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "an earlier output";

// An uncompressed 24-bit Targa of noise, top row first; with `keptBytes`
// set, the file stops there.
std::string NoiseTarga(uint16_t width, uint16_t height, uint32_t seed, size_t keptBytes = SIZE_MAX) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  std::mt19937 random(seed);
  for (size_t i = 0; i < size_t{width} * height * 3; ++i) bytes += static_cast<char>(random());
  return bytes.substr(0, keptBytes);
}

struct Writer {
  const char* Label;
  const char* Option;                // "" for the flic
  std::vector<std::string> Outputs;  // every file the run writes, in order
};

// Still formats other than the input's own (Targa) keep each picture's name;
// PCX names the stills of a run of several inputs by number.
const Writer kWriters[] = {
    {"flic", "", {"ANIM.FLC"}},
    {"Targa stills", "/FT", {"OUT00000.TGA", "OUT00001.TGA"}},
    {"GIF stills", "/FG", {"A1.GIF", "A2.GIF"}},
    {"BMP stills", "/FB", {"A1.BMP", "A2.BMP"}},
    {"DIB stills", "/FD", {"A1.DIB", "A2.DIB"}},
    {"PCX stills", "/FP", {"OUT00000.PCX", "OUT00001.PCX"}},
    {"RLE stills", "/FR", {"A1.RLE", "A2.RLE"}},
    {"TIFF stills", "/FI", {"A1.TIF", "A2.TIF"}},
    {"PNG stills", "/FN", {"A1.PNG", "A2.PNG"}},
    {"VAN animation", "/FV", {"ANIM.VAN"}},
    {"MAP palette", "/FM", {"PALETTE.MAP"}},
    {"COL palette", "/FC", {"PALETTE.COL"}},
};

// A working directory with pictures and an earlier file under every output
// name, and a TMPDIR of its own for the scratch directory.
class SurvivalRun {
 public:
  SurvivalRun() {
    fs::create_directory(root_ / "work");
    fs::create_directory(root_ / "tmp");
    for (const Writer& writer : kWriters)
      for (const std::string& name : writer.Outputs) WriteFileBytes(Work() / name, kOld);
  }
  fs::path Work() const { return root_ / "work"; }
  std::string TmpEnvironment() const { return "TMPDIR=" + (root_ / "tmp").string(); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Work())) names.insert(entry.path().filename().string());
    return names;
  }
  // Only the files put there before the run: no temporary output, and an
  // empty scratch parent.
  void ExpectNothingLeftOver(const std::set<std::string>& before) const {
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
  }
  void ExpectEarlierOutputs(const Writer& writer, size_t fromOutput = 0) const {
    for (size_t i = fromOutput; i < writer.Outputs.size(); ++i)
      EXPECT_EQ(ReadFileBytes(Work() / writer.Outputs[i]), kOld) << writer.Outputs[i];
  }

 private:
  TempDir directory_;
  fs::path root_ = directory_.Path();
};

std::vector<std::string> WithOption(std::vector<std::string> arguments, const Writer& writer) {
  if (*writer.Option != '\0') arguments.emplace_back(writer.Option);
  return arguments;
}

TEST(OutputSurvivalTest, AFailedReadLeavesTheOutputsThatWereThere) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.Label);
    SurvivalRun run;
    WriteFileBytes(run.Work() / "a1.tga", NoiseTarga(40, 30, 1));
    WriteFileBytes(run.Work() / "a2.tga", NoiseTarga(40, 30, 2, 1000));
    const std::set<std::string> before = run.Names();
    const ProgramResult result =
        RunProgram(QOR_BINARY, WithOption({"/Q", "a1.tga", "a2.tga"}, writer), run.Work(), {run.TmpEnvironment()});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, "\nERROR: a2.tga ends early: File truncated?\nAborting.\n");
    // The first still was complete before the second picture was read.
    run.ExpectEarlierOutputs(writer, writer.Outputs.size() - 1);
    run.ExpectNothingLeftOver(before);
  }
}

// A file size limit of 0 makes every write fail, as a full disk does.
TEST(OutputSurvivalTest, AFullDiskEndsTheRunAndLeavesTheOutputsThatWereThere) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.Label);
    SurvivalRun run;
    WriteFileBytes(run.Work() / "a1.tga", NoiseTarga(40, 30, 1));
    WriteFileBytes(run.Work() / "a2.tga", NoiseTarga(40, 30, 2));
    const std::set<std::string> before = run.Names();
    std::vector<std::string> arguments = {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$@\"", "sh", QOR_BINARY};
    for (const std::string& argument : WithOption({"/Q", "a1.tga", "a2.tga"}, writer)) arguments.push_back(argument);
    const ProgramResult result = RunProgram("/bin/sh", arguments, run.Work(), {run.TmpEnvironment()});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("\nERROR: Unable to write to disk.\nAborting.\n"), std::string::npos) << result.Err;
    run.ExpectEarlierOutputs(writer);
    run.ExpectNothingLeftOver(before);
  }
}

// qor on a pseudo-terminal, so that the ESC key reaches it.
class TerminalRun {
 public:
  TerminalRun(const std::vector<std::string>& arguments, const fs::path& directory,
              const std::vector<std::string>& environment) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slaveName = ptsname(master_);
    pid_ = fork();
    if (pid_ != 0) return;
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(120);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(121);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv = {const_cast<char*>(QOR_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(QOR_BINARY, argv.data());
    _exit(122);
  }
  ~TerminalRun() {
    if (pid_ > 0 && exitCode_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Send(const char* keys) { EXPECT_GT(write(master_, keys, strlen(keys)), 0); }
  // Drains the terminal so the run never blocks on it, until it exits.
  int Finish() {
    char buffer[4096];
    for (;;) {
      pollfd poll_{master_, POLLIN, 0};
      if (poll(&poll_, 1, 50) > 0 && read(master_, buffer, sizeof buffer) <= 0) {
        // The slave side has closed.
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode_;
      }
    }
  }
  // Keeps what the run shows, for up to `time`.
  void DrainFor(std::chrono::milliseconds time) {
    char buffer[4096];
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      pollfd poll_{master_, POLLIN, 0};
      if (poll(&poll_, 1, 10) <= 0) continue;
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      output_.append(buffer, static_cast<size_t>(got));
    }
  }
  const std::string& Output() const { return output_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string output_;
};

// The ways a run is stopped from outside, and the exit code of each.
struct Stop {
  const char* Label;
  int Signal;  // 0: the ESC key
  int ExitCode;
};
const Stop kStops[] = {{"ESC key", 0, 1}, {"SIGTERM", SIGTERM, 143}, {"SIGINT", SIGINT, 130}};

bool HasTemporaryOutput(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().starts_with(".qor-")) return true;
  return false;
}

// The run is stopped while its output is being written: for the flic and the
// stills once a temporary output file exists, for the palettes while the
// pictures are scanned (the file is written in one go at the end).
TEST(OutputSurvivalTest, EscapeAndSignalsLeaveTheOutputsThatWereThere) {
  for (const Writer& writer : kWriters) {
    for (const Stop& stop : kStops) {
      SCOPED_TRACE(std::string(writer.Label) + ", " + stop.Label);
      SurvivalRun run;
      WriteFileBytes(run.Work() / "big.tga", NoiseTarga(640, 480, 3));
      const std::set<std::string> before = run.Names();
      const bool writesAsItGoes = writer.Outputs.front() != "PALETTE.MAP" && writer.Outputs.front() != "PALETTE.COL";
      // A long run, so the stop always comes while it writes; the animations
      // scan every 50th frame only, so their writing starts soon in slow
      // (sanitizer) builds too.
      std::vector<std::string> arguments{"big.tga", "/REP200"};
      if (writesAsItGoes && writer.Outputs.size() == 1) arguments.emplace_back("/C50");
      TerminalRun child(WithOption(arguments, writer), run.Work(), {run.TmpEnvironment()});
      ASSERT_TRUE(child.Started());
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (child.Output().find(writesAsItGoes ? "Reading" : "Scanning") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        child.DrainFor(std::chrono::milliseconds(5));
      // A still's temporary file lives only briefly: a finished still also
      // shows that writing is under way.
      const bool stills = writer.Outputs.size() > 1;
      while (writesAsItGoes && !HasTemporaryOutput(run.Work()) && !(stills && run.Names() != before) &&
             std::chrono::steady_clock::now() < deadline)
        child.DrainFor(std::chrono::milliseconds(2));
      if (stop.Signal == 0) child.Send("\x1b");
      else kill(child.Pid(), stop.Signal);
      EXPECT_EQ(child.Finish(), stop.ExitCode) << child.Output();
      // Stills completed before the stop are new files; the rest are as they were.
      std::set<std::string> expected = before;
      const std::string extension = fs::path(writer.Outputs.front()).extension().string();
      for (const auto& entry : fs::directory_iterator(run.Work())) {
        const std::string name = entry.path().filename().string();
        if (stills && !name.starts_with(".") && entry.path().extension() == extension) expected.insert(name);
      }
      run.ExpectEarlierOutputs(writer, stills ? writer.Outputs.size() : 0);
      run.ExpectNothingLeftOver(expected);
    }
  }
}

// The frames come from an archive, so that each is extracted into the
// scratch directory while the frame before is mapped and written; the run is
// stopped while the palette is scanned and while the flic is written, with
// the frames read ahead on a thread of their own and on the run's thread.
TEST(OutputSurvivalTest, StopsWhileTheNextFramesAreReadAheadLeaveNothingBehind) {
  std::vector<std::pair<std::string, std::string>> members;
  for (uint32_t k = 0; k < 8; ++k) members.emplace_back("F" + std::to_string(k) + ".TGA", NoiseTarga(640, 480, k));
  const std::string archive = StoredZip(members);
  const Writer& flic = kWriters[0];
  for (const char* threads : {"2", "1"}) {
    for (const bool scanning : {true, false}) {
      for (const Stop& stop : kStops) {
        SCOPED_TRACE(std::string(scanning ? "scanning, " : "writing, ") + stop.Label + ", QOR_THREADS=" + threads);
        SurvivalRun run;
        WriteFileBytes(run.Work() / "FRAMES.ZIP", archive);
        const std::set<std::string> before = run.Names();
        // Every frame is scanned; a long run, so the stop always comes in the
        // pass it is meant for.
        const std::vector<std::string> arguments{"FRAMES.ZIP", "/REP40"};
        TerminalRun child(arguments, run.Work(), {run.TmpEnvironment(), std::string("QOR_THREADS=") + threads});
        ASSERT_TRUE(child.Started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (child.Output().find("Scanning") == std::string::npos && std::chrono::steady_clock::now() < deadline)
          child.DrainFor(std::chrono::milliseconds(5));
        while (!scanning && !HasTemporaryOutput(run.Work()) && std::chrono::steady_clock::now() < deadline)
          child.DrainFor(std::chrono::milliseconds(2));
        if (stop.Signal == 0) child.Send("\x1b");
        else kill(child.Pid(), stop.Signal);
        EXPECT_EQ(child.Finish(), stop.ExitCode) << child.Output();
        EXPECT_EQ(scanning, child.Output().find("Created palette") == std::string::npos) << child.Output();
        run.ExpectEarlierOutputs(flic);
        run.ExpectNothingLeftOver(before);
      }
    }
  }
}

TEST(OutputSurvivalTest, FaultsAroundTheFilesEndWithTheirMessage) {
  TempDir directory;
  WriteFileBytes(directory / "a1.tga", NoiseTarga(8, 6, 1));
  fs::create_directory(directory / "folder.tga");
  fs::create_directory(directory / "locked");
  fs::permissions(directory / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::vector<std::string> Arguments;
    const char* Report;
  };
  const Case cases[] = {
      {{"/Q", "folder.tga"}, "\nERROR: No Input File[s] Matching \"folder.tga\" found.\nAborting.\n"},
      {{"/Q", "a1.tga", "/Olocked/ANIM"}, "DOS error 5 at SSSS:OOOO, File access denied: locked/ANIM.FLC\n"},
      {{"/Q", "a1.tga", "/FT", "/Olocked/X"}, "DOS error 5 at SSSS:OOOO, File access denied: locked/X.TGA\n"},
      {{"/Q", "a1.tga", "/FM", "/Olocked/X"}, "DOS error 5 at SSSS:OOOO, File access denied: locked/X.MAP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Report);
    const std::optional<ProgramResult> result = RunProgramWithPermissions(QOR_BINARY, c.Arguments, directory.Path());
    if (!result) GTEST_SKIP() << "cannot run without root's file access";
    EXPECT_EQ(result->ExitCode, 1);
    EXPECT_NE(MaskFaultLocation(result->Err).find(c.Report), std::string::npos) << result->Err;
    EXPECT_TRUE(fs::is_empty(directory / "locked"));
  }
}

}  // namespace
