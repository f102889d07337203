#include "colour/palette_file.h"

#include "driver/fatal_error.h"

// The colour tree the file's colours go into comes with the palette work.
void ReadPaletteFile(const std::string&) { FatalError("Palette files are not supported yet."); }
