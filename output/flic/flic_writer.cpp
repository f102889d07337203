#include "output/flic/flic_writer.h"

#include "driver/fatal_error.h"

// Placeholder until the flic writer lands.
void FlicWriter() { FatalError("Flic output is not available yet."); }
