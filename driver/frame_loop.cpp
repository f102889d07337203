#include "driver/frame_loop.h"

#include "driver/fatal_error.h"

// No writer exists yet: a run that gets this far ends here.
void ProduceOutput() { FatalError("Output is not available yet."); }
