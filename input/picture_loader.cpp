#include "input/picture_loader.h"

#include "driver/fatal_error.h"

// Placeholders until the loader lands.
void LoadPicture(uint32_t, PictureBuffer&) { FatalError("Picture loading is not available yet."); }
std::string DisplayName(const InputEntry& entry) { return entry.FileName; }
void ExpandPackedPixels(PictureBuffer&, int16_t, uint32_t, uint32_t) {}
