// The two proportional bitmap fonts of text pictures. Every character code
// from 19 to 122 has a glyph: a width, the rows of the font it covers and one
// 16-bit mask per row, bit 15 the leftmost column, a clear bit ink.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kFirstGlyphCode = 19;
inline constexpr uint8_t kLastGlyphCode = 122;
inline constexpr size_t kGlyphCount = kLastGlyphCode - kFirstGlyphCode + 1;
inline constexpr size_t kMostGlyphRows = 14;    // the large font's rows
inline constexpr uint16_t kEmptyGlyphRow = 0xFFFF;

struct Glyph {
  uint8_t Width = 0;     // pixels, 1 to 15; the pen moves one more
  uint8_t FirstRow = 0;  // font row of Masks[0]
  uint8_t RowCount = 0;  // rows with a mask; none for a blank glyph
  std::array<uint16_t, kMostGlyphRows> Masks{};
};

struct BuiltinFont {
  uint32_t PictureHeight = 0;  // rows of a text picture; font row r is picture row r + 1
  std::array<Glyph, kGlyphCount> Glyphs{};
};

// TextFont 0.
extern const BuiltinFont SmallFont;
// TextFont 1.
extern const BuiltinFont LargeFont;

// The glyph of a code from 19 to 122.
inline const Glyph& GlyphOf(const BuiltinFont& font, uint8_t code) { return font.Glyphs[code - kFirstGlyphCode]; }
