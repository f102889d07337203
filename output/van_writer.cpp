/*
 * Writes all output frames into one VAN file: a header, a palette of 768 bytes, then the raw index
 * rows of frame after frame. WriteVan pulls each frame from the callback, checks it, writes it and
 * frees it before asking for the next. The file is opened, and the header and palette written,
 * only once the first frame has been produced and has passed its check.
 */
#include "output/van_writer.h"

#include <cstring>
#include <string>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/file_names.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/little_endian.h"
#include "output/still_output.h"

namespace {

constexpr char kVanIdentifier[] = "VANIMPC";
constexpr uint32_t kPaletteEntries = 256;

// Exact sizes first, then the smallest mode the picture fits in.
struct VanModeRule {
  uint32_t Width;
  uint32_t Height;
  uint16_t Mode;
};
constexpr VanModeRule kExactModes[] = {
    {320, 200, 0x13}, {640, 400, 0x100}, {640, 480, 0x101}, {800, 600, 0x102}, {1024, 768, 0x105}, {1280, 1024, 0x107},
};
// 640 x 400 is left out, so only that exact size gets mode 0x100; 600 x 400 gets 0x101. The order
// must stay smallest first, because the first mode that fits wins.
constexpr VanModeRule kFittingModes[] = {
    {320, 200, 0x13}, {640, 480, 0x101}, {800, 600, 0x102}, {1024, 768, 0x105}, {1280, 1024, 0x107},
};

// Only the file part is upper-cased: "movies/intro" becomes "movies/INTRO.VAN".
std::string VanFileName(const std::string& outputName) {
  const std::string fileName = JustFileName(outputName);
  const std::string directory = outputName.substr(0, outputName.size() - fileName.size());
  return ForceExtension(directory + UpperCase(fileName), "VAN");
}

// Each component shifted right by 2: 0..63.
void WriteSixBitPalette() {
  std::array<uint8_t, kPaletteEntries * 3> palette{};
  for (size_t index = 0; index < Palette.size(); ++index)
    for (size_t component = 0; component < 3; ++component)
      palette[index * 3 + component] = static_cast<uint8_t>(Palette[index][component] >> 2);
  OutputBlock(palette.data(), palette.size());
}

void WriteFrameRows(const PictureBuffer& frame, uint32_t width, uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) OutputBlock(frame.Rows[y], width);
}

}  // namespace

// Gives nothing when either side is too large for the last mode, as with 1280 x 1025.
std::optional<uint16_t> VanVideoMode(uint32_t width, uint32_t height) {
  for (const VanModeRule& rule : kExactModes)
    if (width == rule.Width && height == rule.Height) return rule.Mode;
  for (const VanModeRule& rule : kFittingModes)
    if (width <= rule.Width && height <= rule.Height) return rule.Mode;
  return std::nullopt;
}

// A 320 x 200 picture stores 64000 at offsets 8 and 16. Bytes not set here stay 0.
std::array<uint8_t, kVanHeaderSize> VanHeaderBytes(uint32_t width, uint32_t height, uint16_t videoMode) {
  std::array<uint8_t, kVanHeaderSize> header{};
  std::memcpy(header.data(), kVanIdentifier, sizeof(kVanIdentifier) - 1);  // then a 0
  PutLong(&header[8], width * height);  // bytes per frame
  PutLong(&header[12], kVanFramesOffset);
  PutLong(&header[16], width * height);
  PutLong(&header[20], kPaletteEntries);
  PutLong(&header[24], width);
  PutLong(&header[28], height);
  PutLong(&header[32], 1);
  PutLong(&header[36], videoMode);
  return header;
}

void WriteVan(const FrameSource& produceFrame) {
  const uint32_t startTime = ClockMs();
  const uint32_t width = static_cast<uint32_t>(JobSettings.OutputWidth);
  const uint32_t height = static_cast<uint32_t>(JobSettings.OutputHeight);
  const uint32_t frames = JobSettings.OutputFrameCount;
  const std::string name = VanFileName(JobSettings.OutputName);
  OpenStatusLine("Creating " + name + "...");

  PictureBuffer frame;
  for (uint32_t index = 0; index < frames; ++index) {
    LabelOutputFrame(index, frames);
    produceFrame(index, frame);
    CheckStillFrame(frame, width, height, 1, "VAN");
    // The palette is read after the first frame is produced and written just once, so later
    // changes to Palette do not reach the file.
    if (index == 0) {
      OpenOutputFile(name);
      const std::optional<uint16_t> mode = VanVideoMode(width, height);
      if (!mode)
        FatalError("Invalid VAN resolution: " + std::to_string(width) + "," + std::to_string(height) + ".");
      const std::array<uint8_t, kVanHeaderSize> header = VanHeaderBytes(width, height, *mode);
      OutputBlock(header.data(), header.size());
      WriteSixBitPalette();
    }
    // Just `width` bytes of each row are written, so longer frame rows leave no padding in the
    // file.
    WriteFrameRows(frame, width, height);
    FreePicture(frame);
    PollEscape();
  }
  CloseOutputFile();
  CloseStatusLine("Created " + name + ",", startTime);
}
