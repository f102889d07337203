// Picture buffers: one zero-filled block with a table of row pointers over it.
// A picture that needs more than the memory available to the process ends the
// run with a report of the byte counts instead of exhausting the machine.
#include "core/picture_buffer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/process_end.h"

namespace {

constexpr uint64_t kRowPointerBytes = 4;  // the report counts a 4-byte row pointer per row
constexpr int kErrorExitCode = 1;

std::optional<uint64_t> TestAvailableMemory;

// "MemAvailable:   123456 kB"; nullopt when the line is missing.
std::optional<uint64_t> ReadMemAvailable() {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) return std::nullopt;
  std::optional<uint64_t> result;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
      result = static_cast<uint64_t>(kilobytes) * 1024;
      break;
    }
  }
  std::fclose(file);
  return result;
}

[[noreturn]] void ReportNoMemory(uint64_t required, uint64_t available) {
  std::string report = "\nError: Not enough memory for";
  report += " picture buffer.\n";
  report += "  (";
  report += std::to_string(required);
  report += " bytes required, ";
  report += "only ";
  report += std::to_string(available);
  report += " available.)\n";
  ConsoleWriteError(report);
  EndProcess(kErrorExitCode);
}

}  // namespace

uint64_t AvailableMemory() {
  if (TestAvailableMemory) return *TestAvailableMemory;
  if (std::optional<uint64_t> available = ReadMemAvailable()) return *available;
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

void SetAvailableMemoryForTest(std::optional<uint64_t> bytes) { TestAvailableMemory = bytes; }

void AllocPicture(PictureBuffer& buffer, uint32_t bytesPerRow, uint32_t rowCount) {
  buffer = PictureBuffer{};
  buffer.BytesPerRow = bytesPerRow;
  buffer.RowCount = rowCount;

  uint64_t pictureBytes = static_cast<uint64_t>(bytesPerRow) * rowCount;
  uint64_t required = pictureBytes + kRowPointerBytes * rowCount;
  uint64_t available = AvailableMemory();
  if (required > available) ReportNoMemory(required, available);

  // calloc rather than new: a failure must come back here for the report, and
  // a zeroed block is what every user of a fresh picture expects.
  uint8_t* block = static_cast<uint8_t*>(std::calloc(pictureBytes > 0 ? pictureBytes : 1, 1));
  uint8_t** rows = static_cast<uint8_t**>(std::calloc(rowCount > 0 ? rowCount : 1, sizeof(uint8_t*)));
  if (block == nullptr || rows == nullptr) {
    std::free(block);
    std::free(rows);
    ReportNoMemory(required, AvailableMemory());
  }
  for (uint32_t row = 0; row < rowCount; ++row) rows[row] = block + static_cast<uint64_t>(row) * bytesPerRow;
  buffer.Block = block;
  buffer.Rows = rows;
}

void FreePicture(PictureBuffer& buffer) {
  std::free(buffer.Rows);
  std::free(buffer.Block);
  buffer = PictureBuffer{};
}

void MovePicture(PictureBuffer& destination, PictureBuffer& source) {
  if (&destination == &source) return;
  FreePicture(destination);
  destination = source;
  source = PictureBuffer{};
}

bool AllocFloats(float*& pointer, size_t count) {
  pointer = nullptr;
  uint64_t bytes = static_cast<uint64_t>(count) * sizeof(float);
  if (bytes > AvailableMemory()) return false;
  pointer = static_cast<float*>(std::calloc(count > 0 ? count : 1, sizeof(float)));
  return pointer != nullptr;
}

void FreeFloats(float*& pointer, size_t) {
  std::free(pointer);
  pointer = nullptr;
}

std::string PictureTooLargeMessage(std::string_view name, int64_t width, int64_t height) {
  const std::string side = std::to_string(kLargestPictureSide);
  return std::string(name) + " is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; pictures can be at most " + side + " x " + side + ".";
}
