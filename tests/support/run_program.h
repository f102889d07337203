// Runs a program of ours as a child process with stdout and stderr captured
// through pipes (so the console is in log mode), in a given directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ProgramResult {
  int ExitCode = -1;   // 128 + signal number when killed by a signal
  std::string Out;
  std::string Err;
};

ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory = std::filesystem::current_path(),
                         const std::vector<std::string>& extraEnvironment = {});

// RunProgram with file permissions in force. Root opens any file, so as root
// the program runs under setpriv without the two capabilities that bypass
// permission checks. Nothing when that cannot be done (the caller skips).
std::optional<ProgramResult> RunProgramWithPermissions(const std::string& binary,
                                                       const std::vector<std::string>& arguments,
                                                       const std::filesystem::path& workingDirectory);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFileBytes(const std::filesystem::path& path);
// The lines of a transcript, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// Replaces every elapsed-time figure ("N seconds.", "N minutes, ") by "#".
std::string MaskElapsed(const std::string& transcript);
// Replaces the code address of every run-time error report (" at 26DF:002A")
// by " at SSSS:OOOO".
std::string MaskFaultLocation(const std::string& transcript);
