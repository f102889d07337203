#include "input/reader_dispatch.h"

#include <array>
#include <cerrno>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/ani_reader.h"
#include "input/bmp_reader.h"
#include "input/flic_reader.h"
#include "input/gif_reader.h"
#include "input/pcx_reader.h"
#include "input/reader_state.h"
#include "input/targa_reader.h"

namespace {

constexpr uint64_t kEmptyFileSize = 128;  // a picture file this small holds no picture
constexpr uint64_t kEmptyTextSize = 0;    // a text picture needs one character
constexpr size_t kImgWidthOffset = 0;     // IMG header: big-endian words
constexpr size_t kImgHeightOffset = 2;
constexpr size_t kImgHeaderBytes = 10;
constexpr size_t kAniWidthOffset = 12;    // ANI header: little-endian words
constexpr size_t kAniHeightOffset = 14;
constexpr size_t kAniHeaderBytes = 26;

// IMG and ANI pictures have no size reader of their own: their headers
// hold the size at fixed offsets, so it is taken from there.
PictureShape ReadImgSize() {
  std::array<uint8_t, kImgHeaderBytes> header{};
  ReadBuffered(header.data(), header.size());
  return {(header[kImgWidthOffset] << 8) | header[kImgWidthOffset + 1],
          (header[kImgHeightOffset] << 8) | header[kImgHeightOffset + 1], false};
}

PictureShape ReadAniSize() {
  std::array<uint8_t, kAniHeaderBytes> header{};
  ReadBuffered(header.data(), header.size());
  return {header[kAniWidthOffset] | (header[kAniWidthOffset + 1] << 8),
          header[kAniHeightOffset] | (header[kAniHeightOffset + 1] << 8), false};
}

// The readers of these kinds come later; until then their pictures end the
// run with a clear message.
[[noreturn]] void NoReaderYet(const std::string& shortName) {
  FatalError("Pictures like " + shortName + " cannot be read yet.");
}

}  // namespace

PictureNames NamesOf(const InputEntry& entry, const std::string& extracted) {
  if (entry.Location != EntryLocation::PlainFile) return {entry.MemberName, extracted};
  return {entry.FileName, entry.Directory + entry.FileName};
}

void OpenPictureFile(const InputEntry& entry, const PictureNames& names) {
  // A missing file counts as empty; one that is there but cannot be opened
  // (no permission) is reported with its reason and path.
  uint64_t size = 0;
  if (OpenInputFile(names.OpenName)) size = InputFileSize();
  else if (errno != ENOENT && errno != ENOTDIR) ExitOnSystemError(false, names.OpenName);
  const uint64_t emptySize = entry.Kind == FileKind::Text ? kEmptyTextSize : kEmptyFileSize;
  if (size <= emptySize) {
    CloseInputFile();
    FatalError(names.ShortName + " is empty.");
  }
}

PictureRead ReadPictureOfKind(const InputEntry& entry, const std::string& shortName, PictureBuffer& buffer) {
  switch (entry.Kind) {
    case FileKind::Targa: return ReadTarga(shortName, buffer);
    case FileKind::Gif:   return ReadGif(shortName, buffer);
    case FileKind::Flic:  return ReadFlicFrame(shortName, entry.Frame, buffer);
    case FileKind::Ani:   return ReadAniFrame(shortName, entry.Frame, buffer);
    case FileKind::Pcx:   return ReadPcx(shortName, buffer);
    case FileKind::Dib:
    case FileKind::Bmp:   return ReadBmp(shortName, buffer);
    default:              NoReaderYet(shortName);
  }
}

PictureShape ReadPictureSizeOfKind(const InputEntry& entry, const std::string& shortName) {
  switch (entry.Kind) {
    case FileKind::Targa: return ReadTargaSize(shortName);
    case FileKind::Gif:   return ReadGifSize(shortName);
    case FileKind::Flic:  return ReadFlicSize(shortName);
    case FileKind::Pcx:   return ReadPcxSize(shortName);
    case FileKind::Dib:
    case FileKind::Bmp:   return ReadBmpSize(shortName);
    case FileKind::Img:   return ReadImgSize();
    case FileKind::Ani:   return ReadAniSize();
    default:              NoReaderYet(shortName);
  }
}
