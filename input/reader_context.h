// What the readers keep from one picture to the next, in one record owned by
// whoever loads the pictures and handed to every load.
#pragma once

#include "core/picture_buffer.h"
#include "input/flic_frame_cache.h"
#include "input/gif_frames.h"
#include "input/video_reader.h"

struct ReaderContext {
  // The palette of the pictures loaded: readers of colour-mapped pictures
  // fill it, and entries a file does not define keep what an earlier
  // picture left there.
  InputColours Palette{};
  // The last frame decoded of a flic and of an animated GIF, which the next
  // frame of the same file continues from.
  FlicFrameCache Flic;
  GifFrameCache GifFrames;
  // The one video clip kept open, from the input list's count of its frames
  // to the frames read.
  VideoCache Video;
};

// Releases what the caches hold; the palette stays. Safe to call twice.
void ReleaseReaderContext(ReaderContext& context);
