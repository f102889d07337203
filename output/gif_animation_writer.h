// The run's frames as one animated GIF89a file.
#pragma once

#include <array>
#include <cstdint>

#include "core/frame_source.h"
#include "output/gif_unchanged_pixels.h"

// The smallest rectangle of `current` that differs from `previous` (both 1
// byte per pixel, `width` x `height`); all -1 when the frames are equal.
DrawnRectangle ChangedRectangle(const PictureBuffer& previous, const PictureBuffer& current, uint32_t width,
                                uint32_t height);

// The same for frames with palettes of their own: the rectangle of pixels
// whose shown colour changed, whatever their indices.
DrawnRectangle ChangedColourRectangle(const PictureBuffer& previous, const GifColours& previousColours,
                                      const PictureBuffer& current, const GifColours& colours, uint32_t width,
                                      uint32_t height);

// The GIF delay in hundredths of a second of a speed in milliseconds.
uint16_t GifDelay(uint16_t speedMs);

// The animated GIF output of a run: every frame from `produceFrame` (palette
// indices, OutputWidth x OutputHeight) under the output name with the
// extension "GIF". Palette is the global colour table; the NETSCAPE2.0
// extension loops endlessly; each frame after the first holds only the
// rectangle that changed (disposal "do not dispose"), an unchanged frame a
// 1 x 1 rectangle that repeats the pixel under it. Inside the rectangle,
// runs of pixels that show what the frame before showed are transparent
// (see ClearUnchangedRuns), through an index the rectangle does not use. With a palette per
// picture the first frame's is the global table and a later frame whose
// palette differs from it carries its own as a local table. With /IG every
// frame is interlaced.
void WriteAnimatedGif(const FrameSource& produceFrame);
