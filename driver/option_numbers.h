// The number rules of the arguments. Integers: leading spaces, an optional
// sign, then decimal digits or "$" and hexadecimal digits. Reals: a decimal
// number with optional fraction and exponent. Anything else is a conversion
// error, which gives the value 0 and the position of the offending character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// 0 when the whole text converts; otherwise the 1-based position of the first
// character that does not belong to the number (one past the end when the
// text stops too early). A number beyond 32 bits is an error at the digit
// that makes it too large.
size_t ConvertInteger(std::string_view text, int32_t& value);
// The same for reals. The value must fit a 32-bit float: an overflowing or
// non-finite number is an error at the number's first character.
size_t ConvertReal(std::string_view text, double& value);

// 16-bit settings keep the low 16 bits of the number.
inline uint16_t LowWord(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value)); }
inline int16_t LowWordSigned(int32_t value) { return static_cast<int16_t>(LowWord(value)); }
