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

// The refined palette of one run; part of its ColourRun (colour_run.h).
struct RefinedPaletteRecord {
  NearestEntryTable Table;  // made for mapping
  bool Refined = false;     // see PaletteIsRefined
  size_t Count = 0;         // the refined entries, from the first
};

struct ColourRun;  // colour_run.h

// Refines the palette BuildPalette made from the run's tree to fit the
// colours its histogram gathered, and releases the histogram. A run of no
// more distinct colours than the palette may hold (the larger of the
// octree's entries and the colour limit JobSettings.MaxColors, at most 256)
// gets exactly its colours, in colour
// order; otherwise the octree palette is filled up to that size by
// SplitWorstClusters and fitted by FitPalette, over the exact colours while
// they were kept, else over the bins. Without gathered colours it does
// nothing and the palette stays unrefined.
void RefinePalette(ColourRun& colour);
// True from a refinement until the next palette is made without one.
bool PaletteIsRefined(const RefinedPaletteRecord& refined);
// The number of refined entries, from the first; entries the octree made
// past them are cleared to black.
size_t RefinedEntryCount(const RefinedPaletteRecord& refined);
// After Palette's first `count` entries changed (a frame's palette kept close
// to the one before): the refined entries are those, mapped anew.
void RestartRefinedEntries(RefinedPaletteRecord& refined, size_t count);
// The nearest-entry table of the refined palette, made for mapping.
NearestEntryTable& RefinedEntryTable(RefinedPaletteRecord& refined);
// Gives back the table and the run's histogram; nothing is refined afterwards.
void ReleaseRefinedPalette(ColourRun& colour);

// Lloyd's iterations from `entries`, which are replaced by the best palette
// found; gives its total squared error over the colours (in sixteenths of a
// component, squared, times the count). Deterministic: integer sums in a
// fixed order.
double FitPalette(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours);
// Fills entries `used` onwards (with `used` at least 1): again and again the
// cluster of the largest weighted squared error (the colours nearest to one
// entry, the lowest index among equals) is split, its worst-served colour
// becoming a new entry, until the entries are full or every colour is served
// exactly. Gives the number of entries in use. Integer arithmetic.
size_t SplitWorstClusters(std::span<std::array<uint8_t, 3>> entries, size_t used,
                          const std::vector<WeightedColour>& colours);
// A start for the fit: the heaviest colour, then again and again the colour
// farthest (by weighted squared distance) from the entries chosen so far.
// When every colour has its entry the remaining entries keep their colours.
void FarthestFirstStart(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours);
