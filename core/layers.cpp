/*
 * Holds the layer table and finds the current records in it by index, so references handed out
 * last only until the table grows or is released.
 */
#include "core/layers.h"

#include "core/job_settings.h"

std::vector<Layer> Layers;

Layer& CurrentLayerRecord() { return Layers[JobSettings.CurrentLayer]; }

ChannelGroup& LastGroupRecord() {
  Layer& layer = CurrentLayerRecord();
  return layer.Groups[layer.LastGroup];
}

FrameNames CurrentPictureNames() {
  FrameNames names;
  if (!Layers.empty()) names.FirstGroup = Layers[0].Groups[0].CurrentName;
  const size_t layer = JobSettings.SourceNameLayer;
  const size_t group = JobSettings.SourceNameGroup;
  // An index outside the table leaves SourceGroup empty.
  if (layer < Layers.size() && group < Layers[layer].Groups.size())
    names.SourceGroup = Layers[layer].Groups[group].CurrentName;
  return names;
}

void ReleaseLayers() {
  for (Layer& layer : Layers) {
    // The buffers are freed while their records still exist, before clear() destroys them.
    for (ChannelGroup& group : layer.Groups) FreePicture(group.GroupPicture);
    FreePicture(layer.LayerPicture);
  }
  Layers.clear();
  Layers.shrink_to_fit();
}
