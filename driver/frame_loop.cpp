#include "driver/frame_loop.h"

#include "driver/fatal_error.h"

uint32_t OutputFrameIndex = 0;

// Placeholders until the frame loop lands.
void ProduceOutput() { FatalError("Output is not available yet."); }
void ProduceFrame() { FatalError("Output is not available yet."); }
