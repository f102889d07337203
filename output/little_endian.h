// Header fields of the still and animation formats: words and longs stored
// least significant byte first.
#pragma once

#include <cstdint>

inline void PutWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLong(uint8_t* bytes, uint32_t value) {
  PutWord(bytes, static_cast<uint16_t>(value));
  PutWord(bytes + 2, static_cast<uint16_t>(value >> 16));
}
