/*
 * Puts the fuzzer's bytes in a file in a private directory and runs readers on it through the
 * shared input buffer. The first use sets the process up once; from then on an end of the run
 * arrives as a FuzzRunEnded exception, which RunUntilEnd catches. Closing and freeing stand
 * outside the bodies passed to it, because a throw skips the rest of a body.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/picture_loader.h"
#include "platform/console.h"
#include "platform/process_end.h"

namespace {

// Empty until StartFuzzing has made the directory, which is also how later calls know that the
// set-up is done.
std::string PrivateDirectory;

[[noreturn]] void ThrowRunEnded(int exitCode) { throw FuzzRunEnded{exitCode}; }

void RemovePrivateDirectory() {
  RunEndHooks();
  // Takes a failed removal as a code: an exception leaving an atexit handler would call
  // std::terminate.
  std::error_code ignored;
  if (!PrivateDirectory.empty()) std::filesystem::remove_all(PrivateDirectory, ignored);
}

}  // namespace

void StartFuzzing() {
  if (!PrivateDirectory.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  PrivateDirectory = pattern;
  std::atexit(RemovePrivateDirectory);
  SetEndTakeOver(ThrowRunEnded);
  ConsoleStartLog(stdout, stderr);
  JobSettings.Quiet = true;
  SetAvailableMemoryForTest(kFuzzAvailableMemory);
  StartInputBuffer();
}

const std::string& FuzzDirectory() {
  StartFuzzing();
  return PrivateDirectory;
}

std::string WriteFuzzInput(const uint8_t* data, size_t size, const std::string& fileName) {
  StartFuzzing();
  const std::string path = PrivateDirectory + "/" + fileName;
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0) std::abort();
  size_t done = 0;
  // One write may take only part: if 4 of 10 bytes go out, the next call starts at data + 4 with 6
  // left. An empty input leaves an empty file.
  while (done < size) {
    const ssize_t written = write(file, data + done, size - done);
    if (written <= 0) std::abort();
    done += static_cast<size_t>(written);
  }
  close(file);
  return path;
}

void FuzzPicture(const uint8_t* data, size_t size, const std::string& fileName, FuzzSizeReader readSize,
                 FuzzPictureReader read) {
  const std::string path = WriteFuzzInput(data, size, fileName);
  RunUntilEnd([&] {
    if (OpenInputFile(path)) readSize(fileName);
  });
  CloseInputFile();
  PictureBuffer buffer;
  InputColours palette{};
  RunUntilEnd([&] {
    if (OpenInputFile(path)) read(fileName, buffer, palette);
  });
  CloseInputFile();
  FreePicture(buffer);
}

void FuzzFrames(const uint8_t* data, size_t size, const std::string& fileName, FuzzFrameReader readFrame,
                uint32_t frames) {
  const std::string path = WriteFuzzInput(data, size, fileName);
  // Outlives the loop so that a later frame finds what the earlier ones kept.
  ReaderContext readers;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    PictureBuffer buffer;
    const bool read = RunUntilEnd([&] {
      if (!OpenInputFile(path)) return;
      const PictureRead picture = readFrame(fileName, frame, buffer, readers);
      // The program refuses such a size before it loads the picture.
      if (picture.Width > kFuzzLargestSide || picture.Height > kFuzzLargestSide) return;
      ExpandPackedPixels(buffer, picture.Layout, static_cast<uint32_t>(picture.Width),
                         static_cast<uint32_t>(picture.Height));
    });
    CloseInputFile();
    FreePicture(buffer);
    // Only a run that ended stops the loop; an oversized frame returns normally and the next one
    // is still tried.
    if (!read) break;
  }
  ReleaseReaderContext(readers);
}
