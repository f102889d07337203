/*
 * Builds one channel group's picture for a layer frame in group.GroupPicture, which holds the
 * picture being worked on from the first load to the return. ChoosePictures turns the frame index
 * into a first picture number, a count and, for inserted blends, two weights. The first picture is
 * loaded, expanded and clipped; when the count is 2 or more, AverageGroup feeds it and the others
 * through float planes and writes the mean back. The colour steps then change that result in a
 * fixed order, and the returned shape describes it.
 */
#include "processing/group_picture.h"

#include <algorithm>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "processing/channel_ops.h"
#include "processing/chroma_key.h"
#include "processing/clip.h"
#include "processing/group_average.h"
#include "processing/pixel_math.h"

namespace {

constexpr float kFullWeight = 100.0f;  // the two weights of an inserted blend add up to this

// Which pictures a frame takes and how they weigh.
struct PictureChoice {
  uint64_t First = 0;        // number of the first picture, before wrapping
  uint32_t Count = 1;        // pictures combined
  float FirstWeight = 0.0f;  // "/X" only: the weights of the two pictures
  float SecondWeight = 0.0f;
};

// Inserted frames blend neighbours: with 4 steps, index 5 has phase 1, so pictures 1 and 2 weigh
// 75 and 25, while index 4 takes picture 1 alone. With 3 pictures per frame, index 5 takes 5, 6
// and 7 when trailing, otherwise 15, 16 and 17.
PictureChoice ChoosePictures(const ChannelGroup& group, uint32_t index) {
  PictureChoice choice;
  choice.Count = group.PicturesPerFrame;
  if (group.Insert) {
    // InsertSteps of 0 counts as 1, which keeps the divisions below valid.
    const uint32_t steps = std::max<uint32_t>(group.InsertSteps, 1);
    const uint32_t phase = index % steps;
    choice.First = index / steps;
    if (phase == 0) {
      choice.Count = 1;
    } else {
      choice.Count = 2;
      choice.SecondWeight = kFullWeight * static_cast<float>(phase) / static_cast<float>(steps);
      choice.FirstWeight = kFullWeight - choice.SecondWeight;
    }
  } else if (group.Trail) {
    choice.First = index;
  } else {
    // Multiplied in 64 bits, so a large index does not wrap at 32 bits before LoadGroupPicture
    // takes the remainder.
    choice.First = uint64_t{index} * choice.Count;
  }
  return choice;
}

// Loads picture `number` (wrapping round the group's pictures) into the
// group picture and expands it unless "/NM". Returns its size as loaded.
PictureShape LoadGroupPicture(ChannelGroup& group, uint64_t number, const PictureLoader& load,
                              const InputColours& colours) {
  FreePicture(group.GroupPicture);
  // PictureCount must not be 0 here. With 10 pictures, number 12 loads picture 2.
  PictureShape shape = load(static_cast<uint32_t>(number % group.PictureCount), group.GroupPicture);
  if (shape.ColourMapped && JobSettings.RemapColourMapped) {
    ExpandColourMapped(group.GroupPicture, shape.Width, shape.Height, colours);
    shape.ColourMapped = false;
  }
  return shape;
}

void ClipToLayer(const Layer& layer, PictureBuffer& picture, PictureShape& shape) {
  ClipPicture(picture, shape.Width, shape.Height, layer.ClipLeft, layer.ClipTop, layer.ClipWidth, layer.ClipHeight);
}

// The first picture is loaded and clipped; the others follow it into the
// planes one by one.
void AverageGroup(const Layer& layer, ChannelGroup& group, const PictureChoice& choice, const PictureShape& loaded,
                  PictureShape& shape, const PictureLoader& load, const InputColours& colours) {
  if (shape.ColourMapped) NeedsTrueColour("averaging");
  AveragePlanes planes;
  StartAverage(planes, shape.Width, shape.Height);
  float weight = group.Insert ? choice.FirstWeight : group.FirstWeight;
  AddToAverage(planes, group.GroupPicture, weight);
  FreePicture(group.GroupPicture);
  for (uint32_t j = 1; j < choice.Count; ++j) {
    PictureShape next = LoadGroupPicture(group, choice.First + j, load, colours);
    // Compared with the size as loaded, not with shape, because next has not been clipped yet.
    if (next.Width != loaded.Width || next.Height != loaded.Height)
      FatalError("Pictures to be averaged must have the same dimensions.");
    if (next.ColourMapped) NeedsTrueColour("averaging");
    shape.MayBeTransparent = shape.MayBeTransparent || next.MayBeTransparent;
    ClipToLayer(layer, group.GroupPicture, next);
    // Outside inserted blends the weight climbs: a first weight of 1 and an increment of 0.5 give
    // 1, 1.5, 2. An inserted blend comes here once, as its count is 2.
    weight = group.Insert ? choice.SecondWeight : weight + group.WeightIncrement;
    AddToAverage(planes, group.GroupPicture, weight);
    FreePicture(group.GroupPicture);
  }
  FinishAverage(planes, group.GroupPicture);
}

}  // namespace

PictureShape MakeGroupPicture(const Layer& layer, ChannelGroup& group, uint32_t index, const PictureLoader& load,
                              const InputColours& colours) {
  const PictureChoice choice = ChoosePictures(group, index);
  const PictureShape loaded = LoadGroupPicture(group, choice.First, load, colours);
  PictureShape shape = loaded;
  ClipToLayer(layer, group.GroupPicture, shape);
  if (choice.Count >= 2) AverageGroup(layer, group, choice, loaded, shape, load, colours);

  // Keys run before inversion and gamma, so they see the colours as loaded or averaged.
  if (group.ChromaKey || group.InverseKey || group.AlphaKey) {
    if (shape.ColourMapped) NeedsTrueColour("chroma keys");
    ApplyChromaKey(group, group.GroupPicture, shape.Width, shape.Height);
  }
  if (group.InvertRed || group.InvertGreen || group.InvertBlue || group.InvertAlpha)
    InvertChannels(group, group.GroupPicture, shape);
  if (group.Gamma != 1.0f) ApplyGamma(group.GammaTable, group.GroupPicture, shape);
  if (group.GreyFromChannel != ChannelCode::All) {
    if (shape.ColourMapped) NeedsTrueColour("a grey channel");
    ApplyGreyFromChannel(group.GreyFromChannel, group.GroupPicture, shape.Width);
  }
  return shape;
}
