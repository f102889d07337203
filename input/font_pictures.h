// Fonts drawn in the source: each glyph is a column of strings, one per font
// row, '#' for ink and '.' for background. They become masks when the
// program is compiled; a glyph whose rows differ in width, or a table that
// misses a code, does not compile.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/builtin_fonts.h"

template <size_t FontRows>
struct GlyphPicture {
  int Code = 0;
  std::array<std::string_view, FontRows> Rows{};
};

template <size_t FontRows>
consteval Glyph GlyphFromPicture(const GlyphPicture<FontRows>& picture) {
  Glyph glyph;
  const size_t width = picture.Rows[0].size();
  if (width < 1 || width > 15) throw "a glyph is 1 to 15 pixels wide";
  int first = -1;
  int last = -1;
  std::array<uint16_t, FontRows> masks{};
  for (size_t r = 0; r < FontRows; ++r) {
    const std::string_view row = picture.Rows[r];
    if (row.size() != width) throw "every row of a glyph has its width";
    uint16_t mask = kEmptyGlyphRow;
    for (size_t k = 0; k < width; ++k) {
      if (row[k] == '#') {
        mask = static_cast<uint16_t>(mask & ~(1u << (15 - k)));
      } else if (row[k] != '.') {
        throw "a glyph is drawn in '#' and '.'";
      }
    }
    masks[r] = mask;
    if (mask != kEmptyGlyphRow) {
      if (first < 0) first = static_cast<int>(r);
      last = static_cast<int>(r);
    }
  }
  glyph.Width = static_cast<uint8_t>(width);
  // Only the rows from the first to the last ink row are kept.
  if (first >= 0) {
    glyph.FirstRow = static_cast<uint8_t>(first);
    glyph.RowCount = static_cast<uint8_t>(last - first + 1);
    for (int r = first; r <= last; ++r) glyph.Masks[r - first] = masks[r];
  }
  return glyph;
}

template <size_t FontRows>
consteval BuiltinFont FontFromPictures(uint32_t pictureHeight,
                                       const std::array<GlyphPicture<FontRows>, kGlyphCount>& pictures) {
  BuiltinFont font;
  font.PictureHeight = pictureHeight;
  for (size_t i = 0; i < kGlyphCount; ++i) {
    if (pictures[i].Code != static_cast<int>(kFirstGlyphCode + i)) throw "glyphs are listed by code, 19 to 122";
    font.Glyphs[i] = GlyphFromPicture(pictures[i]);
  }
  return font;
}
