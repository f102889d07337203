/*
 * Decides the width and height of the output and stores them in JobSettings with the byte size of
 * one raw frame. SettleOutputSize has two sources: the text "0" measures the first picture of
 * layer 0 and carries its size through clip, scaling, second clip and rotation, while any other
 * text is a table code or a pair of numbers. Sides travel as int64_t and are narrowed only after
 * SideFits has passed them. Layer 0 must be closed and BytesPerPixel settled beforehand.
 */
#include "driver/output_size.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "driver/option_numbers.h"
#include "driver/option_reader.h"
#include "input/picture_size.h"
#include "processing/rotation.h"

namespace {

struct Resolution {
  std::string_view Code;
  int32_t Width;
  int32_t Height;
};

// "9" and "11" are no codes.
constexpr Resolution kResolutions[] = {
    {"1", 320, 200}, {"2", 320, 240}, {"3", 320, 400},  {"4", 320, 480},   {"5", 360, 480},
    {"6", 640, 480}, {"7", 640, 400}, {"8", 800, 600}, {"10", 1024, 768}, {"12", 1280, 1024},
};


bool SideFits(int64_t side) { return side >= 1 && side <= kLargestPictureSide; }

[[noreturn]] void IllegalResolution() {
  FatalError("Illegal resolution: \"/R" + JobSettings.ResolutionText + "\".");
}

// A clip as the composition applies it: a width or height of -1 reaches the
// picture's edge from the clip's left or top; a given one is the size.
void ClipSize(int64_t& width, int64_t& height, int16_t left, int16_t top, int16_t clipWidth, int16_t clipHeight) {
  // With a picture 320 wide, left 20 and width -1 leave 300; a given width of 400 is taken as it
  // stands, even past the picture's edge.
  if (clipWidth != -1) width = clipWidth;
  else if (left > 0) width -= left;
  if (clipHeight != -1) height = clipHeight;
  else if (top > 0) height -= top;
}

void SizeOfFirstPicture(ReaderContext& readers, int64_t& width, int64_t& height) {
  Layer& layer = Layers[0];
  if (layer.Groups[0].Entries.empty()) FatalError("No input files to process");
  // "/L" steps CurrentLayer up, so after the last argument it names the last layer; the picture
  // measured here is in layer 0, group 0.
  JobSettings.CurrentLayer = 0;
  layer.CurrentGroup = 0;
  const PictureShape first = ReadPictureSize(readers, 0);
  width = first.Width;
  height = first.Height;
  ClipSize(width, height, layer.ClipLeft, layer.ClipTop, layer.ClipWidth, layer.ClipHeight);
  // A scale of -1 means "to the output size", which is what is being worked out here, so only a
  // positive size counts.
  if (layer.ScaleWidth > 0) width = layer.ScaleWidth;
  if (layer.ScaleHeight > 0) height = layer.ScaleHeight;
  ClipSize(width, height, layer.AfterClipLeft, layer.AfterClipTop, layer.AfterClipWidth, layer.AfterClipHeight);
  const std::string& name = layer.Groups[0].Entries[0].FileName;
  // Checked before the narrowing to int32_t: a clip can leave a side at zero or below, as left 400
  // does to a picture 320 wide (-80).
  if (!SideFits(width) || !SideFits(height))
    FatalError(FirstPictureSizeMessage(name, first.Width, first.Height, width, height));
  int32_t turnedWidth = static_cast<int32_t>(width);
  int32_t turnedHeight = static_cast<int32_t>(height);
  RotatedSize(turnedWidth, turnedHeight);
  width = turnedWidth;
  height = turnedHeight;
  // RotatedSize changes both sides in place, so the limits are tested again.
  if (!SideFits(width) || !SideFits(height))
    FatalError("Turned by /ROT, " + name + " is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; each side must be 1 to " + std::to_string(kLargestPictureSide) + ".");
}

void SizeFromText(const std::string& text, int64_t& width, int64_t& height) {
  // Codes go first: "6" gives 640 x 480. "9" matches no row, splits into a single field and ends
  // the run.
  for (const Resolution& row : kResolutions) {
    if (text == row.Code) {
      width = row.Width;
      height = row.Height;
      return;
    }
  }
  std::vector<std::string_view> fields = SplitFields(text, 2);
  int32_t number = 0;
  if (fields.size() < 2) IllegalResolution();
  if (ConvertInteger(fields[0], number) != 0) IllegalResolution();
  width = number;
  if (ConvertInteger(fields[1], number) != 0) IllegalResolution();
  height = number;
}

// MindImage RLE pictures come in 64, 128, 256 or 512 columns and 64, 128 or
// 256 rows.
int64_t RoundRleWidth(int64_t width) {
  // 65 becomes 128; everything above 256 becomes 512.
  if (width <= 64) return 64;
  if (width <= 128) return 128;
  if (width <= 256) return 256;
  return 512;
}

int64_t RoundRleHeight(int64_t height) {
  if (height <= 64) return 64;
  if (height <= 128) return 128;
  return 256;
}

}  // namespace

std::string FirstPictureSizeMessage(std::string_view name, int64_t pictureWidth, int64_t pictureHeight,
                                    int64_t outputWidth, int64_t outputHeight) {
  const std::string picture(name);
  // The picture is to blame when the side that broke the limit was already
  // wrong in the picture itself; otherwise the clips and scaling of layer 0 are.
  const bool widthBroke = !SideFits(outputWidth);
  // When both sides broke, only the width is weighed. A picture 320 wide clipped down to -80 was
  // fine itself, so the message names the clips and scaling.
  const int64_t pictureSide = widthBroke ? pictureWidth : pictureHeight;
  if (pictureSide < 1)
    return picture + (widthBroke ? " has a width of " : " has a height of ") + std::to_string(pictureSide) + ".";
  if (pictureSide > kLargestPictureSide)
    return PictureTooLargeMessage(picture, pictureWidth, pictureHeight);
  return "Clipped and scaled, " + picture + " is " + std::to_string(outputWidth) + " x " +
         std::to_string(outputHeight) + " pixels; each side must be 1 to " + std::to_string(kLargestPictureSide) + ".";
}

void SettleOutputSize(ReaderContext& readers) {
  int64_t width = 0;
  int64_t height = 0;
  if (JobSettings.ResolutionText == "0") SizeOfFirstPicture(readers, width, height);
  else SizeFromText(JobSettings.ResolutionText, width, height);
  // The only range check for a size that came from text.
  if (!SideFits(width) || !SideFits(height)) IllegalResolution();

  if (JobSettings.OutputFormat == OutputFormatCode::Rle) {
    width = RoundRleWidth(width);
    height = RoundRleHeight(height);
  }
  JobSettings.OutputWidth = static_cast<int16_t>(width);
  JobSettings.OutputHeight = static_cast<int16_t>(height);
  // Uses the sides after RLE rounding: 640 x 480 at 3 bytes gives 921600.
  JobSettings.RawFrameSize =
      static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * JobSettings.BytesPerPixel;
}
