#include "input/exif_orientation.h"

#include <cstring>

namespace {

constexpr char kExifMark[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr size_t kTiffHeaderBytes = 8;  // byte order, 42, offset of IFD0
constexpr uint32_t kTiffMagic = 42;
constexpr size_t kEntryBytes = 12;      // tag, type, count, value
constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kTypeShort = 3;
constexpr uint32_t kTypeLong = 4;

// The TIFF structure after the Exif mark, read in its own byte order.
struct Tiff {
  const uint8_t* Bytes;
  size_t Size;
  bool BigEndian;

  uint32_t Word(size_t at) const {
    return BigEndian ? (Bytes[at] << 8) | Bytes[at + 1] : Bytes[at] | (Bytes[at + 1] << 8);
  }
  uint32_t Long(size_t at) const {
    return BigEndian ? (Word(at) << 16) | Word(at + 2) : Word(at) | (Word(at + 2) << 16);
  }
};

Orientation FromValue(uint32_t value) {
  return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Normal;
}

}  // namespace

bool IsExifBlock(const uint8_t* payload, size_t size) {
  return size >= sizeof kExifMark && std::memcmp(payload, kExifMark, sizeof kExifMark) == 0;
}

Orientation ExifOrientation(const uint8_t* payload, size_t size) {
  if (!IsExifBlock(payload, size) || size < sizeof kExifMark + kTiffHeaderBytes) return Orientation::Normal;
  Tiff tiff{payload + sizeof kExifMark, size - sizeof kExifMark, false};
  if (tiff.Bytes[0] == 'M' && tiff.Bytes[1] == 'M') tiff.BigEndian = true;
  else if (tiff.Bytes[0] != 'I' || tiff.Bytes[1] != 'I') return Orientation::Normal;
  if (tiff.Word(2) != kTiffMagic) return Orientation::Normal;

  // IFD0: a count of entries, then the entries; one cut short ends the search.
  const size_t directory = tiff.Long(4);
  if (directory > tiff.Size - 2) return Orientation::Normal;
  const uint32_t entries = tiff.Word(directory);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + i * kEntryBytes;
    if (entry + kEntryBytes > tiff.Size) break;
    if (tiff.Word(entry) != kOrientationTag) continue;
    const uint32_t type = tiff.Word(entry + 2);
    if (tiff.Long(entry + 4) < 1) return Orientation::Normal;
    // A single value sits at the start of the value field.
    if (type == kTypeShort) return FromValue(tiff.Word(entry + 8));
    if (type == kTypeLong) return FromValue(tiff.Long(entry + 8));
    return Orientation::Normal;
  }
  return Orientation::Normal;
}
