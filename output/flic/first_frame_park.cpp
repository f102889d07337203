/*
 * Moves a frame's rows out to a scratch file and later back into memory. The file records no
 * dimensions, so RowCount and BytesPerRow of the receiving frame alone decide how the bytes are
 * split into rows.
 */
#include "output/flic/first_frame_park.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/fatal_error.h"
#include "core/output_buffer.h"
#include "platform/scratch.h"

namespace {

constexpr int kDiskReadError = 100;  // the run-time code of a short read

void ReadRow(int file, const std::string& path, uint8_t* row, uint32_t count) {
  uint32_t done = 0;
  // One read may deliver fewer bytes than asked for, so it repeats until the row is full.
  while (done < count) {
    const ssize_t got = ::read(file, row + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ExitOnSystemError(false, path);
    // End of file sets no errno, hence the fixed code.
    if (got == 0) ExitHandler(kDiskReadError, path);
    done += static_cast<uint32_t>(got);
  }
}

}  // namespace

void ParkFirstFrame(const PictureBuffer& frame) {
  const std::string path = ScratchPath(kFirstFrameParkName);
  // O_TRUNC drops the contents of a leftover file.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) ExitOnSystemError(true, path);
  for (uint32_t y = 0; y < frame.RowCount; ++y) WriteChecked(file, frame.Rows[y], frame.BytesPerRow);
  ::close(file);
}

void RestoreFirstFrame(PictureBuffer& frame) {
  const std::string path = ScratchPath(kFirstFrameParkName);
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) ExitOnSystemError(false, path);
  for (uint32_t y = 0; y < frame.RowCount; ++y) ReadRow(file, path, frame.Rows[y], frame.BytesPerRow);
  ::close(file);
  ::unlink(path.c_str());
}
