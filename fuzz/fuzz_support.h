// What the fuzz targets share. Each target writes the fuzzer's bytes to a
// file in a private directory and hands that file to one reader through the
// shared read block, as a run would. A reader that refuses the file ends the
// run through EndProcess; here that end is caught and counts as a normal,
// clean outcome. Only a crash, a sanitizer report, a hang or a memory
// blow-up is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "input/reader_context.h"
#include "input/reader_state.h"

// Pictures larger than this end with the memory report, as on a machine
// with this much free memory.
inline constexpr uint64_t kFuzzAvailableMemory = 64u << 20;
// The largest side of a picture the program loads: frames read beyond it are
// not widened, as a run ends before loading them.
inline constexpr int32_t kFuzzLargestSide = 32767;

// Writes the input to `fileName` in the private directory (made once, removed
// at exit) and returns its path.
std::string WriteFuzzInput(const uint8_t* data, size_t size, const std::string& fileName);
const std::string& FuzzDirectory();

// Runs `body` until it returns or the program would end. True when it
// returned.
template <class Body>
bool RunUntilEnd(Body body);

// Readers of colour-mapped pictures fill the palette; the others are wrapped
// to take one they leave alone.
using FuzzPictureReader = PictureRead (*)(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);
using FuzzSizeReader = PictureShape (*)(const std::string& fileName);

// The size reader, then the full reader, on the input as `fileName`.
void FuzzPicture(const uint8_t* data, size_t size, const std::string& fileName, FuzzSizeReader readSize,
                 FuzzPictureReader read);

using FuzzFrameReader = PictureRead (*)(const std::string& fileName, uint32_t frame, PictureBuffer& buffer,
                                        ReaderContext& readers);
// Frames 0 to `frames` - 1 of the input as `fileName`, one after the other
// (later frames build on the earlier ones), each widened as the loader does.
// The reader context is made afresh for each input: its caches know files
// by name, and every input has the same one.
void FuzzFrames(const uint8_t* data, size_t size, const std::string& fileName, FuzzFrameReader read,
                uint32_t frames);

// ---

struct FuzzRunEnded {
  int ExitCode;
};

void StartFuzzing();

template <class Body>
bool RunUntilEnd(Body body) {
  StartFuzzing();
  try {
    body();
    return true;
  } catch (const FuzzRunEnded&) {
    return false;
  }
}
