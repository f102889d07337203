// The depths each output format can be written in.
#pragma once

#include <cstdint>

#include "core/job_settings.h"

// 3 bytes for TGA, DIB and BMP output, 1 for every other format.
uint16_t DefaultBytesPerPixel(OutputFormatCode format);
// Ends the run with the format's message when JobSettings.BytesPerPixel is
// not a depth the format can be written in.
void CheckOutputDepth();
