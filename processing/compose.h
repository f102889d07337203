// Composing one output frame from the layers.
#pragma once

#include <cstdint>
#include <functional>

#include "core/frame_source.h"
#include "core/picture_buffer.h"
#include "input/reader_context.h"

// The frame being composed and the part of it drawn into.
extern PictureBuffer CurrentFrame;
extern DrawnRectangle DrawnRect;
// False while the layer picture may hold pixels that are not opaque, so
// shifting and rotation weigh colours by alpha: set for each layer from what
// its loads report.
extern bool OpaquePicture;

// Size in pixels of the layer picture being worked on. The layer's geometric
// steps (scaling, rotation, shifting) read and update it.
extern int32_t PictureWidth;
extern int32_t PictureHeight;

// Loads entry `index` of the current layer's current group into an empty
// buffer and gives its shape, as LoadPicture does on a reader context.
using PictureLoader = std::function<PictureShape(uint32_t index, PictureBuffer& buffer)>;

// Composes output frame `frame` (0-based) into CurrentFrame, loading pictures
// with LoadPicture on `readers`, and hands back the frame with its drawn
// rectangle, whether it holds palette indices, and readers.Palette as its
// colours. CurrentFrame must be empty (the previous frame was handed on or
// released).
ComposedFrame ComposeFrame(uint32_t frame, ReaderContext& readers);
// The same for any loader; `colours` is the palette its colour-mapped
// pictures index, and must last as long as the frame.
ComposedFrame ComposeFrameFrom(uint32_t frame, const PictureLoader& load, const InputColours& colours);
