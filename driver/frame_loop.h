// Producing the output once the arguments are read and settled.
#pragma once

#include <cstdint>

#include "colour/colour_run.h"
#include "colour/frame_palettes.h"
#include "colour/stable_frames.h"

// ClockMs when the run started, for "Total time: ".
extern uint32_t RunStartTime;

// Writes the run's output with the writer its format asks for, releases the
// run's layers, blocks and colour tree, and writes "Total time: ".
void ProduceOutput(ColourRun& colour);
// The per-frame step of every output kind for output frame `index`
// (0-based): compose, build a per-picture palette, map, and (for stills)
// write and release the frame. Flic and VAN writers take CurrentFrame over.
// An animation whose frames keep still where the pictures do hands in its
// `stable` record and, for palettes of their own, its `palettes`.
void ProduceFrame(ColourRun& colour, uint32_t index, StableFrames* stable = nullptr,
                  FramePalettes* palettes = nullptr);

// The gamma table of every group of every layer.
void BuildGammaTables();
// One still picture per output frame, followed by " (Time: ...)".
void ProduceStillPictures(ColourRun& colour);
