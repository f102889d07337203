// How the still-picture writers name the file of each output frame.
#pragma once

#include <cstdint>
#include <string>

#include "core/frame_source.h"

// The file name of output frame `frameIndex` (0-based) for the still writer whose
// extension is `extension` ("TGA", "GIF", "RLE", "TIF", "BMP", "DIB", "PCX",
// "PNG"):
//  - a plain conversion (no "/O", one layer of one group taking one picture
//    per frame, inputs not of the writer's own kind nor animation frames)
//    keeps the name of the picture the frame was made from (`names`);
//  - else, without "/O", "/FO" takes the file-name part of the named group's
//    picture name, and otherwise frames are OUT00000, OUT00001, ...;
//  - else a one-frame run takes the output name, and a longer run the first
//    4 characters of the output name's file part (padded with "0") followed by
//    the frame index in 4 digits; the directory part is kept as typed.
// The extension is then replaced by the writer's, and the file-name part
// upper-cased.
std::string StillFileName(const std::string& extension, uint32_t frameIndex, const FrameNames& names);
