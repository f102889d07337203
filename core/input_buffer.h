// The shared read block under every picture reader: one input file at a time,
// refilled in blocks of 65534 bytes, bytes taken at the read position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

inline constexpr uint32_t kInputBlockSize = 65534;

struct InputBufferState {
  uint8_t* Block = nullptr;  // kInputBlockSize bytes, allocated by StartInputBuffer
  uint32_t Fill = 0;         // bytes valid in Block
  uint32_t Position = 0;     // next byte to take
  uint64_t BlockStart = 0;   // file offset of Block[0]
  int File = -1;             // the current input file
  std::string Name;          // its path, for messages
};

extern InputBufferState InputBuffer;

void StartInputBuffer();
void ReleaseInputBuffer();

// Opens a file as the current input file (closing any other) and empties the
// block. False with errno set when it cannot be opened.
bool OpenInputFile(std::string_view path);
// Opens or ends the run through ExitHandler, which names the caller's line.
void OpenInputFileOrFail(std::string_view path, std::source_location where = std::source_location::current());
void CloseInputFile();

// Copies the next `count` bytes of the input file to `destination`, across as
// many refills as it takes. When the file ends first: "ERROR: File
// truncated?" and the end of the run.
void ReadBuffered(void* destination, size_t count);
// The end of the run for a picture file whose data stops before the picture
// does: "<fileName> ends early: File truncated?".
[[noreturn]] void PictureEndsEarly(std::string_view fileName);
// ReadBuffered for a picture's data: a file that ends first ends the run
// with PictureEndsEarly, naming the file.
void ReadPictureBytes(std::string_view fileName, void* destination, size_t count);
// Like ReadBuffered, but returns the number of bytes copied (fewer only at
// the end of the file) instead of ending the run.
size_t ReadBufferedUpTo(void* destination, size_t count);
// Skips bytes the same way (the end of the file ends the run).
void SkipBuffered(uint64_t count);
// Moves the read position to an absolute file offset; the block is refilled
// on the next read.
void SeekInput(uint64_t offset);
// Offset of the next byte ReadBuffered would give.
uint64_t InputOffset();
uint64_t InputFileSize();
