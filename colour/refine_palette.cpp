#include "colour/refine_palette.h"

#include <algorithm>
#include <numeric>

#include "colour/colour_run.h"
#include "colour/colour_tree.h"
#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

namespace {

constexpr int32_t kMaxPasses = 16;
// A pass that lowers the error by less than this share of it ends the fit.
constexpr double kLeastGain = 1.0 / 1000.0;
constexpr int64_t kFixedOne = 16;  // colours are compared in sixteenths of a component value

struct Cluster {
  int64_t SumRed;
  int64_t SumGreen;
  int64_t SumBlue;
  int64_t Count;
};

using Rgb = std::array<uint8_t, 3>;

int64_t FixedMean(int64_t sum, int64_t count) { return (2 * kFixedOne * sum + count) / (2 * count); }

// The mean colour of each gathered colour, in sixteenths: red, green, blue.
using FixedColour = std::array<int32_t, 3>;

std::vector<FixedColour> FixedMeans(const std::vector<WeightedColour>& colours) {
  std::vector<FixedColour> means;
  means.reserve(colours.size());
  for (const WeightedColour& colour : colours)
    means.push_back({static_cast<int32_t>(FixedMean(colour.SumRed, colour.Count)),
                     static_cast<int32_t>(FixedMean(colour.SumGreen, colour.Count)),
                     static_cast<int32_t>(FixedMean(colour.SumBlue, colour.Count))});
  return means;
}

uint8_t RoundedMean(int64_t sum, int64_t count) { return static_cast<uint8_t>((2 * sum + count) / (2 * count)); }

// Each colour joins the cluster of its nearest entry (judged at its exact
// mean); gives the total error and each colour's share of it.
double Assign(NearestEntryTable& table, const std::vector<WeightedColour>& colours,
              const std::vector<FixedColour>& means, std::vector<Cluster>& clusters, std::vector<uint64_t>& errors) {
  std::fill(clusters.begin(), clusters.end(), Cluster{});
  double total = 0;
  for (size_t i = 0; i < colours.size(); ++i) {
    const WeightedColour& colour = colours[i];
    const int64_t red = means[i][0];
    const int64_t green = means[i][1];
    const int64_t blue = means[i][2];
    const std::span<const uint32_t> candidates = CellCandidates(table, CellOfBin(colour.Bin));
    uint8_t best = CandidateIndex(candidates[0]);
    int64_t bestDistance = INT64_MAX;
    for (const uint32_t candidate : candidates) {
      const int64_t dr = red - kFixedOne * CandidateRed(candidate);
      const int64_t dg = green - kFixedOne * CandidateGreen(candidate);
      const int64_t db = blue - kFixedOne * CandidateBlue(candidate);
      const int64_t distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = CandidateIndex(candidate);
      }
    }
    Cluster& cluster = clusters[best];
    cluster.SumRed += colour.SumRed;
    cluster.SumGreen += colour.SumGreen;
    cluster.SumBlue += colour.SumBlue;
    cluster.Count += colour.Count;
    errors[i] = static_cast<uint64_t>(bestDistance) * colour.Count;
    total += static_cast<double>(errors[i]);
  }
  return total;
}

// Each entry moves to the mean of its cluster. An entry no colour chose
// takes the worst-served colour instead (largest share of the error), one
// colour per entry; with every colour served exactly it stays.
void MoveEntries(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours,
                 const std::vector<Cluster>& clusters, const std::vector<uint64_t>& errors) {
  std::vector<size_t> unused;
  for (size_t k = 0; k < entries.size(); ++k) {
    const Cluster& cluster = clusters[k];
    if (cluster.Count == 0) {
      unused.push_back(k);
      continue;
    }
    entries[k] = {RoundedMean(cluster.SumRed, cluster.Count), RoundedMean(cluster.SumGreen, cluster.Count),
                  RoundedMean(cluster.SumBlue, cluster.Count)};
  }
  if (unused.empty()) return;
  std::vector<uint32_t> order(colours.size());
  std::iota(order.begin(), order.end(), 0u);
  const size_t wanted = std::min(unused.size(), order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(wanted), order.end(),
                    [&errors](uint32_t a, uint32_t b) {
                      return errors[a] != errors[b] ? errors[a] > errors[b] : a < b;  // the lower bin among equals
                    });
  for (size_t j = 0; j < wanted; ++j) {
    const WeightedColour& colour = colours[order[j]];
    if (errors[order[j]] == 0) break;
    entries[unused[j]] = {RoundedMean(colour.SumRed, colour.Count), RoundedMean(colour.SumGreen, colour.Count),
                          RoundedMean(colour.SumBlue, colour.Count)};
  }
}

Rgb MeanOf(const WeightedColour& colour) {
  return {RoundedMean(colour.SumRed, colour.Count), RoundedMean(colour.SumGreen, colour.Count),
          RoundedMean(colour.SumBlue, colour.Count)};
}

double PaletteError(std::span<const std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours) {
  NearestEntryTable table;
  StartNearestTable(table, entries, false);
  std::vector<Cluster> clusters(entries.size());
  std::vector<uint64_t> errors(colours.size());
  const double error = Assign(table, colours, FixedMeans(colours), clusters, errors);
  ReleaseNearestTable(table);
  return error;
}

}  // namespace

void FarthestFirstStart(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours) {
  if (entries.empty() || colours.empty()) return;
  // Weighted squared distance of each colour to its nearest chosen entry.
  const std::vector<FixedColour> means = FixedMeans(colours);
  std::vector<uint64_t> reach(colours.size(), UINT64_MAX);
  size_t pick = 0;
  for (size_t i = 1; i < colours.size(); ++i)
    if (colours[i].Count > colours[pick].Count) pick = i;
  for (size_t k = 0; k < entries.size(); ++k) {
    entries[k] = MeanOf(colours[pick]);
    const std::array<uint8_t, 3>& entry = entries[k];
    uint64_t farthest = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
      const WeightedColour& colour = colours[i];
      const int64_t dr = means[i][0] - kFixedOne * entry[0];
      const int64_t dg = means[i][1] - kFixedOne * entry[1];
      const int64_t db = means[i][2] - kFixedOne * entry[2];
      const uint64_t distance = static_cast<uint64_t>(dr * dr + dg * dg + db * db) * colour.Count;
      reach[i] = std::min(reach[i], distance);
      if (reach[i] > farthest) {
        farthest = reach[i];
        pick = i;
      }
    }
    if (farthest == 0) return;  // every colour has its entry; the rest stay as they were
  }
}

double FitPalette(std::span<std::array<uint8_t, 3>> entries, const std::vector<WeightedColour>& colours) {
  std::vector<std::array<uint8_t, 3>> best(entries.begin(), entries.end());
  double bestError = 0;
  if (entries.empty() || colours.empty()) return bestError;
  NearestEntryTable table;
  std::vector<Cluster> clusters(entries.size());
  std::vector<uint64_t> errors(colours.size());
  const std::vector<FixedColour> means = FixedMeans(colours);
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    StartNearestTable(table, entries, false);
    const double error = Assign(table, colours, means, clusters, errors);
    // Rounded means can make a pass worse; the best palette seen is kept.
    const bool better = pass == 0 || error < bestError;
    const double gain = pass == 0 ? error : bestError - error;
    if (better) {
      std::copy(entries.begin(), entries.end(), best.begin());
      bestError = error;
    }
    if (!better || error == 0 || gain < error * kLeastGain) break;
    MoveEntries(entries, colours, clusters, errors);
    PollEscape();
  }
  std::copy(best.begin(), best.end(), entries.begin());
  ReleaseNearestTable(table);
  return bestError;
}

size_t SplitWorstClusters(std::span<std::array<uint8_t, 3>> entries, size_t used,
                          const std::vector<WeightedColour>& colours) {
  if (used == 0 || used >= entries.size() || colours.empty()) return used;
  // Distances between whole colours: a colour's error is 0 exactly when an
  // entry is its rounded mean, so a split never repeats an entry.
  std::vector<Rgb> means;
  means.reserve(colours.size());
  for (const WeightedColour& colour : colours) means.push_back(MeanOf(colour));
  const auto weightedDistance = [&](size_t i, const Rgb& entry) {
    const int64_t dr = means[i][0] - entry[0];
    const int64_t dg = means[i][1] - entry[1];
    const int64_t db = means[i][2] - entry[2];
    return static_cast<uint64_t>(dr * dr + dg * dg + db * db) * colours[i].Count;
  };
  std::vector<uint8_t> owners(colours.size());
  std::vector<uint64_t> errors(colours.size());
  std::array<uint64_t, kPaletteColourLimit> clusterErrors{};
  NearestEntryTable table;
  StartNearestTable(table, entries.first(used), false);
  for (size_t i = 0; i < colours.size(); ++i) {
    uint64_t best = UINT64_MAX;
    for (const uint32_t candidate : CellCandidates(table, CellOfBin(colours[i].Bin))) {
      const uint64_t distance = weightedDistance(i, table.Entries[CandidateIndex(candidate)]);
      if (distance < best) {  // candidates come in index order: the lowest index among equals
        best = distance;
        owners[i] = CandidateIndex(candidate);
      }
    }
    errors[i] = best;
    clusterErrors[owners[i]] += best;
  }
  ReleaseNearestTable(table);
  size_t count = used;
  for (; count < entries.size(); ++count) {
    const auto worst = static_cast<uint8_t>(
        std::max_element(clusterErrors.begin(), clusterErrors.begin() + static_cast<std::ptrdiff_t>(count)) -
        clusterErrors.begin());  // the first of equal errors
    if (clusterErrors[worst] == 0) break;  // every colour is served exactly
    size_t pick = 0;
    uint64_t pickError = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
      if (owners[i] == worst && errors[i] > pickError) {
        pickError = errors[i];
        pick = i;
      }
    }
    const Rgb& entry = entries[count] = means[pick];
    for (size_t i = 0; i < colours.size(); ++i) {
      const uint64_t distance = weightedDistance(i, entry);
      if (distance >= errors[i]) continue;  // the earlier entry keeps a tie
      clusterErrors[owners[i]] -= errors[i];
      clusterErrors[count] += distance;
      owners[i] = static_cast<uint8_t>(count);
      errors[i] = distance;
    }
  }
  return count;
}

void RefinePalette(ColourRun& colour) {
  RefinedPaletteRecord& refined = colour.Refined;
  refined.Refined = false;
  refined.Count = 0;
  if (HistogramIsEmpty(colour.Histogram)) return;
  const GatheredColours gathered = TakeGatheredColours(colour.Histogram);
  const auto leaves = static_cast<size_t>(std::clamp(ColourTreeLeafCount(colour.Tree), 0, kPaletteColourLimit));
  if (leaves == 0) return;
  // The palette is filled up to the run's colour limit (never past the
  // entries the output may hold); an octree palette the standard colours
  // made larger keeps its size.
  const auto limit = static_cast<size_t>(std::clamp<int32_t>(JobSettings.MaxColors, 1, PaletteEntryLimit()));
  const size_t size = std::max(leaves, limit);
  size_t count = 0;
  if (gathered.ExactKept && gathered.Exact.size() <= size) {
    // Few enough colours: the palette is exactly them.
    for (const WeightedColour& exact : gathered.Exact) Palette[count++] = MeanOf(exact);
  } else {
    const std::vector<WeightedColour>& colours = gathered.ExactKept ? gathered.Exact : gathered.Bins;
    count = SplitWorstClusters(std::span(Palette.data(), size), leaves, colours);
    // Lloyd's iterations find the nearest local best, so the start matters:
    // the octree palette or one spread over the colours, whichever serves
    // the colours better to begin with.
    const std::span<std::array<uint8_t, 3>> entries(Palette.data(), count);
    std::vector<std::array<uint8_t, 3>> spread(entries.begin(), entries.end());
    FarthestFirstStart(spread, colours);
    if (PaletteError(spread, colours) < PaletteError(entries, colours))
      std::copy(spread.begin(), spread.end(), entries.begin());
    FitPalette(entries, colours);
  }
  // Octree entries past the refined ones are no longer used.
  for (size_t k = count; k < leaves; ++k) Palette[k] = {0, 0, 0};
  StartNearestTable(refined.Table, std::span(Palette.data(), count), true);
  refined.Count = count;
  refined.Refined = true;
}

bool PaletteIsRefined(const RefinedPaletteRecord& refined) { return refined.Refined; }

size_t RefinedEntryCount(const RefinedPaletteRecord& refined) { return refined.Count; }

void RestartRefinedEntries(RefinedPaletteRecord& refined, size_t count) {
  if (!refined.Refined) return;
  count = std::clamp<size_t>(count, 1, Palette.size());
  ReleaseNearestTable(refined.Table);
  StartNearestTable(refined.Table, std::span(Palette.data(), count), true);
  refined.Count = count;
}

NearestEntryTable& RefinedEntryTable(RefinedPaletteRecord& refined) { return refined.Table; }

void ReleaseRefinedPalette(ColourRun& colour) {
  ReleaseNearestTable(colour.Refined.Table);
  ReleaseHistogram(colour.Histogram);
  colour.Refined.Refined = false;
  colour.Refined.Count = 0;
}
