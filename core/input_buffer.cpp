// The shared read block. Readers take bytes from the block by the copy; the
// file is read only in whole blocks, so no reader pays a call per byte.
#include "core/input_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "core/fatal_error.h"
#include "platform/files.h"

// Serves one input file at a time through a single block that is kept from file to file. Opening
// sets the descriptor and empties the block, reads copy the held bytes and refill once none are
// left, and skips and seeks either move within the block or drop its contents. Position never
// exceeds Fill, and the descriptor stands at BlockStart + Fill, so the next refill continues
// exactly where the block ends. A file must be open before a refill, a seek outside the block or a
// size query.
InputBufferState InputBuffer;

namespace {

constexpr std::string_view kTruncatedMessage = "ERROR: File truncated?";

int OpenForReading(const std::string& path) {
  int file;
  do {
    file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (file < 0 && errno == EINTR);
  return file;
}

// Reads the next block. Returns the number of bytes read, 0 at the end of
// the file; a read error ends the run.
uint32_t Refill() {
  if (InputBuffer.Block == nullptr) StartInputBuffer();
  // The old Fill has to be added before it is cleared: after a first full block BlockStart becomes
  // 0 + 65534 = 65534. At the end of the file Fill stays 0, so a further call leaves the offset
  // unchanged.
  InputBuffer.BlockStart += InputBuffer.Fill;
  InputBuffer.Fill = 0;
  InputBuffer.Position = 0;
  ssize_t count;
  do {
    count = read(InputBuffer.File, InputBuffer.Block, kInputBlockSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) ExitOnSystemError(false, InputBuffer.Name);
  InputBuffer.Fill = static_cast<uint32_t>(count);
  return InputBuffer.Fill;
}

uint32_t HeldBytes() { return InputBuffer.Fill - InputBuffer.Position; }

}  // namespace

void StartInputBuffer() {
  if (InputBuffer.Block != nullptr) return;
  InputBuffer.Block = new (std::nothrow) uint8_t[kInputBlockSize];
  if (InputBuffer.Block == nullptr) ExitHandler(203);
  InputBuffer.Fill = 0;
  InputBuffer.Position = 0;
}

void ReleaseInputBuffer() {
  // Closing first zeroes Fill, so no bytes count as held once the block is gone; a later refill
  // allocates a new one.
  CloseInputFile();
  delete[] InputBuffer.Block;
  InputBuffer.Block = nullptr;
}

bool OpenInputFile(std::string_view path) {
  // The previous file is closed even when the new one then fails to open.
  CloseInputFile();
  std::string name(path);
  int file = OpenForReading(name);
  if (file < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    // The user's spelling may differ from the name on disk in case or in
    // its separators.
    int exactError = errno;
    std::optional<std::string> resolved = ResolvePath(path);
    if (resolved && *resolved != name) {
      name = *resolved;
      file = OpenForReading(name);
    } else {
      // The lookup may have changed errno, and callers report the reason the first open failed.
      errno = exactError;
    }
  }
  if (file < 0) return false;
  InputBuffer.File = file;
  InputBuffer.Name = name;
  return true;
}

void OpenInputFileOrFail(std::string_view path, std::source_location where) {
  if (!OpenInputFile(path)) ExitOnSystemError(false, path, where);
}

void CloseInputFile() {
  if (InputBuffer.File >= 0) close(InputBuffer.File);
  InputBuffer.File = -1;
  InputBuffer.Fill = 0;
  InputBuffer.Position = 0;
  InputBuffer.BlockStart = 0;
  InputBuffer.Name.clear();
}

size_t ReadBufferedUpTo(void* destination, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  size_t copied = 0;
  while (copied < count) {
    // Refills only when nothing is held. From an empty block, 70000 bytes take two rounds if the
    // reads come back full: 65534, then 4466.
    if (HeldBytes() == 0 && Refill() == 0) break;
    size_t take = std::min<size_t>(count - copied, HeldBytes());
    std::memcpy(out + copied, InputBuffer.Block + InputBuffer.Position, take);
    InputBuffer.Position += static_cast<uint32_t>(take);
    copied += take;
  }
  return copied;
}

void ReadBuffered(void* destination, size_t count) {
  if (ReadBufferedUpTo(destination, count) < count) EndRunWithMessage(kTruncatedMessage);
}

void PictureEndsEarly(std::string_view fileName) {
  FatalError(std::string(fileName) + " ends early: File truncated?");
}

void ReadPictureBytes(std::string_view fileName, void* destination, size_t count) {
  if (ReadBufferedUpTo(destination, count) < count) PictureEndsEarly(fileName);
}

void SkipBuffered(uint64_t count) {
  if (count <= HeldBytes()) {
    InputBuffer.Position += static_cast<uint32_t>(count);
    return;
  }
  uint64_t target = InputOffset() + count;
  // lseek accepts a target beyond the end, so truncation must be caught here. A target equal to
  // the file size passes.
  if (target > InputFileSize()) EndRunWithMessage(kTruncatedMessage);
  SeekInput(target);
}

void SeekInput(uint64_t offset) {
  // A target inside the block needs no file access.
  if (offset >= InputBuffer.BlockStart && offset - InputBuffer.BlockStart <= InputBuffer.Fill) {
    // An offset at the block's end also lands here: Position becomes Fill, and the next read
    // refills from there.
    InputBuffer.Position = static_cast<uint32_t>(offset - InputBuffer.BlockStart);
    return;
  }
  if (lseek(InputBuffer.File, static_cast<off_t>(offset), SEEK_SET) < 0) ExitOnSystemError(false, InputBuffer.Name);
  InputBuffer.BlockStart = offset;
  InputBuffer.Fill = 0;
  InputBuffer.Position = 0;
}

uint64_t InputOffset() { return InputBuffer.BlockStart + InputBuffer.Position; }

uint64_t InputFileSize() {
  struct stat status;
  if (fstat(InputBuffer.File, &status) != 0) ExitOnSystemError(false, InputBuffer.Name);
  return static_cast<uint64_t>(status.st_size);
}
