/*
 * Writes a run of paletted pictures as one endlessly looping animated GIF. The first frame is
 * stored whole and its palette becomes the global table; each later frame stores just the
 * rectangle that looks different and relies on the earlier pixels staying on screen. The shared
 * Palette is read as the table of the frame just produced, so a frame must be compared, coded and
 * written before the next is requested. The previous picture and its colours are carried along
 * together, because the comparison needs both.
 */
#include "output/gif_animation_writer.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/file_names.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/gif_blocks.h"
#include "output/gif_code_stream.h"
#include "output/little_endian.h"
#include "output/still_output.h"

namespace {

constexpr uint8_t kScreenFlags = 0xF7;  // global table, colour resolution 8, 256 entries
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;
// Disposal method 1 sits in bits 2 to 4 of the flags. It leaves a drawn frame in place, without
// which a partial rectangle would not add up to a full picture.
constexpr uint8_t kDoNotDispose = 1 << 2;
constexpr uint8_t kTransparentFlag = 1;
constexpr uint8_t kLocalTableFlags = 0x87;  // image flags: a local table of 256 entries follows
constexpr uint8_t kInterlacedFlag = 0x40;

// Only the file name is put in upper case; the directory in front of it keeps its case, so the
// path still resolves where case matters.
std::string AnimatedGifFileName(const std::string& outputName) {
  const std::string fileName = JustFileName(outputName);
  const std::string directory = outputName.substr(0, outputName.size() - fileName.size());
  return ForceExtension(directory + UpperCase(fileName), "GIF");
}

void WriteScreenAndLoop(uint16_t width, uint16_t height) {
  // The loop and graphic control extensions belong to version 89a, hence this signature.
  WriteGifScreen("GIF89a", kScreenFlags, width, height);
  // Loop count 0: endlessly.
  const std::array<uint8_t, 19> loop{kExtensionIntroducer, kApplicationLabel, 11, 'N', 'E', 'T', 'S', 'C', 'A',
                                     'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  OutputBlock(loop.data(), loop.size());
}

// How one frame is stored besides its rectangle.
struct FrameLayout {
  // In hundredths of a second, as GifDelay returns it.
  uint16_t Delay = 0;
  bool LocalTable = false;  // Palette follows the image descriptor
  bool Interlaced = false;
  // Signed and wider than a byte, because 0 to 255 are all usable indices and "none" needs a value
  // of its own.
  int32_t Transparent = -1;  // the transparent index, if the frame has one
};

void WriteFrameHeader(const DrawnRectangle& box, const FrameLayout& layout) {
  const bool transparent = layout.Transparent >= 0;
  // The length 4 counts the flags, two delay bytes and the index. Bytes not listed start as zero,
  // which supplies the closing terminator. With transparency the flags are 4 | 1 = 5.
  std::array<uint8_t, 8> control{kExtensionIntroducer, kGraphicControlLabel, 4,
                                 static_cast<uint8_t>(kDoNotDispose | (transparent ? kTransparentFlag : 0))};
  PutWord(&control[4], layout.Delay);
  control[6] = transparent ? static_cast<uint8_t>(layout.Transparent) : 0;  // then the terminator
  OutputBlock(control.data(), control.size());
  uint8_t flags = layout.LocalTable ? kLocalTableFlags : 0;
  if (layout.Interlaced) flags |= kInterlacedFlag;
  WriteGifImageDescriptor(box, flags);
  // The flags promise 256 entries, so 768 bytes must stand between the descriptor and the picture
  // data.
  if (layout.LocalTable) OutputBlock(Palette.data(), sizeof(Palette));  // red, green, blue per entry
}

void WriteFrameRectangle(const PictureBuffer& frame, const DrawnRectangle& box, const FrameLayout& layout,
                         std::vector<const uint8_t*>& rows) {
  WriteFrameHeader(box, layout);
  rows.clear();
  // Bottom and Right are inclusive, hence <= here and + 1 for the width. The pointers refer into
  // the frame, which must outlive the coding.
  for (int32_t y = box.Top; y <= box.Bottom; ++y) rows.push_back(frame.Rows[y] + box.Left);
  // Palette is the frame's table, local or global, when the frame is written.
  WriteGifPictureData(rows, static_cast<uint32_t>(box.Right - box.Left + 1), layout.Interlaced, RunLossyCoding());
}

// A frame's rectangle coded as it is or with its unchanged runs transparent,
// or both ways to write the shorter (see kSurelyShorterShare).
struct RectangleCoding {
  // Packed without gaps: rows lie one rectangle width apart.
  std::vector<uint8_t> Pixels;  // the rectangle as ClearUnchangedRuns leaves it
  std::vector<const uint8_t*> Rows;
  std::vector<uint8_t> Opaque;  // the two code streams
  std::vector<uint8_t> Transparent;
};

// With `transparent` (or -1) as the index the lossy coding keeps exact.
void CodeRows(const std::vector<const uint8_t*>& rows, uint32_t width, bool interlace, int32_t transparent,
              std::vector<uint8_t>& data) {
  data.clear();
  GifLossyCoding lossy = RunLossyCoding();
  lossy.ExactIndex = static_cast<int16_t>(transparent);
  WriteGifImageData(
      rows, width, interlace,
      [&data](const uint8_t* bytes, size_t count) { data.insert(data.end(), bytes, bytes + count); }, lossy);
}

// The share of cleared pixels selects the coding. Below kSurelyLongerShare only the opaque form is
// coded, from kSurelyShorterShare on only the transparent one, and in between both. In a 100 by 50
// rectangle, 1000 cleared pixels give a share of 0.2.
void WriteChangedRectangle(const PictureBuffer& previous, const GifColours& previousColours,
                           const PictureBuffer& current, const DrawnRectangle& box, FrameLayout& layout,
                           RectangleCoding& coding) {
  const auto width = static_cast<uint32_t>(box.Right - box.Left + 1);
  // The index must be unused inside the rectangle, or real pixels of that value would turn
  // transparent. A negative result means there is none, and the frame stays opaque.
  const int32_t transparent = FreeIndexInBox(current, box);
  const size_t cleared = transparent < 0 ? 0
                                         : ClearUnchangedRuns(previous, previousColours, current, Palette, box,
                                                              static_cast<uint8_t>(transparent), coding.Pixels);
  // With nothing cleared, Pixels may be empty or left from an earlier frame, so its size is not
  // used.
  const double share = cleared == 0 ? 0.0 : static_cast<double>(cleared) / static_cast<double>(coding.Pixels.size());
  layout.Transparent = -1;
  if (cleared > 0 && share >= kSurelyLongerShare) {
    coding.Rows.clear();
    for (size_t at = 0; at < coding.Pixels.size(); at += width) coding.Rows.push_back(coding.Pixels.data() + at);
    CodeRows(coding.Rows, width, layout.Interlaced, transparent, coding.Transparent);
    layout.Transparent = transparent;
  }
  if (layout.Transparent < 0 || share < kSurelyShorterShare) {
    coding.Rows.clear();
    for (int32_t y = box.Top; y <= box.Bottom; ++y) coding.Rows.push_back(current.Rows[y] + box.Left);
    CodeRows(coding.Rows, width, layout.Interlaced, -1, coding.Opaque);
    // A tie goes to the opaque form.
    if (layout.Transparent >= 0 && coding.Opaque.size() <= coding.Transparent.size()) layout.Transparent = -1;
  }
  // The header carries the transparent index, so it has to wait until the choice is made.
  WriteFrameHeader(box, layout);
  const std::vector<uint8_t>& data = layout.Transparent >= 0 ? coding.Transparent : coding.Opaque;
  OutputBlock(data.data(), data.size());
}

// First and last differing element of two rows already known to differ.
template <typename Element>
void WidenToRowChange(const Element* before, const Element* after, uint32_t width, DrawnRectangle& box) {
  // Neither scan checks bounds; the differing element the caller has already found stops both.
  int32_t left = 0;
  while (before[left] == after[left]) ++left;
  int32_t right = static_cast<int32_t>(width) - 1;
  while (before[right] == after[right]) --right;
  // A negative Left means no row has been taken in yet. Changes at 5 to 9 and then at 3 to 7 widen
  // the box to 3 to 9.
  if (box.Left < 0 || left < box.Left) box.Left = left;
  if (right > box.Right) box.Right = right;
}

}  // namespace

// Compares indices, which is enough only while both frames share one palette. Top stays negative
// when nothing differs.
DrawnRectangle ChangedRectangle(const PictureBuffer& previous, const PictureBuffer& current, uint32_t width,
                                uint32_t height) {
  DrawnRectangle box;
  for (uint32_t y = 0; y < height; ++y) {
    if (std::memcmp(previous.Rows[y], current.Rows[y], width) == 0) continue;
    if (box.Top < 0) box.Top = static_cast<int32_t>(y);
    box.Bottom = static_cast<int32_t>(y);
    WidenToRowChange(previous.Rows[y], current.Rows[y], width, box);
  }
  return box;
}

// Compares the colours shown, not the indices: index 5 in both frames counts as changed if entry 5
// was recoloured, while two indices of equal colour count as unchanged.
DrawnRectangle ChangedColourRectangle(const PictureBuffer& previous, const GifColours& previousColours,
                                      const PictureBuffer& current, const GifColours& colours, uint32_t width,
                                      uint32_t height) {
  // Each entry as one number, so a row of colours compares as a block.
  const std::array<uint32_t, 256> before = GifColourWords(previousColours);
  const std::array<uint32_t, 256> after = GifColourWords(colours);
  std::vector<uint32_t> shownBefore(width);
  std::vector<uint32_t> shownAfter(width);
  DrawnRectangle box;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* previousRow = previous.Rows[y];
    const uint8_t* currentRow = current.Rows[y];
    for (uint32_t x = 0; x < width; ++x) {
      shownBefore[x] = before[previousRow[x]];
      shownAfter[x] = after[currentRow[x]];
    }
    if (std::memcmp(shownBefore.data(), shownAfter.data(), width * sizeof(uint32_t)) == 0) continue;
    if (box.Top < 0) box.Top = static_cast<int32_t>(y);
    box.Bottom = static_cast<int32_t>(y);
    WidenToRowChange(shownBefore.data(), shownAfter.data(), width, box);
  }
  return box;
}

// Rounds milliseconds to the nearest hundredth of a second: 44 gives 4, 45 gives 5, and anything
// below 5 gives 0.
uint16_t GifDelay(uint16_t speedMs) { return static_cast<uint16_t>((speedMs + 5u) / 10u); }

void WriteAnimatedGif(const FrameSource& produceFrame) {
  const uint32_t startTime = ClockMs();
  const uint32_t width = static_cast<uint32_t>(JobSettings.OutputWidth);
  const uint32_t height = static_cast<uint32_t>(JobSettings.OutputHeight);
  const uint32_t frames = JobSettings.OutputFrameCount;
  // Palette changes from frame to frame only with a palette per picture.
  const bool ownPalettes = JobSettings.PaletteKind == PaletteKindCode::OptimalPerPicture;
  FrameLayout layout{GifDelay(JobSettings.Speed), false, JobSettings.InterlaceGif};
  const std::string name = AnimatedGifFileName(JobSettings.OutputName);
  OpenStatusLine("Creating " + name + "...");

  PictureBuffer previous;
  PictureBuffer current;
  GifColours globalColours{};
  GifColours previousColours{};
  std::vector<const uint8_t*> rows;
  rows.reserve(height);
  RectangleCoding coding;
  const DrawnRectangle whole{0, 0, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1};
  for (uint32_t index = 0; index < frames; ++index) {
    LabelOutputFrame(index, frames);
    produceFrame(index, current);
    CheckStillFrame(current, width, height, 1, "GIF");
    if (index == 0) {
      OpenOutputFile(name);
      WriteScreenAndLoop(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
      if (AvailableMemory() < kGifCodeTableBytes) FatalError("Not enough memory for codetable.");
      // Must be copied before the next frame is produced, which may replace Palette.
      globalColours = Palette;  // the screen's table is the first frame's palette
      WriteFrameRectangle(current, whole, layout, rows);
    } else {
      DrawnRectangle box = ownPalettes
                               ? ChangedColourRectangle(previous, previousColours, current, Palette, width, height)
                               : ChangedRectangle(previous, current, width, height);
      // Compared with the global table, not the previous frame's, because a frame without its own
      // table falls back to the global one. Two successive frames sharing a different palette
      // therefore each carry it.
      layout.LocalTable = ownPalettes && Palette != globalColours;
      if (box.Top < 0) {
        // An unchanged frame still needs an image, so that its delay is played.
        box = {0, 0, 0, 0};  // repeats the unchanged top-left pixel
        // The layout is reused from frame to frame and may still hold the last one's index.
        layout.Transparent = -1;
        WriteFrameRectangle(current, box, layout, rows);
      } else {
        WriteChangedRectangle(previous, previousColours, current, box, layout, coding);
      }
    }
    // Updated only after writing, since finding unchanged pixels needs the old colours.
    previousColours = Palette;
    MovePicture(previous, current);
    PollEscape();
  }
  OutputByte(kGifTrailer);
  FreePicture(previous);
  CloseOutputFile();
  CloseStatusLine("Created " + name + ",", startTime);
}
