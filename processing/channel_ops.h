// Per-channel work on a group picture and the merge of the groups into the
// layer picture. Each step works row by row on the buffer it is given.
#pragma once

#include <array>
#include <cstdint>

#include "core/layers.h"
#include "core/picture_buffer.h"

// Replaces a colour-mapped picture by its 4-byte form: each index becomes its
// entry of `colours`.
void ExpandColourMapped(PictureBuffer& picture, int32_t width, int32_t height, const InputColours& colours);
// "/INV": 255 minus each flagged channel; a colour-mapped picture has every
// index inverted.
void InvertChannels(const ChannelGroup& group, PictureBuffer& picture, const PictureShape& shape);
// "/GA": every byte of every pixel, alpha included, through the table.
void ApplyGamma(const std::array<uint8_t, 256>& table, PictureBuffer& picture, const PictureShape& shape);
// "/RED", "/GREEN", "/BLUE", "/ALPHA": the other colours copy the chosen
// one; from alpha, the colours take the alpha and the pixel becomes opaque.
void ApplyGreyFromChannel(ChannelCode channel, PictureBuffer& picture, int32_t width);

// Group 0 with a channel: each pixel becomes zero but for the chosen byte,
// which holds the pixel's grey (by GreyWeights, weighted by its alpha).
void IsolateChannel(ChannelCode channel, PictureBuffer& picture, int32_t width);
// A later group with a channel: its grey goes into that byte of the layer
// picture, where the two pictures overlap.
void MergeChannel(ChannelCode channel, const PictureBuffer& group, const PictureShape& groupShape,
                  PictureBuffer& layer, const PictureShape& layerShape);
