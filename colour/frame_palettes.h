// The palettes of an animation's frames when each frame has its own: made
// for the frame, but kept close to the palette before, so that pixels that
// show the same colour keep their index and still parts of the picture stay
// still (see StableFrames).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "colour/colour_tree.h"
#include "core/frame_source.h"

// Owned by whoever makes the frames of one animation, one after another.
struct FramePalettes {
  bool HasPrevious = false;
  std::array<std::array<uint8_t, 3>, 256> Previous{};  // the palette of the frame before
  std::array<bool, 256> Held{};                         // entries of Previous that hold a colour
  std::vector<uint32_t> KeyCounts;  // the frame's pixels per 5/5/5-bit colour key
  std::vector<uint32_t> UsedKeys;   // the keys with a count
};

// How well a table serves a frame is measured over the frame's pixels, each
// taken at the centre of its 5/5/5-bit colour box: the weighted squared RGB
// distance to its nearest entry. The table before is kept while its error is at most a quarter
// above the new table's plus kKeptTableSlack per pixel, and no pixel lies
// farther than kFarColour from it (a colour the table lacks: a small new
// thing of its own colour gets a table that shows it).
inline constexpr int64_t kKeptTableSlack = 4;
inline constexpr int32_t kFarColour = 3 * 32 * 32;

// After BuildPalette made Palette for `frame` (its drawn rectangle) from the
// frame's `colours` (the tree's leaves before the build) with `entries`
// entries: keeps the frame before's table when it serves as above, else
// brings in the new entries that serve the frame most, one at a time, each
// in place of an empty entry or of the entry that serves fewest pixels,
// until the table serves so; every other entry keeps its index and colour.
// The run's tree is renumbered to match, and the result becomes the frame
// before. Gives the number of entries up to the last that holds a colour.
int32_t SettleFramePalette(FramePalettes& palettes, ColourTreeRecord& tree, const ComposedFrame& frame,
                           const std::vector<ColourLeaf>& colours, int32_t entries);
