#include "input/picture_size.h"

#include <array>
#include <string>

#include "driver/fatal_error.h"
#include "driver/input_buffer.h"
#include "driver/input_list.h"
#include "driver/job_settings.h"
#include "input/reader_state.h"
#include "input/targa_reader.h"

namespace {

constexpr uint64_t kEmptyFileSize = 128;  // a picture file this small holds no picture
constexpr size_t kImgWidthOffset = 0;     // IMG header: big-endian words
constexpr size_t kImgHeightOffset = 2;
constexpr size_t kImgHeaderBytes = 10;
constexpr size_t kAniWidthOffset = 12;    // ANI header: little-endian words
constexpr size_t kAniHeightOffset = 14;
constexpr size_t kAniHeaderBytes = 26;

// IMG and ANI pictures have no size reader of their own: their headers
// hold the size at fixed offsets, so it is taken from there.
void ReadImgSize() {
  std::array<uint8_t, kImgHeaderBytes> header{};
  ReadBuffered(header.data(), header.size());
  LastPictureWidth = (header[kImgWidthOffset] << 8) | header[kImgWidthOffset + 1];
  LastPictureHeight = (header[kImgHeightOffset] << 8) | header[kImgHeightOffset + 1];
}

void ReadAniSize() {
  std::array<uint8_t, kAniHeaderBytes> header{};
  ReadBuffered(header.data(), header.size());
  LastPictureWidth = header[kAniWidthOffset] | (header[kAniWidthOffset + 1] << 8);
  LastPictureHeight = header[kAniHeightOffset] | (header[kAniHeightOffset + 1] << 8);
}

// The readers of these kinds come later; until then their pictures end the
// run with a clear message.
[[noreturn]] void NoSizeReaderYet(const InputEntry& entry) {
  FatalError("Pictures like " + entry.FileName + " cannot be read yet.");
}

}  // namespace

void ReadPictureSize(uint32_t index) {
  Layer& layer = CurrentLayerRecord();
  const InputEntry& entry = layer.Groups[layer.CurrentGroup].Entries[index];
  if (entry.Location != EntryLocation::PlainFile) FatalError("Archives are not supported yet.");

  // A file that cannot be opened counts as empty.
  uint64_t size = OpenInputFile(entry.Directory + entry.FileName) ? InputFileSize() : 0;
  uint64_t emptySize = entry.Kind == FileKind::Text ? 0 : kEmptyFileSize;
  if (size <= emptySize) {
    CloseInputFile();
    FatalError(entry.FileName + " is empty.");
  }

  switch (entry.Kind) {
    case FileKind::Targa: ReadTargaSize(entry.FileName); break;
    case FileKind::Img: ReadImgSize(); break;
    case FileKind::Ani: ReadAniSize(); break;
    default: NoSizeReaderYet(entry);
  }
  CloseInputFile();
}
