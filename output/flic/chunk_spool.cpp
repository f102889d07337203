/*
 * Collects a chunk of unknown size in one memory block, moving the block's bytes to a scratch file
 * when more would fill it. StartChunkSpool must allocate the block before anything is appended.
 * Bytes on disk precede those in Block, and Total counts both, so a caller can read the chunk's
 * size before draining. Draining, resetting and releasing all leave the spool empty with no spill
 * file.
 */
#include "output/flic/chunk_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/fatal_error.h"
#include "core/output_buffer.h"
#include "platform/scratch.h"

namespace {

// The block never fills completely: a piece that would make it reach
// kChunkSpoolBlockSize bytes sends the held bytes to disk first.
constexpr size_t kLargestPiece = kChunkSpoolBlockSize - 1;

void CloseAndDeleteSpill(ChunkSpool& spool) {
  if (spool.SpillFile < 0) return;
  ::close(spool.SpillFile);
  spool.SpillFile = -1;
  ::unlink(ScratchPath(kChunkSpillName).c_str());
}

void SpillHeldBytes(ChunkSpool& spool) {
  // Created at the first spill and then kept open, so later spills follow on at the file position.
  if (spool.SpillFile < 0) {
    const std::string path = ScratchPath(kChunkSpillName);
    spool.SpillFile = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (spool.SpillFile < 0) ExitOnSystemError(true, path);
  }
  WriteChecked(spool.SpillFile, spool.Block.data(), spool.Held);
  spool.Held = 0;
}

}  // namespace

void StartChunkSpool(ChunkSpool& spool) {
  spool.Block.assign(kChunkSpoolBlockSize, 0);
  spool.Held = 0;
  spool.Total = 0;
}

void ReleaseChunkSpool(ChunkSpool& spool) {
  CloseAndDeleteSpill(spool);
  // Assigning a new vector gives the memory back, which clear() would not.
  spool.Block = std::vector<uint8_t>();
  spool.Held = 0;
  spool.Total = 0;
}

void ResetChunkSpool(ChunkSpool& spool) {
  CloseAndDeleteSpill(spool);
  spool.Held = 0;
  spool.Total = 0;
}

void AppendChunkSpool(ChunkSpool& spool, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t piece = std::min(bytes.size(), kLargestPiece);
    // With 65000 bytes held, a piece of 534 would reach 65534, so the held bytes go to disk first.
    // Afterwards Held is 0 and even the largest piece, 65533 bytes, fits.
    if (spool.Held + piece >= kChunkSpoolBlockSize) SpillHeldBytes(spool);
    std::memcpy(spool.Block.data() + spool.Held, bytes.data(), piece);
    spool.Held += static_cast<uint32_t>(piece);
    spool.Total += static_cast<uint32_t>(piece);
    bytes = bytes.subspan(piece);
  }
}

void AppendChunkSpoolByte(ChunkSpool& spool, uint8_t value) {
  if (spool.Held + 1 >= kChunkSpoolBlockSize) SpillHeldBytes(spool);
  spool.Block[spool.Held++] = value;
  ++spool.Total;
}

void AppendChunkSpoolWord(ChunkSpool& spool, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  AppendChunkSpool(spool, bytes);
}

void DrainChunkSpool(ChunkSpool& spool, const std::function<void(const uint8_t*, size_t)>& sink) {
  if (spool.SpillFile < 0) {
    if (spool.Held > 0) sink(spool.Block.data(), spool.Held);
  } else {
    // The memory block joins the rest on disk, then serves as the copy block.
    const std::string path = ScratchPath(kChunkSpillName);
    WriteChecked(spool.SpillFile, spool.Block.data(), spool.Held);
    // Writing left the position at the end of the file, so reading must start over from 0.
    if (::lseek(spool.SpillFile, 0, SEEK_SET) < 0) ExitOnSystemError(false, path);
    for (;;) {
      const ssize_t got = ::read(spool.SpillFile, spool.Block.data(), kChunkSpoolBlockSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        ExitOnSystemError(false, path);
      }
      if (got == 0) break;
      sink(spool.Block.data(), static_cast<size_t>(got));
    }
    CloseAndDeleteSpill(spool);
  }
  // The sink has taken everything by now; clearing both counts keeps the next chunk from including
  // these bytes.
  spool.Held = 0;
  spool.Total = 0;
}

void CopyOutChunkSpool(ChunkSpool& spool) {
  DrainChunkSpool(spool, [](const uint8_t* data, size_t count) { OutputBlock(data, count); });
}

void DiscardChunkSpool(ChunkSpool& spool) { ResetChunkSpool(spool); }
