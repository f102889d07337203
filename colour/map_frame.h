// Mapping a true-colour frame to the palette, with dithering, or packing it
// into 15-bit or 24-bit pixels.
#pragma once

#include <array>
#include <cstdint>

#include "colour/error_table.h"
#include "colour/stable_frames.h"
#include "core/frame_source.h"

struct ColourRun;  // colour_run.h

// Replaces `frame`, 4 bytes per pixel, by its
// palette indices (through the completed colour tree for Optimal,
// OptimalPerPicture and FromFile; by luminance for Grey; by bit selection for
// Fixed332) or, for TrueColour, by 15-bit or 24-bit pixels, with the run's
// tree, refined palette and error tables. Only the drawn rectangle is read;
// every other output pixel is 0. Dithering follows JobSettings.
// With `stable`, pixels that have not changed since the frame before keep
// their indices (see StableFrames); packed pixels ignore it.
void MapFrame(ColourRun& colour, PictureBuffer& frame, const DrawnRectangle& drawn, StableFrames* stable = nullptr);
// True when every frame of the output run maps the same way whatever came
// before (one palette for the run, fixed tables, no stable frames kept by the
// caller), so that another thread may map frames with MapFrameAlike beside
// the run's own mapping; then makes the tables that mapping only reads.
bool MapsFramesAlike(ColourRun& colour);
// MapFrame without stable frames, with error tables of the calling thread's
// own and the run's tree and palette read only.
void MapFrameAlike(ColourRun& colour, ErrorTables& diffusion, PictureBuffer& frame, const DrawnRectangle& drawn);
// The error-diffusion table of Floyd-Steinberg and Sierra Lite, made at the
// start of an output run and released at its end. MapFrame makes it itself
// when it is missing.
void StartErrorTable(ErrorTables& tables);
void ReleaseErrorTable(ErrorTables& tables);
