#include "input/video_pixels.h"

#include <climits>
#include <cstring>

#include "input/video_library.h"

namespace {

// Loaded before the first clip is opened: no record of the libraries exists
// before it is.
const VideoLibrary& lib = LoadedVideoLibrary();

// Bit-exact arithmetic, rounded rather than truncated, in every step. The
// scaling method picks how chroma planes of lower resolution are widened;
// it is the one ffmpeg's own conversion uses unless told otherwise.
constexpr int kScalerFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT;
constexpr int kUnitContrast = 1 << 16;  // the library's fixed point for 1.0
constexpr int kUnitSaturation = 1 << 16;

static_assert(sizeof(AVColorSpace) == sizeof(int) && sizeof(AVColorRange) == sizeof(int));

// Decoders copy these two fields from the stream unchecked; a damaged one
// holds a number no enumerator has, which is read as a plain number and
// taken for "unspecified".
int ColourSpaceOf(const AVFrame& frame) {
  int value = 0;
  std::memcpy(&value, &frame.colorspace, sizeof value);
  return value >= 0 && value < AVCOL_SPC_NB ? value : AVCOL_SPC_UNSPECIFIED;
}

int RangeOf(const AVFrame& frame) {
  int value = 0;
  std::memcpy(&value, &frame.color_range, sizeof value);
  return value >= 0 && value < AVCOL_RANGE_NB ? value : AVCOL_RANGE_UNSPECIFIED;
}

void KeepBlock(void* /*opaque*/, uint8_t* /*data*/) {}

bool SameForm(const VideoScaler& scaler, const AVFrame& frame) {
  return scaler.Context && scaler.Width == frame.width && scaler.Height == frame.height &&
         scaler.Format == frame.format && scaler.ColourSpace == ColourSpaceOf(frame) && scaler.Range == RangeOf(frame);
}

// The frame's matrix, and its range when it names one; without one the
// library's own choice stands (full range for grey and RGB, limited for
// YUV but the full-range "J" forms).
bool Prepare(VideoScaler& scaler, const AVFrame& frame) {
  scaler.Context.reset(lib.sws_alloc_context());
  if (!scaler.Context) return false;
  SwsContext* context = scaler.Context.get();
  const bool optionsSet = lib.av_opt_set_int(context, "srcw", frame.width, 0) >= 0 &&
                          lib.av_opt_set_int(context, "srch", frame.height, 0) >= 0 &&
                          lib.av_opt_set_int(context, "src_format", frame.format, 0) >= 0 &&
                          lib.av_opt_set_int(context, "dstw", frame.width, 0) >= 0 &&
                          lib.av_opt_set_int(context, "dsth", frame.height, 0) >= 0 &&
                          lib.av_opt_set_int(context, "dst_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                          lib.av_opt_set_int(context, "sws_flags", kScalerFlags, 0) >= 0 &&
                          lib.av_opt_set_int(context, "threads", scaler.ThreadCount, 0) >= 0;
  if (!optionsSet || lib.sws_init_context(context, nullptr, nullptr) < 0) {
    scaler.Context.reset();
    return false;
  }
  if (!scaler.Target) scaler.Target.reset(lib.av_frame_alloc());
  if (!scaler.Target) return false;
  int* sourceTable = nullptr;
  int* targetTable = nullptr;
  int sourceFull = 0;
  int targetFull = 0;
  int brightness = 0;
  int contrast = kUnitContrast;
  int saturation = kUnitSaturation;
  lib.sws_getColorspaceDetails(scaler.Context.get(), &sourceTable, &sourceFull, &targetTable, &targetFull, &brightness,
                           &contrast, &saturation);
  const int range = RangeOf(frame);
  if (range != AVCOL_RANGE_UNSPECIFIED) sourceFull = range == AVCOL_RANGE_JPEG ? 1 : 0;
  const int* matrix = lib.sws_getCoefficients(ColourSpaceOf(frame));
  lib.sws_setColorspaceDetails(scaler.Context.get(), matrix, sourceFull, matrix, targetFull, brightness, contrast,
                           saturation);
  scaler.Width = frame.width;
  scaler.Height = frame.height;
  scaler.Format = frame.format;
  scaler.ColourSpace = ColourSpaceOf(frame);
  scaler.Range = range;
  return true;
}

}  // namespace

void VideoScalerRelease::operator()(SwsContext* context) const { lib.sws_freeContext(context); }
void VideoTargetRelease::operator()(AVFrame* frame) const { lib.av_frame_free(&frame); }

bool ConvertVideoFrame(VideoScaler& scaler, const AVFrame& frame, PictureBuffer& buffer) {
  if (frame.width <= 0 || frame.height <= 0 || frame.width > INT_MAX / static_cast<int>(kTrueColourBytes)) return false;
  if (!SameForm(scaler, frame) && !Prepare(scaler, frame)) return false;
  AllocPicture(buffer, kTrueColourBytes * static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height));
  // The library writes into frames it holds a reference to: the picture's
  // block is lent as one whose release does nothing.
  AVFrame& target = *scaler.Target;
  target.buf[0] = lib.av_buffer_create(buffer.Block, size_t{buffer.BytesPerRow} * buffer.RowCount, KeepBlock, nullptr, 0);
  if (target.buf[0] == nullptr) return false;
  target.data[0] = buffer.Block;
  target.linesize[0] = static_cast<int>(buffer.BytesPerRow);
  target.width = frame.width;
  target.height = frame.height;
  target.format = AV_PIX_FMT_BGRA;
  const int converted = lib.sws_scale_frame(scaler.Context.get(), &target, &frame);
  lib.av_frame_unref(&target);
  return converted >= 0;
}

bool VideoFrameHasAlpha(const AVFrame& frame) {
  const AVPixFmtDescriptor* form = lib.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  return form != nullptr && (form->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}
