// What each palette kind asks of the ordered dither.
#pragma once

#include <cstdint>

#include "core/job_settings.h"

// The ordered-dither shift when "/DO" gave no strength digit: a palette with
// fewer or coarser steps between its colours needs a stronger dither.
int16_t DefaultOrderedStrength(PaletteKindCode kind);
