/*
 * Makes ARJ archives by running the external program, then finds the headers in the resulting
 * bytes so that a test can alter a field. The usual order is MakeArj, ArjHeaders, a change to the
 * archive string, then FixArjHeaderCrc with the same spot. Spots are plain offsets, so they hold
 * as long as no bytes are inserted or removed before them.
 */
#include "support/arj_archives.h"

#include <zlib.h>

#include "support/run_program.h"

namespace {

constexpr const char* kArj = "/usr/bin/arj";

// The casts matter where char is signed: 0xEA would otherwise widen to a negative number and fill
// the high bits.
uint32_t WordAt(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t LongAt(const std::string& bytes, size_t at) { return WordAt(bytes, at) | (WordAt(bytes, at + 2) << 16); }

}  // namespace

std::string MakeArj(const std::filesystem::path& directory, const std::string& archive,
                    const std::vector<std::string>& options, const std::vector<std::string>& files,
                    std::string* error) {
  std::vector<std::string> arguments{"a"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back("-y");
  arguments.push_back(archive);
  arguments.insert(arguments.end(), files.begin(), files.end());
  const ProgramResult run = RunProgram(kArj, arguments, directory);
  if (run.ExitCode != 0 || !std::filesystem::exists(directory / archive)) {
    if (error != nullptr) *error = "arj exit " + std::to_string(run.ExitCode) + ": " + run.Out + run.Err;
    return {};
  }
  return ReadFileBytes(directory / archive);
}

std::vector<ArjHeaderSpot> ArjHeaders(const std::string& archive) {
  std::vector<ArjHeaderSpot> headers;
  size_t at = archive.find(std::string("\x60\xEA", 2));
  while (at != std::string::npos && at + 4 <= archive.size()) {
    ArjHeaderSpot spot;
    spot.Offset = at;
    spot.Basic = at + 4;
    spot.BasicSize = WordAt(archive, at + 2);
    // A basic size of 0 marks the end header. The 6 covers the CRC (4) and the first extended size
    // word (2).
    if (spot.BasicSize == 0 || spot.Basic + spot.BasicSize + 6 > archive.size()) break;
    // With Basic 4 and BasicSize 40, next is 48; a zero word there puts DataStart at 50.
    size_t next = spot.Basic + spot.BasicSize + 4;
    while (next + 2 <= archive.size() && WordAt(archive, next) != 0) next += 2 + WordAt(archive, next) + 4;
    spot.DataStart = next + 2;
    // The first header has no packed data, so its size stays 0 and the next header is looked for
    // at DataStart.
    if (!headers.empty()) spot.CompressedSize = LongAt(archive, spot.Basic + kArjCompressedSize);
    headers.push_back(spot);
    at = spot.DataStart + spot.CompressedSize;
  }
  return headers;
}

void FixArjHeaderCrc(std::string& archive, const ArjHeaderSpot& header) {
  uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(archive.data() + header.Basic), static_cast<uInt>(header.BasicSize)));
  // Low byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) archive[header.Basic + header.BasicSize + i] = static_cast<char>(crc >> (8 * i));
}
