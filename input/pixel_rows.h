// Stored pixel rows widened to 4-byte pixels (blue, green, red, alpha), shared
// by the readers of every format that stores them so.
#pragma once

#include <cstdint>

// Little-endian 15-bit words: 5 bits per channel, blue lowest, each v
// becoming 8v; bit 15 carries nothing. Alpha 255.
void ExpandWord15Row(const uint8_t* stored, uint32_t pixels, uint8_t* target);
// Blue, green, red triples; alpha 255.
void ExpandBgrRow(const uint8_t* stored, uint32_t pixels, uint8_t* target);
// Blue, green, red and a fourth byte that carries nothing; alpha 255.
void ExpandBgrxRow(const uint8_t* stored, uint32_t pixels, uint8_t* target);
// Palette indices of 1, 2 or 4 bits packed from the high bits of each byte,
// widened to one byte each.
void UnpackIndexRow(const uint8_t* packed, uint32_t pixels, uint32_t bits, uint8_t* target);
