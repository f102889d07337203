// ARJ archives: a main header, then one local header per member, each
// followed by the member's compressed data, and an end header of size 0.
// Every header is the marker 0x60 0xEA, the 16-bit size of its basic part
// (at most 2600 bytes), the basic part, its CRC-32, and extended headers
// (16-bit size, data, CRC-32) up to one of size 0.
//
// The basic part of a local header:
//   0 size of the fixed part (at least 30)    1 version   2 version needed
//   3 host system (2: Unix)   4 flags   5 method   6 file type   7 reserved
//   8 time modified (DOS date and time, or seconds since 1970 from Unix)
//   12 compressed size   16 original size   20 CRC-32 of the data
//   24 name offset of the bare name   26 access mode   28 chapters
// and after the fixed part the stored name and a comment, each ended by 0.
// The main header has the same layout; its file type is 2.
//
// The main header is searched in the first 256K, so an archive after an
// extraction program opens too; it counts only with a valid CRC.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/archive/archive_kinds.h"
#include "platform/archive/arj_expand.h"

namespace {

constexpr uint8_t kMarker[2] = {0x60, 0xEA};
constexpr size_t kMarkerAndSize = 4;
constexpr size_t kCrcBytes = 4;
constexpr size_t kMaxBasicBytes = 2600;
constexpr size_t kFixedBytes = 30;
constexpr uint64_t kSearchBytes = 256 * 1024;

// Basic header fields.
constexpr size_t kFixedSize = 0;
constexpr size_t kHostSystem = 3;
constexpr size_t kFlags = 4;
constexpr size_t kMethod = 5;
constexpr size_t kFileType = 6;
constexpr size_t kTime = 8;
constexpr size_t kCompressedSize = 12;
constexpr size_t kOriginalSize = 16;
constexpr size_t kDataCrc = 20;

constexpr uint8_t kGarbledFlag = 0x01;
constexpr uint8_t kVolumeFlag = 0x04;   // continues in the next volume
constexpr uint8_t kExtFileFlag = 0x08;  // continues from the previous volume
constexpr uint8_t kBinaryFile = 0;
constexpr uint8_t kTextFile = 1;
constexpr uint8_t kMainHeader = 2;
constexpr uint8_t kUnixHost = 2;
constexpr uint16_t kStored = 0;
constexpr uint16_t kFastest = 4;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Long(const uint8_t* p) { return Word(p) | (static_cast<uint32_t>(Word(p + 2)) << 16); }

uint32_t Crc32Of(const uint8_t* bytes, size_t count) {
  return static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(count)));
}

bool ReadAt(std::FILE* file, uint64_t offset, void* destination, size_t count) {
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(destination, 1, count, file) == count;
}

// A basic part that holds its fixed part and a name ended by 0.
bool BasicPartFits(const std::vector<uint8_t>& basic) {
  if (basic.size() < kFixedBytes + 1) return false;
  size_t fixed = basic[kFixedSize];
  if (fixed < kFixedBytes || fixed >= basic.size()) return false;
  return std::memchr(basic.data() + fixed, 0, basic.size() - fixed) != nullptr;
}

enum class HeaderRead { Header, End, Damaged };

// The header at `at`: its checked basic part, and in `next` where what
// follows it (the member's data) begins.
HeaderRead ReadHeader(const Archive& archive, uint64_t at, std::vector<uint8_t>& basic, uint64_t& next) {
  uint8_t head[kMarkerAndSize];
  if (at > archive.FileSize || archive.FileSize - at < kMarkerAndSize || !ReadAt(archive.File, at, head, sizeof head) ||
      head[0] != kMarker[0] || head[1] != kMarker[1])
    return HeaderRead::Damaged;
  const size_t size = Word(head + 2);
  if (size == 0) return HeaderRead::End;
  at += kMarkerAndSize;
  if (size > kMaxBasicBytes || archive.FileSize - at < size + kCrcBytes) return HeaderRead::Damaged;
  basic.resize(size + kCrcBytes);
  if (!ReadAt(archive.File, at, basic.data(), basic.size())) return HeaderRead::Damaged;
  const uint32_t stored = Long(basic.data() + size);
  basic.resize(size);
  if (Crc32Of(basic.data(), size) != stored || !BasicPartFits(basic)) return HeaderRead::Damaged;
  at += size + kCrcBytes;

  std::vector<uint8_t> extended;
  while (true) {
    uint8_t word[2];
    if (archive.FileSize - at < sizeof word || !ReadAt(archive.File, at, word, sizeof word)) return HeaderRead::Damaged;
    at += sizeof word;
    const size_t extendedSize = Word(word);
    if (extendedSize == 0) break;
    if (archive.FileSize - at < extendedSize + kCrcBytes) return HeaderRead::Damaged;
    extended.resize(extendedSize + kCrcBytes);
    if (!ReadAt(archive.File, at, extended.data(), extended.size()) ||
        Crc32Of(extended.data(), extendedSize) != Long(extended.data() + extendedSize))
      return HeaderRead::Damaged;
    at += extended.size();
  }
  next = at;
  return HeaderRead::Header;
}

// Whether the bytes at `at` of the block are a main header whose CRC holds.
bool IsMainHeader(const uint8_t* block, size_t blockSize, size_t at) {
  if (blockSize - at < kMarkerAndSize || block[at] != kMarker[0] || block[at + 1] != kMarker[1]) return false;
  const size_t size = Word(block + at + 2);
  if (size < kFixedBytes + 1 || size > kMaxBasicBytes || blockSize - at - kMarkerAndSize < size + kCrcBytes) return false;
  const uint8_t* basic = block + at + kMarkerAndSize;
  if (basic[kFixedSize] < kFixedBytes || basic[kFixedSize] >= size || basic[kFileType] != kMainHeader) return false;
  return Crc32Of(basic, size) == Long(basic + size);
}

uint16_t CopyStored(MemberInput& input, MemberOutput& output) {
  uint8_t block[kOutputBlockBytes];
  while (size_t got = ReadMemberInput(input, block, sizeof block))
    if (!WriteMemberOutput(output, block, got)) return output.Status;
  return input.ReadFailed ? kArchiveDamaged : kArchiveOk;
}

uint16_t Expand(MemberInput& input, MemberOutput& output, const ArchiveMember& member) {
  static MsbBitInput bits;
  static OutputWindow window;
  bits = MsbBitInput{};
  bits.Source = &input;
  StartWindow(window, output);
  uint16_t status = member.Method == kFastest ? ArjExpandFast(bits, window, member.Size)
                                              : ArjExpand(bits, window, member.Size);
  if (status == kArchiveOk && !FlushWindow(window)) status = output.Status;
  return status;
}

uint16_t DecodeMember(Archive& archive, const ArchiveMember& member, MemberOutput& output) {
  if (fseeko(archive.File, static_cast<off_t>(member.HeaderOffset), SEEK_SET) != 0) return kArchiveDamaged;
  MemberInput input{archive.File, member.CompressedSize, false};
  if (member.Method != kStored) return Expand(input, output, member);
  if (member.CompressedSize != member.Size) return kArchiveDamaged;
  return CopyStored(input, output);
}

}  // namespace

uint16_t OpenArj(Archive& archive) {
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(archive.FileSize, kSearchBytes + kMarkerAndSize + kMaxBasicBytes + kCrcBytes));
  std::vector<uint8_t> block(wanted);
  if (!ReadAt(archive.File, 0, block.data(), wanted)) return kArchiveReadFault;
  const size_t last = std::min<size_t>(wanted, kSearchBytes);
  uint64_t found = archive.FileSize;
  for (size_t at = 0; at < last; ++at) {
    const void* marker = std::memchr(block.data() + at, kMarker[0], last - at);
    if (marker == nullptr) break;
    at = static_cast<size_t>(static_cast<const uint8_t*>(marker) - block.data());
    if (IsMainHeader(block.data(), wanted, at)) {
      found = at;
      break;
    }
  }
  if (found == archive.FileSize) {
    // A marker at the very start is an archive whose main header is damaged.
    return wanted >= 2 && block[0] == kMarker[0] && block[1] == kMarker[1] ? kArchiveDamaged : kArchiveNotArj;
  }
  std::vector<uint8_t> basic;
  uint64_t next = 0;
  if (ReadHeader(archive, found, basic, next) != HeaderRead::Header) return kArchiveDamaged;
  if (basic[kFlags] & kVolumeFlag) return kArchiveMultiVolume;
  archive.Start = next;
  return kArchiveOk;
}

uint16_t WalkArjMembers(Archive& archive, const MemberVisit& visit) {
  std::vector<uint8_t> basic;
  uint64_t at = archive.Start;
  uint32_t position = 0;
  while (true) {
    uint64_t dataStart = 0;
    const HeaderRead read = ReadHeader(archive, at, basic, dataStart);
    if (read == HeaderRead::End) return kArchiveOk;
    if (read == HeaderRead::Damaged) return kArchiveDamaged;
    const uint8_t* p = basic.data();
    const uint32_t compressedSize = Long(p + kCompressedSize);
    if (archive.FileSize - dataStart < compressedSize) return kArchiveDamaged;
    at = dataStart + compressedSize;
    // Directories, labels and comments are not members.
    if (p[kFileType] != kBinaryFile && p[kFileType] != kTextFile) continue;
    if (p[kFlags] & (kVolumeFlag | kExtFileFlag)) return kArchiveMultiVolume;

    ArchiveMember member;
    member.StoredName = reinterpret_cast<const char*>(p + p[kFixedSize]);
    member.Name = BareMemberName(member.StoredName);
    if (member.Name.empty()) continue;
    member.Method = p[kMethod];
    member.Flags = p[kFlags];
    member.CompressedSize = compressedSize;
    member.Size = Long(p + kOriginalSize);
    member.Crc = Long(p + kDataCrc);
    const uint32_t stamp = Long(p + kTime);
    if (p[kHostSystem] == kUnixHost) {
      member.ModifiedTime = stamp;
    } else {
      member.DosTime = static_cast<uint16_t>(stamp & 0xFFFF);
      member.DosDate = static_cast<uint16_t>(stamp >> 16);
    }
    member.HeaderOffset = dataStart;
    member.Position = position++;

    const uint16_t status = visit(member, [&](MemberOutput& output) { return DecodeMember(archive, member, output); });
    if (status != kArchiveOk) return status;
  }
}

uint16_t ArjMemberSupport(const ArchiveMember& member) {
  if (member.Method > kFastest) return kArchiveUnknownMethod;
  if (member.Flags & kGarbledFlag) return kArchiveEncrypted;
  return kArchiveOk;
}
