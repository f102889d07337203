// Which of the five flic variants a run writes, and under which file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/flic/flic_format.h"

// 8-bit frames make an FLI at 320 x 200 (unless an FLC is asked for) and an
// FLC otherwise; 16-bit frames an FLX when asked for, else an FLH; 24-bit
// frames an FLT.
FlicVariant ChooseFlicVariant(uint32_t bytesPerPixel, uint32_t width, uint32_t height, bool flcWanted,
                              bool flxWanted);

// The output name with its file part upper-cased and the variant's
// extension in place of its own ("out/demo.tga" -> "out/DEMO.FLX"). The
// directory part keeps its spelling: the file system tells case apart.
std::string FlicFileName(std::string_view outputName, FlicVariant variant);

// The chunk that carries frame 1's picture and the chunk of later frames.
uint16_t FlicPictureChunkType(FlicVariant variant);
uint16_t FlicDeltaChunkType(FlicVariant variant);
