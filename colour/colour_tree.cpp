#include "colour/colour_tree.h"

#include "driver/fatal_error.h"

uint8_t LeafLevel = 6;

// Placeholders until the octree lands.
void ResetColourTree(int32_t) {}
void SetColourLimit(int32_t) {}
bool ColourTreeIsEmpty() { return false; }
void ScanPicture(const PictureBuffer&) { FatalError("Palettes are not supported yet."); }
void BuildPalette() { FatalError("Palettes are not supported yet."); }
uint8_t LookupIndex(uint8_t, uint8_t, uint8_t) { return 0; }
void ReleaseTree() {}
