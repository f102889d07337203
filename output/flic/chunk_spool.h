// The store of one chunk's data while it is encoded: a memory block that
// spills into the scratch file "$chunk$.tmp" whenever it would overflow, so a
// chunk of any size is built with one fixed block. The chunk is copied out
// through the OutputBuffer once its size (needed in its header) is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

inline constexpr uint32_t kChunkSpoolBlockSize = 65534;
inline constexpr const char* kChunkSpillName = "$chunk$.tmp";

struct ChunkSpool {
  std::vector<uint8_t> Block;  // kChunkSpoolBlockSize bytes once started
  uint32_t Held = 0;           // bytes now in Block
  uint32_t Total = 0;          // all bytes of the chunk so far, on disk and in Block
  int SpillFile = -1;          // open while part of the chunk is on disk
};

// The flic writer owns the block for the whole run.
void StartChunkSpool(ChunkSpool& spool);
void ReleaseChunkSpool(ChunkSpool& spool);

// Starts a new chunk (drops a spill file left by an unfinished one).
void ResetChunkSpool(ChunkSpool& spool);
void AppendChunkSpool(ChunkSpool& spool, std::span<const uint8_t> bytes);
void AppendChunkSpoolByte(ChunkSpool& spool, uint8_t value);
void AppendChunkSpoolWord(ChunkSpool& spool, uint16_t value);  // little-endian

// Hands the whole chunk, in order, to `sink` in blocks of at most
// kChunkSpoolBlockSize bytes, then deletes the spill file. The spool is empty
// afterwards.
void DrainChunkSpool(ChunkSpool& spool, const std::function<void(const uint8_t*, size_t)>& sink);
// DrainChunkSpool into the OutputBuffer.
void CopyOutChunkSpool(ChunkSpool& spool);
// Drops the chunk; a spill file is closed and deleted.
void DiscardChunkSpool(ChunkSpool& spool);
