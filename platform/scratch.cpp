#include "platform/scratch.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/process_end.h"

namespace {

// Everything the end hook reads is in plain arrays, so that it can run from
// a signal handler: the directory's path and the names handed out in it.
constexpr int kMaxScratchNames = 64;
constexpr int kDirectorySweeps = 8;

char gDirectoryPath[PATH_MAX];
char gScratchNames[kMaxScratchNames][NAME_MAX + 1];
// Published with release order once a name is complete, so that the end hook
// (on a signal too, and while another thread hands out names) reads only
// whole names; a lock-free atomic is safe in a signal handler.
std::atomic<int> gScratchNameCount{0};
std::string gScratchDirectory;
bool gHookRegistered = false;
// Names are handed out to the run's thread and the one that reads ahead.
std::mutex gNamesLock;

// The kernel's directory record for getdents64, which (unlike readdir) is a
// plain system call and so safe in a signal handler.
struct LinuxDirent64 {
  uint64_t Inode;
  int64_t Offset;
  unsigned short RecordLength;
  unsigned char Type;
  char Name[1];
};

// Unlinks whatever is left: names beyond the table, or files another module
// made in the directory by other means.
void UnlinkEverything(int directoryFd) {
  alignas(LinuxDirent64) static char buffer[4096];
  lseek(directoryFd, 0, SEEK_SET);
  for (;;) {
    long count = syscall(SYS_getdents64, directoryFd, buffer, sizeof buffer);
    if (count <= 0) return;
    for (long at = 0; at < count;) {
      const LinuxDirent64* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      const char* name = entry->Name;
      bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
      if (!dots) unlinkat(directoryFd, name, 0);
      at += entry->RecordLength;
    }
  }
}

void RemoveScratchFiles() {
  if (gDirectoryPath[0] == '\0') return;
  int directoryFd = open(gDirectoryPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd >= 0) {
    const int names = gScratchNameCount.load(std::memory_order_acquire);
    for (int i = 0; i < names; ++i) unlinkat(directoryFd, gScratchNames[i], 0);
    // The thread that reads ahead may make a file in between: sweep again,
    // a few times, until the directory goes.
    for (int sweep = 0; sweep < kDirectorySweeps && rmdir(gDirectoryPath) != 0 && errno == ENOTEMPTY; ++sweep)
      UnlinkEverything(directoryFd);
    close(directoryFd);
  }
  gScratchNameCount.store(0, std::memory_order_release);
  gDirectoryPath[0] = '\0';
}

void RecordScratchName(std::string_view name) {
  if (name.empty() || name.size() > NAME_MAX || name.find('/') != std::string_view::npos) return;
  const int count = gScratchNameCount.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    if (name == gScratchNames[i]) return;
  }
  if (count == kMaxScratchNames) return;  // the sweep at the end still finds it
  std::memcpy(gScratchNames[count], name.data(), name.size());
  gScratchNames[count][name.size()] = '\0';
  gScratchNameCount.store(count + 1, std::memory_order_release);  // only after the name is complete
}

}  // namespace

std::string ScratchParentDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string parent = (base != nullptr && base[0] != '\0') ? base : "/tmp";
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  return parent;
}

namespace {

bool MakeScratchDirectory() {
  if (!gScratchDirectory.empty()) return true;
  if (!gHookRegistered) {
    AtProcessEnd(RemoveScratchFiles);
    gHookRegistered = true;
  }
  std::string pattern = ScratchParentDirectory();
  if (pattern.back() != '/') pattern += '/';
  pattern += "qor-XXXXXX";
  if (pattern.size() >= sizeof gDirectoryPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  // Signals wait until the hook can see the new directory.
  const sigset_t previous = HoldEndSignals();
  bool made = mkdtemp(pattern.data()) != nullptr;
  int error = errno;
  if (made) std::memcpy(gDirectoryPath, pattern.c_str(), pattern.size() + 1);
  ReleaseEndSignals(previous);
  if (!made) {
    errno = error;
    return false;
  }
  gScratchDirectory = pattern;
  return true;
}

}  // namespace

bool CreateScratchDirectory() {
  std::lock_guard<std::mutex> lock(gNamesLock);
  return MakeScratchDirectory();
}

std::string ScratchPath(std::string_view name) {
  std::lock_guard<std::mutex> lock(gNamesLock);
  if (gScratchDirectory.empty() && !MakeScratchDirectory()) return {};
  RecordScratchName(name);
  return gScratchDirectory + "/" + std::string(name);
}

const std::string& ScratchDirectory() {
  return gScratchDirectory;
}

void RemoveScratchDirectory() {
  std::lock_guard<std::mutex> lock(gNamesLock);
  RemoveScratchFiles();
  gScratchDirectory.clear();
}
