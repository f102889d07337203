#include "input/reader_dispatch.h"

#include <array>
#include <cerrno>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/ani_reader.h"
#include "input/bmp_reader.h"
#include "input/flic_reader.h"
#include "input/gif_frames.h"
#include "input/gif_reader.h"
#include "input/ilbm_reader.h"
#include "input/img_reader.h"
#include "input/jpeg_reader.h"
#include "input/mind_image_reader.h"
#include "input/pcx_reader.h"
#include "input/png_reader.h"
#include "input/reader_state.h"
#include "input/targa_reader.h"
#include "input/text_picture_reader.h"
#include "input/van_reader.h"
#include "input/video_reader.h"

namespace {

constexpr size_t kAniWidthOffset = 12;    // ANI header: little-endian words
constexpr size_t kAniHeightOffset = 14;
constexpr size_t kAniHeaderBytes = 26;

// ANI pictures have no size reader of their own: the header holds the size
// at fixed offsets, so it is taken from there.
PictureShape ReadAniSize(const std::string& fileName) {
  std::array<uint8_t, kAniHeaderBytes> header{};
  ReadPictureBytes(fileName, header.data(), header.size());
  return {header[kAniWidthOffset] | (header[kAniWidthOffset + 1] << 8),
          header[kAniHeightOffset] | (header[kAniHeightOffset + 1] << 8), false};
}

// Text pictures are drawn with the font and ink of the group being loaded.
TextStyle CurrentTextStyle() {
  const Layer& layer = CurrentLayerRecord();
  const ChannelGroup& group = layer.Groups[layer.CurrentGroup];
  return {group.TextFont, group.TextColour};
}

}  // namespace

PictureNames NamesOf(const InputEntry& entry, const std::string& extracted) {
  if (entry.Location != EntryLocation::PlainFile) return {entry.MemberName, extracted};
  return {entry.FileName, entry.Directory + entry.FileName};
}

void OpenPictureFile(const PictureNames& names) {
  // A missing file counts as empty; one that is there but cannot be opened
  // (no permission) is reported with its reason and path.
  uint64_t size = 0;
  if (OpenInputFile(names.OpenName)) size = InputFileSize();
  else if (errno != ENOENT && errno != ENOTDIR) ExitOnSystemError(false, names.OpenName);
  // Only a file of no bytes is empty: a whole picture fits in a few dozen
  // bytes, and each reader checks that the file holds what its header needs.
  if (size == 0) {
    CloseInputFile();
    FatalError(names.ShortName + " is empty.");
  }
}

PictureRead ReadPictureOfKind(ReaderContext& context, const InputEntry& entry, const std::string& shortName,
                              PictureBuffer& buffer) {
  InputColours& palette = context.Palette;
  switch (entry.Kind) {
    case FileKind::Targa:     return ReadTarga(shortName, buffer, palette);
    case FileKind::Gif:       return ReadGif(shortName, buffer, palette);
    case FileKind::GifFrame:  return ReadGifFrame(shortName, entry.Frame, buffer, context.GifFrames, palette);
    case FileKind::Flic:      return ReadFlicFrame(shortName, entry.Frame, buffer, context.Flic, palette);
    case FileKind::Ani:       return ReadAniFrame(shortName, entry.Frame, buffer);
    case FileKind::Pcx:       return ReadPcx(shortName, buffer, palette);
    case FileKind::Ilbm:      return ReadIlbm(shortName, buffer);
    case FileKind::MindImage: return ReadMindImage(shortName, buffer, palette);
    case FileKind::Img:       return ReadImg(shortName, buffer);
    case FileKind::Dib:
    case FileKind::Bmp:       return ReadBmp(shortName, buffer, palette);
    case FileKind::Van:       return ReadVanFrame(shortName, entry.Frame, buffer, palette);
    case FileKind::Png:       return ReadPng(shortName, buffer, palette);
    case FileKind::Jpeg:      return ReadJpeg(shortName, buffer);
    case FileKind::Video:     return ReadVideoFrame(shortName, entry.Frame, buffer, context.Video);
    case FileKind::Text:      return ReadTextPicture(CurrentTextStyle(), buffer);
    case FileKind::Repeat:    break;
  }
  // A repeat entry has no file: scheduling replaces it by the picture before it.
  FatalError("Pictures like " + shortName + " cannot be read.");
}

PictureShape ReadPictureSizeOfKind(ReaderContext& context, const InputEntry& entry, const std::string& shortName) {
  switch (entry.Kind) {
    case FileKind::Targa:     return ReadTargaSize(shortName);
    case FileKind::Gif:
    case FileKind::GifFrame:  return ReadGifSize(shortName, context.Palette);
    case FileKind::Flic:      return ReadFlicSize(shortName);
    case FileKind::Pcx:       return ReadPcxSize(shortName);
    case FileKind::Ilbm:      return ReadIlbmSize(shortName);
    case FileKind::MindImage: return ReadMindImageSize(shortName);
    case FileKind::Img:       return ReadImgSize(shortName);
    case FileKind::Dib:
    case FileKind::Bmp:       return ReadBmpSize(shortName);
    case FileKind::Van:       return ReadVanSize(shortName);
    case FileKind::Ani:       return ReadAniSize(shortName);
    case FileKind::Png:       return ReadPngSize(shortName);
    case FileKind::Jpeg:      return ReadJpegSize(shortName);
    case FileKind::Video:     return ReadVideoSize(shortName, context.Video);
    case FileKind::Text:      return ReadTextPictureSize(CurrentTextStyle());
    case FileKind::Repeat:    break;
  }
  FatalError("Pictures like " + shortName + " cannot be read.");
}
