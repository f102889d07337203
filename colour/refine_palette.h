// The refined palette of "/HQ": the octree palette moved to fit the run's
// colours closely (weighted k-means over the colour histogram), and the
// table that maps colours to their nearest refined entry.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "colour/colour_histogram.h"
#include "colour/nearest_entry.h"

// "/HQ": the scanning pass gathers the histogram and the octree palette is
// refined. Part of the run's settings; false at the start of every run.
extern bool RefinedPaletteWanted;

// Moves the palette entries BuildPalette made (their number stays) to fit the
// histogram's colours, and releases the histogram. Without gathered colours
// it does nothing and the palette stays unrefined.
void RefinePalette();
// True from a refinement until the next palette is made without one.
bool PaletteIsRefined();
// The nearest-entry table of the refined palette, made for mapping.
NearestEntryTable& RefinedEntryTable();
void ReleaseRefinedPalette();

// Lloyd's iterations from `entries`, which are replaced by the best palette
// found; gives its total squared error over the colours (in sixteenths of a
// component, squared, times the count). Deterministic: integer sums in a
// fixed order.
double FitPalette(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours);
// A start for the fit: the heaviest colour, then again and again the colour
// farthest (by weighted squared distance) from the entries chosen so far.
// When every colour has its entry the remaining entries keep their colours.
void FarthestFirstStart(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours);
