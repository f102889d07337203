// Producing the output once the arguments are read and settled.
#pragma once

#include <cstdint>

#include "colour/colour_run.h"
#include "colour/frame_palettes.h"
#include "colour/stable_frames.h"
#include "driver/frame_feed.h"
#include "input/reader_context.h"

// ClockMs when the run started, for "Total time: ".
extern uint32_t RunStartTime;

// Writes the run's output with the writer its format asks for, loading the
// pictures with `readers` and mapping them with `colour`, releases the run's
// layers, blocks and colour tree, and writes "Total time: ".
void ProduceOutput(ReaderContext& readers, ColourRun& colour);
// The per-frame step of every output kind for output frame `index`
// (0-based): take the composed frame from `feed`, build a per-picture
// palette, map, and (for stills) write and release the frame. The animation
// writers take the feed's current frame over.
// An animation whose frames keep still where the pictures do hands in its
// `stable` record and, for palettes of their own, its `palettes`.
void ProduceFrame(FrameFeed& feed, ColourRun& colour, uint32_t index, StableFrames* stable = nullptr,
                  FramePalettes* palettes = nullptr);

// The gamma table of every group of every layer.
void BuildGammaTables();
// One still picture per output frame, followed by " (Time: ...)".
void ProduceStillPictures(FrameFeed& feed, ColourRun& colour);
