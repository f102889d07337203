#include "output/still_file_name.h"

#include <cstdint>
#include <string_view>

#include "core/file_names.h"
#include "core/layers.h"
#include "core/job_settings.h"

namespace {

// Where a writer takes the name of the picture a frame was made from.
enum class OwnNameSource : uint8_t {
  StoredName,        // the group's current picture name as stored
  FileNamePart,      // the file-name part of that name
  FirstInputFile,    // the file name of the group's first input; one-frame runs only
};

struct StillWriterNaming {
  std::string_view Extension;
  uint8_t OwnKind;  // the FileKind code of the writer's own format
  OwnNameSource Source;
};

constexpr uint8_t kNoOwnKind = 0xFF;

// The own kind of TIFF, 2, is no input kind: TIFF inputs do not exist.
constexpr StillWriterNaming kStillWriters[] = {
    {"TGA", 0, OwnNameSource::StoredName},
    {"GIF", 1, OwnNameSource::FileNamePart},
    {"RLE", 5, OwnNameSource::StoredName},
    {"TIF", 2, OwnNameSource::StoredName},
    {"BMP", 8, OwnNameSource::StoredName},
    {"DIB", 7, OwnNameSource::StoredName},
    {"PCX", 3, OwnNameSource::FirstInputFile},
    {"PNG", 14, OwnNameSource::StoredName},
};

constexpr size_t kSourceNameLength = 64;   // "/FO": characters of the file-name part kept
constexpr size_t kOutNumberDigits = 5;     // OUT00000
constexpr size_t kStemLength = 4;          // PLAN0000
constexpr size_t kFrameNumberDigits = 4;

StillWriterNaming NamingOf(const std::string& extension) {
  for (const StillWriterNaming& naming : kStillWriters)
    if (naming.Extension == extension) return naming;
  return {extension, kNoOwnKind, OwnNameSource::StoredName};
}

bool IsAnimationKind(FileKind kind) {
  return kind == FileKind::Flic || kind == FileKind::Van || kind == FileKind::Ani || kind == FileKind::GifFrame ||
         kind == FileKind::Video;
}

// The text up to and including the last directory separator.
std::string DirectoryPart(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

// A run that only converts pictures one by one, so each frame may keep its
// picture's name without overwriting the picture.
bool KeepsOwnName(const StillWriterNaming& naming) {
  if (!JobSettings.OutputName.empty() || Layers.size() != 1) return false;
  const Layer& layer = Layers[0];
  if (layer.LastGroup != 0) return false;
  const ChannelGroup& group = layer.Groups[0];
  if (group.PicturesPerFrame > 1 || group.Entries.empty()) return false;
  const FileKind kind = group.Entries[0].Kind;
  if (static_cast<uint8_t>(kind) == naming.OwnKind || IsAnimationKind(kind)) return false;
  return naming.Source != OwnNameSource::FirstInputFile || JobSettings.OutputFrameCount == 1;
}

std::string OwnName(const StillWriterNaming& naming, const FrameNames& names) {
  const ChannelGroup& group = Layers[0].Groups[0];
  switch (naming.Source) {
    case OwnNameSource::StoredName:     return names.FirstGroup;
    case OwnNameSource::FileNamePart:   return JustFileName(names.FirstGroup);
    case OwnNameSource::FirstInputFile: return JustFileName(group.Entries[0].FileName);
  }
  return names.FirstGroup;
}

std::string SourceName(const FrameNames& names) {
  return JustFileName(names.SourceGroup).substr(0, kSourceNameLength);
}

// A name for frame `index` of many made from the output name. Its extension
// is dropped first: every frame of "AB.TGA" would otherwise be "AB.TGA".
std::string NumberedName(const std::string& outputName, uint32_t index) {
  std::string stem = JustFileName(outputName);
  if (!ExtensionOf(stem).empty() || (!stem.empty() && stem.back() == '.')) stem.resize(stem.rfind('.'));
  stem = PadRight(stem.substr(0, kStemLength), '0', kStemLength);
  return DirectoryPart(outputName) + stem + PadLeft(std::to_string(index), '0', kFrameNumberDigits);
}

}  // namespace

std::string StillFileName(const std::string& extension, uint32_t frameIndex, const FrameNames& names) {
  const StillWriterNaming naming = NamingOf(extension);
  const std::string& outputName = JobSettings.OutputName;
  std::string name;
  if (KeepsOwnName(naming)) {
    name = OwnName(naming, names);
  } else if (outputName.empty() && JobSettings.KeepSourceName) {
    name = SourceName(names);
  } else if (outputName.empty()) {
    name = "OUT" + PadLeft(std::to_string(frameIndex), '0', kOutNumberDigits);
  } else if (JobSettings.OutputFrameCount == 1) {
    name = outputName;
  } else {
    name = NumberedName(outputName, frameIndex);
  }
  name = ForceExtension(name, extension);
  return DirectoryPart(name) + UpperCase(JustFileName(name));
}
