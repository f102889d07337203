#include "processing/compose.h"

#include "driver/fatal_error.h"

PictureBuffer CurrentFrame;
DrawnRectangle DrawnRect;

// Placeholder until composition lands.
void ComposeFrame() { FatalError("Composition is not available yet."); }
