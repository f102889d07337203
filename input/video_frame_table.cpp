/*
 * Builds a table of frame times from packet records and answers lookups in it. Packets arrive one
 * at a time in decoding order, which can differ from display order. The finishing step drops those
 * before the first keyframe and sorts the times, so that a position in the list is a frame number.
 * Lookups and durations rely on that order and must come after it.
 */
#include "input/video_frame_table.h"

#include <algorithm>
#include <limits>

#include "core/rounding.h"

namespace {

constexpr int64_t kMsPerSecond = 1000;
// Below this a product of ticks and the tick's size stays exact in 64 bits.
constexpr __int128 kExactLimit = int64_t{1} << 62;

int64_t EarliestTimeOf(const VideoPacketInfo& packet) {
  // kNoVideoTime is the smallest 64-bit value, so the minimum below would pick it as a real time.
  if (packet.DecodedAt == kNoVideoTime) return packet.ShownAt;
  return std::min(packet.DecodedAt, packet.ShownAt);
}

uint32_t TicksToMs(int64_t ticks, int64_t tickNumerator, int64_t tickDenominator) {
  if (ticks <= 0 || tickNumerator <= 0 || tickDenominator <= 0) return 0;
  const __int128 scaled = static_cast<__int128>(ticks) * tickNumerator * kMsPerSecond;
  // Too large a product gives the largest result instead of being divided. In range, 1001 ticks of
  // 1/30000 s give 1001000 / 30000, rounded to 33 ms.
  if (scaled >= kExactLimit) return std::numeric_limits<uint32_t>::max();
  const int64_t ms = RoundHalfEvenRatio(static_cast<int64_t>(scaled), tickDenominator);
  return static_cast<uint32_t>(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

void AddVideoPacket(VideoFrameTable& table, const VideoPacketInfo& packet) {
  if (packet.Discard) return;
  if (packet.Key && !table.SeenKey) {
    table.SeenKey = true;
    table.BeforeFirstKey = table.FrameCount;
  }
  ++table.FrameCount;
  if (packet.ShownAt == kNoVideoTime) {
    table.TimesComplete = false;
    return;
  }
  if (packet.Key) table.Keyframes.push_back({packet.ShownAt, EarliestTimeOf(packet)});
  // On equal times the later packet's duration wins.
  if (packet.ShownAt >= table.LatestShownAt) {
    table.LatestShownAt = packet.ShownAt;
    table.LastDuration = packet.Duration;
  }
  table.Times.push_back(packet.ShownAt);
}

void FinishVideoFrameTable(VideoFrameTable& table) {
  if (table.SeenKey) {
    table.FrameCount -= table.BeforeFirstKey;
    // Must run before the sort, while entries still stand in packet order. With a time missing,
    // the list is shorter than the packet count, and this range could pass its end.
    if (table.TimesComplete) table.Times.erase(table.Times.begin(), table.Times.begin() + table.BeforeFirstKey);
  }
  if (!table.TimesComplete) table.Times.clear();
  table.Times.shrink_to_fit();
  std::sort(table.Times.begin(), table.Times.end());
  // Equal times are neighbours only once sorted.
  table.TimesTellFrames =
      !table.Times.empty() && std::adjacent_find(table.Times.begin(), table.Times.end()) == table.Times.end();
}

std::optional<VideoKeyframe> KeyframeBefore(const VideoFrameTable& table, uint32_t frame) {
  if (!table.TimesTellFrames || frame >= table.Times.size()) return std::nullopt;
  const int64_t shownAt = table.Times[frame];
  std::optional<VideoKeyframe> best;
  // Keyframes are not sorted by presentation time, so all are checked. With times 0, 40, 80, 120
  // and keyframes at 0 and 80, frame 3 gives 80 and frame 1 gives 0.
  for (const VideoKeyframe& keyframe : table.Keyframes) {
    if (keyframe.ShownAt <= shownAt && (!best || keyframe.ShownAt > best->ShownAt)) best = keyframe;
  }
  return best;
}

std::optional<uint32_t> FrameShownAt(const VideoFrameTable& table, int64_t time) {
  if (!table.TimesTellFrames) return std::nullopt;
  const auto found = std::lower_bound(table.Times.begin(), table.Times.end(), time);
  // Only an exact match counts: a time between two frames gives none.
  if (found == table.Times.end() || *found != time) return std::nullopt;
  return static_cast<uint32_t>(found - table.Times.begin());
}

std::vector<uint32_t> FrameDurationsMs(const VideoFrameTable& table, int64_t tickNumerator, int64_t tickDenominator) {
  std::vector<uint32_t> durations;
  if (table.Times.empty()) return durations;
  durations.reserve(table.Times.size());
  for (size_t i = 1; i < table.Times.size(); ++i) {
    // Times far apart in a hostile file must not overflow the difference.
    const int64_t ticks = table.Times[i] > 0 && table.Times[i - 1] < 0 &&
                                  table.Times[i] > std::numeric_limits<int64_t>::max() + table.Times[i - 1]
                              ? std::numeric_limits<int64_t>::max()
                              : table.Times[i] - table.Times[i - 1];
    durations.push_back(TicksToMs(ticks, tickNumerator, tickDenominator));
  }
  // Without a known last duration the result is one entry shorter than the frame times.
  if (table.LastDuration > 0) durations.push_back(TicksToMs(table.LastDuration, tickNumerator, tickDenominator));
  return durations;
}
