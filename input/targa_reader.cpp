#include "input/targa_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/pixel_rows.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kColourMapPresent = 1;   // colour map type that means "a map follows"
constexpr uint8_t kRightToLeft = 0x10;     // descriptor bit 4: each stored row runs from the right edge
constexpr uint8_t kTopRowFirst = 0x20;     // descriptor bit 5: the first stored row is the top row
constexpr uint8_t kRunPacket = 0x80;       // packet header bit 7: one pixel repeated
constexpr uint8_t kPacketCountMask = 0x7F; // packet header: pixel count - 1
constexpr int kPacketMaxPixels = 128;
constexpr uint16_t kDefaultWidth = 320;    // a header with width and height 0
constexpr uint16_t kDefaultHeight = 200;

enum TargaImageType : uint8_t {
  kImageColourMapped = 1,
  kImageTrueColour = 2,
  kImageGrey = 3,
  kImageRunColourMapped = 9,
  kImageRunTrueColour = 10,
  kImageRunGrey = 11,
};

// The fixed header at offset 0, little-endian.
struct TargaHeader {
  uint8_t IdLength = 0;         // bytes of the image ID field after the header
  uint8_t ColourMapType = 0;
  uint8_t ImageType = 0;
  uint16_t FirstMapIndex = 0;   // palette index of the first stored map entry
  uint16_t MapLength = 0;       // map entries stored
  uint8_t MapEntryBits = 0;     // bits per map entry
  uint16_t Width = 0;           // pixels
  uint16_t Height = 0;          // rows
  uint8_t PixelDepth = 0;       // bits per stored pixel
  uint8_t Descriptor = 0;
};

// What one stored pixel becomes in the picture.
enum class StoredForm {
  kIndex,      // 1 byte copied: a palette index (or an undefined 8-bit true-colour pixel)
  kGrey,       // 1 byte g -> g, g, g, 255
  kGreyAlpha,  // grey byte g, alpha byte a -> g, g, g, a
  kWord15,     // 16-bit word, 5 bits per channel, bit 15 ignored -> 4 bytes
  kBgr,        // blue, green, red -> blue, green, red, 255
  kBgra,       // 4 bytes copied as stored
  kBgraRun,    // 4 bytes as stored, but alpha 0 makes the whole pixel 0
};

// Bytes one pixel of a form takes in the file and in the picture.
struct FormSizes {
  uint32_t Stored;
  uint32_t Target;
};

FormSizes SizesOf(StoredForm form) {
  switch (form) {
    case StoredForm::kIndex:     return {1, 1};
    case StoredForm::kGrey:      return {1, 4};
    case StoredForm::kGreyAlpha: return {2, 4};
    case StoredForm::kWord15:    return {2, 4};
    case StoredForm::kBgr:       return {3, 4};
    case StoredForm::kBgra:      return {4, 4};
    case StoredForm::kBgraRun:   return {4, 4};
  }
  return {1, 1};
}

uint16_t Word(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

TargaHeader ParseHeader(const uint8_t* bytes) {
  TargaHeader header;
  header.IdLength = bytes[0];
  header.ColourMapType = bytes[1];
  header.ImageType = bytes[2];
  header.FirstMapIndex = Word(bytes + 3);
  header.MapLength = Word(bytes + 5);
  header.MapEntryBits = bytes[7];
  // Offsets 8 and 10 hold the picture's origin, which placement ignores.
  header.Width = Word(bytes + 12);
  header.Height = Word(bytes + 14);
  header.PixelDepth = bytes[16];
  header.Descriptor = bytes[17];
  return header;
}

TargaHeader ReadHeader(const std::string& fileName) {
  std::array<uint8_t, kHeaderSize> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  return ParseHeader(bytes.data());
}

// Converts `count` stored pixels into picture pixels, one row or packet at a time.
void ConvertPixels(StoredForm form, const uint8_t* stored, uint32_t count, uint8_t* target) {
  switch (form) {
    case StoredForm::kIndex:
      std::memcpy(target, stored, count);
      break;
    case StoredForm::kGrey:
      for (uint32_t i = 0; i < count; ++i, target += 4) {
        target[0] = target[1] = target[2] = stored[i];
        target[3] = 255;
      }
      break;
    case StoredForm::kGreyAlpha:
      for (uint32_t i = 0; i < count; ++i, stored += 2, target += 4) {
        target[0] = target[1] = target[2] = stored[0];
        target[3] = stored[1];
      }
      break;
    case StoredForm::kWord15:
      ExpandWord15Row(stored, count, target);
      break;
    case StoredForm::kBgr:
      ExpandBgrRow(stored, count, target);
      break;
    case StoredForm::kBgra:
      std::memcpy(target, stored, size_t{count} * 4);
      break;
    case StoredForm::kBgraRun:
      // Run-length files mark empty pixels by alpha 0 alone: their colour is dropped.
      std::memcpy(target, stored, size_t{count} * 4);
      for (uint32_t i = 0; i < count; ++i, target += 4) {
        if (target[3] == 0) std::memset(target, 0, 4);
      }
      break;
  }
}

bool IsColourMapped(uint8_t imageType) {
  return imageType == kImageColourMapped || imageType == kImageRunColourMapped;
}

bool IsGrey(uint8_t imageType) { return imageType == kImageGrey || imageType == kImageRunGrey; }

bool IsRunLength(uint8_t imageType) {
  return imageType == kImageRunColourMapped || imageType == kImageRunTrueColour ||
         imageType == kImageRunGrey;
}

// The depth decides the form, except that 8 and 16 bits mean a grey level
// (and an alpha byte) in grey files, and 8 bits are a palette index in
// colour-mapped ones. An 8-bit uncompressed true-colour file is copied
// unconverted. A depth of 15 is the 16-bit word without its attribute bit.
StoredForm FormOf(const TargaHeader& header) {
  const bool grey = IsGrey(header.ImageType);
  const bool runLength = IsRunLength(header.ImageType);
  switch (header.PixelDepth) {
    case 15: return StoredForm::kWord15;
    case 16: return grey ? StoredForm::kGreyAlpha : StoredForm::kWord15;
    case 24: return StoredForm::kBgr;
    case 32: return runLength ? StoredForm::kBgraRun : StoredForm::kBgra;
    default:
      if (IsColourMapped(header.ImageType)) return StoredForm::kIndex;
      return grey || runLength ? StoredForm::kGrey : StoredForm::kIndex;
  }
}

// Colour map entries are stored like pixels of their size; 0 for sizes that
// have no reading.
uint32_t MapEntryBytes(uint8_t entryBits) {
  switch (entryBits) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

StoredForm MapEntryForm(uint8_t entryBits) {
  switch (entryBits) {
    case 24: return StoredForm::kBgr;
    case 32: return StoredForm::kBgra;
    default: return StoredForm::kWord15;
  }
}

void CheckHeader(const std::string& fileName, const TargaHeader& header) {
  switch (header.ImageType) {
    case kImageColourMapped:
    case kImageTrueColour:
    case kImageGrey:
    case kImageRunColourMapped:
    case kImageRunTrueColour:
    case kImageRunGrey:
      break;
    default:
      FatalError(fileName + " is a type " + std::to_string(header.ImageType) + " file.");
  }
  const uint8_t depth = header.PixelDepth;
  const bool knownDepth = depth == 32 || depth == 24 || depth == 16 || depth == 15 || depth == 8;
  // Palette indices are single bytes: a colour-mapped file of another depth
  // has no reading.
  if (!knownDepth || (IsColourMapped(header.ImageType) && depth != 8)) {
    FatalError(fileName + " is not a Targa-32, -24, or -16 file.");
  }
  if (header.ColourMapType == kColourMapPresent && MapEntryBytes(header.MapEntryBits) == 0) {
    FatalError("Color map entry length = " + std::to_string(header.MapEntryBits) + ".");
  }
}

// Bytes the colour map takes in the file.
uint64_t MapBytes(const TargaHeader& header) {
  if (header.ColourMapType != kColourMapPresent) return 0;
  return uint64_t{header.MapLength} * MapEntryBytes(header.MapEntryBits);
}

// The fewest bytes that can hold the pixels: every stored pixel when
// uncompressed; one packet (header byte and one pixel) per 128 pixels when
// run-length encoded.
uint64_t LeastPixelBytes(uint32_t width, uint32_t height, uint32_t storedBytes, bool runLength) {
  const uint64_t pixels = uint64_t{width} * height;
  if (!runLength) return pixels * storedBytes;
  const uint64_t packets = (pixels + kPacketMaxPixels - 1) / kPacketMaxPixels;
  return packets * (1 + storedBytes);
}

// Stores the colour map in the palette, each entry converted like a pixel of
// its size. Entries at index 256 or above have no place there but are
// consumed, so the pixels that follow are found.
void ReadColourMap(const std::string& fileName, const TargaHeader& header, InputColours& palette) {
  const uint32_t entryBytes = MapEntryBytes(header.MapEntryBits);
  std::vector<uint8_t> map(size_t{header.MapLength} * entryBytes);
  ReadPictureBytes(fileName, map.data(), map.size());
  const uint32_t first = header.FirstMapIndex;
  if (first >= palette.size()) return;
  const uint32_t kept = std::min<uint32_t>(header.MapLength, static_cast<uint32_t>(palette.size()) - first);
  std::vector<uint8_t> colours(size_t{kept} * 4);
  ConvertPixels(MapEntryForm(header.MapEntryBits), map.data(), kept, colours.data());
  for (uint32_t entry = 0; entry < kept; ++entry) {
    std::memcpy(palette[first + entry].data(), colours.data() + size_t{entry} * 4, 4);
  }
}

// One read of the pixel data: where rows go and how pixels are stored.
struct PixelReader {
  std::string_view FileName;    // for the message when the data ends early
  uint32_t Width = 0;
  uint32_t Height = 0;
  bool TopRowFirst = false;
  bool RightToLeft = false;
  StoredForm Form = StoredForm::kIndex;
  uint32_t StoredBytes = 0;     // per stored pixel
  uint32_t TargetBytes = 0;     // per picture pixel
};

uint8_t* TargetRow(const PixelReader& reader, PictureBuffer& buffer, uint32_t storedRow) {
  const uint32_t row = reader.TopRowFirst ? storedRow : reader.Height - 1 - storedRow;
  return buffer.Rows[row];
}

// Turns a row stored from the right edge around, pixel by pixel.
void MirrorRow(uint8_t* row, uint32_t pixels, uint32_t pixelBytes) {
  if (pixelBytes == 1) {
    std::reverse(row, row + pixels);
    return;
  }
  uint8_t* left = row;
  uint8_t* right = row + size_t{pixels - 1} * pixelBytes;
  for (; left < right; left += pixelBytes, right -= pixelBytes) std::swap_ranges(left, left + pixelBytes, right);
}

// A stored row is complete in the picture: put it the right way round and
// report progress.
void FinishRow(const PixelReader& reader, uint8_t* row, uint32_t storedRow) {
  if (reader.RightToLeft) MirrorRow(row, reader.Width, reader.TargetBytes);
  if (!JobSettings.Quiet) ProgressUpdate(storedRow, reader.Height);
}

// Image types 1, 2 and 3: every row is width stored pixels.
void ReadUncompressedRows(const PixelReader& reader, PictureBuffer& buffer) {
  const size_t storedRowBytes = size_t{reader.Width} * reader.StoredBytes;
  std::vector<uint8_t> rowBuffer(storedRowBytes);
  for (uint32_t k = 0; k < reader.Height; ++k) {
    ReadPictureBytes(reader.FileName, rowBuffer.data(), storedRowBytes);
    uint8_t* row = TargetRow(reader, buffer, k);
    ConvertPixels(reader.Form, rowBuffer.data(), reader.Width, row);
    FinishRow(reader, row, k);
  }
}

// Run-length state: one packet's converted pixels, and how many of them are
// still to be placed because the packet ran past the end of a row.
struct PacketStage {
  std::array<uint8_t, kPacketMaxPixels * 4> Pixels{};
  int16_t LeftOver = 0;
  uint16_t LeftOverStart = 0;
};

// Reads one packet into the stage; returns its pixel count.
uint32_t ReadPacket(const PixelReader& reader, PacketStage& stage, uint8_t* storedPixels) {
  uint8_t packetHeader = 0;
  ReadPictureBytes(reader.FileName, &packetHeader, 1);
  const uint32_t count = (packetHeader & kPacketCountMask) + 1u;
  if (packetHeader & kRunPacket) {
    ReadPictureBytes(reader.FileName, storedPixels, reader.StoredBytes);
    ConvertPixels(reader.Form, storedPixels, 1, stage.Pixels.data());
    for (uint32_t i = 1; i < count; ++i) {
      std::memcpy(stage.Pixels.data() + size_t{i} * reader.TargetBytes, stage.Pixels.data(),
                  reader.TargetBytes);
    }
    return count;
  }
  ReadPictureBytes(reader.FileName, storedPixels, size_t{count} * reader.StoredBytes);
  ConvertPixels(reader.Form, storedPixels, count, stage.Pixels.data());
  return count;
}

// Image types 9, 10 and 11: packets of up to 128 pixels, which run on into
// the following rows when a row ends inside them.
void ReadRunLengthRows(const PixelReader& reader, PictureBuffer& buffer) {
  PacketStage stage;
  std::vector<uint8_t> storedPixels(size_t{kPacketMaxPixels} * reader.StoredBytes);
  const uint32_t pixelBytes = reader.TargetBytes;
  for (uint32_t k = 0; k < reader.Height; ++k) {
    uint8_t* row = TargetRow(reader, buffer, k);
    const uint8_t* leftOver = stage.Pixels.data() + size_t{stage.LeftOverStart} * pixelBytes;
    if (static_cast<uint32_t>(stage.LeftOver) > reader.Width) {
      // The packet covers this whole row and more.
      std::memcpy(row, leftOver, size_t{reader.Width} * pixelBytes);
      stage.LeftOver = static_cast<int16_t>(stage.LeftOver - reader.Width);
      stage.LeftOverStart = static_cast<uint16_t>(stage.LeftOverStart + reader.Width);
      FinishRow(reader, row, k);
      continue;
    }
    uint32_t fill = static_cast<uint32_t>(stage.LeftOver);
    std::memcpy(row, leftOver, size_t{fill} * pixelBytes);
    stage.LeftOver = 0;
    while (fill < reader.Width) {
      const uint32_t count = ReadPacket(reader, stage, storedPixels.data());
      const uint32_t placed = fill + count < reader.Width ? count : reader.Width - fill;
      std::memcpy(row + size_t{fill} * pixelBytes, stage.Pixels.data(), size_t{placed} * pixelBytes);
      if (placed < count) {
        stage.LeftOver = static_cast<int16_t>(count - placed);
        stage.LeftOverStart = static_cast<uint16_t>(placed);
      }
      fill += placed;
    }
    FinishRow(reader, row, k);
  }
}

}  // namespace

PictureRead ReadTarga(const std::string& fileName, PictureBuffer& buffer, InputColours& palette) {
  const TargaHeader header = ReadHeader(fileName);
  CheckHeader(fileName, header);

  uint16_t width = header.Width;
  uint16_t height = header.Height;
  if (width == 0 && height == 0) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  // One of the two 0 leaves a picture without pixels, which nothing after
  // the reader can work on.
  if (width == 0 || height == 0) FatalError(fileName + " has a width or height of 0.");

  PixelReader reader;
  reader.FileName = fileName;
  reader.Width = width;
  reader.Height = height;
  reader.TopRowFirst = (header.Descriptor & kTopRowFirst) != 0;
  reader.RightToLeft = (header.Descriptor & kRightToLeft) != 0;
  reader.Form = FormOf(header);
  reader.StoredBytes = SizesOf(reader.Form).Stored;
  reader.TargetBytes = SizesOf(reader.Form).Target;
  const bool runLength = IsRunLength(header.ImageType);

  // A header can claim far more pixels than the file holds: that is found
  // here, before the picture is allocated, not after the rows are read.
  const uint64_t fileSize = InputFileSize();
  const uint64_t needed = kHeaderSize + header.IdLength + MapBytes(header) +
                          LeastPixelBytes(width, height, reader.StoredBytes, runLength);
  if (fileSize < needed) PictureEndsEarly(fileName);

  SkipBuffered(header.IdLength);
  if (header.ColourMapType == kColourMapPresent) ReadColourMap(fileName, header, palette);
  const bool colourMapped = IsColourMapped(header.ImageType);
  // Pixels or map entries with an alpha channel may be transparent.
  const bool mayBeTransparent =
      header.PixelDepth == 32 || reader.Form == StoredForm::kGreyAlpha ||
      (colourMapped && header.ColourMapType == kColourMapPresent && header.MapEntryBits == 32);

  const PixelLayoutCode layout = colourMapped ? kLayoutIndexed : kLayoutBgra;
  AllocPicture(buffer, (colourMapped ? 1u : 4u) * width, height);

  if (runLength) {
    ReadRunLengthRows(reader, buffer);
  } else {
    ReadUncompressedRows(reader, buffer);
  }
  return {width, height, layout, mayBeTransparent};
}

PictureShape ReadTargaSize(const std::string& fileName) {
  const TargaHeader header = ReadHeader(fileName);
  if (header.Width == 0 && header.Height == 0) return {kDefaultWidth, kDefaultHeight, false};
  return {header.Width, header.Height, false};
}
