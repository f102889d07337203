/*
 * Puts placed layer pictures into the output frame and keeps track of the rectangle they cover.
 * CutToFrame first reduces a picture to the part inside the frame, and the drawn rectangle grows
 * by that part. The first layer either becomes the frame itself or is copied in and flattened over
 * black; later layers are mixed in row by row according to their alpha. PasteFirstLayer or
 * StartEmptyFrame must have allocated the frame at the output size before BlendLayer writes to it.
 * Both paste functions take over the layer picture and leave it released.
 */
#include "processing/paste_blend.h"

#include <algorithm>
#include <cstring>

#include "core/console_messages.h"
#include "core/job_settings.h"
#include "processing/pixel_math.h"

namespace {

// The part of a placed picture that lies inside the output frame.
struct PasteArea {
  int32_t FrameX = 0;   // where it goes in the frame
  int32_t FrameY = 0;
  int32_t SourceX = 0;  // where it starts in the picture
  int32_t SourceY = 0;
  int32_t Width = 0;    // 0 or less when nothing of it is inside
  int32_t Height = 0;
};

// One axis: the span [position, position + size) cut to [0, frameSize).
void CutSpan(int32_t position, int32_t size, int32_t frameSize, int32_t& frameStart, int32_t& sourceStart,
             int32_t& length) {
  // Worked in 64 bits so that position + size cannot overflow. Position -30, size 100 and frame
  // size 50 trace as follows: the far end is cut to 80 pixels, 30 are skipped at the near end, and
  // 50 remain, going to frame pixel 0 from source pixel 30.
  int64_t start = position;
  int64_t kept = size;
  if (start + kept > frameSize) kept = frameSize - start;
  int64_t skipped = 0;
  if (start < 0) {
    skipped = -start;
    kept -= skipped;
    start = 0;
  }
  // A span wholly outside still gets starts within 0..frameSize and 0..size, with length 0:
  // position 200 in a frame of 100 gives frameStart 100. Such a start can lie one past the last
  // pixel, so callers must test the length before using it.
  frameStart = static_cast<int32_t>(std::min<int64_t>(start, frameSize));
  sourceStart = static_cast<int32_t>(std::min<int64_t>(skipped, size));
  length = static_cast<int32_t>(std::max<int64_t>(kept, 0));
}

PasteArea CutToFrame(const PictureShape& shape, PixelPosition position) {
  PasteArea area;
  CutSpan(position.X, shape.Width, JobSettings.OutputWidth, area.FrameX, area.SourceX, area.Width);
  CutSpan(position.Y, shape.Height, JobSettings.OutputHeight, area.FrameY, area.SourceY, area.Height);
  return area;
}

// The edges are inclusive: Left equal to Right means one column, not none. A negative Left also
// marks an empty rectangle.
bool IsEmpty(const DrawnRectangle& rect) { return rect.Right < rect.Left || rect.Bottom < rect.Top || rect.Left < 0; }

// The drawn rectangle grows to include the pasted area.
void IncludeInDrawnRect(DrawnRectangle& drawn, const PasteArea& area) {
  if (area.Width <= 0 || area.Height <= 0) return;
  DrawnRectangle added{area.FrameX, area.FrameY, area.FrameX + area.Width - 1, area.FrameY + area.Height - 1};
  // An empty rectangle is replaced, since its edges are no real positions and would spoil the
  // minimum and maximum below.
  if (IsEmpty(drawn)) {
    drawn = added;
    return;
  }
  drawn.Left = std::min(drawn.Left, added.Left);
  drawn.Top = std::min(drawn.Top, added.Top);
  drawn.Right = std::max(drawn.Right, added.Right);
  drawn.Bottom = std::max(drawn.Bottom, added.Bottom);
}

// A negative height is raised to 0 first; converted directly it would become a huge unsigned row
// count.
uint32_t FrameRows() { return static_cast<uint32_t>(std::max<int16_t>(JobSettings.OutputHeight, 0)); }

void AllocFrame(PictureBuffer& frame, uint32_t pixelBytes) {
  const uint32_t width = static_cast<uint32_t>(std::max<int16_t>(JobSettings.OutputWidth, 0));
  AllocPicture(frame, width * pixelBytes, FrameRows());
}

// Inside the drawn rectangle the background becomes opaque, as if laid over
// black: colours weighted by their alpha.
void FlattenDrawnRect(PictureBuffer& frame, const DrawnRectangle& drawn) {
  // An empty rectangle may have a negative Left, which must not become a row offset.
  if (IsEmpty(drawn)) return;
  for (int32_t y = drawn.Top; y <= drawn.Bottom; ++y) {
    uint8_t* pixel = frame.Rows[y] + static_cast<size_t>(drawn.Left) * kTrueColourBytes;
    for (int32_t x = drawn.Left; x <= drawn.Right; ++x, pixel += kTrueColourBytes) {
      const uint32_t alpha = pixel[kAlphaByte];
      if (alpha == kOpaque) continue;
      // Value 200 at alpha 128 gives (25600 + 127) / 255 = 100. At alpha 0 all three colours
      // become 0, so a transparent pixel turns into opaque black.
      pixel[kBlueByte] = ScaleByAlpha(pixel[kBlueByte], alpha);
      pixel[kGreenByte] = ScaleByAlpha(pixel[kGreenByte], alpha);
      pixel[kRedByte] = ScaleByAlpha(pixel[kRedByte], alpha);
      pixel[kAlphaByte] = kOpaque;
    }
  }
}

// One row of a later layer over the frame: transparent pixels leave the
// frame, opaque ones replace it, the others mix by alpha in floats.
void BlendRow(const uint8_t* source, uint8_t* target, int32_t width) {
  for (int32_t x = 0; x < width; ++x, source += kTrueColourBytes, target += kTrueColourBytes) {
    const uint8_t alpha = source[kAlphaByte];
    if (alpha == 0) continue;
    if (alpha == kOpaque) {
      std::memcpy(target, source, kTrueColourBytes);
      continue;
    }
    // Source 200 over frame 100 at alpha 51 has a = 0.2 and gives 40 + 80 = 120. The result is
    // opaque whatever alpha the frame pixel had.
    const float a = kAlphaFraction[alpha];
    const float rest = 1.0f - a;
    target[kBlueByte] = NearestByte(static_cast<float>(source[kBlueByte]) * a + static_cast<float>(target[kBlueByte]) * rest);
    target[kGreenByte] = NearestByte(static_cast<float>(source[kGreenByte]) * a + static_cast<float>(target[kGreenByte]) * rest);
    target[kRedByte] = NearestByte(static_cast<float>(source[kRedByte]) * a + static_cast<float>(target[kRedByte]) * rest);
    target[kAlphaByte] = kOpaque;
  }
}

}  // namespace

void PasteFirstLayer(PictureBuffer& frame, DrawnRectangle& drawn, PictureBuffer& picture, const PictureShape& shape,
                     PixelPosition position, bool showProgress) {
  if (showProgress) {
    BeginStatusLine();
    StatusWrite(" Building composition, ");
    ProgressStart();
  }
  FreePicture(frame);
  // Moving the picture avoids a copy, but is only possible when it fits the frame exactly; the
  // tests for a positive size keep the inclusive rectangle below from being empty.
  const bool wholeFrame = position.X == 0 && position.Y == 0 && shape.Width == JobSettings.OutputWidth &&
                          shape.Height == JobSettings.OutputHeight && shape.Width > 0 && shape.Height > 0;
  if (wholeFrame) {
    // Already the frame: it keeps its alpha.
    MovePicture(frame, picture);
    drawn = DrawnRectangle{0, 0, shape.Width - 1, shape.Height - 1};
  } else {
    const uint32_t pixelBytes = shape.ColourMapped ? 1 : kTrueColourBytes;
    AllocFrame(frame, pixelBytes);
    const PasteArea area = CutToFrame(shape, position);
    // Here the rectangle is extended rather than set, so it has to come in empty to describe this
    // picture alone. A picture wholly outside leaves it unchanged.
    IncludeInDrawnRect(drawn, area);
    for (int32_t r = 0; r < area.Height && area.Width > 0; ++r) {
      std::memcpy(frame.Rows[area.FrameY + r] + static_cast<size_t>(area.FrameX) * pixelBytes,
                  picture.Rows[area.SourceY + r] + static_cast<size_t>(area.SourceX) * pixelBytes,
                  static_cast<size_t>(area.Width) * pixelBytes);
      if (showProgress) ProgressUpdate(static_cast<uint32_t>(r), FrameRows());
    }
    FreePicture(picture);
    // Palette indices have no alpha byte to weight by, so a colour-mapped frame is left as copied.
    if (!shape.ColourMapped) FlattenDrawnRect(frame, drawn);
  }
  if (showProgress) ProgressDone();
}

// Treats picture and frame as 4-byte pixels without consulting shape.ColourMapped, so neither may
// hold palette indices. The frame is changed in place and is not reallocated.
void BlendLayer(PictureBuffer& frame, DrawnRectangle& drawn, PictureBuffer& picture, const PictureShape& shape,
                PixelPosition position) {
  BeginStatusLine();
  StatusWrite(" Adding to composition, ");
  ProgressStart();
  const PasteArea area = CutToFrame(shape, position);
  IncludeInDrawnRect(drawn, area);
  for (int32_t r = 0; r < area.Height && area.Width > 0; ++r) {
    BlendRow(picture.Rows[area.SourceY + r] + static_cast<size_t>(area.SourceX) * kTrueColourBytes,
             frame.Rows[area.FrameY + r] + static_cast<size_t>(area.FrameX) * kTrueColourBytes, area.Width);
    ProgressUpdate(static_cast<uint32_t>(r), FrameRows());
  }
  ProgressDone();
  FreePicture(picture);
}

void StartEmptyFrame(PictureBuffer& frame) {
  FreePicture(frame);
  AllocFrame(frame, kTrueColourBytes);
}
