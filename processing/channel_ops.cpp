/*
 * Changes pixel rows in place, mostly one channel at a time. Inversion and the gamma table work on
 * plain bytes, so they serve one-byte index rows and four-byte rows alike; the channel steps
 * assume four-byte pixels. An index picture therefore has to go through ExpandColourMapped first,
 * or the caller stops the run with NeedsTrueColour. IsolateChannel and MergeChannel share one grey
 * calculation, so group 0 and later groups fill their channels by the same rule.
 */
#include "processing/channel_ops.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/grey_weights.h"
#include "core/fatal_error.h"
#include "processing/pixel_math.h"

namespace {

constexpr uint8_t kInvertMask = 0xFF;

// Bytes of a row that hold pixels (a reader may pad its rows).
size_t PixelRowBytes(const PictureShape& shape) {
  return static_cast<size_t>(shape.Width) * (shape.ColourMapped ? 1 : kTrueColourBytes);
}

// The grey of a pixel by GreyWeights; a pixel that is not opaque gives
// its grey weighted by its alpha.
inline uint8_t ChannelGrey(const uint8_t* pixel) {
  // Summed in 32 bits and capped only on return, so a total above 255 cannot wrap round to a dark
  // value.
  uint32_t grey = uint32_t{GreyWeights[pixel[kRedByte]][0]} + GreyWeights[pixel[kGreenByte]][1] +
                  GreyWeights[pixel[kBlueByte]][2];
  const uint32_t alpha = pixel[kAlphaByte];
  // Adding 127 rounds to nearest: grey 200 at alpha 128 gives (25600 + 127) / 255 = 100.
  if (alpha == 0) grey = 0;
  else if (alpha < kOpaque) grey = (grey * alpha + 127) / 255;  // exact: see ScaleByAlpha
  return static_cast<uint8_t>(std::min<uint32_t>(grey, 255));
}

}  // namespace

// `step` completes the sentence, so "channel groups" reads "Can't use /NM pictures for channel
// groups."
void NeedsTrueColour(std::string_view step) {
  FatalError("Can't use /NM pictures for " + std::string(step) + ".");
}

void ExpandColourMapped(PictureBuffer& picture, int32_t width, int32_t height, const InputColours& colours) {
  // A second buffer is needed because each index byte grows to four; the old rows must stay
  // readable until the last one is converted.
  PictureBuffer expanded;
  AllocPicture(expanded, static_cast<uint32_t>(width) * kTrueColourBytes, static_cast<uint32_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = picture.Rows[y];
    uint8_t* target = expanded.Rows[y];
    for (int32_t x = 0; x < width; ++x, target += kTrueColourBytes)
      std::memcpy(target, colours[source[x]].data(), kTrueColourBytes);
  }
  MovePicture(picture, expanded);
}

void InvertChannels(const ChannelGroup& group, PictureBuffer& picture, const PictureShape& shape) {
  std::array<uint8_t, kTrueColourBytes> mask{};
  if (shape.ColourMapped) {
    // All four entries are equal here, so the modulo below has no effect on one-byte pixels and
    // the group's flags play no part.
    mask.fill(kInvertMask);
  } else {
    if (group.InvertBlue) mask[kBlueByte] = kInvertMask;
    if (group.InvertGreen) mask[kGreenByte] = kInvertMask;
    if (group.InvertRed) mask[kRedByte] = kInvertMask;
    if (group.InvertAlpha) mask[kAlphaByte] = kInvertMask;
  }
  // 255 - v is v with every bit flipped.
  const size_t rowBytes = PixelRowBytes(shape);
  for (int32_t y = 0; y < shape.Height; ++y) {
    uint8_t* row = picture.Rows[y];
    for (size_t i = 0; i < rowBytes; ++i) row[i] ^= mask[i % kTrueColourBytes];
  }
}

void ApplyGamma(const std::array<uint8_t, 256>& table, PictureBuffer& picture, const PictureShape& shape) {
  const size_t rowBytes = PixelRowBytes(shape);
  for (int32_t y = 0; y < shape.Height; ++y) {
    uint8_t* row = picture.Rows[y];
    for (size_t i = 0; i < rowBytes; ++i) row[i] = table[row[i]];
  }
}

void ApplyGreyFromChannel(ChannelCode channel, PictureBuffer& picture, int32_t width) {
  if (channel == ChannelCode::All) return;
  const uint32_t source = ChannelByte(channel);
  for (uint32_t y = 0; y < picture.RowCount; ++y) {
    uint8_t* pixel = picture.Rows[y];
    for (int32_t x = 0; x < width; ++x, pixel += kTrueColourBytes) {
      // Read before the alpha byte is overwritten, since alpha may itself be the source.
      const uint8_t value = pixel[source];
      pixel[kBlueByte] = value;
      pixel[kGreenByte] = value;
      pixel[kRedByte] = value;
      if (channel == ChannelCode::Alpha) pixel[kAlphaByte] = kOpaque;
    }
  }
}

void IsolateChannel(ChannelCode channel, PictureBuffer& picture, int32_t width) {
  const uint32_t target = ChannelByte(channel);
  for (uint32_t y = 0; y < picture.RowCount; ++y) {
    uint8_t* pixel = picture.Rows[y];
    for (int32_t x = 0; x < width; ++x, pixel += kTrueColourBytes) {
      // The grey needs all four bytes, so it is taken before the pixel is cleared.
      const uint8_t grey = ChannelGrey(pixel);
      std::memset(pixel, 0, kTrueColourBytes);
      pixel[target] = grey;
    }
  }
}

void MergeChannel(ChannelCode channel, const PictureBuffer& group, const PictureShape& groupShape,
                  PictureBuffer& layer, const PictureShape& layerShape) {
  const uint32_t target = ChannelByte(channel);
  // Both pictures are aligned at their top-left corners: a 100 x 50 group on an 80 x 60 layer
  // changes 80 x 50 pixels, and the rest keep their old byte.
  const int32_t width = std::min(groupShape.Width, layerShape.Width);
  const int32_t height = std::min(groupShape.Height, layerShape.Height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* source = group.Rows[y];
    uint8_t* pixel = layer.Rows[y];
    for (int32_t x = 0; x < width; ++x, source += kTrueColourBytes, pixel += kTrueColourBytes)
      pixel[target] = ChannelGrey(source);
  }
}
