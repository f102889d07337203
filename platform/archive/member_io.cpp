/*
 * Moves a member's bytes between files and decoders. Compressed bytes come through
 * ReadMemberInput, which RefillBitInput calls whenever a bit reader's block runs dry. Decoded
 * bytes gather in the window's ring, and FlushWindow passes them to WriteMemberOutput, which
 * writes, checksums and counts them. StartWindow must run before a decoder uses the window. The
 * first output failure stays in Status and blocks later writes.
 */
#include "platform/archive/member_io.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// CRC-16 of the LZH family: polynomial 0x8005, bits reflected, start 0.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    // 0xA001 is 0x8005 with its 16 bits reversed, matching the right shift.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

uint16_t WriteErrorStatus(int error) { return error == ENOSPC || error == EDQUOT ? kArchiveDiskFull : kArchiveWriteError; }

bool WriteAll(int file, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t done = write(file, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A zero return sets no errno, yet the caller derives its status from errno.
      if (done == 0) errno = ENOSPC;
      return false;
    }
    bytes += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

size_t ReadMemberInput(MemberInput& input, uint8_t* destination, size_t capacity) {
  size_t wanted = static_cast<size_t>(std::min<uint64_t>(capacity, input.Remaining));
  if (wanted == 0) return 0;
  size_t got = std::fread(destination, 1, wanted, input.File);
  if (got < wanted) {
    input.ReadFailed = true;
    // After a short read, later calls return 0 without touching the file again.
    input.Remaining = 0;
  } else {
    input.Remaining -= got;
  }
  return got;
}

bool WriteMemberOutput(MemberOutput& output, const uint8_t* bytes, size_t count) {
  if (output.Status != kArchiveOk) return false;
  // Written never exceeds Declared, so the subtraction cannot wrap; an oversized call is refused
  // before any byte goes out.
  if (count > output.Declared - output.Written) {
    output.Status = kArchiveDamaged;  // more data than the header promised
    return false;
  }
  while (count > 0) {
    size_t block = std::min<size_t>(count, kOutputBlockBytes);
    if (!WriteAll(output.File, bytes, block)) {
      output.Status = WriteErrorStatus(errno);
      return false;
    }
    if (output.Kind == CrcKind::Crc32) output.Crc = crc32(output.Crc, bytes, static_cast<uInt>(block));
    else output.Crc = UpdateCrc16(static_cast<uint16_t>(output.Crc), bytes, block);
    output.Written += static_cast<uint32_t>(block);
    bytes += block;
    count -= block;
    // The hook runs after the block is counted, so even the last block can end as stopped.
    if (output.Hooks != nullptr && output.Hooks->Progress && !output.Hooks->Progress(output.Written, output.Declared)) {
      output.Status = kArchiveStopped;
      return false;
    }
  }
  return true;
}

uint16_t UpdateCrc16(uint16_t crc, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16Table[(crc ^ bytes[i]) & 0xFF]);
  return crc;
}

void RefillBitInput(BitInput& input) {
  input.Fill = ReadMemberInput(*input.Source, input.Block, sizeof input.Block);
  input.At = 0;
}

bool FlushWindow(OutputWindow& window) {
  uint32_t count = window.Produced - window.FlushedTo;
  if (count == 0) return true;
  // One pointer suffices: PutByte and CopyMatch flush at every multiple of 8192, so the pending
  // bytes never wrap around the 32768-byte ring. Decoders can return with a shorter tail pending,
  // which needs one more call.
  const uint8_t* from = window.Ring + (window.FlushedTo & kWindowMask);
  window.FlushedTo = window.Produced;
  return WriteMemberOutput(*window.Output, from, count);
}

void StartWindow(OutputWindow& window, MemberOutput& output) {
  std::memset(window.Ring, 0, sizeof window.Ring);
  window.Output = &output;
  window.Produced = 0;
  window.FlushedTo = 0;
}
