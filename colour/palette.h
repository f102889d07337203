// The one output palette of a run, how it is prepared, and the palette files
// it can be written as.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "colour/colour_tree.h"
#include "core/frame_source.h"

// 256 entries of red, green, blue, 8 bits each; all zero at start. A palette
// kind fills only the entries it makes; the others keep what they held.
extern std::array<std::array<uint8_t, 3>, 256> Palette;

struct ColourRun;  // colour_run.h

// Makes Palette once per run, for the settled PaletteKind: the palette of the
// first frame's picture with "/NM", the scanning pass and the run's octree
// for Optimal, the file's colours (already in the tree) for FromFile, a grey
// ramp, or 3/3/2. A run whose frames hold no colour to make an octree palette
// from ends with an error.
void PreparePalette(ColourRun& colour, const ComposedFrameSource& composeFrame,
                    const GroupedFrameSource& groupedFrame = {});
// The frames PreparePalette composes, in the order it takes them.
std::vector<uint32_t> PaletteFrames();
// GreyLevels entries from black up in steps of 2^GreyShift; "/G" without a
// number settles to 64 levels for an FLI-sized flic, 256 otherwise.
void BuildGreyRamp();
// All 256 entries, index bits RRRGGGBB.
void Build332();

// The palette file name for the output name: the extension replaced (or
// added), the file part in upper case.
std::string PaletteFileName(const std::string& extension);
// 768 bytes of 6-bit components.
void WriteColFile();
// 256 text lines "red green blue" ended by CR LF.
void WriteMapFile();
