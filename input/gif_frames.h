// The frames of an animated GIF (a GIF of more than one image). Frame k is
// the logical screen after images 1 to k, each drawn over the screen the
// images before left, with their disposal methods. Frames asked in order
// continue from the frame before, which the reader keeps with the file
// position of the next block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_buffer.h"
#include "input/file_key.h"
#include "input/gif_canvas.h"
#include "input/reader_state.h"

// The last frame read: its canvas and everything the next image needs.
struct GifFrameCache {
  FileKey Key;
  bool Valid = false;            // false while a read is under way
  GifPlayback Play;              // Play.ImagesDrawn is the frame number + 1
  uint64_t NextBlockOffset = 0;  // file offset of the block after the last image
  uint64_t ImagesDecoded = 0;    // by every read through this cache; kept when it is emptied
};

// Reads frame `frame` (0-based) of the current input file into an empty
// buffer, 4 bytes per pixel with alpha, continuing from the frame `cache`
// holds when it can, and keeping this one there. `fileName` is used in
// messages.
PictureRead ReadGifFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, GifFrameCache& cache,
                         InputColours& palette);

// Empties the kept frame and releases its memory.
void ForgetGifFrames(GifFrameCache& cache);

// The delays (1/100 s) of the images of the GIF file at `path`, in file
// order, at most `most` of them: one per frame. Empty when the file cannot
// be opened or is no GIF. Uses the shared read block, so no picture may be
// open there.
std::vector<uint16_t> GifImageDelaysOf(const std::string& path, uint32_t most);
