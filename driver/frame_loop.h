// Producing the output once the arguments are read and settled.
#pragma once

#include <cstdint>

// 0-based index of the output frame being produced.
extern uint32_t OutputFrameIndex;

// ClockMs when the run started, for "Total time: ".
extern uint32_t RunStartTime;

// Writes the run's output with the writer its format asks for; returns when
// all of it is written.
void ProduceOutput();
// The per-frame step of every output kind: compose, build a per-picture
// palette, map, and (for stills) write the frame.
void ProduceFrame();
