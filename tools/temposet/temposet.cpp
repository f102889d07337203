#include "tools/temposet/temposet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "output/flic/flic_format.h"
#include "platform/fault_location.h"
#include "platform/files.h"

namespace {

constexpr int kExitFailure = 1;

constexpr std::string_view kBanner =
    "TEMPOSET                                       Rel 1.02 (07/16/93)\n"
    "Sets the playback speed stored in flic animation files.\n"
    "\n";
constexpr std::string_view kSyntax = "Syntax: TEMPOSET <filename[s]> /S<speed>\n";
constexpr std::string_view kDefaultExtension = ".FL*";

// One file of the work list.
struct WorkFile {
  std::string Display;  // directory prefix as typed + name on disk
  std::string Path;     // where the file is
};

void WriteOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Error lines go to standard error, after whatever stdout still holds.
void WriteError(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

// The old run-time fault report: the error number, the failing call site and
// the file it concerns.
void ReportRunTimeError(int code, std::string_view path,
                        std::source_location where = std::source_location::current()) {
  WriteError("Runtime error " + std::to_string(code) + " at " + FaultLocation(where) + ", " + std::string(path));
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// "--help" and "-h" are what a user tries first; neither is a file name
// anyone means.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view parameter = argv[i];
    if (parameter == "--help" || parameter == "-h") return true;
  }
  return false;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The characters after "/S" as a decimal 16-bit signed number; anything that
// is not one, out-of-range values included, gives 0.
int16_t ParseSpeed(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int16_t speed = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), speed);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return speed;
}

// The directory prefix: everything up to and including the last "/" or "\".
size_t PrefixLength(std::string_view pattern) {
  size_t last = pattern.find_last_of("/\\");
  return last == std::string_view::npos ? 0 : last + 1;
}

// Adds the files one file pattern matches to the work list, in name order.
// False when the pattern was refused or matched nothing.
bool AddFilePattern(std::string_view typed, std::vector<WorkFile>& work) {
  const size_t prefixLength = PrefixLength(typed);
  const std::string_view prefix = typed.substr(0, prefixLength);
  std::string pattern(typed);
  // Only the name part decides: a dot in a directory name is no extension.
  std::string_view name = typed.substr(prefixLength);
  if (name.find('.') == std::string_view::npos) pattern += kDefaultExtension;

  const std::string shown = UpperCase(pattern);
  std::string_view shownName = std::string_view(shown).substr(prefixLength);
  std::string_view extension = shownName.substr(shownName.rfind('.') + 1);
  if (!extension.starts_with("FL")) {
    WriteError("ERROR: Don't know how to handle file " + Quoted(shown) + ".");
    return false;
  }

  std::vector<FoundFile> found = FindFiles(pattern);
  if (found.empty()) {
    WriteError("ERROR: No Input File[s] Matching " + Quoted(shown) + " found.");
    return false;
  }
  for (const FoundFile& file : found) work.push_back({std::string(prefix) + file.Name, file.Path});
  return true;
}

// Reads up to a header's worth of bytes from the start of a file. The count
// read, or nullopt after a run-time error report.
std::optional<size_t> ReadHeader(const WorkFile& file, FlicHeaderBytes& bytes) {
  const std::string& path = file.Path;
  int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) {
    ReportRunTimeError(RunTimeCodeForErrno(errno, false), file.Display);
    return std::nullopt;
  }
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = pread(handle, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(handle);
      ReportRunTimeError(RunTimeCodeForErrno(error, false), file.Display);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(handle);
  return got;
}

// Writes the header back in place. False after a run-time error report.
bool WriteHeader(const WorkFile& file, const FlicHeaderBytes& bytes) {
  const std::string& path = file.Path;
  int handle = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (handle < 0) {
    ReportRunTimeError(RunTimeCodeForErrno(errno, true), file.Display);
    return false;
  }
  size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = pwrite(handle, bytes.data() + put, bytes.size() - put, static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      close(handle);
      ReportRunTimeError(RunTimeCodeForErrno(error, true), file.Display);
      return false;
    }
    put += static_cast<size_t>(n);
  }
  if (close(handle) != 0) {
    ReportRunTimeError(RunTimeCodeForErrno(errno, true), file.Display);
    return false;
  }
  return true;
}

enum class SetResult { Changed, NotFlic, Failed };

// Stores the speed in the low word of the header's speed field and gives the
// file back its former access and modification times. Only a file at least
// as long as a flic header and carrying a flic type word is touched: a
// wildcard such as "ANIM.FL*" also matches audio and video files.
SetResult SetSpeed(const WorkFile& file, uint16_t speed) {
  // Taken before the header is read, which may move the access time.
  std::optional<FileTimes> times = GetFileTimes(file.Path);
  if (!times) {
    ReportRunTimeError(RunTimeCodeForErrno(ENOENT, false), file.Display);
    return SetResult::Failed;
  }
  FlicHeaderBytes bytes{};
  std::optional<size_t> got = ReadHeader(file, bytes);
  if (!got) return SetResult::Failed;
  FlicHeader header = LoadFlicHeader(bytes);
  if (*got < kFlicHeaderSize || !IsFlicType(header.Type)) return SetResult::NotFlic;

  WriteOut("Setting " + file.Display + " to speed " + std::to_string(speed) + "\n");
  SetFlicSpeedWord(header, speed);
  StoreFlicHeader(header, bytes);
  if (!WriteHeader(file, bytes)) return SetResult::Failed;
  if (!SetFileTimes(file.Path, *times)) {
    ReportRunTimeError(RunTimeCodeForErrno(errno, true), file.Display);
    return SetResult::Failed;
  }
  return SetResult::Changed;
}

}  // namespace

int TemposetMain(int argc, char** argv) {
  WriteOut(kBanner);
  if (AsksForHelp(argc, argv)) {
    WriteOut(kSyntax);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  if (argc < 2) {
    WriteOut(kSyntax);
    std::fflush(stdout);
    return kExitFailure;
  }

  int16_t speed = 0;
  bool speedGiven = false;
  bool reportedError = false;
  std::vector<WorkFile> work;
  for (int i = 1; i < argc; ++i) {
    std::string_view parameter = argv[i];
    // An absolute path begins with "/" too; no option holds a second "/".
    const bool option = parameter.starts_with("/") && parameter.find('/', 1) == std::string_view::npos;
    if (option && UpperCase(parameter.substr(0, 2)) == "/S") {
      // A bare "/S" keeps the speed given before it.
      if (parameter.size() > 2) {
        speed = ParseSpeed(parameter.substr(2));
        speedGiven = true;
      }
    } else if (option) {
      // Nothing has been written yet: the work list is processed only after
      // every parameter has been read.
      WriteError("ERROR: Invalid option " + Quoted(parameter));
      return kExitFailure;
    } else if (!AddFilePattern(parameter, work)) {
      reportedError = true;
    }
  }

  // Without a speed every file would get 0 and lose the one it has.
  if (!speedGiven) {
    WriteOut(kSyntax);
    WriteError("ERROR: No speed given.");
    return kExitFailure;
  }

  const uint16_t storedSpeed = static_cast<uint16_t>(speed);
  for (const WorkFile& file : work) {
    SetResult result = SetSpeed(file, storedSpeed);
    // Files done before a run-time error keep their new speed.
    if (result == SetResult::Failed) return kExitFailure;
    if (result == SetResult::NotFlic) {
      WriteError("ERROR: " + file.Display + " is not a flic file.");
      reportedError = true;
    }
  }
  if (std::fflush(stdout) != 0) return kExitFailure;
  return reportedError ? kExitFailure : 0;
}
