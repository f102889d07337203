// Video clips (MP4, MKV, WebM, MOV, AVI, MPEG, Ogg, FLV, Y4M, animated PNG)
// as animations: each frame of a clip's first video stream is a picture,
// decoded by FFmpeg's libraries, which read the file by its path. The
// decoder stays open between frames of the same clip (the same path, size
// and modification time), so frames asked in order are decoded once each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "input/video_frame_table.h"

// What the input list and the speed need to know of a clip.
struct VideoFacts {
  uint32_t FrameCount = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // The shape of a pixel, width to height; 0 to 1 when the clip does not say.
  int32_t PixelAspectWidth = 0;
  int32_t PixelAspectHeight = 1;
  std::vector<uint32_t> FrameDurationsMs;  // how long each frame is shown; may be empty
};

// Frame `frame` (0-based) of the clip that is the current input file of
// InputBuffer, into an empty buffer: 4 bytes per pixel with alpha, the
// coded size (the pixel aspect is not applied). `fileName` is used in
// messages. Decoding many frames to reach it shows a percentage.
PictureRead ReadVideoFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer);
// The size of the clip that is the current input file.
PictureShape ReadVideoSize(const std::string& fileName);
// The facts of the clip at `path`; `name` is used in messages. Every failure
// (no video stream, a codec the library cannot decode, a damaged file, no
// frames) ends the run with a message naming the clip.
VideoFacts VideoFactsOf(const std::string& path, const std::string& name);

// Closes the clip the decoder holds and releases its memory.
void ForgetVideoDecoder();
// Frames the decoder has given since the program started.
uint64_t VideoFramesDecoded();

// The same reading on a clip held in memory (the fuzz target's way in). The
// bytes must stay in place until ForgetVideoDecoder.
VideoFacts VideoFactsInMemory(const uint8_t* bytes, size_t size, const std::string& name);
PictureRead ReadVideoFrameInMemory(const uint8_t* bytes, size_t size, const std::string& name, uint32_t frame,
                                   PictureBuffer& buffer);
