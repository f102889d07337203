#include "platform/fault_location.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// FNV-1a folded to 16 bits. Only the file's own name counts, so the location
// does not change with the directory the program was built in.
uint16_t FileNameHash(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (char c : path) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

std::string FaultLocation(const std::source_location& where) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(FileNameHash(where.file_name())),
                static_cast<unsigned>(where.line() & 0xFFFFu));
  return text;
}

int RunTimeCodeForErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:       return 2;    // File not found.
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return 3;    // Path not found.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:       return 5;    // File access denied.
    case ENOMEM:       return 203;  // Heap overflow error.
    default:           return writing ? 101 : 100;  // Disk write / read error.
  }
}
