/*
 * Finds the current layer and group by unchecked index, so the layer must exist first.
 */
#include "core/layers.h"

#include "core/job_settings.h"

std::vector<Layer> Layers;

Layer& CurrentLayerRecord() { return Layers[JobSettings.CurrentLayer]; }

ChannelGroup& LastGroupRecord() {
  Layer& layer = CurrentLayerRecord();
  return layer.Groups[layer.LastGroup];
}

void ReleaseLayers() {
  for (Layer& layer : Layers) {
    // Pictures hold calloc memory, freed before their records go.
    for (ChannelGroup& group : layer.Groups) FreePicture(group.GroupPicture);
    FreePicture(layer.LayerPicture);
  }
  Layers.clear();
  Layers.shrink_to_fit();
}
