// Putting a placed layer picture into the frame being composed: the first
// layer as the background, every later one blended over it by its alpha.
#pragma once

#include "core/frame_source.h"
#include "core/picture_buffer.h"
#include "processing/placement.h"

// Makes `frame` from the first layer's picture at `position`, sets `drawn`
// to the part drawn into and releases the picture. At position 0, 0 and the
// frame's size the picture becomes the frame as it is; otherwise it is copied
// into a cleared frame and the drawn part is made opaque over black.
// `showProgress` writes the " Building composition, " step (for runs of
// several layers).
void PasteFirstLayer(PictureBuffer& frame, DrawnRectangle& drawn, PictureBuffer& picture, const PictureShape& shape,
                     PixelPosition position, bool showProgress);
// Blends a later layer's 4-byte picture over `frame` at `position`, grows
// `drawn` to include it and releases the picture.
void BlendLayer(PictureBuffer& frame, DrawnRectangle& drawn, PictureBuffer& picture, const PictureShape& shape,
                PixelPosition position);
// A cleared 4-byte frame, for a frame no layer drew into.
void StartEmptyFrame(PictureBuffer& frame);
