#include "input/text_picture_reader.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/input_buffer.h"
#include "input/builtin_fonts.h"
#include "input/reader_state.h"

namespace {

constexpr size_t kLongestLine = 255;  // characters; the rest of a longer line is not drawn
constexpr int32_t kMargin = 1;        // blank columns left and right of the text

const BuiltinFont& FontOf(const TextStyle& style) { return style.Font == 0 ? SmallFont : LargeFont; }

// A character the fonts have no glyph for is left out.
bool HasGlyph(uint8_t code) { return code >= kFirstGlyphCode && code <= kLastGlyphCode; }

// The first line, without its line end (a line feed, a carriage return, or
// both).
std::string ReadFirstLine() {
  std::string text(kLongestLine, '\0');
  text.resize(ReadBufferedUpTo(text.data(), text.size()));
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// Each glyph is followed by one blank column.
int32_t TextWidth(const std::string& text, const BuiltinFont& font) {
  int32_t width = 2 * kMargin;
  for (const char c : text) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (HasGlyph(code)) width += GlyphOf(font, code).Width + 1;
  }
  return width;
}

void DrawGlyph(const Glyph& glyph, int32_t penX, const std::array<uint8_t, 4>& ink, PictureBuffer& buffer) {
  for (uint32_t r = 0; r < glyph.RowCount; ++r) {
    const uint16_t mask = glyph.Masks[r];
    if (mask == kEmptyGlyphRow) continue;
    // Font row r sits one row below the top of the picture.
    uint8_t* row = buffer.Rows[glyph.FirstRow + r + 1];
    for (uint32_t k = 0; k < glyph.Width; ++k) {
      if ((mask & (1u << (15 - k))) == 0) std::memcpy(row + (penX + k) * kTrueColourBytes, ink.data(), ink.size());
    }
  }
}

}  // namespace

PictureRead ReadTextPicture(const TextStyle& style, PictureBuffer& buffer) {
  const BuiltinFont& font = FontOf(style);
  const std::string text = ReadFirstLine();
  const int32_t width = TextWidth(text, font);
  const int32_t height = static_cast<int32_t>(font.PictureHeight);
  AllocPicture(buffer, kTrueColourBytes * static_cast<uint32_t>(width), font.PictureHeight);
  int32_t penX = kMargin;
  for (const char c : text) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (!HasGlyph(code)) continue;
    const Glyph& glyph = GlyphOf(font, code);
    DrawGlyph(glyph, penX, style.Ink, buffer);
    penX += glyph.Width + 1;
  }
  return {width, height, kLayoutBgra};
}

PictureShape ReadTextPictureSize(const TextStyle& style) {
  const BuiltinFont& font = FontOf(style);
  return {TextWidth(ReadFirstLine(), font), static_cast<int32_t>(font.PictureHeight), false};
}
