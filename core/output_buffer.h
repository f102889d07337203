// The shared write block in front of the one output file open at a time.
// Small writes gather in a 65534-byte block; large ones go straight through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

inline constexpr uint32_t kOutputBlockSize = 65534;

void StartOutputBuffer();
void ReleaseOutputBuffer();

// Creates the output file (under a temporary name until CloseOutputFile) or
// ends the run through ExitHandler.
void OpenOutputFile(std::string_view path, std::source_location where = std::source_location::current());
// Flushes, then renames the file into place.
void CloseOutputFile();

void OutputBlock(const void* data, size_t count);
void OutputByte(uint8_t value);
void FlushOutput();
// Flushes and moves the file position (headers patched after the fact).
void SeekOutput(uint64_t offset);
uint64_t OutputOffset();  // including what is still held in the block

// Writes all bytes at once; a short write is "Unable to write to disk.".
void WriteChecked(int file, const void* data, size_t count);
