/*
 * Picks the ordered-dither shift with a plain switch over the palette kind; a value outside the
 * listed kinds gets 6.
 */
#include "colour/palette_kind.h"

int16_t DefaultOrderedStrength(PaletteKindCode kind) {
  switch (kind) {
    case PaletteKindCode::Fixed332: return 7;
    case PaletteKindCode::Optimal: return 6;
    case PaletteKindCode::TrueColour: return 6;
    case PaletteKindCode::OptimalPerPicture: return 5;
    case PaletteKindCode::FromFile: return 5;
    case PaletteKindCode::Grey: return 5;
  }
  return 6;
}
