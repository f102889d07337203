/*
 * Parses the block structure of a GIF and leaves the pixel data undecoded. The strict route starts
 * with ReadGifScreen, whose result goes to ReadToNextImage; after an image descriptor the caller
 * must consume the image data before asking for the next image. The lenient route,
 * WalkGifImageDelays, steps over tables and data by seeking and returns what it has gathered when
 * the bytes run out. Both depend on the one read position of the shared input buffer, so other
 * reads or seeks in between would upset them.
 */
#include "input/gif_blocks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"
#include "platform/console.h"

namespace {

constexpr size_t kSignatureBytes = 6;
constexpr std::string_view kSignature87 = "GIF87a";
constexpr std::string_view kSignature89 = "GIF89a";
constexpr uint64_t kPrefixedSignatureOffset = 128;  // some files carry a 128-byte header first
constexpr size_t kScreenDescriptorBytes = 7;  // width, height, flags, background, aspect ratio
constexpr size_t kScreenFlagsOffset = 4;
constexpr size_t kImageDescriptorBytes = 9;   // left, top, width, height, flags
constexpr size_t kImageLeftOffset = 0;
constexpr size_t kImageTopOffset = 2;
constexpr size_t kImageWidthOffset = 4;
constexpr size_t kImageHeightOffset = 6;
constexpr size_t kImageFlagsOffset = 8;

constexpr uint8_t kImageIntroducer = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;

constexpr uint8_t kColourTableFlag = 0x80;      // screen and image flags: a colour table follows
constexpr uint8_t kColourTableSizeMask = 0x07;  // the table holds 2^(n+1) entries
constexpr uint8_t kInterlacedFlag = 0x40;       // image flags: rows stored in four passes
constexpr size_t kMaxSubBlockBytes = 255;       // a sub-block's count is one byte

// Graphic control extension: packed flags, delay word, transparent index.
constexpr size_t kControlBytes = 4;
constexpr uint8_t kTransparentFlag = 0x01;
constexpr uint8_t kUserInputFlag = 0x02;
constexpr uint32_t kDisposalShift = 2;
constexpr uint8_t kDisposalMask = 0x07;

uint8_t TakeByte(const std::string& fileName) {
  uint8_t byte = 0;
  ReadPictureBytes(fileName, &byte, 1);
  return byte;
}

// Low byte first: the bytes 0x40 0x01 give 0x0140, or 320.
uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Size field 0 gives 2 entries and 7 gives 256, so at three bytes each a table fits the 768-byte
// buffer of ReadColourTable.
uint32_t TableEntries(uint8_t flags) { return 2u << (flags & kColourTableSizeMask); }

bool IsSignature(const uint8_t* bytes, size_t count) {
  // The view has the length really read, so a file shorter than a signature compares unequal.
  const std::string_view found(reinterpret_cast<const char*>(bytes), count);
  return found == kSignature87 || found == kSignature89;
}

// Leaves the read position after the signature, at offset 6 or 134.
bool FindSignature() {
  std::array<uint8_t, kSignatureBytes> bytes{};
  if (IsSignature(bytes.data(), ReadBufferedUpTo(bytes.data(), bytes.size()))) return true;
  // An absolute seek, so the bytes taken by the first test do not shift the second.
  SeekInput(kPrefixedSignatureOffset);
  return IsSignature(bytes.data(), ReadBufferedUpTo(bytes.data(), bytes.size()));
}

// Entries are red, green, blue; the table keeps blue, green, red, alpha.
void ReadColourTable(const std::string& fileName, uint32_t entries, GifColourTable& table) {
  std::array<uint8_t, 3 * 256> bytes{};
  ReadPictureBytes(fileName, bytes.data(), size_t{entries} * 3);
  for (uint32_t i = 0; i < entries; ++i) table[i] = {bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i], 255};
}

// Sub-blocks up to and including the one of count 0.
void SkipSubBlocks(const std::string& fileName) {
  std::array<uint8_t, kMaxSubBlockBytes> data{};
  while (const uint8_t count = TakeByte(fileName)) ReadPictureBytes(fileName, data.data(), count);
}

// Missing bytes of a short block read as 0.
GifControl ControlOf(const std::array<uint8_t, kMaxSubBlockBytes>& data) {
  GifControl control;
  // Flags of 0x09 give disposal 2, no user input and a transparent index in use.
  const uint8_t flags = data[0];
  control.Disposal = static_cast<uint8_t>((flags >> kDisposalShift) & kDisposalMask);
  control.UserInput = (flags & kUserInputFlag) != 0;
  control.Transparent = (flags & kTransparentFlag) != 0;
  control.Delay = Word(&data[1]);
  control.TransparentIndex = data[3];
  return control;
}

// The first sub-block holds the fields; any further ones are passed over.
GifControl ReadControl(const std::string& fileName) {
  std::array<uint8_t, kMaxSubBlockBytes> data{};
  const uint8_t count = TakeByte(fileName);
  // A count of 0 is itself the terminator; skipping sub-blocks after it would swallow the next
  // block's introducer as a count.
  if (count == 0) return {};
  ReadPictureBytes(fileName, data.data(), count);
  if (count < kControlBytes) std::fill(data.begin() + count, data.begin() + kControlBytes, 0);
  const GifControl control = ControlOf(data);
  SkipSubBlocks(fileName);
  return control;
}

// A line of its own, also when a status line is open.
void WarningLine(std::string_view text) {
  ConsoleWriteOwnLine(text);
}

void ReadExtension(const std::string& fileName, bool reportUnknown, GifImage& image) {
  const uint8_t label = TakeByte(fileName);
  switch (label) {
    case kGraphicControlLabel:
      // A second control extension before the same image replaces the first entirely.
      image.Control = ReadControl(fileName);
      break;
    case kPlainTextLabel:
    case kCommentLabel:
    case kApplicationLabel:
      SkipSubBlocks(fileName);
      break;
    default:
      if (reportUnknown) WarningLine("unrecognized extension block");
      SkipSubBlocks(fileName);
      break;
  }
}

// Shows the byte as a number and as a raw character: 65 appears as tbyte=65 and then A.
[[noreturn]] void UnrecognizedBlock(uint8_t introducer) {
  EndRunWithMessage("tbyte=" + std::to_string(introducer) + "\nchr(tbyte)=" +
                    std::string(1, static_cast<char>(introducer)) + "\nunrecognized block");
}

void ReadImageDescriptor(const std::string& fileName, const GifScreen& screen, GifImage& image) {
  std::array<uint8_t, kImageDescriptorBytes> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  image.Left = Word(bytes.data() + kImageLeftOffset);
  image.Top = Word(bytes.data() + kImageTopOffset);
  image.Width = Word(bytes.data() + kImageWidthOffset);
  image.Height = Word(bytes.data() + kImageHeightOffset);
  const uint8_t flags = bytes[kImageFlagsOffset];
  image.Interlaced = (flags & kInterlacedFlag) != 0;
  // Starts from the screen's mask; a local table replaces it below, so 8 local entries give 7.
  image.RootMask = screen.RootMask;
  // A count left from an earlier use of the same image must not survive. LocalTable is not
  // cleared: only its first LocalEntries entries belong to this image.
  image.LocalEntries = 0;
  if (flags & kColourTableFlag) {
    image.LocalEntries = TableEntries(flags);
    ReadColourTable(fileName, image.LocalEntries, image.LocalTable);
    image.RootMask = static_cast<uint16_t>(image.LocalEntries - 1);
  }
}

// Lenient reading for the walk: the end of the file is no error there.
bool TakeByteIfAny(uint8_t& byte) { return ReadBufferedUpTo(&byte, 1) == 1; }

void SkipBytes(uint64_t count) { SeekInput(InputOffset() + count); }

}  // namespace

// The read position must be at the start of the file, since the first signature test reads from
// wherever it stands. Without a global colour table the palette keeps its earlier colours.
GifScreen ReadGifScreen(const std::string& fileName, InputColours& palette) {
  if (!FindSignature()) FatalError("This is not a GIF87a file.");
  std::array<uint8_t, kScreenDescriptorBytes> bytes{};
  ReadPictureBytes(fileName, bytes.data(), bytes.size());
  GifScreen screen;
  screen.Width = Word(bytes.data());
  screen.Height = Word(bytes.data() + 2);
  const uint8_t flags = bytes[kScreenFlagsOffset];
  screen.RootMask = static_cast<uint16_t>(TableEntries(flags) - 1);
  if (flags & kColourTableFlag) ReadColourTable(fileName, TableEntries(flags), palette);
  return screen;
}

// Loops over extensions until an image descriptor or the trailer decides the result. At the
// trailer the image's size and table fields still hold their former values.
bool ReadToNextImage(const std::string& fileName, bool reportUnknown, const GifScreen& screen, GifImage& image) {
  // Cleared once, before the loop, so that settings of the previous image do not carry over, while
  // those read on the way to this one are kept.
  image.Control = {};
  for (;;) {
    const uint8_t introducer = TakeByte(fileName);
    switch (introducer) {
      case kImageIntroducer:
        ReadImageDescriptor(fileName, screen, image);
        return true;
      case kExtensionIntroducer:
        ReadExtension(fileName, reportUnknown, image);
        break;
      case kTrailer:
        return false;
      default:
        UnrecognizedBlock(introducer);
    }
  }
}

// The lenient counterpart of SkipSubBlocks: it seeks over the data instead of reading it. It must
// start on a count byte, so the LZW minimum code size has to be consumed first.
void SkipGifSubBlocks() {
  uint8_t count = 0;
  while (TakeByteIfAny(count) && count != 0) SkipBytes(count);
}

std::vector<uint16_t> WalkGifImageDelays(uint32_t most) {
  std::vector<uint16_t> delays;
  if (!FindSignature()) return delays;
  std::array<uint8_t, kScreenDescriptorBytes> screen{};
  if (ReadBufferedUpTo(screen.data(), screen.size()) < screen.size()) return delays;
  if (screen[kScreenFlagsOffset] & kColourTableFlag) SkipBytes(3 * TableEntries(screen[kScreenFlagsOffset]));

  uint16_t delay = 0;  // of the last graphic control extension, for the next image
  uint8_t introducer = 0;
  while (delays.size() < most && TakeByteIfAny(introducer)) {
    if (introducer == kImageIntroducer) {
      std::array<uint8_t, kImageDescriptorBytes> descriptor{};
      if (ReadBufferedUpTo(descriptor.data(), descriptor.size()) < descriptor.size()) break;
      delays.push_back(delay);
      // An image without its own control extension gets 0 rather than the delay of the one before.
      delay = 0;
      const uint8_t flags = descriptor[kImageFlagsOffset];
      if (flags & kColourTableFlag) SkipBytes(3 * TableEntries(flags));
      SkipBytes(1);  // the LZW minimum code size
      SkipGifSubBlocks();
    } else if (introducer == kExtensionIntroducer) {
      uint8_t label = 0;
      if (!TakeByteIfAny(label)) break;
      if (label == kGraphicControlLabel) {
        std::array<uint8_t, kMaxSubBlockBytes> data{};
        uint8_t count = 0;
        if (!TakeByteIfAny(count)) break;
        const size_t got = ReadBufferedUpTo(data.data(), count);
        // When the file ends inside the block, or its count is below 4, the missing fields become
        // 0.
        if (got < kControlBytes) std::fill(data.begin() + static_cast<std::ptrdiff_t>(got), data.begin() + kControlBytes, 0);
        delay = ControlOf(data).Delay;
        // Going on to SkipGifSubBlocks would take the next introducer for a count: 0x2C would pass
        // over 44 bytes.
        if (count == 0) continue;  // that count was the terminator
      }
      SkipGifSubBlocks();
    } else {
      break;  // the trailer, or no block at all
    }
  }
  return delays;
}
