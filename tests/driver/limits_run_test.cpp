// Small files that claim enormous work: a flic header of 65535 frames of
// 65535 x 65535 pixels, a GIF of that size, a GIF whose few bytes of image
// data could never code its size, a response file that names itself. Each
// run ends with its message quickly and in little memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Generous against a loaded machine and the sanitizer build; a run that
// really did the work would take minutes and gigabytes.
constexpr double kSecondsLimit = 3.0;
constexpr long kMemoryLimitKb = 200 * 1024;

struct MeasuredRun {
  int ExitCode = -1;
  std::string Err;
  double Seconds = 0;
  long PeakKb = 0;  // the child's own peak resident size
};

MeasuredRun RunMeasured(const std::string& binary, const std::vector<std::string>& arguments,
                        const fs::path& directory) {
  const fs::path errPath = directory / "stderr.txt";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (devNull < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(120);
    dup2(devNull, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(122);
  }
  MeasuredRun run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.PeakKb = usage.ru_maxrss;
  run.Err = ReadFileBytes(errPath);
  fs::remove(errPath);
  return run;
}

void PutWord(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// The header and three empty frames.
std::string HugeFlic() {
  std::string header(128, '\0');
  const uint32_t size = 128 + 3 * 16;
  for (int i = 0; i < 4; ++i) header[i] = static_cast<char>(size >> (8 * i));
  PutWord(header, 4, 0xAF12);  // FLC
  PutWord(header, 6, 65535);   // frames
  PutWord(header, 8, 65535);   // width
  PutWord(header, 10, 65535);  // height
  PutWord(header, 12, 8);      // depth
  header[16] = 70;             // speed
  header[80] = static_cast<char>(128);  // first frame offset
  std::string frame(16, '\0');
  frame[0] = 16;
  PutWord(frame, 4, 0xF1FA);
  return header + frame + frame + frame;
}

// A GIF of 65535 x 65535 pixels whose LZW data repeats one long code: a few
// kilobytes that would expand to gigabytes.
std::string HugeGif() {
  std::string gif = "GIF89a";
  gif += std::string("\xFF\xFF\xFF\xFF\x80\x00\x00", 7);
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  gif += std::string(",\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00", 10);
  gif += '\x02';  // minimum code size
  for (int block = 0; block < 40; ++block) gif += '\xFF' + std::string(255, '\x55');
  gif += '\0';
  return gif + ";";
}

// A GIF of 32767 x 32767 pixels, within the size limit, whose image data is
// one sub-block: far too little to code a billion pixels.
std::string ShortDataGif() {
  std::string gif = "GIF89a";
  gif += std::string("\xFF\x7F\xFF\x7F\x80\x00\x00", 7);
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  gif += std::string(",\x00\x00\x00\x00\xFF\x7F\xFF\x7F\x00", 10);
  gif += '\x02';  // minimum code size
  gif += '\xFF' + std::string(255, '\x55');
  gif += '\0';
  return gif + ";";
}

TEST(LimitsRunTest, ClaimsOfEnormousWorkEndQuicklyInLittleMemory) {
  TempDir directory;
  WriteFileBytes(directory / "huge.flc", HugeFlic());
  WriteFileBytes(directory / "huge.gif", HugeGif());
  WriteFileBytes(directory / "bomb.gif", ShortDataGif());
  WriteFileBytes(directory / "self.rsp", "huge.gif\n@self.rsp\n");
  struct Case {
    std::string Binary;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Err;
  };
  const std::string tooLarge = " is 65535 x 65535 pixels; pictures can be at most 32767 x 32767.";
  const Case cases[] = {
      {QOR_BINARY, {"/Q", "huge.flc"}, 1, "\nERROR: huge.flc" + tooLarge + "\nAborting.\n"},
      {QOR_BINARY, {"/Q", "huge.flc:40000"}, 1, "\nERROR: huge.flc" + tooLarge + "\nAborting.\n"},
      {QOR_BINARY, {"/Q", "huge.gif"}, 1, "\nERROR: huge.gif" + tooLarge + "\nAborting.\n"},
      {QOR_BINARY, {"/Q", "bomb.gif"}, 1, "\nERROR: bomb.gif ends early: File truncated?\nAborting.\n"},
      {QOR_BINARY, {"/Q", "@self.rsp"}, 1, "\nERROR: Response files nested deeper than 16 levels.\nAborting.\n"},
      // The tools read the header only.
      {ANIMSTAT_BINARY, {"huge.flc"}, 0, ""},
      {TEMPOSET_BINARY, {"huge", "/S50"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.Binary).filename().string() + " " + c.Arguments.back());
    const MeasuredRun run = RunMeasured(c.Binary, c.Arguments, directory.Path());
    EXPECT_EQ(run.ExitCode, c.ExitCode);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_LT(run.Seconds, kSecondsLimit);
    EXPECT_LT(run.PeakKb, kMemoryLimitKb);
  }
}

}  // namespace
