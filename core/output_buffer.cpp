// The shared write block. Writers hand it small pieces; the file sees block
// writes of at most 65533 bytes, or a large piece written straight through.
#include "core/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "core/fatal_error.h"
#include "platform/output_file.h"

namespace {

struct OutputBufferState {
  uint8_t* Block = nullptr;  // kOutputBlockSize bytes
  uint32_t Held = 0;         // bytes waiting in Block
  int File = -1;             // the open output file
  std::string Path;          // its name as the writer gave it, for messages
  uint64_t FileOffset = 0;   // file position at which the held bytes go
};

OutputBufferState OutputBuffer;

}  // namespace

void StartOutputBuffer() {
  if (OutputBuffer.Block != nullptr) return;
  OutputBuffer.Block = new (std::nothrow) uint8_t[kOutputBlockSize];
  if (OutputBuffer.Block == nullptr) ExitHandler(203);
  OutputBuffer.Held = 0;
}

void ReleaseOutputBuffer() {
  delete[] OutputBuffer.Block;
  OutputBuffer.Block = nullptr;
  OutputBuffer.Held = 0;
}

void OpenOutputFile(std::string_view path, std::source_location where) {
  if (OutputBuffer.Block == nullptr) StartOutputBuffer();
  int file = CreateOutputFile(path);
  if (file < 0) ExitOnSystemError(true, path, where);
  OutputBuffer.File = file;
  OutputBuffer.Path = path;
  OutputBuffer.Held = 0;
  OutputBuffer.FileOffset = 0;
}

void CloseOutputFile() {
  FlushOutput();
  OutputBuffer.File = -1;
  OutputBuffer.FileOffset = 0;
  if (!CommitOutputFile()) ExitOnSystemError(true, OutputBuffer.Path);
}

void OutputBlock(const void* data, size_t count) {
  if (count >= kOutputBlockSize) {
    FlushOutput();
    WriteChecked(OutputBuffer.File, data, count);
    OutputBuffer.FileOffset += count;
    return;
  }
  // The block is flushed before it would fill up completely.
  if (OutputBuffer.Held + count >= kOutputBlockSize) FlushOutput();
  std::memcpy(OutputBuffer.Block + OutputBuffer.Held, data, count);
  OutputBuffer.Held += static_cast<uint32_t>(count);
}

void OutputByte(uint8_t value) {
  if (OutputBuffer.Held + 1 >= kOutputBlockSize) FlushOutput();
  OutputBuffer.Block[OutputBuffer.Held++] = value;
}

void FlushOutput() {
  if (OutputBuffer.Held == 0) return;
  WriteChecked(OutputBuffer.File, OutputBuffer.Block, OutputBuffer.Held);
  OutputBuffer.FileOffset += OutputBuffer.Held;
  OutputBuffer.Held = 0;
}

void SeekOutput(uint64_t offset) {
  FlushOutput();
  if (lseek(OutputBuffer.File, static_cast<off_t>(offset), SEEK_SET) < 0) ExitOnSystemError(true, OutputBuffer.Path);
  OutputBuffer.FileOffset = offset;
}

uint64_t OutputOffset() { return OutputBuffer.FileOffset + OutputBuffer.Held; }

// write() may take fewer bytes than asked (signals, pipes, 2 GB per call);
// only a call that takes nothing is a failure.
void WriteChecked(int file, const void* data, size_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    ssize_t written = write(file, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) FatalError("Unable to write to disk.");
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}
