#include "colour/palette.h"

#include "driver/fatal_error.h"

std::array<std::array<uint8_t, 3>, 256> Palette{};

// Placeholders until the colour reduction lands.
void PreparePalette() {}
void WriteColFile() { FatalError("Palette files are not supported yet."); }
void WriteMapFile() { FatalError("Palette files are not supported yet."); }
