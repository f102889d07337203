// Settling the palette kind once every option has been read.
#pragma once

// Adjusts PaletteKind, GreyLevels, GreyShift, the output depth and the
// ordered-dither strength of JobSettings to the output format, in this order:
// MindImage RLE output is grey; GIF, PCX and TGA stills get a palette per
// picture; a grey palette means 8 bits; the depth is defaulted or checked;
// 8-bit BMP and DIB stills get a palette per picture; the dither strength
// follows the kind; any depth but 8 bits (and greyscale TIFF) is true colour.
void SettlePaletteKind();
