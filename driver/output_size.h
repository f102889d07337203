// The output size: a code or a pair from "/R", or the size of the first
// picture of layer 0 after that layer's clips, scaling and rotation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/reader_context.h"

// Sets OutputWidth, OutputHeight (MindImage RLE output rounded up to its
// sizes) and RawFrameSize. The first picture's size is read with `readers`.
void SettleOutputSize(ReaderContext& readers);
// Why the size taken from the first picture cannot be the output size: the
// picture's own size, or what the clips and scaling of layer 0 made of it.
std::string FirstPictureSizeMessage(std::string_view name, int64_t pictureWidth, int64_t pictureHeight,
                                    int64_t outputWidth, int64_t outputHeight);
