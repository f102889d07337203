// ZIP archives: the end record locates the central directory, whose entries
// give the members in archive order with their sizes and CRC; each member's
// data follows its local header. Every offset and size is checked against
// the file before it is used.
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/archive/archive_kinds.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;      // "PK\5\6"
constexpr uint32_t kCentralSignature = 0x02014B50;  // "PK\1\2"
constexpr uint32_t kLocalSignature = 0x04034B50;    // "PK\3\4"
// The three record sizes cover only the fixed parts; names, extra fields and comments follow them
// and are added from the lengths stored in each record.
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kMaxCommentBytes = 65535;
constexpr size_t kCentralHeaderBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
constexpr uint16_t kHighestVersion = 20;  // 2.0: deflate is the newest method we know
constexpr uint16_t kEncryptedFlag = 0x0001;
constexpr uint16_t kBigWindowFlag = 0x0002;   // imploded: 8K window
constexpr uint16_t kLiteralTreeFlag = 0x0004; // imploded: literals coded by a tree

// The reduce methods run from 2 to 5 without a gap, and DecodeLegacy derives the factor from that.
enum ZipMethod : uint16_t {
  kStored = 0, kShrunk = 1, kReduced1 = 2, kReduced4 = 5, kImploded = 6, kTokenized = 7, kDeflated = 8,
};

// Built byte by byte, so the result depends on neither the host's byte order nor the alignment of
// p.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The high half is widened before the shift, since a Word of 0x8000 or more would overflow a
// signed int. Bytes 50 4B 05 06 give 0x06054B50.
uint32_t Long(const uint8_t* p) { return Word(p) | (static_cast<uint32_t>(Word(p + 2)) << 16); }

// A short read counts as failure, so on true the whole destination is filled.
bool ReadAt(std::FILE* file, uint64_t offset, void* destination, size_t count) {
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(destination, 1, count, file) == count;
}

uint16_t CopyStored(MemberInput& input, MemberOutput& output) {
  uint8_t block[kOutputBlockBytes];
  while (size_t got = ReadMemberInput(input, block, sizeof block))
    if (!WriteMemberOutput(output, block, got)) return output.Status;
  // A read of 0 bytes ends the loop both at the member's end and on a failed read; ReadFailed
  // tells them apart.
  return input.ReadFailed ? kArchiveDamaged : kArchiveOk;
}

uint16_t Inflate(MemberInput& input, MemberOutput& output) {
  z_stream stream{};
  // Negative window bits select raw deflate: ZIP members carry no zlib header or checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return kArchiveNoMemory;
  // Static, so all calls share it and two members must not be inflated at the same time.
  static uint8_t in[65536];
  uint8_t out[kOutputBlockBytes];
  uint16_t status = kArchiveOk;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    // Refilled only once zlib has used up the block; reading earlier would overwrite bytes it has
    // yet to take.
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(ReadMemberInput(input, in, sizeof in));
      stream.next_in = in;
    }
    stream.next_out = out;
    stream.avail_out = sizeof out;
    result = inflate(&stream, Z_NO_FLUSH);
    // Output is passed on before the result is judged, so bytes decoded ahead of an error or in
    // the final round still reach the member's output.
    size_t produced = sizeof out - stream.avail_out;
    if (produced > 0 && !WriteMemberOutput(output, out, produced)) {
      status = output.Status;
      break;
    }
    // Z_BUF_ERROR with nothing left to read: the stream stops early.
    bool stuck = result == Z_BUF_ERROR && stream.avail_in == 0 && input.Remaining == 0;
    if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) || stuck) {
      status = result == Z_MEM_ERROR ? kArchiveNoMemory : kArchiveDamaged;
      break;
    }
  }
  // Both breaks leave the loop rather than the function, so zlib's state is released on failure
  // too.
  inflateEnd(&stream);
  return status;
}

uint16_t DecodeLegacy(MemberInput& input, MemberOutput& output, const ArchiveMember& member) {
  static BitInput bits;
  static OutputWindow window;
  // The static reader outlives the call; without this reset, state from the previous member would
  // carry over into this one.
  bits = BitInput{};
  bits.Source = &input;
  StartWindow(window, output);
  uint16_t status;
  if (member.Method == kShrunk) {
    status = Unshrink(bits, window, member.Size);
  } else if (member.Method == kImploded) {
    status = Explode(bits, window, member.Size, member.Flags & kBigWindowFlag, member.Flags & kLiteralTreeFlag);
  } else {
    // Methods 2 to 5 become factors 1 to 4.
    status = Unreduce(bits, window, member.Size, member.Method - kReduced1 + 1);
  }
  // Decoded bytes may still wait in the window, so success is known only after the flush. A
  // decoder's own error is kept as it is.
  if (status == kArchiveOk && !FlushWindow(window)) status = output.Status;
  return status;
}

// The member's data: after its local header, whose name and extra field may
// differ in length from the central entry's.
uint16_t DecodeMember(Archive& archive, const ArchiveMember& member, MemberOutput& output) {
  uint8_t local[kLocalHeaderBytes];
  uint64_t at = member.HeaderOffset + archive.OffsetShift;
  if (at + kLocalHeaderBytes > archive.FileSize || !ReadAt(archive.File, at, local, sizeof local) ||
      Long(local) != kLocalSignature)
    return kArchiveDamaged;
  uint64_t dataStart = at + kLocalHeaderBytes + Word(local + 26) + Word(local + 28);
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (dataStart > archive.FileSize || member.CompressedSize > archive.FileSize - dataStart) return kArchiveDamaged;
  // MemberInput receives no offset, so the file must already stand at the first data byte.
  if (fseeko(archive.File, static_cast<off_t>(dataStart), SEEK_SET) != 0) return kArchiveDamaged;
  MemberInput input{archive.File, member.CompressedSize, false};

  switch (member.Method) {
    case kStored:
      if (member.CompressedSize != member.Size) return kArchiveDamaged;
      return CopyStored(input, output);
    case kDeflated:
      return Inflate(input, output);
    default:
      return DecodeLegacy(input, output, member);
  }
}

// Names ending in a separator are directories, not members.
bool IsDirectoryName(const std::string& name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

}  // namespace

// Finds the end record and fills in the directory's place, size and entry count, which
// WalkZipMembers relies on.
uint16_t OpenZip(Archive& archive) {
  // The end record sits in the last 22 bytes plus at most a 64K comment.
  size_t tail = static_cast<size_t>(std::min<uint64_t>(archive.FileSize, kEndRecordBytes + kMaxCommentBytes));
  if (tail < kEndRecordBytes) return kArchiveNotZip;
  std::vector<uint8_t> bytes(tail);
  uint64_t tailStart = archive.FileSize - tail;
  if (!ReadAt(archive.File, tailStart, bytes.data(), tail)) return kArchiveReadFault;
  // Searches backwards, so the record nearest the file's end wins. The decrement happens in the
  // test: with a tail of 22 bytes, at starts at 1 and the body sees 0.
  for (size_t at = tail - kEndRecordBytes + 1; at-- > 0;) {
    const uint8_t* end = bytes.data() + at;
    if (Long(end) != kEndSignature) continue;
    if (at + kEndRecordBytes + Word(end + 20) > tail) continue;  // a comment that does not fit
    uint64_t endOffset = tailStart + at;
    uint64_t directorySize = Long(end + 12);
    uint64_t directoryOffset = Long(end + 16);
    // Nonzero disk numbers mean an archive split over several disks, which is refused. The size
    // test protects the subtraction below.
    if (Word(end + 4) != 0 || Word(end + 6) != 0 || directorySize > endOffset) return kArchiveDamaged;
    // The directory is taken to end where the end record begins. With the record at 6300, a size
    // of 300 and a stored offset of 5000, Start is 6000 and OffsetShift 1000.
    archive.Start = endOffset - directorySize;
    if (directoryOffset > archive.Start) return kArchiveDamaged;
    // A program before the archive moves every offset by its length.
    archive.OffsetShift = archive.Start - directoryOffset;
    archive.DirectorySize = directorySize;
    archive.DirectoryEntries = Word(end + 10);
    return kArchiveOk;
  }
  return kArchiveNotZip;
}

uint16_t WalkZipMembers(Archive& archive, const MemberVisit& visit) {
  if (archive.DirectorySize > (64u << 20)) return kArchiveDamaged;  // no real directory is this large
  std::vector<uint8_t> directory(static_cast<size_t>(archive.DirectorySize));
  if (!directory.empty() && !ReadAt(archive.File, archive.Start, directory.data(), directory.size()))
    return kArchiveDamaged;
  size_t at = 0;
  uint32_t position = 0;
  for (uint32_t entry = 0; entry < archive.DirectoryEntries; ++entry) {
    // The checks on each entry keep at within the directory, so this subtraction cannot wrap. An
    // empty directory with a nonzero entry count fails here.
    if (directory.size() - at < kCentralHeaderBytes) return kArchiveDamaged;
    const uint8_t* p = directory.data() + at;
    if (Long(p) != kCentralSignature) return kArchiveDamaged;
    size_t nameBytes = Word(p + 28);
    size_t variable = nameBytes + Word(p + 30) + Word(p + 32);
    if (directory.size() - at - kCentralHeaderBytes < variable) return kArchiveDamaged;

    ArchiveMember member;
    member.VersionNeeded = p[6];  // the high byte names the system
    member.Flags = Word(p + 8);
    member.Method = Word(p + 10);
    member.DosTime = Word(p + 12);
    member.DosDate = Word(p + 14);
    member.Crc = Long(p + 16);
    member.CompressedSize = Long(p + 20);
    member.Size = Long(p + 24);
    member.HeaderOffset = Long(p + 42);
    member.StoredName.assign(reinterpret_cast<const char*>(p + kCentralHeaderBytes), nameBytes);
    member.Name = BareMemberName(member.StoredName);
    // Advanced before the skip below, so that directory entries are stepped over as well.
    at += kCentralHeaderBytes + variable;
    if (IsDirectoryName(member.StoredName) || member.Name.empty()) continue;
    // Counts only the members visited; skipped entries leave no gap in the numbering.
    member.Position = position++;

    // Decoding happens only if the visitor calls the function it is given. That function refers to
    // the local member, so it must not be kept after the visit. A status other than kArchiveOk
    // ends the walk and is returned.
    uint16_t status = visit(member, [&](MemberOutput& output) { return DecodeMember(archive, member, output); });
    if (status != kArchiveOk) return status;
  }
  return kArchiveOk;
}

// DecodeMember does not repeat these tests and sends any method other than stored or deflated to
// the legacy decoders, so ask here first. An encrypted member with an unknown method is reported
// as unknown.
uint16_t ZipMemberSupport(const ArchiveMember& member) {
  if (member.VersionNeeded > kHighestVersion || member.Method == kTokenized || member.Method > kDeflated)
    return kArchiveUnknownMethod;
  if (member.Flags & kEncryptedFlag) return kArchiveEncrypted;
  return kArchiveOk;
}
