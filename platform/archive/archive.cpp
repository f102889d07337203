/*
 * Opens, lists and extracts ZIP, LZH and ARJ archives behind one interface. The kind chosen in
 * OpenArchive selects the format's own open, walk and support functions; the walk hands each
 * member to a visitor along with a decoder for its data. The visitor's status steers the walk: Ok
 * goes on, kWalkFinished ends it early without an error, and other values stop it as failures. An
 * archive must be open before listing or extracting, and each of those calls leaves its result in
 * Archive.Status.
 */
#include "platform/archive/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/archive/archive_kinds.h"
#include "platform/files.h"

namespace {

// The file error codes of the old run-time library for an errno.
uint16_t FileErrorStatus(int error) {
  switch (error) {
    case ENOENT: return kArchiveFileNotFound;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return kArchiveAccessDenied;
    case ENOMEM: return kArchiveNoMemory;
    default: return kArchiveReadFault;
  }
}

// Extracted bytes cannot exceed the free space: a member declaring more is
// refused before anything is written.
bool RoomFor(const std::string& directory, uint32_t size) {
  struct statvfs room;
  if (statvfs(directory.c_str(), &room) != 0) return true;  // let the writes tell
  // The block count is widened to 64 bits before the multiplication, so a large volume does not
  // overflow.
  return static_cast<uint64_t>(room.f_bavail) * room.f_frsize >= size;
}

timespec MemberTime(const ArchiveMember& member) {
  timespec when{};
  if (member.ModifiedTime >= 0) {
    when.tv_sec = static_cast<time_t>(member.ModifiedTime);
    return when;
  }
  // DOS packs the year from 1980, tm counts from 1900, hence the 80; months become zero-based and
  // seconds are stored halved. A date of 0x5A21 gives year 45 + 80 = 125, month 0 and day 1.
  std::tm parts{};
  parts.tm_year = ((member.DosDate >> 9) & 0x7F) + 80;
  parts.tm_mon = ((member.DosDate >> 5) & 0x0F) - 1;
  parts.tm_mday = member.DosDate & 0x1F;
  parts.tm_hour = (member.DosTime >> 11) & 0x1F;
  parts.tm_min = (member.DosTime >> 5) & 0x3F;
  parts.tm_sec = (member.DosTime & 0x1F) * 2;
  // Lets mktime work out whether daylight saving applied, as the DOS fields are local time without
  // that information.
  parts.tm_isdst = -1;
  when.tv_sec = std::mktime(&parts);
  if (when.tv_sec == -1) when.tv_sec = 0;
  return when;
}

// Creates a new file: a file of that name already in the directory (another
// member of the same name, or someone else's) is never replaced, and a link
// planted there is never followed.
int CreateMemberFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

uint16_t SupportOf(const Archive& archive, const ArchiveMember& member) {
  switch (archive.Kind) {
    case ArchiveKind::Zip: return ZipMemberSupport(member);
    case ArchiveKind::Lzh: return LzhMemberSupport(member);
    case ArchiveKind::Arj: return ArjMemberSupport(member);
  }
  return kArchiveUnknownMethod;
}

// Writes one member and reports it through the hooks: Ok to go on, or the
// status that stops the extraction.
uint16_t ExtractOne(Archive& archive, const ArchiveMember& member, const MemberDecoder& decode,
                    const std::string& directory) {
  const ArchiveHooks& hooks = archive.Hooks;
  if (hooks.ShowMember) hooks.ShowMember(member.Method, member.Name);

  // A copy, so that the computed CRC can be given to the Error hook without changing the walker's
  // member.
  ArchiveMember reported = member;
  uint16_t status = SupportOf(archive, member);
  // The tests run in order and the first failure is kept; no file is created unless all pass. An
  // empty directory is refused because the path would then start at the root.
  if (status == kArchiveOk && directory.empty()) status = kArchiveCannotCreate;
  if (status == kArchiveOk && !RoomFor(directory, member.Size)) status = kArchiveDiskFull;
  if (status == kArchiveOk) {
    const std::string path = directory + "/" + member.Name;
    MemberOutput output;
    output.File = CreateMemberFile(path);
    output.Declared = member.Size;
    output.Kind = archive.Kind == ArchiveKind::Lzh ? CrcKind::Crc16 : CrcKind::Crc32;
    output.Hooks = &hooks;
    if (output.File < 0) {
      status = kArchiveCannotCreate;
    } else {
      status = decode(output);
      // The most basic failure wins: the decoder's status, then the output's, then a wrong length,
      // and only then the CRC. A member cut short is therefore reported as damaged, not as a bad
      // CRC.
      if (status == kArchiveOk && output.Status != kArchiveOk) status = output.Status;
      if (status == kArchiveOk && output.Written != output.Declared) status = kArchiveDamaged;
      if (status == kArchiveOk && output.Crc != member.Crc) status = kArchiveBadCrc;
      if (status == kArchiveOk || status == kArchiveBadCrc) {
        timespec times[2] = {MemberTime(member), MemberTime(member)};
        futimens(output.File, times);
      }
      // Closing can reveal a write error that came late, but it must not hide an earlier status.
      if (close(output.File) != 0 && status == kArchiveOk) status = kArchiveWriteError;
      // A member that failed is not left half-written; one with a bad CRC is
      // kept for the caller to read as it came out.
      if (status != kArchiveOk && status != kArchiveBadCrc) unlink(path.c_str());
    }
    reported.ComputedCrc = output.Crc;
  }

  // The hook is called for successful members too. When it returns true, a failure counts as
  // handled and the walk goes on to the next member.
  if (hooks.Error && hooks.Error(reported, member.Name, status)) return kArchiveOk;
  return status;
}

uint16_t Walk(Archive& archive, const MemberVisit& visit) {
  switch (archive.Kind) {
    case ArchiveKind::Zip: return WalkZipMembers(archive, visit);
    case ArchiveKind::Lzh: return WalkLzhMembers(archive, visit);
    case ArchiveKind::Arj: return WalkArjMembers(archive, visit);
  }
  return kArchiveDamaged;
}

uint16_t OpenKind(Archive& archive) {
  switch (archive.Kind) {
    case ArchiveKind::Zip: return OpenZip(archive);
    case ArchiveKind::Lzh: return OpenLzh(archive);
    case ArchiveKind::Arj: return OpenArj(archive);
  }
  return kArchiveDamaged;
}

// kWalkFinished is only a signal between visitor and walker, so it becomes Ok before it is stored
// or returned.
uint16_t Finish(Archive& archive, uint16_t status) {
  if (status == kWalkFinished) status = kArchiveOk;
  archive.Status = status;
  return status;
}

}  // namespace

uint16_t OpenArchive(Archive& archive, ArchiveKind kind, const std::string& path) {
  // An Archive can be opened again while still in use; closing first keeps the earlier file from
  // leaking.
  CloseArchive(archive);
  archive.Kind = kind;
  archive.Path = path;
  archive.File = std::fopen(AccessPath(path).c_str(), "rb");
  if (archive.File == nullptr) return archive.Status = FileErrorStatus(errno);
  struct stat info;
  // On Linux fopen can succeed on a directory in read mode, so the type is checked on the open
  // file.
  if (fstat(fileno(archive.File), &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseArchive(archive);
    return archive.Status = kArchiveFileNotFound;
  }
  archive.FileSize = static_cast<uint64_t>(info.st_size);
  uint16_t status = OpenKind(archive);
  // After a failure File is null, which makes later list and extract calls return
  // kArchiveFileNotFound.
  if (status != kArchiveOk) CloseArchive(archive);
  return archive.Status = status;
}

void SetArchiveHooks(Archive& archive, ArchiveHooks hooks) { archive.Hooks = std::move(hooks); }

uint16_t ListMembers(Archive& archive, std::string_view masks, std::vector<ArchiveMember>& members) {
  members.clear();
  if (archive.File == nullptr) return archive.Status = kArchiveFileNotFound;
  // The visitor never stops the walk. If the walk itself fails, the members found up to then stay
  // in the list.
  uint16_t status = Walk(archive, [&](const ArchiveMember& member, const MemberDecoder&) {
    if (MatchesAnyMask(masks, member.Name)) members.push_back(member);
    return kArchiveOk;
  });
  return Finish(archive, status);
}

uint16_t ExtractMembers(Archive& archive, std::string_view masks, const std::string& directory) {
  if (archive.File == nullptr) return archive.Status = kArchiveFileNotFound;
  if (archive.Hooks.ShowArchive) archive.Hooks.ShowArchive(archive.Path);
  bool matched = false;
  uint16_t status = Walk(archive, [&](const ArchiveMember& member, const MemberDecoder& decode) {
    if (!MatchesAnyMask(masks, member.Name)) return kArchiveOk;
    matched = true;
    return ExtractOne(archive, member, decode, directory);
  });
  // A missing match is reported only when the walk had no failure of its own.
  if (status == kArchiveOk && !matched) status = kArchiveNoMatch;
  return Finish(archive, status);
}

uint16_t ExtractMemberAt(Archive& archive, uint32_t position, std::string_view name, const std::string& directory) {
  if (archive.File == nullptr) return archive.Status = kArchiveFileNotFound;
  if (archive.Hooks.ShowArchive) archive.Hooks.ShowArchive(archive.Path);
  bool matched = false;
  uint16_t status = Walk(archive, [&](const ArchiveMember& member, const MemberDecoder& decode) {
    // This relies on members arriving in rising position. For position 500, members at 0 and 300
    // are passed over, the one at 500 must also have the given name, and one at 700 ends the
    // search.
    if (member.Position < position) return kArchiveOk;
    if (member.Position > position || member.Name != name) return kWalkFinished;
    matched = true;
    uint16_t result = ExtractOne(archive, member, decode, directory);
    // Success also ends the walk, so no later member is visited.
    return result == kArchiveOk ? kWalkFinished : result;
  });
  if ((status == kArchiveOk || status == kWalkFinished) && !matched) status = kArchiveNoMatch;
  return Finish(archive, status);
}

void CloseArchive(Archive& archive) {
  if (archive.File != nullptr) std::fclose(archive.File);
  // Cleared so that a second close does nothing.
  archive.File = nullptr;
}

// Masks are separated by spaces and one match is enough. Doubled spaces give empty masks, which
// are skipped, and an empty list matches nothing.
bool MatchesAnyMask(std::string_view masks, std::string_view name) {
  size_t at = 0;
  while (at < masks.size()) {
    size_t end = masks.find(' ', at);
    if (end == std::string_view::npos) end = masks.size();
    std::string_view mask = masks.substr(at, end - at);
    if (!mask.empty() && WildcardMatch(mask, name)) return true;
    at = end + 1;
  }
  return false;
}

// Keeps what follows the last slash, backslash or colon: "C:ART\PIC.TGA" becomes "PIC.TGA". The
// result is empty when no usable file name remains, as for "ART/" or "..".
std::string BareMemberName(std::string_view storedName) {
  size_t cut = storedName.find_last_of("/\\:");
  std::string_view bare = cut == std::string_view::npos ? storedName : storedName.substr(cut + 1);
  if (bare.empty() || bare == "." || bare == ".." || bare.size() > 255) return {};
  for (char c : bare)
    if (c == '\0') return {};
  return std::string(bare);
}
