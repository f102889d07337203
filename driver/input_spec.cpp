// One picture specification of the command line becomes entries of the
// current group: "ANIM.FLI:3,6" picks frames, "PICS.ZIP:*.GIF" picks archive
// members, a wildcard is expanded on disk, and the entries of one
// specification go in name order.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "driver/animation_frames.h"
#include "core/fatal_error.h"
#include "core/file_names.h"
#include "driver/input_list.h"
#include "driver/option_numbers.h"
#include "input/archive_member.h"
#include "input/frame_missing_message.h"
#include "platform/archive/archive.h"
#include "platform/files.h"

namespace {

// Marks of an animation followed by a frame range, tried in this order.
constexpr std::string_view kRangeMarks[] = {".FLI:", ".FLH:", ".FLT:", ".FLZ:", ".FLC:", ".ANI:", ".VAN:", ".GIF:",
                                            ".MP4:", ".M4V:", ".MOV:", ".MKV:", ".WEBM:", ".AVI:", ".MPG:",
                                            ".MPEG:", ".OGV:", ".FLV:", ".Y4M:", ".APNG:"};
constexpr std::string_view kArchiveMarks[] = {".ZIP:", ".LZH:", ".ARJ:"};
constexpr std::string_view kDefaultMemberMasks =
    "*.tga *.img *.gif *.pcx *.dib *.bmp *.png *.jpg *.jpeg *.jfif";
// Extensions of the files a specification may pick up; every one that begins
// with "FL" counts as well.
constexpr std::string_view kPictureExtensions[] = {"TGA", "GIF", "VAN", "IMG", "TXT", "SIG", "ANI", "PCX",
                                                   "LBM", "IFF", "ILB", "RLE", "DIB", "BMP", "ZIP", "LZH", "PNG",
                                                   "ARJ", "JPG", "JPE", "JFI"};
constexpr int32_t kLowestFrameNumber = 1;
constexpr int32_t kHighestFrameNumber = 65535;

// The picture specification in both spellings: upper-cased for matching, as
// typed for the file system and for messages. Upper-casing keeps every position.
struct Specification {
  std::string Upper;
  std::string Typed;

  void CutAt(size_t length) {
    Upper.resize(length);
    Typed.resize(length);
  }
  void Append(std::string_view text) {
    Upper += text;
    Typed += text;
  }
};

// Messages quote a specification as it was typed.
[[noreturn]] void IllegalFilename(const std::string& typed) { FatalError("Illegal filename: \"" + typed + "\"."); }

int32_t FrameNumber(std::string_view text, const std::string& wholeSpecification) {
  int32_t number = 0;
  if (ConvertInteger(text, number) != 0 || number < kLowestFrameNumber || number > kHighestFrameNumber)
    IllegalFilename(wholeSpecification);
  return number;
}

bool IsPictureExtension(const std::string& extension) {
  if (extension.starts_with("FL")) return true;
  for (std::string_view known : kPictureExtensions)
    if (extension == known) return true;
  return false;
}

bool IsArchiveExtension(const std::string& extension) {
  return extension == "ZIP" || extension == "LZH" || extension == "ARJ";
}

// The last path component has no "." (a "." in a directory such as "../"
// does not give the file an extension).
bool HasNoExtensionDot(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  size_t start = separator == std::string::npos ? 0 : separator + 1;
  return path.find('.', start) == std::string::npos;
}

// The members of an archive that match the member masks, in archive order.
// An archive that cannot be listed ends the run.
std::vector<ArchiveMember> ListArchiveMembers(const std::string& path, ArchiveKind kind) {
  std::vector<ArchiveMember> members;
  Archive archive;
  uint16_t status = OpenArchive(archive, kind, path);
  if (status == kArchiveOk) status = ListMembers(archive, MemberMask, members);
  CloseArchive(archive);
  if (status != kArchiveOk) EndRunWithMessage("Error: " + ArchiveStatusText(status));
  return members;
}

// An animation inside an archive counts the frames of its own header, read
// from a copy extracted for the purpose.
uint32_t FrameCountOf(const InputEntry& entry, const FoundFile& file, ReaderContext& readers) {
  if (entry.Location == EntryLocation::PlainFile) return AnimationFrameCount(file, entry.Kind, readers);
  const std::string extracted = ExtractEntryMember(entry, ArchiveNoise::Quiet);
  FoundFile member{extracted, entry.MemberName, FileSize(extracted).value_or(0), {}};
  uint32_t frames = AnimationFrameCount(member, entry.Kind, readers);
  RemoveExtractedMember(extracted);
  return frames;
}

bool IsAnimation(FileKind kind) {
  return kind == FileKind::Flic || kind == FileKind::Van || kind == FileKind::Ani || kind == FileKind::GifFrame ||
         kind == FileKind::Video;
}

// A GIF of more than one image is an animation. Its frames are counted once
// here, also for a range, whose frames must all be there. A file whose
// blocks show no image stays a picture, for the reader to say what is wrong.
uint32_t TakeGifFrames(InputEntry& entry, const FoundFile& file, int32_t first, int32_t last,
                       ReaderContext& readers) {
  const uint32_t frames = FrameCountOf(entry, file, readers);
  if (frames > 1) entry.Kind = FileKind::GifFrame;
  const int32_t asked = std::max(first, last);
  if (frames > 0 && asked > 0 && static_cast<uint32_t>(asked) > frames) {
    const std::string& name = entry.Location == EntryLocation::PlainFile ? file.Name : entry.MemberName;
    FatalError(FrameMissingMessage(name, frames, static_cast<uint32_t>(asked)));
  }
  return frames;
}

// A clip's frames are counted once here too, also for a range, whose frames
// must all be there.
uint32_t TakeVideoFrames(const InputEntry& entry, const FoundFile& file, int32_t first, int32_t last,
                         ReaderContext& readers) {
  const uint32_t frames = FrameCountOf(entry, file, readers);
  const int32_t asked = std::max(first, last);
  if (asked > 0 && static_cast<uint32_t>(asked) > frames) {
    const std::string& name = entry.Location == EntryLocation::PlainFile ? file.Name : entry.MemberName;
    FatalError(FrameMissingMessage(name, frames, static_cast<uint32_t>(asked)));
  }
  return frames;
}

// The entry, or all its frames, or the frames first to last (1-based; -1:
// all), into the group's pending list in name order.
void InsertEntryChain(InputEntry entry, const FoundFile& file, int32_t first, int32_t last, ReaderContext& readers) {
  std::vector<InputEntry> chain;
  uint32_t frames = 0;
  bool counted = false;
  if (entry.Kind == FileKind::Gif) {
    frames = TakeGifFrames(entry, file, first, last, readers);
    counted = true;
  } else if (entry.Kind == FileKind::Video) {
    frames = TakeVideoFrames(entry, file, first, last, readers);
    counted = true;
  }
  const bool animation = IsAnimation(entry.Kind);
  if (first >= 0) {
    // A picture that is no animation comes once per frame asked.
    for (int32_t frame = first - 1; frame <= last - 1; ++frame) {
      if (animation) entry.Frame = static_cast<uint32_t>(frame);
      chain.push_back(entry);
    }
  } else if (animation) {
    if (!counted) frames = FrameCountOf(entry, file, readers);
    chain.assign(frames, entry);
    for (uint32_t i = 0; i < frames; ++i) chain[i].Frame = i;
  } else {
    chain.push_back(entry);
  }
  if (chain.empty()) return;

  // The chain of an animation stays together, before the first entry it
  // sorts before. The list is in that order already, so the place is found
  // by halving.
  ChannelGroup& group = LastGroupRecord();
  auto position = std::upper_bound(group.PendingList.begin(), group.PendingList.end(), chain.front(), NameBefore);
  group.PendingList.insert(position, chain.begin(), chain.end());
  group.PictureCount += static_cast<uint32_t>(chain.size());
}

}  // namespace

void AddInputSpec(std::string_view specification, ReaderContext& readers) {
  Specification wanted{UpperCase(specification), std::string(specification)};
  const std::string whole = wanted.Typed;
  MemberMask.clear();
  int32_t first = -1;
  int32_t last = -1;

  for (std::string_view mark : kRangeMarks) {
    size_t found = wanted.Upper.find(mark);
    if (found == std::string::npos) continue;
    size_t colon = found + mark.size() - 1;
    if (colon + 1 < wanted.Upper.size()) {
      std::string range = wanted.Upper.substr(colon + 1);
      size_t comma = range.find(',');
      if (comma == std::string::npos) {
        first = last = FrameNumber(range, whole);
      } else {
        first = FrameNumber(std::string_view(range).substr(0, comma), whole);
        last = FrameNumber(std::string_view(range).substr(comma + 1), whole);
      }
      wanted.CutAt(colon);
    }
    break;
  }

  for (std::string_view mark : kArchiveMarks) {
    size_t found = wanted.Upper.find(mark);
    if (found == std::string::npos) continue;
    size_t colon = found + mark.size() - 1;
    if (colon + 1 < wanted.Upper.size()) {
      MemberMask = wanted.Upper.substr(colon + 1);
      if (MemberMask.find('.') == std::string::npos) MemberMask += ".TGA";
      wanted.CutAt(colon);
    }
    break;
  }
  if (MemberMask.empty()) MemberMask = kDefaultMemberMasks;

  if (HasNoExtensionDot(wanted.Upper)) wanted.Append(".TGA");

  std::vector<FoundFile> found = FindFiles(wanted.Typed);
  if (found.empty()) FatalError("No Input File[s] Matching \"" + wanted.Typed + "\" found.");

  ChannelGroup& group = LastGroupRecord();
  group.PendingList.clear();
  // A file named outright is one the user wants read: an extension no reader
  // takes is said so. A wildcard passes over such files.
  const bool namedOutright = !HasWildcards(wanted.Typed);
  for (const FoundFile& file : found) {
    if (!IsPictureExtension(UpperCase(ExtensionOf(file.Name))) && FileKindOf(file.Name) != FileKind::Video) {
      if (namedOutright) {
        FatalError(file.Path + ": ." + UpperCase(WholeExtensionOf(file.Name)) + " pictures cannot be read.");
      }
      continue;
    }
    AddFileEntries(file, first, last, readers);
  }
  group.EntryList.insert(group.EntryList.end(), group.PendingList.begin(), group.PendingList.end());
  group.PendingList.clear();
}

void AddFileEntries(const FoundFile& file, int32_t firstFrame, int32_t lastFrame, ReaderContext& readers) {
  InputEntry entry;
  entry.Directory = file.Path.substr(0, file.Path.size() - file.Name.size());
  entry.FileName = file.Name;
  entry.Location = EntryLocation::PlainFile;
  entry.Kind = FileKindOf(file.Name);
  entry.Frame = 0;

  const std::string extension = UpperCase(ExtensionOf(file.Name));
  if (!IsArchiveExtension(extension)) {
    InsertEntryChain(entry, file, firstFrame, lastFrame, readers);
    return;
  }
  entry.Location = extension == "LZH"   ? EntryLocation::LzhMember
                   : extension == "ARJ" ? EntryLocation::ArjMember
                                        : EntryLocation::ZipMember;
  for (const ArchiveMember& member : ListArchiveMembers(file.Path, ArchiveKindOf(entry))) {
    entry.MemberName = member.Name;
    entry.MemberPosition = member.Position;
    entry.Kind = FileKindOf(member.Name);
    InsertEntryChain(entry, file, firstFrame, lastFrame, readers);
  }
}
