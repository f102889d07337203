// LZH archives through liblhasa, which reads the headers of every level and
// decodes the members. We find the first header ourselves: its method mark
// ("-l", two characters, "-") must lie within the first 2048 bytes, so a
// leading extraction program is skipped but a file that merely holds such a
// mark further on is not taken for an archive. The stream handed to the
// library starts at that header.
#include <lhasa.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/archive/archive_kinds.h"

namespace {

constexpr size_t kMarkSearchBytes = 2048;
constexpr size_t kMarkBytes = 5;           // "-lh5-"
constexpr size_t kMarkOffset = 2;          // after the header size and checksum bytes
constexpr size_t kReadBlockBytes = kOutputBlockBytes;

struct LzhStream {
  std::FILE* File = nullptr;
  uint64_t Offset = 0;  // of the next byte the library reads
  uint64_t FileSize = 0;
};

int StreamRead(void* handle, void* destination, size_t count) {
  LzhStream& stream = *static_cast<LzhStream*>(handle);
  size_t got = std::fread(destination, 1, count, stream.File);
  if (got < count && std::ferror(stream.File)) return -1;
  stream.Offset += got;
  return static_cast<int>(got);
}

int StreamSkip(void* handle, size_t count) {
  LzhStream& stream = *static_cast<LzhStream*>(handle);
  if (count > stream.FileSize - stream.Offset) return 0;
  if (fseeko(stream.File, static_cast<off_t>(count), SEEK_CUR) != 0) return 0;
  stream.Offset += count;
  return 1;
}

void StreamClose(void*) {}  // the archive owns the file

const LHAInputStreamType kStreamType = {StreamRead, StreamSkip, StreamClose};

constexpr size_t kLevel01NameLength = 21;  // levels 0 and 1: name length byte, the name after it
constexpr size_t kLevel2FirstExtension = 24;  // level 2: size of the first extended header
constexpr size_t kLevel1FixedBytes = 27;  // level 1 without the name: up to the first extension's size
constexpr uint8_t kNameExtension = 0x01;
constexpr uint8_t kDirectoryExtension = 0x02;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The name as the header stores it: the library folds the case of names from
// some systems, and the members are named as stored. Empty when the raw
// header does not hold one where it should.
std::string StoredNameOf(const LHAFileHeader& header) {
  const uint8_t* raw = header.raw_data;
  size_t size = header.raw_data_len;
  if (raw == nullptr) return {};
  std::string name;
  std::string directory;
  size_t next = 0;  // offset of the size word of the first extended header
  if (header.header_level <= 1) {
    if (size <= kLevel01NameLength) return {};
    size_t length = raw[kLevel01NameLength];
    if (kLevel01NameLength + 1 + length > size) return {};
    name.assign(reinterpret_cast<const char*>(raw + kLevel01NameLength + 1), length);
    if (header.header_level == 1) next = kLevel1FixedBytes - 2 + length;
  } else if (header.header_level == 2) {
    next = kLevel2FirstExtension;
  }
  // Extended headers: type, data, then the size of the next one.
  while (next != 0 && next + 2 <= size) {
    size_t length = Word(raw + next);
    size_t at = next + 2;
    if (length < 3 || at + length > size) break;
    const char* data = reinterpret_cast<const char*>(raw + at + 1);
    if (raw[at] == kNameExtension) name.assign(data, length - 3);
    if (raw[at] == kDirectoryExtension) directory.assign(data, length - 3);
    next = at + length - 2;
  }
  for (char& c : directory)
    if (static_cast<uint8_t>(c) == 0xFF) c = '/';
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory + name;
}

bool IsDirectoryMark(const char* mark) { return std::strcmp(mark, "-lhd-") == 0; }

uint16_t CopyMember(LHAReader* reader, MemberOutput& output) {
  uint8_t block[kReadBlockBytes];
  while (size_t got = lha_reader_read(reader, block, sizeof block))
    if (!WriteMemberOutput(output, block, got)) return output.Status;
  return kArchiveOk;
}

}  // namespace

uint16_t OpenLzh(Archive& archive) {
  uint8_t head[kMarkSearchBytes];
  size_t got = std::fread(head, 1, sizeof head, archive.File);
  for (size_t at = kMarkOffset; at + kMarkBytes <= got; ++at) {
    if (head[at] == '-' && head[at + 1] == 'l' && head[at + 4] == '-') {
      archive.Start = at - kMarkOffset;
      return kArchiveOk;
    }
  }
  return std::ferror(archive.File) ? kArchiveReadFault : kArchiveNotLzh;
}

uint16_t WalkLzhMembers(Archive& archive, const MemberVisit& visit) {
  if (fseeko(archive.File, static_cast<off_t>(archive.Start), SEEK_SET) != 0) return kArchiveReadFault;
  LzhStream source{archive.File, archive.Start, archive.FileSize};
  LHAInputStream* stream = lha_input_stream_new(&kStreamType, &source);
  if (stream == nullptr) return kArchiveNoMemory;
  LHAReader* reader = lha_reader_new(stream);
  if (reader == nullptr) {
    lha_input_stream_free(stream);
    return kArchiveNoMemory;
  }
  lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);

  uint16_t status = kArchiveOk;
  uint32_t position = 0;
  while (LHAFileHeader* header = lha_reader_next_file(reader)) {
    if (IsDirectoryMark(header->compress_method) || header->filename == nullptr) continue;
    ArchiveMember member;
    member.StoredName = StoredNameOf(*header);
    if (member.StoredName.empty())
      member.StoredName = std::string(header->path != nullptr ? header->path : "") + header->filename;
    member.Name = BareMemberName(member.StoredName);
    if (member.Name.empty()) continue;
    member.MethodMark = header->compress_method;
    member.Method = static_cast<uint8_t>(member.MethodMark.size() == kMarkBytes ? member.MethodMark[3] : 0);
    // Sizes of more than 32 bits, or data beyond the end of the file, are damage.
    if (header->compressed_length > archive.FileSize - std::min(source.Offset, archive.FileSize) ||
        header->length > UINT32_MAX) {
      status = kArchiveDamaged;
      break;
    }
    member.CompressedSize = static_cast<uint32_t>(header->compressed_length);
    member.Size = static_cast<uint32_t>(header->length);
    member.Crc = header->crc;
    member.ModifiedTime = header->timestamp;
    member.Position = position++;

    status = visit(member, [&](MemberOutput& output) { return CopyMember(reader, output); });
    if (status != kArchiveOk) break;
  }
  lha_reader_free(reader);
  lha_input_stream_free(stream);
  return status;
}

uint16_t LzhMemberSupport(const ArchiveMember& member) {
  const std::string& mark = member.MethodMark;
  if (mark == "-lh0-" || mark == "-lh1-" || mark == "-lh5-") return kArchiveOk;
  return kArchiveUnknownMethod;
}
