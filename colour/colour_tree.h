// The octree of colours from which palettes are made.
#pragma once

#include <cstdint>

#include "driver/picture_buffer.h"

extern uint8_t LeafLevel;  // 6 at program start; only ever decreases

// Empties the tree and sets its colour limit.
void ResetColourTree(int32_t colourLimit);
void SetColourLimit(int32_t colourLimit);
bool ColourTreeIsEmpty();
// Adds the colours of a composed frame (4 bytes per pixel, or indices).
void ScanPicture(const PictureBuffer& picture);
void BuildPalette();
uint8_t LookupIndex(uint8_t red, uint8_t green, uint8_t blue);
void ReleaseTree();
