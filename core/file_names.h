// Small text routines for file names and fixed-width fields, shared by the
// option reader, the input list, the palette files and the writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text after the last "." of the name, at most 3 characters; empty when
// there is no "." or a directory separator ("/" or "\") follows it.
std::string ExtensionOf(std::string_view name);
// All of the text after the last ".", however long; empty as for ExtensionOf.
std::string WholeExtensionOf(std::string_view name);
// The name up to and including its last "." followed by the extension, or
// the name, "." and the extension when it has none; an empty name stays empty.
std::string ForceExtension(std::string_view name, std::string_view extension);
// The text after the last directory separator ("/" or "\"); the whole path
// when it has none. ":" is no separator on this platform.
std::string JustFileName(std::string_view path);
// Without leading and trailing spaces (only the space character counts).
std::string Trim(std::string_view text);
// "a" to "z" turned into "A" to "Z"; every other character unchanged.
std::string UpperCase(std::string_view text);
std::string PadLeft(std::string_view text, char fill, size_t length);
std::string PadRight(std::string_view text, char fill, size_t length);
// Four upper-case hexadecimal digits.
std::string HexWord(uint16_t value);
