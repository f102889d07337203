// One output frame: every layer makes its picture from its channel groups,
// goes through its geometric steps, is placed and pasted into the frame.
#include "processing/compose.h"

#include "core/layers.h"
#include "core/job_settings.h"
#include "input/picture_loader.h"
#include "processing/channel_ops.h"
#include "processing/clip.h"
#include "processing/group_picture.h"
#include "processing/paste_blend.h"
#include "processing/pixel_math.h"
#include "processing/placement.h"
#include "processing/rotation.h"
#include "processing/scaling.h"

namespace {

constexpr uint8_t kSmoothScale = 1;
constexpr uint8_t kFastScale = 2;
constexpr uint16_t kTrueColourDepth = 4;  // bytes per output pixel

// The layer's own frame for output frame i: its frames repeat, and with
// ping-pong run back down without repeating either end.
uint32_t LayerFrameIndex(const Layer& layer, uint32_t frame) {
  uint32_t index = frame % layer.FrameCount;
  if (layer.PingPong && index >= layer.PictureFrames) index = layer.FrameCount - index;
  return index;
}

// Group 0's picture becomes the layer picture; later groups feed one channel
// of it. Groups without pictures are skipped. The shape may be transparent
// when any picture loaded for it may be.
PictureShape MakeLayerPicture(Layer& layer, uint32_t index, const PictureLoader& load, const InputColours& colours) {
  FreePicture(layer.LayerPicture);
  PictureShape layerShape;
  for (uint16_t k = 0; k <= layer.LastGroup && k < kMaxChannelGroups; ++k) {
    ChannelGroup& group = layer.Groups[k];
    if (group.PictureCount == 0) continue;
    layer.CurrentGroup = k;
    PictureShape groupShape = MakeGroupPicture(layer, group, index, load, colours);
    const bool mayBeTransparent = layerShape.MayBeTransparent || groupShape.MayBeTransparent;
    if (k == 0) {
      if (group.Channel != ChannelCode::All) {
        if (groupShape.ColourMapped) NeedsTrueColour("channel groups");
        IsolateChannel(group.Channel, group.GroupPicture, groupShape.Width);
      }
      MovePicture(layer.LayerPicture, group.GroupPicture);
      layerShape = groupShape;
      layerShape.MayBeTransparent = mayBeTransparent;
      continue;
    }
    if (group.Channel != ChannelCode::All) {
      if (groupShape.ColourMapped || layerShape.ColourMapped) NeedsTrueColour("channel groups");
      MergeChannel(group.Channel, group.GroupPicture, groupShape, layer.LayerPicture, layerShape);
    }
    layerShape.MayBeTransparent = mayBeTransparent;
    FreePicture(group.GroupPicture);
  }
  return layerShape;
}

}  // namespace

ComposedFrame ComposeFrame(FrameComposition& work, uint32_t frame, ReaderContext& readers) {
  const PictureLoader load = [&readers](uint32_t index, PictureBuffer& buffer) {
    return LoadPicture(readers, index, buffer);
  };
  return ComposeFrameFrom(work, frame, load, readers.Palette);
}

ComposedFrame ComposeFrameFrom(FrameComposition& work, uint32_t frame, const PictureLoader& load,
                               const InputColours& colours) {
  FreePicture(work.Frame);
  work.Drawn = DrawnRectangle{};
  const bool severalLayers = Layers.size() > 1;
  bool frameColourMapped = false;
  for (size_t l = 0; l < Layers.size(); ++l) {
    Layer& layer = Layers[l];
    if (layer.FrameCount == 0) continue;
    // LoadPicture finds the layer and group to load from here.
    JobSettings.CurrentLayer = static_cast<uint16_t>(l);

    PictureShape shape = MakeLayerPicture(layer, LayerFrameIndex(layer, frame), load, colours);
    work.OpaquePicture = l == 0 && JobSettings.BytesPerPixel != kTrueColourDepth && !shape.MayBeTransparent;
    int32_t& width = work.PictureWidth;
    int32_t& height = work.PictureHeight;
    width = shape.Width;
    height = shape.Height;
    if (layer.ScaleMode == kSmoothScale) ScaleSmooth(layer, width, height);
    else if (layer.ScaleMode == kFastScale) ScaleFast(layer, width, height);
    ClipPicture(layer.LayerPicture, width, height, layer.AfterClipLeft, layer.AfterClipTop, layer.AfterClipWidth,
                layer.AfterClipHeight);
    RotateLayer(layer, frame, width, height, work.OpaquePicture);
    PixelPosition position = PlaceLayer(layer, frame, width, height, work.OpaquePicture);
    shape.Width = width;
    shape.Height = height;

    // The first layer drawn is the background; a layer without frames adds nothing.
    if (work.Frame.Block == nullptr) {
      PasteFirstLayer(work.Frame, work.Drawn, layer.LayerPicture, shape, position, severalLayers);
      frameColourMapped = shape.ColourMapped;
    } else {
      if (shape.ColourMapped || frameColourMapped) NeedsTrueColour("a second layer");
      BlendLayer(work.Frame, work.Drawn, layer.LayerPicture, shape, position);
    }
  }
  if (work.Frame.Block == nullptr) StartEmptyFrame(work.Frame);
  return {work.Frame, work.Drawn, frameColourMapped, &colours};
}
