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
#include "input/reader_state.h"

// Reads frame `frame` (0-based) of the current input file into an empty
// buffer, 4 bytes per pixel with alpha. `fileName` is used in messages.
PictureRead ReadGifFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer,
                         InputColours& palette);

// Empties the kept frame and releases its memory.
void ForgetGifFrames();
// Images decoded by ReadGifFrame since the program started.
uint64_t GifFrameImagesDecoded();

// The delays (1/100 s) of the images of the GIF file at `path`, in file
// order, at most `most` of them: one per frame. Empty when the file cannot
// be opened or is no GIF. Uses the shared read block, so no picture may be
// open there.
std::vector<uint16_t> GifImageDelaysOf(const std::string& path, uint32_t most);
