#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/files.h"
#include "platform/process_end.h"

namespace {

// The temporary file's path lives in a plain array, not a std::string, so the
// end hook may read it from a signal handler. Empty while no output is open.
char gTemporaryPath[PATH_MAX];
int gDescriptor = -1;
std::string gFinalPath;
bool gHookRegistered = false;

constexpr int kNameAttempts = 100;

void RemoveTemporaryOutput() {
  if (gTemporaryPath[0] != '\0') unlink(gTemporaryPath);
  gTemporaryPath[0] = '\0';
}

// The name the output replaces: an existing file of that name in any case
// keeps its spelling, otherwise the directory is resolved and the typed file
// name kept.
std::string FinalPathFor(std::string_view typed) {
  std::string path = NormaliseSeparators(typed);
  if (std::optional<std::string> existing = ResolvePath(path)) return *existing;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  std::string directory = slash == 0 ? "/" : AccessPath(path.substr(0, slash));
  if (directory.back() != '/') directory += '/';
  return directory + path.substr(slash + 1);
}

std::string DirectoryPartOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Six characters that differ between attempts, processes and runs.
std::string TemporaryNameSuffix(unsigned attempt) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 20) ^
                 (static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15ull);
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix.push_back(kDigits[mix % 36]);
    mix /= 36;
  }
  return suffix;
}

}  // namespace

int CreateOutputFile(std::string_view finalPath) {
  AbandonOutputFile();
  if (!gHookRegistered) {
    AtProcessEnd(RemoveTemporaryOutput);
    gHookRegistered = true;
  }
  std::string target = FinalPathFor(finalPath);
  struct stat info;
  if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  // A leading dot keeps the unfinished file out of wildcard searches.
  std::string directory = DirectoryPartOf(target);
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = directory + ".qor-" + TemporaryNameSuffix(attempt) + ".tmp";
    if (temporary.size() >= sizeof gTemporaryPath) {
      errno = ENAMETOOLONG;
      return -1;
    }
    // Signals wait until the name is recorded, so an end in between can
    // neither leave the file behind nor remove someone else's.
    const sigset_t previous = HoldEndSignals();
    // Mode 0666 under the umask, as any newly created file.
    int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int openError = errno;
    if (fd >= 0) std::memcpy(gTemporaryPath, temporary.c_str(), temporary.size() + 1);
    ReleaseEndSignals(previous);
    if (fd >= 0) {
      gDescriptor = fd;
      gFinalPath = target;
      return fd;
    }
    if (openError != EEXIST) {
      errno = openError;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool CommitOutputFile() {
  if (gDescriptor < 0) {
    errno = EBADF;
    return false;
  }
  int fd = gDescriptor;
  gDescriptor = -1;
  // close can report a write that failed late (a full disk on some systems).
  if (close(fd) != 0 || rename(gTemporaryPath, gFinalPath.c_str()) != 0) {
    int error = errno;
    RemoveTemporaryOutput();
    errno = error;
    return false;
  }
  gTemporaryPath[0] = '\0';
  return true;
}

void AbandonOutputFile() {
  if (gDescriptor >= 0) close(gDescriptor);
  gDescriptor = -1;
  RemoveTemporaryOutput();
}

int OutputFileDescriptor() {
  return gDescriptor;
}

const std::string& OutputFileFinalPath() {
  return gFinalPath;
}
