/*
 * Cuts names at their last dot or directory separator and lays out fixed-width text, each routine
 * returning a new string and sharing no state. Both slash kinds separate directories on every
 * platform. A dot that comes before a separator belongs to a directory name, so the extension
 * routines treat such a name as having none.
 */
#include "core/file_names.h"

namespace {

constexpr size_t kExtensionLength = 3;  // the old file system's extensions

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string ExtensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  // A dot at the very end is fine: substr at the string's length gives empty text.
  std::string_view after = name.substr(dot + 1);
  for (char c : after)
    if (IsSeparator(c)) return {};
  return std::string(after.substr(0, kExtensionLength));
}

std::string WholeExtensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find_first_of("/\\", dot) != std::string_view::npos) return {};
  return std::string(name.substr(dot + 1));
}

std::string ForceExtension(std::string_view name, std::string_view extension) {
  if (name.empty()) return {};
  size_t dot = name.rfind('.');
  // Searching from the dot onward finds only later separators: "a.b/c" with "map" becomes
  // "a.b/c.map", while "c.tga" becomes "c.map".
  bool hasDot = dot != std::string_view::npos && name.find_first_of("/\\", dot) == std::string_view::npos;
  std::string result = hasDot ? std::string(name.substr(0, dot + 1)) : std::string(name) + ".";
  result += extension;
  return result;
}

std::string JustFileName(std::string_view path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string_view::npos) return std::string(path);
  return std::string(path.substr(separator + 1));
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string PadLeft(std::string_view text, char fill, size_t length) {
  // Longer text comes back uncut, and returning here keeps the unsigned subtraction below from
  // wrapping.
  if (text.size() >= length) return std::string(text);
  return std::string(length - text.size(), fill) + std::string(text);
}

std::string PadRight(std::string_view text, char fill, size_t length) {
  if (text.size() >= length) return std::string(text);
  return std::string(text) + std::string(length - text.size(), fill);
}

std::string HexWord(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string result(4, '0');
  // Fills from the right, lowest four bits first: 0x1A2 writes 2, A, 1, then 0.
  for (int i = 3; i >= 0; --i) {
    result[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  return result;
}
