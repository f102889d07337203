/*
 * Turns pixel depth, picture size and two request flags into a flic variant, and derives the file
 * name and chunk types from it. Nothing is stored here, so the caller keeps the chosen variant and
 * passes it on.
 */
#include "output/flic/flic_variant.h"

#include "core/file_names.h"

namespace {

// The one picture size an FLI can have.
constexpr uint32_t kFliWidth = 320;
constexpr uint32_t kFliHeight = 200;

}  // namespace

FlicVariant ChooseFlicVariant(uint32_t bytesPerPixel, uint32_t width, uint32_t height, bool flcWanted,
                              bool flxWanted) {
  switch (bytesPerPixel) {
    case 1: return width == kFliWidth && height == kFliHeight && !flcWanted ? FlicVariant::Fli : FlicVariant::Flc;
    case 2: return flxWanted ? FlicVariant::Flx : FlicVariant::Flh;
    // Any depth other than 1 or 2 lands here, and neither flag matters.
    default: return FlicVariant::Flt;
  }
}

std::string FlicFileName(std::string_view outputName, FlicVariant variant) {
  const std::string fileName = JustFileName(outputName);
  // Cutting the file part's length off the end leaves the directory with its separator:
  // "out/demo.tga" is 12 characters, less 8 gives "out/".
  const std::string directory(outputName.substr(0, outputName.size() - fileName.size()));
  return ForceExtension(directory + UpperCase(fileName), FlicVariantDetails(variant).Extension);
}

// FLX codes its 15-bit pixels as plain bytes and words, like the 8-bit FLC.
uint16_t FlicPictureChunkType(FlicVariant variant) {
  switch (variant) {
    case FlicVariant::Fli:
    case FlicVariant::Flc:
    case FlicVariant::Flx: return BYTE_RUN;
    case FlicVariant::Flh:
    case FlicVariant::Flt: return PIXEL_RUN;
  }
  return BYTE_RUN;
}

uint16_t FlicDeltaChunkType(FlicVariant variant) {
  switch (variant) {
    case FlicVariant::Fli: return LINE_DELTA;
    case FlicVariant::Flc:
    case FlicVariant::Flx: return WORD_DELTA;
    case FlicVariant::Flh:
    case FlicVariant::Flt: return PIXEL_DELTA;
  }
  return WORD_DELTA;
}
