// Putting a placed layer picture into CurrentFrame: the first layer as the
// background, every later one blended over it by its alpha.
#pragma once

#include "core/picture_buffer.h"
#include "processing/compose.h"
#include "processing/placement.h"

// Makes CurrentFrame from the first layer's picture at `position` and
// releases the picture. At position 0, 0 and the frame's size the picture
// becomes the frame as it is; otherwise it is copied into a cleared frame and
// the drawn part is made opaque over black. `showProgress` writes the
// " Building composition, " step (for runs of several layers).
void PasteFirstLayer(PictureBuffer& picture, const PictureShape& shape, PixelPosition position, bool showProgress);
// Blends a later layer's 4-byte picture over CurrentFrame at `position` and
// releases the picture.
void BlendLayer(PictureBuffer& picture, const PictureShape& shape, PixelPosition position);
// A cleared 4-byte CurrentFrame, for a frame no layer drew into.
void StartEmptyFrame();
