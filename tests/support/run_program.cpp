/*
 * Starts child processes and collects their output, with helpers for temporary directories,
 * whole-file reading and writing, and tidying transcripts for comparison. RunProgram does the
 * work: it builds the environment, forks, drains both pipes until they close, and only then waits
 * for the exit status. RunProgramWithPermissions wraps the same call.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

extern char** environ;

ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory,
                         const std::vector<std::string>& extraEnvironment) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

  // A setting given here replaces the inherited one of the same name.
  const auto nameOf = [](const std::string& setting) { return setting.substr(0, setting.find('=')); };
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string setting = *e;
    bool replaced = false;
    // Whole names are compared, so an extra "PATH=/x" replaces PATH but leaves PATHEXT alone.
    for (const auto& extra : extraEnvironment) replaced = replaced || nameOf(extra) == nameOf(setting);
    if (!replaced) envStrings.push_back(setting);
  }
  for (const auto& extra : extraEnvironment) envStrings.push_back(extra);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    // Standard input is /dev/null, so a child that reads it gets end of file instead of waiting on
    // the terminal.
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    // The directory changes in the child alone. A relative binary path is therefore resolved from
    // workingDirectory, and execve does not search PATH.
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent must drop its write ends, or read would never report end of file and the loop below
  // would not finish.
  close(outPipe[1]);
  close(errPipe[1]);

  ProgramResult result;
  // Both pipes are watched together; reading one to its end first could hang once the child filled
  // the other.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.Out, &result.Err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe is no longer reported.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.ExitCode = 128 + WTERMSIG(status);
  return result;
}

std::optional<ProgramResult> RunProgramWithPermissions(const std::string& binary,
                                                       const std::vector<std::string>& arguments,
                                                       const std::filesystem::path& workingDirectory) {
  // Other users are already subject to permission checks and need no wrapper.
  if (geteuid() != 0) return RunProgram(binary, arguments, workingDirectory);
  static const std::string kSetpriv = "/usr/bin/setpriv";
  static const std::string kDropOverrides = "--bounding-set=-dac_override,-dac_read_search";
  if (!std::filesystem::exists(kSetpriv)) return std::nullopt;
  // A trial run shows whether setpriv can drop the capabilities here, so a refusal is not mistaken
  // for the program's own failure.
  if (RunProgram(kSetpriv, {kDropOverrides, "/bin/true"}).ExitCode != 0) return std::nullopt;
  std::vector<std::string> wrapped = {kDropOverrides, binary};
  wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
  return RunProgram(kSetpriv, wrapped, workingDirectory);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Empty lines are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string MaskFaultLocation(const std::string& transcript) {
  static const std::regex location(" at [0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(transcript, location, " at SSSS:OOOO");
}

// The minutes part is removed, not masked, so "2 minutes, 5 seconds." and "5 seconds." both become
// "# seconds."
std::string MaskElapsed(const std::string& transcript) {
  static const std::regex minutes("[0-9]+ minutes, ");
  static const std::regex seconds("[0-9]+ seconds\\.");
  std::string masked = std::regex_replace(transcript, minutes, "");
  return std::regex_replace(masked, seconds, "# seconds.");
}
