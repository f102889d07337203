// The archive extractor: ZIP archives (stored, shrunk, reduced, imploded,
// deflated members), LZH archives (lh0, lh1, lh5 members) and ARJ archives
// (methods 0 to 4). An archive is
// opened, its members listed or extracted one by one through hooks, and
// closed again. Members are written only into a directory the caller names,
// under their bare names, never beyond their declared size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ArchiveKind : uint8_t { Lzh = 0, Zip = 1, Arj = 2 };

// Status codes. 2 to 162 are operating-system and file errors of that number.
inline constexpr uint16_t kArchiveOk = 0;
inline constexpr uint16_t kArchiveFileNotFound = 2;
inline constexpr uint16_t kArchiveAccessDenied = 5;
inline constexpr uint16_t kArchiveNoMemory = 8;
inline constexpr uint16_t kArchiveReadError = 100;  // read beyond the end of the file
inline constexpr uint16_t kArchiveDiskFull = 101;
inline constexpr uint16_t kArchiveWriteError = 160;
inline constexpr uint16_t kArchiveReadFault = 161;
inline constexpr uint16_t kArchiveStopped = 2926;  // the progress hook asked to stop
inline constexpr uint16_t kArchiveNoMatch = 9906;
inline constexpr uint16_t kArchiveUnknownMethod = 9960;
inline constexpr uint16_t kArchiveEncrypted = 9961;
inline constexpr uint16_t kArchiveBadCrc = 9962;
inline constexpr uint16_t kArchiveCannotCreate = 9963;
inline constexpr uint16_t kArchiveDamaged = 9964;
inline constexpr uint16_t kArchiveNotLzh = 9965;
inline constexpr uint16_t kArchiveNotZip = 9966;
inline constexpr uint16_t kArchiveNotArj = 9967;
inline constexpr uint16_t kArchiveMultiVolume = 9968;  // ARJ: one volume of several

// One member as its headers describe it.
struct ArchiveMember {
  std::string StoredName;    // as stored, directory part included
  std::string Name;          // the bare name: what masks match and the file is called
  uint16_t Method = 0;       // ZIP, ARJ: the method number; LZH: the mark's character ('5' for "-lh5-")
  std::string MethodMark;    // LZH: the whole mark, "-lh5-"
  uint32_t CompressedSize = 0;
  uint32_t Size = 0;         // bytes once extracted
  uint32_t Crc = 0;          // ZIP, ARJ: CRC-32; LZH: CRC-16
  uint16_t DosDate = 0;
  uint16_t DosTime = 0;
  int64_t ModifiedTime = -1; // LZH, ARJ from Unix: seconds since 1970 (else the DOS fields)
  uint16_t Flags = 0;        // ZIP general-purpose bits; ARJ: the header's flags
  uint16_t VersionNeeded = 0;
  uint64_t HeaderOffset = 0; // ZIP: where its local header starts; ARJ: where its data starts
  uint32_t Position = 0;     // 0-based index among the archive's members, in archive order
  uint32_t ComputedCrc = 0;  // for the error hook: the CRC of the bytes written
};

// Any hook may be empty. An empty error hook stops at the first failure.
struct ArchiveHooks {
  std::function<void(const std::string& archivePath)> ShowArchive;
  std::function<void(uint16_t method, const std::string& outputName)> ShowMember;
  // After each block written; false stops the extraction (kArchiveStopped).
  std::function<bool(uint32_t done, uint32_t total)> Progress;
  // After each member with its status; true: reported, go on with status 0.
  std::function<bool(const ArchiveMember& member, const std::string& outputName, uint16_t status)> Error;
};

struct Archive {
  ArchiveKind Kind = ArchiveKind::Zip;
  std::string Path;
  std::FILE* File = nullptr;
  uint64_t FileSize = 0;
  uint64_t Start = 0;          // LZH, ARJ: first member header; ZIP: first byte of the central directory
  uint64_t DirectorySize = 0;  // ZIP: bytes of the central directory
  uint64_t OffsetShift = 0;    // ZIP: bytes before the archive proper (a leading program)
  uint32_t DirectoryEntries = 0;
  ArchiveHooks Hooks;
  uint16_t Status = kArchiveOk;
};

// kArchiveOk, kArchiveNotLzh / kArchiveNotZip / kArchiveNotArj, or a file
// error; for ARJ also kArchiveDamaged and kArchiveMultiVolume.
uint16_t OpenArchive(Archive& archive, ArchiveKind kind, const std::string& path);
void SetArchiveHooks(Archive& archive, ArchiveHooks hooks);
// The members whose bare names match any of the space-separated DOS masks
// ("*" and "?", case-insensitive), in archive order.
uint16_t ListMembers(Archive& archive, std::string_view masks, std::vector<ArchiveMember>& members);
// Extracts every member matching the masks into `directory`.
uint16_t ExtractMembers(Archive& archive, std::string_view masks, const std::string& directory);
// Extracts the one member at `position`, provided its bare name is `name`
// (compared exactly, never as a mask); kArchiveNoMatch otherwise.
uint16_t ExtractMemberAt(Archive& archive, uint32_t position, std::string_view name, const std::string& directory);
void CloseArchive(Archive& archive);
std::string ArchiveStatusText(uint16_t code);

// Matching against a list of masks (shared by every kind).
bool MatchesAnyMask(std::string_view masks, std::string_view name);
// The stored name without directory, drive or "..": empty when nothing that
// can name a file is left.
std::string BareMemberName(std::string_view storedName);
