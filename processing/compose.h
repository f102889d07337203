// Composing one output frame from the layers.
#pragma once

#include <cstdint>
#include <functional>

#include "core/frame_source.h"
#include "core/picture_buffer.h"
#include "input/reader_context.h"

// The work of composing frames, owned by whoever composes them (one per
// output run): the frame being composed, the part of it drawn into, and the
// layer picture being worked on.
struct FrameComposition {
  PictureBuffer Frame;
  DrawnRectangle Drawn;
  // Size in pixels of the layer picture; the layer's geometric steps
  // (scaling, rotation, shifting) update it.
  int32_t PictureWidth = 0;
  int32_t PictureHeight = 0;
  // The layer picture has no transparent pixels (none of its loads reported
  // any), so rotation and shifting blend in the opaque form.
  bool OpaquePicture = false;
};

// Loads entry `index` of the current layer's current group into an empty
// buffer and gives its shape, as LoadPicture does on a reader context.
using PictureLoader = std::function<PictureShape(uint32_t index, PictureBuffer& buffer)>;

// Composes output frame `frame` (0-based) into work.Frame, loading pictures
// with LoadPicture on `readers`, and hands back the frame with its drawn
// rectangle, whether it holds palette indices, and readers.Palette as its
// colours. work.Frame must be empty (the previous frame was handed on or
// released).
ComposedFrame ComposeFrame(FrameComposition& work, uint32_t frame, ReaderContext& readers);
// The same for any loader; `colours` is the palette its colour-mapped
// pictures index, and must last as long as the frame.
ComposedFrame ComposeFrameFrom(FrameComposition& work, uint32_t frame, const PictureLoader& load,
                               const InputColours& colours);
