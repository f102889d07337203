/*
 * Composes decoded GIF images on one canvas of four bytes per pixel that a GifPlayback carries
 * from image to image. DrawGifImage settles what the previous image left pending, clips the new
 * one, saves the pixels under it if its disposal needs them, then decodes and draws row by row.
 * The disposal and area it records at the end take effect only in the next call, so in between the
 * canvas shows the finished frame. StartGifPlayback has to come first, as it supplies the screen
 * size and the fallback colours.
 */
#include "input/gif_canvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/reader_state.h"

namespace {

// Each colour as the four bytes of a canvas pixel, so a pixel is one copy.
using PixelColours = std::array<uint32_t, 256>;
// An index that no pixel has: the image has no transparent index.
constexpr uint32_t kNoTransparentIndex = 256;
// Progress steps per image.
constexpr uint32_t kProgressSteps = 1024;

// Copying bytes keeps the table's channel order in memory whatever the machine's endianness.
PixelColours PixelColoursOf(const GifColourTable& table) {
  PixelColours colours{};
  for (size_t i = 0; i < colours.size(); ++i) std::memcpy(&colours[i], table[i].data(), kTrueColourBytes);
  return colours;
}

// Left and Top are clamped before the subtraction, so an image wholly outside gets a size of 0
// instead of wrapping round. On a canvas 100 pixels wide, Left 90 and Width 30 give X 90 and Width
// min(120, 100) - 90 = 10; Left 120 gives X 100 and Width 0.
GifArea AreaOnCanvas(const PictureBuffer& canvas, const GifImage& image) {
  const uint32_t width = canvas.BytesPerRow / kTrueColourBytes;
  const uint32_t height = canvas.RowCount;
  GifArea area;
  area.X = std::min<uint32_t>(image.Left, width);
  area.Y = std::min<uint32_t>(image.Top, height);
  area.Width = std::min<uint32_t>(uint32_t{image.Left} + image.Width, width) - area.X;
  area.Height = std::min<uint32_t>(uint32_t{image.Top} + image.Height, height) - area.Y;
  return area;
}

void MakeCanvas(const std::string& fileName, GifPlayback& play, const GifImage& first) {
  uint32_t width = 0;
  uint32_t height = 0;
  GifCanvasSize(play.Screen, first, width, height);
  CheckGifPictureSize(fileName, width, height);
  AllocPicture(play.Canvas, width * kTrueColourBytes, height);
}

void ClearArea(PictureBuffer& canvas, const GifArea& area) {
  for (uint32_t y = area.Y; y < area.Y + area.Height; ++y) {
    std::memset(canvas.Rows[y] + size_t{area.X} * kTrueColourBytes, 0, size_t{area.Width} * kTrueColourBytes);
  }
}

void SaveArea(GifPlayback& play, const GifArea& area) {
  const size_t rowBytes = size_t{area.Width} * kTrueColourBytes;
  // Rows are packed without gaps. RestoreArea relies on getting the same area back, which
  // DrawGifImage ensures by storing it as PendingArea.
  play.Saved.resize(rowBytes * area.Height);
  if (play.Saved.empty()) return;
  for (uint32_t r = 0; r < area.Height; ++r) {
    std::memcpy(play.Saved.data() + r * rowBytes, play.Canvas.Rows[area.Y + r] + size_t{area.X} * kTrueColourBytes,
                rowBytes);
  }
}

void RestoreArea(GifPlayback& play, const GifArea& area) {
  const size_t rowBytes = size_t{area.Width} * kTrueColourBytes;
  // With fewer saved bytes than the area needs, the canvas stays as it is rather than being filled
  // from past the vector's end.
  if (rowBytes == 0 || play.Saved.size() < rowBytes * area.Height) return;
  for (uint32_t r = 0; r < area.Height; ++r) {
    std::memcpy(play.Canvas.Rows[area.Y + r] + size_t{area.X} * kTrueColourBytes, play.Saved.data() + r * rowBytes,
                rowBytes);
  }
}

// What the last image asked for its rectangle, before the next is drawn.
void DisposePrevious(GifPlayback& play) {
  // The flag goes up without a look at the pixels, so it can be true for a canvas that is in fact
  // opaque.
  switch (play.PendingDisposal) {
    case kGifDisposalClear:
      ClearArea(play.Canvas, play.PendingArea);
      play.MayBeTransparent = true;
      break;
    case kGifDisposalRestore:
      RestoreArea(play, play.PendingArea);
      play.MayBeTransparent = true;
      break;
    default:
      break;
  }
  play.PendingDisposal = kGifDisposalNone;
}

// `count` decoded pixels of an image row onto the canvas row from column x;
// the transparent index leaves the canvas as it is.
void DrawRow(uint8_t* canvasRow, const uint8_t* indices, uint32_t count, const PixelColours& colours,
             uint32_t transparentIndex) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t index = indices[i];
    if (index != transparentIndex) std::memcpy(canvasRow + size_t{i} * kTrueColourBytes, &colours[index], kTrueColourBytes);
  }
}

void ShowProgress(GifProgress progress, uint32_t row, uint32_t rows) {
  if (JobSettings.Quiet) return;
  // `rows` must not be 0. Row 50 of 200 gives 50 * 1024 / 200 = 256, so with Index 1 and Count 3
  // the line stands at 1280 of 3072.
  const uint64_t within = uint64_t{row} * kProgressSteps / rows;
  ProgressUpdate(static_cast<uint32_t>(progress.Index * kProgressSteps + within), progress.Count * kProgressSteps);
}

// Decodes the image's rows and draws the part of each that lies on the
// canvas. True when every pixel of the image was decoded.
bool DecodeOntoCanvas(const std::string& fileName, GifPlayback& play, LzwDecoder& decoder, const GifImage& image,
                      const GifArea& area, GifProgress progress) {
  // Has to run before the check below, which uses the InitialCodeSize it sets from the file.
  StartLzw(fileName, decoder, image.RootMask);
  // Refused before any work: a header can claim far more pixels than the
  // data can code.
  if (!DataCanCodePicture(InputFileSize() - InputOffset(), decoder.InitialCodeSize,
                          uint64_t{image.Width} * image.Height)) {
    PictureEndsEarly(fileName);
  }
  const PixelColours colours = PixelColoursOf(image.LocalEntries != 0 ? image.LocalTable : play.ScreenColours);
  const uint32_t transparentIndex = image.Control.Transparent ? image.Control.TransparentIndex : kNoTransparentIndex;
  const std::vector<uint32_t> order = GifRowOrder(image.Height, image.Interlaced);
  std::vector<uint8_t> indices(size_t{image.Width} + kLzwRowSlack);
  bool whole = true;
  for (uint32_t k = 0; k < image.Height; ++k) {
    // Once the data runs out, the remaining rows keep what the canvas already shows.
    if (LzwExhausted(decoder)) {
      whole = false;
      break;
    }
    const uint32_t decoded = DecodeLzwRow(fileName, decoder, indices.data(), image.Width);
    if (decoded < image.Width) whole = false;
    // Rows arrive in stored order: in an interlaced image of height 10, k = 1 is row 8. Rows below
    // the canvas must still be decoded, since later codes build on earlier ones; they are just not
    // drawn.
    const uint32_t y = image.Top + order[k];
    if (y < area.Y + area.Height) {
      // Drawing can start from indices[0] because area.X equals image.Left whenever area.Width is
      // above 0.
      DrawRow(play.Canvas.Rows[y] + size_t{area.X} * kTrueColourBytes, indices.data(),
              std::min(decoded, area.Width), colours, transparentIndex);
    }
    ShowProgress(progress, k, image.Height);
  }
  SkipLzwRest(decoder);
  return whole;
}

}  // namespace

void GifCanvasSize(const GifScreen& screen, const GifImage& first, uint32_t& width, uint32_t& height) {
  // A 100 by 80 screen with a first image 30 wide at Left 90 becomes 120 wide.
  width = std::max<uint32_t>(screen.Width, uint32_t{first.Left} + first.Width);
  height = std::max<uint32_t>(screen.Height, uint32_t{first.Top} + first.Height);
}

void StartGifPlayback(GifPlayback& play, const GifScreen& screen, const InputColours& palette) {
  // The old canvas is freed before the assignment replaces it. DrawGifImage then takes a null
  // Canvas.Block as the sign of a first image.
  ReleaseGifPlayback(play);
  play = GifPlayback{};
  play.Screen = screen;
  play.ScreenColours = palette;
}

void CheckGifPictureSize(const std::string& fileName, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) FatalError(fileName + " has a width or height of 0.");
  if (width > kLargestPictureSide || height > kLargestPictureSide) {
    FatalError(PictureTooLargeMessage(fileName, width, height));
  }
}

void DrawGifImage(const std::string& fileName, GifPlayback& play, LzwDecoder& decoder, const GifImage& image,
                  GifProgress progress) {
  const bool first = play.Canvas.Block == nullptr;
  if (first) MakeCanvas(fileName, play, image);
  // Disposal comes before SaveArea for two reasons: the saved pixels must show the canvas with the
  // previous image already disposed of, and SaveArea overwrites the one Saved buffer that a
  // pending restore still needs.
  DisposePrevious(play);
  const GifArea area = AreaOnCanvas(play.Canvas, image);
  if (image.Control.Disposal == kGifDisposalRestore) SaveArea(play, area);
  const bool whole = DecodeOntoCanvas(fileName, play, decoder, image, area, progress);
  if (first) {
    // Only a first image that fills the canvas with opaque pixels leaves
    // no transparent pixel; later images draw only opaque ones.
    const bool coversCanvas = area.X == 0 && area.Y == 0 && area.Width * kTrueColourBytes == play.Canvas.BytesPerRow &&
                              area.Height == play.Canvas.RowCount;
    play.MayBeTransparent = !(coversCanvas && whole && !image.Control.Transparent);
  }
  play.PendingDisposal = image.Control.Disposal;
  play.PendingArea = area;
  ++play.ImagesDrawn;
}

bool DrawNextGifImage(const std::string& fileName, GifPlayback& play, LzwDecoder& decoder, GifProgress progress) {
  GifImage image;
  if (!ReadToNextImage(fileName, true, play.Screen, image)) return false;
  DrawGifImage(fileName, play, decoder, image, progress);
  return true;
}

void ReleaseGifPlayback(GifPlayback& play) {
  FreePicture(play.Canvas);
  play.Saved.clear();
  // clear() alone keeps the vector's capacity.
  play.Saved.shrink_to_fit();
  play.ImagesDrawn = 0;
  play.PendingDisposal = kGifDisposalNone;
}
