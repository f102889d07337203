// Frame 1 waits on disk for the ring frame, so that only two frames are ever
// held in memory: "frame1.anm" in the scratch directory holds its raw rows,
// top to bottom, with no header.
#pragma once

#include "core/picture_buffer.h"

inline constexpr const char* kFirstFrameParkName = "frame1.anm";

void ParkFirstFrame(const PictureBuffer& frame);
// Reads the rows back into `frame` (allocated, of the same shape) and deletes
// the file. A file that cannot be opened or is short is a run-time I/O error.
void RestoreFirstFrame(PictureBuffer& frame);
