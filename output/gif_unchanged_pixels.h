// Pixels of an animated GIF frame that show what the frame before showed
// become the frame's transparent index, so the canvas shows through and the
// code stream codes long runs of one index instead of the picture again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/frame_source.h"
#include "core/picture_buffer.h"

// The colours of a frame's palette entries, red, green, blue.
using GifColours = std::array<std::array<uint8_t, 3>, 256>;

// Which unchanged runs become transparent: every run of at least
// kShortestTransparentRun pixels, and shorter runs of at least
// kShortestBusyRun pixels whose own indices change at least kBusySteps
// times. A lone pixel, or a short run of one index, cuts into the strings
// of the changed pixels around it and costs more than it saves.
//
// Whether a frame is written with its transparent runs: when they hold at
// least kSurelyShorterShare of its rectangle's pixels, yes; when fewer than
// kSurelyLongerShare, no; between the two the frame is coded both ways and
// the shorter code stream is written. (Measured on camera pans, a zoom into
// a fractal and sprites over a still background: below 2.3 percent the
// frame as it is coded shorter, from 18 percent up the transparent one.)
inline constexpr double kSurelyShorterShare = 0.15;
inline constexpr double kSurelyLongerShare = 0.05;
inline constexpr uint32_t kShortestTransparentRun = 12;
inline constexpr uint32_t kShortestBusyRun = 2;
inline constexpr uint32_t kBusySteps = 2;

// Each entry's colour as one number (red, green, blue from the low byte up),
// so two shown colours compare in one step.
std::array<uint32_t, 256> GifColourWords(const GifColours& colours);

// The index a frame can give to its transparent pixels: the highest one that
// no pixel of `box` in `frame` holds, or -1 when the box holds all 256.
int32_t FreeIndexInBox(const PictureBuffer& frame, const DrawnRectangle& box);

// The pixels of `box` of `current`, row after row, into `pixels`; every run
// of at least kShortestTransparentRun pixels in a row whose colour (through
// `colours`) equals that of `previous` (through `previousColours`) becomes
// `transparent`; gives how many pixels did.
size_t ClearUnchangedRuns(const PictureBuffer& previous, const GifColours& previousColours,
                        const PictureBuffer& current, const GifColours& colours, const DrawnRectangle& box,
                        uint8_t transparent, std::vector<uint8_t>& pixels);
