// How the output palette is made, settled against the output format and
// depth once every option has been read.
#pragma once

#include <cstdint>

enum class PaletteKindCode : uint8_t {
  TrueColour = 0,         // no palette: 15-bit or 24-bit pixels are packed
  Optimal = 1,            // octree over the frames of the whole run
  FromFile = 2,           // "/U": the colours of a MAP or COL file
  Grey = 3,               // the grey switches, MindImage RLE output
  Fixed332 = 4,           // "/332"
  OptimalPerPicture = 5,  // an octree per still picture
};

// Adjusts PaletteKind, GreyLevels, GreyShift, the output depth and the
// ordered-dither strength of JobSettings to the output format, in this order:
// MindImage RLE output is grey; GIF, PCX and TGA stills get a palette per
// picture; a grey palette means 8 bits; the depth is defaulted or checked;
// 8-bit BMP and DIB stills get a palette per picture; the dither strength
// follows the kind; any depth but 8 bits (and greyscale TIFF) is true colour.
void SettlePaletteKind();
// The ordered-dither shift when "/DO" gave no strength digit.
int16_t DefaultOrderedStrength(PaletteKindCode kind);
