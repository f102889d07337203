/*
 * Turns the text of an option value into a number by strict scanning, so trailing characters are
 * an error and are not skipped. Both converters set the output to 0 first and fill it only on
 * success. They return 0 in that case, otherwise a 1-based error position.
 */
#include "driver/option_numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Filtering by base at the end makes "A" 10 in base 16 but -1 in base 10.
int DigitValue(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') digit = c - '0';
  else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
  return digit < base ? digit : -1;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpaces(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

}  // namespace

size_t ConvertInteger(std::string_view text, int32_t& value) {
  value = 0;
  size_t at = SkipSpaces(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  // Hexadecimal may use all 32 bits (so "$FFFFFFFF" is -1); decimal must fit
  // a signed 32-bit number.
  uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  size_t firstDigit = at;
  uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    int digit = DigitValue(text[at], base);
    if (digit < 0) break;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checked after each digit, so the 64-bit magnitude cannot wrap: "2147483648" stops at its
    // tenth digit and returns 10.
    if (magnitude > limit) return at + 1;
  }
  // Empty text and a lone sign or "$" fail here, as does a stray character: "12x" returns 3.
  if (at == firstDigit || at < text.size()) return at + 1;
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negated in unsigned arithmetic, because -2147483648 has no positive int32_t counterpart; "-$1"
  // gives -1.
  if (negative) bits = ~bits + 1u;
  value = static_cast<int32_t>(bits);
  return 0;
}

size_t ConvertReal(std::string_view text, double& value) {
  value = 0.0;
  size_t at = SkipSpaces(text);
  size_t numberStart = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t mantissaDigits = 0;
  while (at < text.size() && IsDecimalDigit(text[at])) ++at, ++mantissaDigits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDecimalDigit(text[at])) ++at, ++mantissaDigits;
  }
  // Both ".5" and "5." pass, while a lone "." returns 2.
  if (mantissaDigits == 0) return at + 1;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t exponentStart = at;
    while (at < text.size() && IsDecimalDigit(text[at])) ++at;
    if (at == exponentStart) return at + 1;
  }
  if (at < text.size()) return at + 1;

  // The text is a plain decimal number now, so strtod reads exactly it.
  std::string number(text.substr(numberStart));
  double converted = std::strtod(number.c_str(), nullptr);
  // The result stays a double, but "1E39" is refused here because it exceeds FLT_MAX.
  if (!std::isfinite(converted) || std::fabs(converted) > FLT_MAX) return numberStart + 1;
  value = converted;
  return 0;
}
