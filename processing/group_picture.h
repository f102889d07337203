// The picture one channel group contributes to a layer frame.
#pragma once

#include <cstdint>

#include "core/layers.h"
#include "processing/compose.h"

// Loads the picture or pictures of layer frame `index` into group.GroupPicture
// (averaged, trailed or blended for "/A", "/T", "/X"), expands colour-mapped
// pictures (indices into `colours`) unless "/NM", clips with the layer's "/CL", and applies the
// group's keys, inversion, gamma and grey-from-channel.
PictureShape MakeGroupPicture(const Layer& layer, ChannelGroup& group, uint32_t index, const PictureLoader& load,
                              const InputColours& colours);
