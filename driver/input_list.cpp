// The small operations on the layer table and on a group's list.
#include "driver/input_list.h"

#include <algorithm>
#include <string>

#include "core/fatal_error.h"
#include "core/file_names.h"
#include "core/job_settings.h"

std::string MemberMask;

namespace {

struct ExtensionKind {
  std::string_view Extension;
  FileKind Kind;
};

// Tried in this order; "FL" stands for every extension that begins with it.
constexpr ExtensionKind kExtensionKinds[] = {
    {"GIF", FileKind::Gif},   {"IMG", FileKind::Img},       {"PCX", FileKind::Pcx}, {"LBM", FileKind::Ilbm},
    {"IFF", FileKind::Ilbm},  {"ILB", FileKind::Ilbm},      {"RLE", FileKind::MindImage},
    {"FL", FileKind::Flic},   {"VAN", FileKind::Van},       {"DIB", FileKind::Dib}, {"BMP", FileKind::Bmp},
    {"TXT", FileKind::Text},  {"SIG", FileKind::Text},      {"ANI", FileKind::Ani},
    {"PNG", FileKind::Png},
    // Extensions are cut to three letters: "JPE" is .JPEG (and .JPE), "JFI" .JFIF.
    {"JPG", FileKind::Jpeg},  {"JPE", FileKind::Jpeg},      {"JFI", FileKind::Jpeg},
};

// The name an entry sorts by: the member's for archive members.
const std::string& SortName(const InputEntry& entry) {
  return entry.Location == EntryLocation::PlainFile ? entry.FileName : entry.MemberName;
}

}  // namespace

void NewLayer() {
  if (JobSettings.CurrentLayer >= kMaxLayers) FatalError("No more than 100 layers allowed.");
  Layers.resize(JobSettings.CurrentLayer + 1u);
  Layers[JobSettings.CurrentLayer] = Layer{};
  NewGroup();
}

void NewGroup() {
  Layer& layer = CurrentLayerRecord();
  if (layer.LastGroup >= kMaxChannelGroups) FatalError("No more than four channel groups per layer allowed.");
  layer.Groups[layer.LastGroup] = ChannelGroup{};
}

FileKind FileKindOf(std::string_view name) {
  std::string extension = UpperCase(ExtensionOf(name));
  for (const ExtensionKind& row : kExtensionKinds) {
    if (row.Extension.size() == 2 ? extension.starts_with(row.Extension) : extension == row.Extension)
      return row.Kind;
  }
  return FileKind::Targa;
}

// Whole names are compared (the old key of 8 characters was a whole base
// name there); upper-cased, as the old file system held them. Equal names
// keep the order in which they were found.
bool NameBefore(const InputEntry& newEntry, const InputEntry& existing) {
  std::string newName = UpperCase(SortName(newEntry));
  std::string existingName = UpperCase(SortName(existing));
  return JobSettings.SortAscending ? newName < existingName : existingName < newName;
}

void AppendRepeats(int32_t count) {
  ChannelGroup& group = LastGroupRecord();
  if (group.EntryList.empty()) return;
  InputEntry repeat;
  repeat.Location = EntryLocation::PlainFile;
  repeat.Kind = FileKind::Repeat;
  for (int32_t i = 0; i < count; ++i) {
    group.EntryList.push_back(repeat);
    ++group.PictureCount;
  }
}
