#include "input/reader_state.h"

std::array<std::array<uint8_t, 4>, 256> InputPalette{};
bool PictureIsColourMapped = false;
int32_t LastPictureWidth = 0;
int32_t LastPictureHeight = 0;
bool OpaquePicture = false;
