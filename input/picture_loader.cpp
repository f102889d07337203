/*
 * Turns one entry of the current group into pixels in the caller's buffer. An archive member is
 * extracted first, then the file is opened, the reader for the entry's kind fills the buffer, and
 * the file is closed before the extracted copy is removed. Animation frames that arrive with 2 or
 * 3 bytes per pixel are widened in a second buffer, which then replaces the first.
 */
#include "input/picture_loader.h"

#include <algorithm>
#include <string>

#include "core/console_messages.h"
#include "core/input_buffer.h"
#include "input/archive_member.h"
#include "input/reader_dispatch.h"
#include "input/pixel_rows.h"
#include "input/reader_state.h"

namespace {

constexpr uint32_t kPacked15Bytes = 2;
constexpr uint32_t kBgrBytes = 3;
constexpr uint32_t kBgraBytes = 4;

// Only the frames of animations are named with their frame number, and only
// their readers deliver packed pixels.
bool IsAnimationFrame(FileKind kind) {
  return kind == FileKind::Flic || kind == FileKind::Ani || kind == FileKind::GifFrame || kind == FileKind::Video;
}


}  // namespace

std::string DisplayName(const InputEntry& entry) {
  std::string name = entry.Location == EntryLocation::PlainFile ? entry.Directory + entry.FileName : entry.MemberName;
  // Frames count from 0 but are shown from 1, so frame 0 reads "(frame 1)".
  if (IsAnimationFrame(entry.Kind)) name += "(frame " + std::to_string(entry.Frame + 1) + ")";
  return name;
}

PictureShape LoadPicture(ReaderContext& context, uint32_t index, PictureBuffer& buffer) {
  Layer& layer = CurrentLayerRecord();
  ChannelGroup& group = layer.Groups[layer.CurrentGroup];
  const InputEntry entry = group.Entries[index];
  std::string extracted;
  if (entry.Location != EntryLocation::PlainFile) extracted = ExtractEntryMember(entry, ArchiveNoise::Loud);
  const PictureNames names = NamesOf(entry, extracted);
  // A flic frame is announced with "..." and no percentage.
  const bool flicFrame = entry.Kind == FileKind::Flic;
  const std::string displayName = DisplayName(entry);

  BeginStatusLine();
  StatusWrite(" Reading " + displayName + (flicFrame ? "..." : ", "));
  // Kept whole: the still writers may name their files after it.
  group.CurrentName = displayName;
  if (!flicFrame) ProgressStart();

  OpenPictureFile(names);
  // The readers expect an empty buffer, so an earlier picture's rows go first.
  FreePicture(buffer);
  const PictureRead read = ReadPictureOfKind(context, entry, names.ShortName, buffer);
  if (IsAnimationFrame(entry.Kind) && (read.Layout == kLayoutPacked15 || read.Layout == kLayoutBgr)) {
    ExpandPackedPixels(buffer, read.Layout, static_cast<uint32_t>(read.Width), static_cast<uint32_t>(read.Height));
  }
  CloseInputFile();

  if (flicFrame) {
    StatusWriteLine();
  } else {
    ProgressDone();
  }
  RemoveExtractedMember(extracted);
  // After widening, `read.Layout` still names the packed form; the result only tells indexed from
  // not indexed, so it holds for both.
  return {read.Width, read.Height, read.Layout == kLayoutIndexed, read.MayBeTransparent};
}

void ExpandPackedPixels(PictureBuffer& buffer, int16_t layout, uint32_t width, uint32_t height) {
  if (layout != kLayoutPacked15 && layout != kLayoutBgr) return;
  const uint32_t sourceBytes = layout == kLayoutPacked15 ? kPacked15Bytes : kBgrBytes;
  // Never read past the rows the reader made.
  const uint32_t pixels = std::min(width, buffer.BytesPerRow / sourceBytes);
  const uint32_t rows = std::min(height, buffer.RowCount);

  PictureBuffer expanded;
  // Sized by the width and height passed in; columns and rows the source lacks are not written
  // below. A 200-byte row of 3-byte pixels fills 66 of 100 columns.
  AllocPicture(expanded, kBgraBytes * width, height);
  for (uint32_t y = 0; y < rows; ++y) {
    if (layout == kLayoutPacked15) {
      ExpandWord15Row(buffer.Rows[y], pixels, expanded.Rows[y]);
    } else {
      ExpandBgrRow(buffer.Rows[y], pixels, expanded.Rows[y]);
    }
  }
  // The packed rows are the loop's source, so they can be replaced only now.
  MovePicture(buffer, expanded);
}
