/*
 * Builds the cache key from the input buffer's file name; a modification time that cannot be read
 * counts as 0.
 */
#include "input/file_key.h"

#include <filesystem>
#include <system_error>

#include "core/input_buffer.h"

FileKey KeyOfInputFile() {
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(InputBuffer.Name, error);
  const int64_t ticks = error ? 0 : static_cast<int64_t>(modified.time_since_epoch().count());
  return {std::filesystem::absolute(InputBuffer.Name, error).string(), InputFileSize(), ticks};
}
