/*
 * Defines one global table of 256 four-byte entries, zeroed at start.
 */
#include "input/reader_state.h"

std::array<std::array<uint8_t, 4>, 256> InputPalette{};
