// The independent flic decoders of the interoperability tests: Pillow (FLI
// and FLC, stopping before the ring frame) and ffmpeg (FLI, FLC, and FLH and
// FLT under the FLC type word, which its reader asks for; it shows the ring
// frame as one more frame).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "output/flic/flic_file_support.h"

struct DecodedFlic {
  int ExitCode = -1;
  std::string Error;   // the decoder's standard error
  std::string Pixels;  // every frame, one after the other
};

// RGB, 3 bytes a pixel, of every frame up to the frame count.
DecodedFlic DecodeWithPillow(const std::filesystem::path& flic, const std::filesystem::path& workDirectory);
// Raw frames in ffmpeg's pixel format "pal8" (8-bit flics, turned into RGB
// through each frame's palette here), "rgb555le" or "bgr24". A copy of an
// FLH or FLT is read with the FLC type word.
DecodedFlic DecodeWithFfmpeg(const std::filesystem::path& flic, const std::string& pixelFormat,
                             uint32_t pixelsPerFrame, const std::filesystem::path& workDirectory);

// ffmpeg takes COPY rows as padded to 4 bytes, which the chunk's rows are
// not: at other widths its pictures are right only before the first COPY.
// The number of frames (ring frame included) it shows as written.
size_t FramesFfmpegShows(const FlicFileRecord& file);

// Every byte shifted down to its top `bits` bits (6 for COLOR_64).
std::string TopBits(const std::string& bytes, int bits);
