// Stored pixel rows widened to 4-byte pixels (blue, green, red, alpha), shared
// by the readers of every format that stores them so.
#pragma once

#include <cstdint>

// Little-endian 15-bit words: 5 bits per channel, blue lowest, each v
// becoming 8v; bit 15 carries nothing. Alpha 255.
void ExpandWord15Row(const uint8_t* stored, uint32_t pixels, uint8_t* target);
// Blue, green, red triples; alpha 255.
void ExpandBgrRow(const uint8_t* stored, uint32_t pixels, uint8_t* target);
