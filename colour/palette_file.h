// MAP and COL palette files: "/U" reads one into the colour tree.
#pragma once

#include <string>

struct ColourTreeRecord;  // colour_tree.h

// Reads the palette file named after "/U" (as typed) into the run's colour
// tree, reduces the tree to MaxColors and makes the palette kind FromFile. A name
// whose extension is neither COL nor MAP changes nothing. A COL file is 768
// bytes of 6-bit components (it also fills Palette as read); a MAP file is 256
// text lines of three space-separated decimal numbers, each kept to 8 bits.
void ReadPaletteFile(ColourTreeRecord& tree, const std::string& fileName);
