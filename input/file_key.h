// What tells one file from another for the readers' caches: the full path,
// and the size and modification time, so that a file rewritten under the
// same name is not taken for the old one.
#pragma once

#include <cstdint>
#include <string>

struct FileKey {
  std::string Path;
  uint64_t Size = 0;
  int64_t ModifiedTime = 0;  // file clock ticks
  bool operator==(const FileKey&) const = default;
};

// The key of the file open in the read block.
FileKey KeyOfInputFile();
