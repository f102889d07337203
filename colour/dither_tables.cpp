/*
 * Works out each component value's dithered result per matrix cell beforehand, so MapOrdered only
 * looks up and clamps.
 */
#include "colour/dither_tables.h"

#include "colour/palette_kind.h"
#include "core/job_settings.h"

OrderedTable MakeOrderedTable() {
  int strength = JobSettings.OrderedStrength;
  if (strength < 0) strength = DefaultOrderedStrength(JobSettings.PaletteKind);
  OrderedTable table{};
  for (uint32_t cx = 0; cx < 4; ++cx) {
    for (uint32_t cy = 0; cy < 4; ++cy) {
      // Matrix entry 1 gives m = -15; at strength 3, c = 255 becomes 255 - 479 = -224, so values
      // stay signed.
      const int m = OrderMatrix[cx][cy] - kOrderMatrixCentre;
      std::array<int16_t, 256>& values = table.Values[cx * 4 + cy];
      // The signed product is shifted arithmetically, which rounds down.
      for (int c = 0; c < 256; ++c) values[c] = static_cast<int16_t>(c + ((c * m) >> strength));
    }
  }
  return table;
}
