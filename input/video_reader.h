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
#include "input/file_key.h"
#include "input/reader_state.h"
#include "input/video_decoder.h"
#include "input/video_frame_table.h"
#include "input/video_pixels.h"

// A clip is told from another by its FileKey; a clip in memory by its
// address and size.

// The one clip kept open, with its converter, from the first question about
// it (its frame count, while the input list is made) to its last frame.
struct VideoCache {
  FileKey Key;
  bool Open = false;
  VideoDecoder Decoder;
  VideoScaler Scaler;
  uint64_t FramesDecodedBefore = 0;  // by decoders closed since the cache was made
  std::string AspectToldFor;         // the last clip whose pixel aspect the console told
};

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
// Every call opens the clip in `cache` unless it is the one open there.
PictureRead ReadVideoFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, VideoCache& cache);
// The size of the clip that is the current input file.
PictureShape ReadVideoSize(const std::string& fileName, VideoCache& cache);
// The facts of the clip at `path`; `name` is used in messages. Every failure
// (no video stream, a codec the library cannot decode, a damaged file, no
// frames) ends the run with a message naming the clip.
VideoFacts VideoFactsOf(const std::string& path, const std::string& name, VideoCache& cache);

// Closes the clip the decoder holds and releases its memory.
void ForgetVideoDecoder(VideoCache& cache);
// Frames the cache's decoders have given.
uint64_t VideoFramesDecoded(const VideoCache& cache);

// The same reading on a clip held in memory (the fuzz target's way in). The
// bytes must stay in place until ForgetVideoDecoder.
VideoFacts VideoFactsInMemory(const uint8_t* bytes, size_t size, const std::string& name, VideoCache& cache);
PictureRead ReadVideoFrameInMemory(const uint8_t* bytes, size_t size, const std::string& name, uint32_t frame,
                                   PictureBuffer& buffer, VideoCache& cache);
