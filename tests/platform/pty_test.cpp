// The terminal back end under a pseudo-terminal: the help screen waits for a
// key, a percentage is rewritten in place, every run leaves the cursor on a
// fresh line below its output (a quiet one without touching the screen), and
// the terminal gets its settings back however the run ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_messages.h"
#include "core/job_settings.h"
#include "platform/console.h"
#include "platform/process_end.h"
#include "support/run_program.h"
#include "support/terminal_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPatienceMs = 10000;  // for output that is due; a slow sanitizer build is fine
constexpr std::string_view kPrompt = "press any key to continue";
constexpr std::string_view kResetSequence = "\x1b" "7" "\x1b[r" "\x1b" "8";

// A child process whose stdin, stdout and stderr are the slave side of a new
// pseudo-terminal; the test holds the master side. Killed if the test leaves
// early.
class TerminalChild {
 public:
  explicit TerminalChild(const std::function<void()>& body) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slaveName_ = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // the slave becomes the controlling terminal when opened
      int slave = open(slaveName_.c_str(), O_RDWR);
      if (slave < 0) _exit(120);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      dup2(slave, STDERR_FILENO);
      if (slave > STDERR_FILENO) close(slave);
      close(master_);
      body();
      _exit(0);
    }
  }
  ~TerminalChild() {
    if (pid_ > 0 && exitCode_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }
  const std::string& SlaveName() const { return slaveName_; }

  // Reads until text appears after the previous match; false on timeout or
  // when the output ends first.
  bool ReadUntil(std::string_view text, int timeoutMs = kPatienceMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t found = output_.find(text, searchFrom_);
      if (found != std::string::npos) {
        searchFrom_ = found + text.size();
        return true;
      }
      if (!ReadSome(deadline)) return false;
    }
  }
  // Everything that arrives within the time.
  std::string ReadFor(int ms) {
    size_t before = output_.size();
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (ReadSome(deadline)) {
    }
    return output_.substr(before);
  }
  // Reads until the child has closed the terminal, then waits for its exit code.
  int Finish() {
    auto deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (ReadSome(deadline)) {
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode_;
  }
  bool Running() { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  void Send(std::string_view keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

 private:
  // False at the deadline or when the slave side is closed (EIO).
  bool ReadSome(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string output_;
  size_t searchFrom_ = 0;
};

size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// qor run under the pseudo-terminal in the given directory.
void ExecQor(const std::filesystem::path& directory, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(QOR_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (chdir(directory.c_str()) != 0) _exit(121);
  execv(QOR_BINARY, argv.data());
  _exit(127);
}

// A directory with a good picture (one of the sample frames, whose flic
// frames compress, so that no warning shows) and an empty one.
void WritePictures(const TempDir& dir) {
  std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "samples" / "frames" / "f001.tga", dir / "PIC.TGA");
  WriteFileBytes(dir / "EMPTY.TGA", "");
}

// The line settings as the terminal has them now.
tcflag_t LineSettings(const std::string& slaveName) {
  int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) return 0;
  termios settings{};
  tcgetattr(slave, &settings);
  close(slave);
  return settings.c_lflag & (ICANON | ECHO);
}

TEST(PseudoTerminalTest, HelpScreenWaitsForAKeyAfterEachPage) {
  TerminalChild qor([] {
    execl(QOR_BINARY, QOR_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  });
  ASSERT_TRUE(qor.Started());
  ASSERT_TRUE(qor.ReadUntil(kPrompt)) << qor.Output();
  EXPECT_NE(qor.Output().find("\x1b[2J"), std::string::npos);  // the banner cleared the screen
  EXPECT_EQ(qor.ReadFor(700), "");
  EXPECT_TRUE(qor.Running());

  qor.Send(" ");
  ASSERT_TRUE(qor.ReadUntil("(Output resolution options)")) << qor.Output();
  for (int page = 2; page <= 8; ++page) {
    ASSERT_TRUE(qor.ReadUntil(kPrompt)) << "page " << page << "\n" << qor.Output();
    qor.Send("x");
  }
  EXPECT_EQ(qor.Finish(), 0);
  EXPECT_EQ(Count(qor.Output(), kPrompt), 8u);
  EXPECT_NE(qor.Output().find("/usr/local/share/doc/qor/QOR.DOC"), std::string::npos);  // the last page
}

// The banner clears the screen and the run scrolls in a region under it; at
// the end the region is gone and the shell's prompt comes on the row after
// the last line, whether the run finished or stopped on an error mid-frame.
TEST(PseudoTerminalTest, RunEndsOnAFreshLineBelowItsOutput) {
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string LastLineStart;
  };
  const Case cases[] = {
      {"flic", {"PIC.TGA", "PIC.TGA", "/DF"}, 0, "Total time: "},
      {"stills", {"PIC.TGA", "PIC.TGA", "/FT"}, 0, " (Time: "},
      {"error mid-frame", {"PIC.TGA", "EMPTY.TGA"}, 1, "Aborting."},
      {"error in the options", {"PIC.TGA", "/B7"}, 1, "Aborting."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WritePictures(dir);
    TerminalChild qor([&] { ExecQor(dir.Path(), c.Arguments); });
    ASSERT_TRUE(qor.Started());
    ASSERT_EQ(qor.Finish(), c.ExitCode) << qor.Output();

    TerminalScreen screen = NewTerminalScreen();
    PlayOnScreen(screen, qor.Output());
    EXPECT_EQ(screen.Unknown, "");
    EXPECT_TRUE(CursorOnFreshLine(screen)) << ScreenText(screen);
    ASSERT_GT(screen.Row, 1) << ScreenText(screen);
    EXPECT_EQ(ScreenRowText(screen, screen.Row - 1).rfind(c.LastLineStart, 0), 0u) << ScreenText(screen);
    // The scroll region is the whole screen again: a line end on the bottom
    // row scrolls the banner away too.
    EXPECT_EQ(screen.Top, 1);
    EXPECT_EQ(screen.Bottom, 25);
  }
}

// After a screenful of earlier output, as in a shell loop: a quiet run sends
// no escape sequence, so the earlier lines stay and the cursor stays at the
// bottom; what it does write (an error, a palette file's line) comes there.
TEST(PseudoTerminalTest, QuietRunLeavesTheScreenAsItFoundIt) {
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::vector<std::string> Written;  // the lines the run adds at the bottom
  };
  const Case cases[] = {
      {"flic", {"PIC.TGA", "PIC.TGA", "/DF", "/Q"}, 0, {}},
      {"stills", {"PIC.TGA", "/FT", "/q"}, 0, {}},
      {"palette file", {"PIC.TGA", "/FM", "/Q"}, 0, {"Saving PALETTE.MAP"}},
      {"error mid-frame", {"PIC.TGA", "EMPTY.TGA", "/Q"}, 1, {"", "ERROR: EMPTY.TGA is empty.", "Aborting."}},
  };
  std::vector<std::string> earlier;
  for (int i = 1; i <= 25; ++i) earlier.push_back("line " + std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WritePictures(dir);
    TerminalChild qor([&] { ExecQor(dir.Path(), c.Arguments); });
    ASSERT_TRUE(qor.Started());
    ASSERT_EQ(qor.Finish(), c.ExitCode) << qor.Output();
    EXPECT_EQ(qor.Output().find('\x1b'), std::string::npos) << qor.Output();

    TerminalScreen screen = ScreenWithLines(earlier);
    PlayOnScreen(screen, qor.Output());
    EXPECT_EQ(screen.Unknown, "");
    EXPECT_TRUE(CursorOnFreshLine(screen)) << ScreenText(screen);
    EXPECT_EQ(screen.Row, 25) << ScreenText(screen);
    // The earlier lines moved up by what the run wrote, and nothing else.
    int written = static_cast<int>(c.Written.size());
    for (int row = 1; row + written < 25; ++row)
      EXPECT_EQ(ScreenRowText(screen, row), earlier[static_cast<size_t>(row + written)]) << ScreenText(screen);
    for (int i = 0; i < written; ++i) {
      const std::string& want = c.Written[static_cast<size_t>(i)];
      std::string row = ScreenRowText(screen, 25 - written + i);
      EXPECT_TRUE(want.empty() ? row.empty() : row.rfind(want, 0) == 0) << ScreenText(screen);
    }
  }
}

TEST(PseudoTerminalTest, PercentageIsRewrittenInPlace) {
  const std::string label = " (1 of 3)";
  const std::string word = " Reading PIC1.TGA, ";
  TerminalChild child([&] {
    ConsoleStart();
    ResetConsoleMessages();
    JobSettings.Quiet = false;
    ConsoleClearScreen();
    ConsoleSetWindow(1, kFirstStatusRow, kScreenColumns, kOutputWindowBottom);
    SetClockForTest(100000);
    LabelOutputFrame(0, 3);
    BeginStatusLine();
    StatusWrite(word);
    ProgressStart();
    SetClockForTest(100600);
    ProgressUpdate(50, 100);
    ProgressDone();
    ConsoleStop();
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Finish(), 0) << child.Output();
  const std::string& out = child.Output();

  std::string percentAt = "\x1b[" + std::to_string(kFirstStatusRow) + ";" +
                          std::to_string(1 + label.size() + word.size()) + "H";
  EXPECT_NE(out.find("\x1b[4;24r"), std::string::npos);  // the output window's scroll region
  size_t start = out.find(label + word + "0%");
  ASSERT_NE(start, std::string::npos) << out;
  size_t half = out.find(percentAt + "50%", start);
  ASSERT_NE(half, std::string::npos) << out;
  EXPECT_NE(out.find(percentAt + "100%", half), std::string::npos) << out;
}

// Also with plain lines (a quiet run): the keys still come from the terminal
// and ESC halts, and the end sends no sequence, since no region was set.
TEST(PseudoTerminalTest, TerminalSettingsComeBackHoweverTheRunEnds) {
  struct Case {
    const char* Name;
    bool ByEscapeKey;  // otherwise SIGTERM
    bool PlainLines;
    int ExitCode;
  };
  const Case cases[] = {
      {"ESC key", true, false, 1},
      {"SIGTERM", false, false, 143},
      {"ESC key, plain lines", true, true, 1},
      {"SIGTERM, plain lines", false, true, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TerminalChild child([&] {
      ConsoleStart();
      InstallSignalHandlers();
      if (c.PlainLines) ConsoleUsePlainLines();
      ConsoleSetWindow(1, kFirstStatusRow, kScreenColumns, kOutputWindowBottom);
      ConsoleWriteLine("ready");
      for (int i = 0; i < 2000; ++i) {
        PollEscape();
        usleep(5000);
      }
      _exit(3);
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.ReadUntil("ready")) << child.Output();
    EXPECT_EQ(LineSettings(child.SlaveName()), 0u);  // keys come unechoed, one at a time

    if (c.ByEscapeKey) {
      child.Send("\x1b[A");  // an arrow key starts with ESC but is not the ESC key
      child.Send("q");
      child.ReadFor(300);
      EXPECT_TRUE(child.Running());
      child.Send("\x1b");
    } else {
      kill(child.Pid(), SIGTERM);
    }
    EXPECT_EQ(child.Finish(), c.ExitCode) << child.Output();
    if (c.PlainLines) {
      EXPECT_EQ(child.Output().find('\x1b'), std::string::npos) << child.Output();
    } else {
      EXPECT_NE(child.Output().find(kResetSequence), std::string::npos) << child.Output();
    }
    if (c.ByEscapeKey) {
      EXPECT_NE(child.Output().find("Halted by <ESC> key."), std::string::npos);
    }
    EXPECT_EQ(LineSettings(child.SlaveName()), ICANON | ECHO);
  }
}

}  // namespace
