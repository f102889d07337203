// One Targa file per output frame.
#pragma once

#include <string>

// Writes CurrentFrame (processing/compose.h) to the still file of the
// current output frame.
void WriteTarga();
// The file name of output frame OutputFrameIndex for a still writer whose
// extension is `extension` ("TGA", "GIF", ...).
std::string StillFileName(const std::string& extension);
