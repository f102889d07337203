// Area-averaging scaler: each source row is turned into premultiplied float
// channels and resampled across once; rows are then mixed down the picture
// keeping only two resampled rows and an accumulator.
#include <algorithm>
#include <array>
#include <vector>

#include "processing/pixel_math.h"
#include "processing/scaling.h"

namespace {

constexpr size_t kChannels = 4;  // red x a, green x a, blue x a, a
constexpr size_t kCoverage = 3;
constexpr uint32_t kChannelByte[kChannels - 1] = {kRedByte, kGreenByte, kBlueByte};

// Four planes of one row.
struct FloatRow {
  std::array<std::vector<float>, kChannels> Plane;
  explicit FloatRow(size_t length) {
    for (std::vector<float>& plane : Plane) plane.assign(length, 0.0f);
  }
};

// An opaque pixel's colours go in as they are, so an opaque area comes out
// without a division.
void RowToFloats(const uint8_t* row, FloatRow& floats) {
  const size_t width = floats.Plane[0].size();
  for (size_t x = 0; x < width; ++x, row += kTrueColourBytes) {
    const uint8_t alpha = row[kAlphaByte];
    const float a = alpha == kOpaque ? 1.0f : kAlphaFraction[alpha];
    for (size_t c = 0; c < kCoverage; ++c) floats.Plane[c][x] = static_cast<float>(row[kChannelByte[c]]) * a;
    floats.Plane[kCoverage][x] = a;
  }
}

// What sample i of every row adds to the target line: the positions and
// weights are the same for every row and channel, so they are worked out
// once per picture.
struct ResampleStep {
  size_t First = 0;      // j: the target pixel where the sample starts
  size_t Last = 0;       // k: the one where it ends
  double Start = 0.0;    // its start, in target pixels
  float Head = 0.0f;     // weight of the ramp's start in pixel j
  float Span = 0.0f;     // pos - start
  bool Tail = false;     // the sample ends inside pixel k
  float TailOffset = 0.0f;  // k - start
  float TailWeight = 0.0f;  // pos - k
};

struct ResamplePlan {
  size_t SourceLength = 0;
  size_t TargetLength = 0;
  std::vector<ResampleStep> Steps;  // stops at the first sample starting past the line
};

ResamplePlan PlanResample(size_t width, size_t length, double factor) {
  ResamplePlan plan;
  plan.SourceLength = width;
  plan.TargetLength = length;
  if (length == width) return plan;
  double position = 0.0;
  for (size_t i = 0; i < width; ++i) {
    ResampleStep step;
    step.Start = position;
    position = step.Start + factor;
    step.First = static_cast<size_t>(step.Start);
    if (step.First >= length) break;
    step.Last = static_cast<size_t>(position);
    step.Span = static_cast<float>(position - step.Start);
    if (step.First == step.Last) {
      step.Head = step.Span;
    } else {
      step.Head = static_cast<float>(static_cast<double>(step.First + 1) - step.Start);
      step.Tail = static_cast<double>(step.Last) != position && step.Last < length;
      step.TailOffset = static_cast<float>(static_cast<double>(step.Last) - step.Start);
      step.TailWeight = static_cast<float>(position - static_cast<double>(step.Last));
    }
    plan.Steps.push_back(step);
  }
  return plan;
}

// Sample i's ramp runs from sample i to sample i + 1; the last sample is flat.
// Starting the ramp at the sample itself keeps columns in place, as the rows
// are: a ramp from sample i - 1 would shift the picture one source column to
// the left and never reach the last column.
void Resample(std::span<const float> source, std::span<float> target, const ResamplePlan& plan) {
  if (plan.TargetLength == plan.SourceLength) {
    std::copy(source.begin(), source.end(), target.begin());
    return;
  }
  std::fill(target.begin(), target.end(), 0.0f);
  const size_t lastSample = plan.SourceLength - 1;
  for (size_t i = 0; i < plan.Steps.size(); ++i) {
    const ResampleStep& step = plan.Steps[i];
    const float here = source[i];
    target[step.First] += step.Head * here;
    if (step.First == step.Last) continue;
    const float slope = (source[std::min(i + 1, lastSample)] - here) / step.Span;
    const size_t end = std::min(step.Last, plan.TargetLength);
    for (size_t m = step.First + 1; m < end; ++m)
      target[m] = here + static_cast<float>(static_cast<double>(m) - step.Start) * slope;
    if (step.Tail) target[step.Last] += (here + step.TailOffset * slope) * step.TailWeight;
  }
}

void ResampleInto(const uint8_t* row, FloatRow& floats, FloatRow& resampled, const ResamplePlan& plan) {
  RowToFloats(row, floats);
  for (size_t c = 0; c < kChannels; ++c)
    Resample(floats.Plane[c], std::span<float>(resampled.Plane[c].data(), plan.TargetLength), plan);
}

// The finished target row: colours divided by the coverage unless it is 0
// or 1. Coverage that rounding puts outside 0..1 counts as 0 or 1.
void WriteTargetRow(const FloatRow& values, uint8_t* out, size_t width) {
  for (size_t x = 0; x < width; ++x, out += kTrueColourBytes) {
    const float coverage = std::clamp(values.Plane[kCoverage][x], 0.0f, 1.0f);
    if (!(coverage > 0.0f)) {
      out[kBlueByte] = out[kGreenByte] = out[kRedByte] = out[kAlphaByte] = 0;
    } else if (coverage == 1.0f) {
      for (size_t c = 0; c < kCoverage; ++c) out[kChannelByte[c]] = NearestByte(values.Plane[c][x]);
      out[kAlphaByte] = kOpaque;
    } else {
      for (size_t c = 0; c < kCoverage; ++c) out[kChannelByte[c]] = NearestByte(values.Plane[c][x] / coverage);
      out[kAlphaByte] = NearestByte(coverage * 255.0f);
    }
  }
}

}  // namespace

void ResampleRow(std::span<const float> source, std::span<float> target, double factor) {
  if (source.empty()) return;
  Resample(source, target, PlanResample(source.size(), target.size(), factor));
}

void ScaleSmooth(const PictureBuffer& source, int32_t width, int32_t height, PictureBuffer& target,
                 int32_t targetWidth, int32_t targetHeight) {
  const double factorX = static_cast<double>(targetWidth) / static_cast<double>(width);
  const double factorY = static_cast<double>(targetHeight) / static_cast<double>(height);
  const size_t outWidth = static_cast<size_t>(targetWidth);
  const ResamplePlan plan = PlanResample(static_cast<size_t>(width), outWidth, factorX);
  FloatRow floats(static_cast<size_t>(width));
  FloatRow current(outWidth), previous(outWidth), sum(outWidth), mixed(outWidth);

  // The first two source rows: row 0 becomes the previous row, row 1 the
  // current one (row 0 again in a picture of one row).
  ResampleInto(source.Rows[0], floats, current, plan);
  std::swap(previous, current);
  int32_t next = 1;
  if (next < height) ResampleInto(source.Rows[next++], floats, current, plan);
  else current = previous;

  const float rowsPerTarget = static_cast<float>(1.0 / factorY);
  const float scale = static_cast<float>(factorY);
  float need = rowsPerTarget;  // source rows still to go into this target row
  float unused = 1.0f;         // part of the current source row not yet used
  for (int32_t y = 0; y < targetHeight; ++y) {
    while (unused < need) {
      // The unused part of the current row goes into the accumulator at the
      // ramp's value where that part starts, then the next source row comes
      // in. The ramp runs from the previous row (nothing used) to the current
      // one, so the previous row weighs `unused`: weighting the current row by
      // it instead would emit rows out of order when enlarging (r1, r0/r1 mix,
      // r2, ...) and shift shrunk rows down by one.
      const float rest = 1.0f - unused;
      for (size_t c = 0; c < kChannels; ++c) {
        float* total = sum.Plane[c].data();
        const float* cur = current.Plane[c].data();
        const float* prev = previous.Plane[c].data();
        for (size_t x = 0; x < outWidth; ++x) total[x] += unused * (unused * prev[x] + rest * cur[x]);
      }
      need -= unused;
      unused = 1.0f;
      std::swap(previous, current);
      if (next < height) ResampleInto(source.Rows[next++], floats, current, plan);
      else current = previous;
    }
    const float rest = 1.0f - unused;
    for (size_t c = 0; c < kChannels; ++c) {
      float* value = mixed.Plane[c].data();
      float* total = sum.Plane[c].data();
      const float* cur = current.Plane[c].data();
      const float* prev = previous.Plane[c].data();
      for (size_t x = 0; x < outWidth; ++x) {
        value[x] = ((unused * prev[x] + rest * cur[x]) * need + total[x]) * scale;
        total[x] = 0.0f;
      }
    }
    WriteTargetRow(mixed, target.Rows[y], outWidth);
    unused -= need;
    need = rowsPerTarget;
  }
}
