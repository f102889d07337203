#include "input/archive_member.h"

#include <cstdio>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "platform/console.h"
#include "platform/process_end.h"
#include "platform/scratch.h"

namespace {

constexpr size_t kMaxShownName = 79;
constexpr uint16_t kStatusModulus = 10000;  // codes may come with 10000 added
constexpr int kStoppedExitCode = 0;         // a stop asked for is no error

std::string Hex(uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// What the loud hooks left on the console, for the lines after them.
struct ExtractionLine {
  bool MemberShown = false;  // a member line with its percentage is open
  bool LineEnded = false;    // a report ended it already
  bool Written = false;      // the member's file was made by this extraction
};

ArchiveHooks HooksFor(ArchiveKind kind, ArchiveNoise noise, ExtractionLine& line) {
  ArchiveHooks hooks;
  hooks.Progress = [noise](uint32_t done, uint32_t total) {
    if (noise == ArchiveNoise::Loud) ProgressUpdate(done, total);
    return true;
  };
  if (noise == ArchiveNoise::Loud) {
    hooks.ShowMember = [kind, &line](uint16_t method, const std::string& name) {
      ConsoleWrite(" " + ArchiveMethodWord(kind, method) + " " + name.substr(0, kMaxShownName) + ", ");
      ProgressStart(WhenQuiet::Shown);
      line.MemberShown = true;
    };
  }
  // A report stands on a line of its own, under the member's line.
  hooks.Error = [kind, &line](const ArchiveMember& member, const std::string&, uint16_t status) {
    // Only these leave a file that this extraction made; after any other
    // status a file of the name is not ours to read or delete.
    line.Written = status % kStatusModulus == kArchiveOk || status % kStatusModulus == kArchiveBadCrc;
    std::string report = ArchiveErrorReport(kind, member, status % kStatusModulus);
    if (!report.empty()) {
      if (line.MemberShown) {
        ConsoleWriteLine();
        BeginStatusLine(WhenQuiet::Shown);
        ConsoleWrite(" ");
        line.LineEnded = true;
      }
      ConsoleWriteLine(report);
    }
    switch (status % kStatusModulus) {
      case kArchiveOk:
      case kArchiveUnknownMethod:
      case kArchiveEncrypted:
      case kArchiveBadCrc:
      case kArchiveCannotCreate:
        return true;
      default:
        return false;
    }
  };
  return hooks;
}

}  // namespace

ArchiveKind ArchiveKindOf(const InputEntry& entry) {
  switch (entry.Location) {
    case EntryLocation::LzhMember: return ArchiveKind::Lzh;
    case EntryLocation::ArjMember: return ArchiveKind::Arj;
    default: return ArchiveKind::Zip;
  }
}

std::string ArchiveMethodWord(ArchiveKind kind, uint16_t method) {
  if (kind == ArchiveKind::Lzh) {
    switch (method) {
      case '0': return "Extracting";
      case '1':
      case '5': return "Melting";
      default:  return "";
    }
  }
  if (kind == ArchiveKind::Arj) {
    switch (method) {
      case 0: return "Extracting";
      case 1:
      case 2:
      case 3:
      case 4: return "Expanding";
      default: return "";
    }
  }
  switch (method) {
    case 0: return "Extracting";
    case 1: return "UnShrinking";
    case 2:
    case 3:
    case 4:
    case 5: return "Expanding";
    case 6: return "Exploding";
    case 8: return "Inflating";
    default: return "";
  }
}

std::string ArchiveErrorReport(ArchiveKind kind, const ArchiveMember& member, uint16_t status) {
  switch (status) {
    case kArchiveUnknownMethod: return "Unknown compression method used";
    case kArchiveEncrypted:
      return kind == ArchiveKind::Lzh ? "" : "Cannot extract encrypted file";
    case kArchiveBadCrc: {
      int digits = kind == ArchiveKind::Lzh ? 4 : 8;
      return "CRC error: Is " + Hex(member.ComputedCrc, digits) + ", should be " + Hex(member.Crc, digits);
    }
    case kArchiveCannotCreate: return "Cannot create output file";
    default: return "";
  }
}

std::string ArchiveStatusLine(ArchiveKind kind, uint16_t status, const std::string& path) {
  switch (status % kStatusModulus) {
    case kArchiveOk: return "";
    case 3: return "Path not found";
    case kArchiveNoMemory: return "Insufficient memory";
    case 15: return "Invalid drive";
    case kArchiveDiskFull: return "Disk full";
    case 152: return "Drive not ready";
    case kArchiveStopped: return "^C";
    case kArchiveNoMatch: return "No matching file(s) found in " + path;
    case kArchiveDamaged:
      switch (kind) {
        case ArchiveKind::Lzh: return "Bad LZH file format";
        case ArchiveKind::Arj: return "Bad ARJ file format";
        default: return "Bad ZIP file format";
      }
    case kArchiveMultiVolume: return path + " is one volume of a multi-volume archive";
    default: return "I/O error " + std::to_string(status);
  }
}

std::string ExtractEntryMember(const InputEntry& entry, ArchiveNoise noise) {
  const bool loud = noise == ArchiveNoise::Loud;
  const ArchiveKind kind = ArchiveKindOf(entry);
  const std::string path = entry.Directory + entry.FileName;
  if (loud) BeginStatusLine(WhenQuiet::Shown);

  Archive archive;
  uint16_t status = OpenArchive(archive, kind, path);
  if (status != kArchiveOk) {
    if (kind == ArchiveKind::Zip && status % kStatusModulus == kArchiveNotZip)
      EndRunWithMessage(path + " is not a valid ZIP file");
    EndRunWithMessage("Unable to open " + path);
  }
  ExtractionLine line;
  SetArchiveHooks(archive, HooksFor(kind, noise, line));
  // The scratch path also puts the name on the list of files removed
  // whatever ends the run.
  const std::string extracted = ScratchPath(entry.MemberName);
  status = ExtractMemberAt(archive, entry.MemberPosition, entry.MemberName, ScratchDirectory());
  CloseArchive(archive);

  const uint16_t reduced = status % kStatusModulus;
  if (reduced == kArchiveOk || reduced == kArchiveNoMatch) {
    if (reduced == kArchiveNoMatch) ConsoleWriteError(ArchiveStatusLine(kind, status, path) + "\n");
    if (loud && line.MemberShown && !line.LineEnded) ProgressDone(WhenQuiet::Shown);
    if (loud) ConsoleFlush();
    return line.Written ? extracted : std::string();
  }
  // A member that failed was deleted by the extractor; a file of its name
  // that is still there is not ours.
  if (line.MemberShown && !line.LineEnded) ConsoleWriteLine();
  if (reduced == kArchiveStopped) {
    ConsoleWriteLine(ArchiveStatusLine(kind, status, path));
    EndProcess(kStoppedExitCode);
  }
  EndRunWithMessage(ArchiveStatusLine(kind, status, path));
}

void RemoveExtractedMember(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}
