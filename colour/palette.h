// The one output palette of a run and how it is prepared.
#pragma once

#include <array>
#include <cstdint>

// 256 entries of red, green, blue, 8 bits each.
extern std::array<std::array<uint8_t, 3>, 256> Palette;

// Builds the palette the settled PaletteKind asks for (for Optimal, runs the
// scanning pass over the run's frames).
void PreparePalette();
void WriteColFile();
void WriteMapFile();
