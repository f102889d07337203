/*
 * Carries the colour table over from frame to frame: the previous table is kept while it serves
 * the new frame's pixels, and otherwise takes in entries of the newly made Palette one at a time.
 * The frame's pixels, reduced to weighted 15-bit colours, decide whether the table serves; the
 * means of the colour leaves decide which new entry comes next. Each sample remembers its nearest
 * entry, so replacing an entry needs a full search only for the samples that used it. Finally the
 * tree is renumbered to the settled table, which becomes both Palette and the starting point for
 * the next frame.
 */
#include "colour/frame_palettes.h"

#include <algorithm>

#include "colour/palette.h"

namespace {

using Colours = std::array<std::array<uint8_t, 3>, 256>;
using Flags = std::array<bool, 256>;

constexpr uint32_t kKeyBits = 5;
constexpr uint32_t kKeyCount = 1u << (3 * kKeyBits);

inline int32_t SquaredDistance(const std::array<uint8_t, 3>& a, int32_t red, int32_t green, int32_t blue) {
  const int32_t dr = a[0] - red;
  const int32_t dg = a[1] - green;
  const int32_t db = a[2] - blue;
  return dr * dr + dg * dg + db * db;
}

// The held entry nearest to a colour, lowest index on ties.
int32_t Nearest(const Colours& table, const Flags& held, int32_t red, int32_t green, int32_t blue, int32_t& distance) {
  int32_t best = 0;
  // Stays this large, with entry 0 returned, when nothing is held; a real distance is at most 3 *
  // 255 * 255 = 195075.
  distance = 0x7FFFFFFF;
  for (int32_t i = 0; i < 256; ++i) {
    if (!held[static_cast<size_t>(i)]) continue;
    const int32_t d = SquaredDistance(table[static_cast<size_t>(i)], red, green, blue);
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  return best;
}

// A colour the table is measured on: a key's box centre with its pixel
// count, or a leaf's mean with its weight, and its nearest entry so far.
struct Sample {
  int32_t Red, Green, Blue;
  int64_t Weight;
  int32_t Entry;
  int32_t Distance;
};

void CountKeys(FramePalettes& palettes, const ComposedFrame& frame) {
  palettes.KeyCounts.resize(kKeyCount);
  // Clears just the counts the last call touched instead of all 32768, which relies on UsedKeys
  // listing every key with a nonzero count.
  for (uint32_t key : palettes.UsedKeys) palettes.KeyCounts[key] = 0;
  palettes.UsedKeys.clear();
  const DrawnRectangle& drawn = frame.Drawn;
  // Without a drawn area there are no samples, so all errors are 0 and the previous table is kept.
  if (drawn.Left < 0) return;
  const InputColours* colours = frame.Colours;  // only for a colour-mapped frame
  for (int32_t y = drawn.Top; y <= drawn.Bottom; ++y) {
    const uint8_t* row = frame.Picture.Rows[y];
    for (int32_t x = drawn.Left; x <= drawn.Right; ++x) {
      uint32_t red, green, blue;
      if (frame.ColourMapped) {
        const std::array<uint8_t, 4>& entry = (*colours)[row[x]];  // blue, green, red, alpha
        blue = entry[0], green = entry[1], red = entry[2];
      } else {
        const uint8_t* pixel = row + kTrueColourBytes * x;
        blue = pixel[kBlueByte], green = pixel[kGreenByte], red = pixel[kRedByte];
      }
      // Red 200, green 100 and blue 50 become 25, 12 and 6, giving key 25 * 1024 + 12 * 32 + 6 =
      // 25990.
      const uint32_t key = (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
      if (palettes.KeyCounts[key]++ == 0) palettes.UsedKeys.push_back(key);
    }
  }
}

std::vector<Sample> KeySamples(const FramePalettes& palettes) {
  std::vector<Sample> samples;
  samples.reserve(palettes.UsedKeys.size());
  // The 4 moves each channel to the middle of its 8 values: red 200 has key part 25 and comes back
  // as 204.
  for (uint32_t key : palettes.UsedKeys)
    samples.push_back({static_cast<int32_t>((key >> 10) << 3 | 4), static_cast<int32_t>(((key >> 5) & 31) << 3 | 4),
                       static_cast<int32_t>((key & 31) << 3 | 4), palettes.KeyCounts[key], 0, 0});
  return samples;
}

std::vector<Sample> LeafSamples(const std::vector<ColourLeaf>& colours) {
  std::vector<Sample> samples;
  for (const ColourLeaf& leaf : colours)
    if (leaf.Count > 0)
      samples.push_back({static_cast<int32_t>(leaf.SumRed / leaf.Count), static_cast<int32_t>(leaf.SumGreen / leaf.Count),
                         static_cast<int32_t>(leaf.SumBlue / leaf.Count), leaf.Count, 0, 0});
  return samples;
}

// The table's error over the samples and the weight of those it lacks.
struct Fit {
  int64_t Error = 0;
  int64_t FarWeight = 0;
};

// A sign of -1 takes back what 1 added, provided the sample's Distance has not changed in between.
void Add(Fit& fit, const Sample& sample, int32_t sign) {
  fit.Error += sign * sample.Weight * sample.Distance;
  if (sample.Distance > kFarColour) fit.FarWeight += sign * sample.Weight;
}

Fit MeasureAll(std::vector<Sample>& samples, const Colours& table, const Flags& held) {
  Fit fit;
  for (Sample& s : samples) {
    s.Entry = Nearest(table, held, s.Red, s.Green, s.Blue, s.Distance);
    Add(fit, s, 1);
  }
  return fit;
}

// Entry `slot` of the table now holds a new colour.
void Remeasure(std::vector<Sample>& samples, Fit* fit, const Colours& table, const Flags& held, int32_t slot) {
  const std::array<uint8_t, 3>& colour = table[static_cast<size_t>(slot)];
  for (Sample& s : samples) {
    if (fit != nullptr) Add(*fit, s, -1);
    // The colour this sample used is gone, so any held entry may now be nearest; the other samples
    // need comparing only with the new colour.
    if (s.Entry == slot) {
      s.Entry = Nearest(table, held, s.Red, s.Green, s.Blue, s.Distance);
    } else {
      const int32_t d = SquaredDistance(colour, s.Red, s.Green, s.Blue);
      if (d < s.Distance) {
        s.Distance = d;
        s.Entry = slot;
      }
    }
    if (fit != nullptr) Add(*fit, s, 1);
  }
}

// The new entry not yet in the table that lowers the leaves' error most; -1 when none does.
int32_t MostUsefulEntry(const std::vector<Sample>& leaves, int32_t entries, const Flags& placed) {
  // A leaf of weight 10 whose distance would fall from 50 to 20 adds 300 to that entry's gain. The
  // cost of losing the replaced entry is not counted.
  std::vector<int64_t> gain(static_cast<size_t>(entries), 0);
  for (const Sample& leaf : leaves)
    for (int32_t f = 0; f < entries; ++f) {
      if (placed[static_cast<size_t>(f)]) continue;
      const int32_t d = SquaredDistance(Palette[static_cast<size_t>(f)], leaf.Red, leaf.Green, leaf.Blue);
      if (d < leaf.Distance) gain[static_cast<size_t>(f)] += leaf.Weight * (leaf.Distance - d);
    }
  int32_t best = -1;
  int64_t bestGain = 0;
  for (int32_t f = 0; f < entries; ++f)
    if (gain[static_cast<size_t>(f)] > bestGain) {
      bestGain = gain[static_cast<size_t>(f)];
      best = f;
    }
  return best;
}

// With a newError of 1000 the table may have an error of 1250 plus the slack per pixel, but one
// far colour is enough to fail it.
bool Serves(const Fit& fit, int64_t newError, int64_t weight) {
  return fit.FarWeight == 0 && fit.Error <= newError + newError / 4 + kKeptTableSlack * weight;
}

// Every colour that found new entry i finds the nearest entry of `table`.
void MapEntriesInto(ColourTreeRecord& tree, const Colours& table, const Flags& held, const Flags& placed,
                    const std::array<uint8_t, 256>& slotOf, int32_t entries) {
  std::array<uint8_t, kPaletteColourLimit> newIndex{};
  for (int32_t i = 0; i < entries; ++i) {
    const auto at = static_cast<size_t>(i);
    int32_t distance = 0;
    // A placed entry keeps its exact colour in its own slot; the others settle for the nearest
    // held one.
    newIndex[at] = placed[at] ? slotOf[at]
                              : static_cast<uint8_t>(Nearest(table, held, Palette[at][0], Palette[at][1], Palette[at][2], distance));
  }
  RenumberPaletteEntries(tree, newIndex);
}

}  // namespace

int32_t SettleFramePalette(FramePalettes& palettes, ColourTreeRecord& tree, const ComposedFrame& frame,
                           const std::vector<ColourLeaf>& colours, int32_t entries) {
  entries = std::clamp(entries, 0, 256);
  Flags fresh{};
  for (int32_t i = 0; i < entries; ++i) fresh[static_cast<size_t>(i)] = true;
  if (!palettes.HasPrevious || entries == 0) {
    palettes.Previous = Palette;
    palettes.Held = fresh;
    palettes.HasPrevious = entries > 0;
    return entries;
  }

  CountKeys(palettes, frame);
  std::vector<Sample> keys = KeySamples(palettes);
  int64_t newError = 0;
  int64_t weight = 0;
  // The error the new palette itself would have on these samples is the yardstick for Serves.
  for (const Sample& s : keys) {
    int32_t distance = 0;
    Nearest(Palette, fresh, s.Red, s.Green, s.Blue, distance);
    newError += s.Weight * distance;
    weight += s.Weight;
  }

  Colours result = palettes.Previous;
  Flags held = palettes.Held;
  Fit fit = MeasureAll(keys, result, held);
  Flags placed{};  // new entries in the table
  std::array<uint8_t, 256> slotOf{};
  if (!Serves(fit, newError, weight)) {
    std::vector<Sample> leaves = LeafSamples(colours);
    // Called for the Entry and Distance it sets in each leaf; the returned fit is not needed.
    MeasureAll(leaves, result, held);
    std::array<int64_t, 256> use{};  // pixels each entry serves
    for (const Sample& s : keys) use[static_cast<size_t>(s.Entry)] += s.Weight;
    Flags brought{};
    for (int32_t round = 0; round < entries && !Serves(fit, newError, weight); ++round) {
      const int32_t f = MostUsefulEntry(leaves, entries, placed);
      // No new entry brings a leaf closer, so the table is accepted even if it still does not
      // serve.
      if (f < 0) break;
      int32_t slot = -1;
      for (int32_t i = 0; i < 256; ++i) {
        const auto at = static_cast<size_t>(i);
        // Slots filled for this frame are not replaced again, which keeps slotOf valid.
        if (brought[at]) continue;
        if (!held[at]) {
          slot = i;  // an empty entry first
          break;
        }
        // With no empty entry, the one serving the fewest pixels gives way, the lowest index on
        // ties.
        if (slot < 0 || use[at] < use[static_cast<size_t>(slot)]) slot = i;
      }
      if (slot < 0) break;
      const auto at = static_cast<size_t>(slot);
      result[at] = Palette[static_cast<size_t>(f)];
      held[at] = brought[at] = true;
      placed[static_cast<size_t>(f)] = true;
      slotOf[static_cast<size_t>(f)] = static_cast<uint8_t>(slot);
      // The new colour and held flag must be stored before this, as Remeasure reads both.
      Remeasure(keys, &fit, result, held, slot);
      Remeasure(leaves, nullptr, result, held, slot);
      use.fill(0);
      for (const Sample& s : keys) use[static_cast<size_t>(s.Entry)] += s.Weight;
    }
  }
  // Must run before Palette is overwritten, because it reads the new entries' colours from there.
  MapEntriesInto(tree, result, held, placed, slotOf, entries);
  Palette = result;
  palettes.Previous = result;
  palettes.Held = held;
  // Counts up to the highest held entry, gaps included: with 0 to 9 and 12 held the result is 13.
  int32_t used = 256;
  while (used > 1 && !held[static_cast<size_t>(used - 1)]) --used;
  return used;
}
