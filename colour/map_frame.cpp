#include "colour/map_frame.h"

#include "driver/fatal_error.h"

std::array<std::array<uint8_t, 3>, 256> GreyWeights{};

// Placeholders until mapping lands.
void MapFrame() { FatalError("Colour mapping is not available yet."); }
void StartErrorTable() {}
void ReleaseErrorTable() {}
