// Decoded video frames into the program's pictures: 4 bytes a pixel, blue,
// green, red, alpha, converted by libswscale exactly and the same way every
// time, with the colour matrix and range the frame carries.
#pragma once

// The library's records, defined in its headers (input/ffmpeg_api.h).
struct AVFrame;
struct SwsContext;

#include <memory>

#include "core/picture_buffer.h"

struct VideoScalerRelease {
  void operator()(SwsContext* context) const;
};

struct VideoTargetRelease {
  void operator()(AVFrame* frame) const;
};

// The converter, kept while frames keep the same form. It works on slices of
// rows in threads of its own; the rows come out the same however many.
struct VideoScaler {
  int ThreadCount = 1;
  std::unique_ptr<SwsContext, VideoScalerRelease> Context;
  std::unique_ptr<AVFrame, VideoTargetRelease> Target;  // lent the picture's rows for one conversion
  int Width = 0;
  int Height = 0;
  int Format = -1;      // AVPixelFormat
  int ColourSpace = -1; // AVColorSpace
  int Range = -1;       // AVColorRange
};

// Fills the empty buffer with the frame, its own size; alpha is 255 unless
// the frame carries its own. False when the library cannot convert its form.
bool ConvertVideoFrame(VideoScaler& scaler, const AVFrame& frame, PictureBuffer& buffer);
// True when the frame's pixel form has an alpha channel.
bool VideoFrameHasAlpha(const AVFrame& frame);
