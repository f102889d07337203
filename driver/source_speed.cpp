/*
 * Works out the playing speed of an animated output from its first source when none was given.
 * TakeSpeedFromSource tests whether that applies, FrameDelaysMs collects the delays in
 * milliseconds, MostCommonDelay picks one and SpeedField converts it to the unit the output counts
 * in. Without delays JobSettings.Speed stays as it was. Output size and depth must be settled
 * first, since they decide the flic variant.
 */
#include "driver/source_speed.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/job_settings.h"
#include "core/layers.h"
#include "core/rounding.h"
#include "input/archive_member.h"
#include "input/gif_frames.h"
#include "input/video_reader.h"
#include "output/flic/flic_variant.h"

namespace {

constexpr uint32_t kMsPerGifDelay = 10;  // GIF delays count 1/100 s
constexpr uint32_t kMostDelays = 65536;  // more frames than the input list takes
constexpr uint32_t kLargestSpeed = 65535;
constexpr int64_t kFliTicksPerSecond = 70;
constexpr int64_t kMsPerSecond = 1000;

struct DelayTally {
  uint32_t Count = 0;
  size_t FirstFrame = 0;
};

bool CarriesSpeed(OutputFormatCode format) {
  return format == OutputFormatCode::Flic || format == OutputFormatCode::AnimatedGif;
}

// The delays of the entry's file (extracted for the purpose when it is an
// archive member), in ms: a GIF's image delays, a clip's frame durations.
std::vector<uint32_t> FrameDelaysMs(const InputEntry& entry, ReaderContext& readers) {
  std::string path = entry.Directory + entry.FileName;
  // Stays empty for a plain file, so the removals below touch only an extracted copy and not the
  // source itself. An empty path after extraction means nothing is read and no delays are
  // returned.
  std::string extracted;
  if (entry.Location != EntryLocation::PlainFile) path = extracted = ExtractEntryMember(entry, ArchiveNoise::Quiet);
  if (entry.Kind == FileKind::Video) {
    const std::string& name = entry.Location == EntryLocation::PlainFile ? entry.FileName : entry.MemberName;
    std::vector<uint32_t> durations;
    if (!path.empty()) durations = VideoFactsOf(path, name, readers.Video).FrameDurationsMs;
    if (!extracted.empty()) RemoveExtractedMember(extracted);
    return durations;
  }
  const std::vector<uint16_t> delays = path.empty() ? std::vector<uint16_t>{} : GifImageDelaysOf(path, kMostDelays);
  if (!extracted.empty()) RemoveExtractedMember(extracted);
  std::vector<uint32_t> ms;
  ms.reserve(delays.size());
  // A delay of 5 becomes 50 ms; the largest, 65535, becomes 655350, which is why the result is 32
  // bits wide.
  for (const uint16_t delay : delays) ms.push_back(delay * kMsPerGifDelay);
  return ms;
}

// An FLI counts its speed in 1/70 s, every other flic and the GIF writer in ms.
uint32_t SpeedField(uint32_t ms) {
  const JobSettingsRecord& settings = JobSettings;
  if (settings.OutputFormat != OutputFormatCode::Flic) return ms;
  const FlicVariant variant =
      ChooseFlicVariant(settings.BytesPerPixel, static_cast<uint32_t>(settings.OutputWidth),
                        static_cast<uint32_t>(settings.OutputHeight), settings.FlcOutput, settings.FlxOutput);
  if (variant != FlicVariant::Fli) return ms;
  // 100 ms gives 7 ticks; 50 ms gives 3.5, which rounds to the even 4.
  return static_cast<uint32_t>(RoundHalfEvenRatio(int64_t{ms} * kFliTicksPerSecond, kMsPerSecond));
}

}  // namespace

// Counts each delay and remembers the frame where it first appeared; an empty list gives 0.
uint32_t MostCommonDelay(const std::vector<uint32_t>& delaysMs) {
  std::map<uint32_t, DelayTally> tallies;
  for (size_t frame = 0; frame < delaysMs.size(); ++frame) {
    DelayTally& tally = tallies[delaysMs[frame]];
    if (tally.Count++ == 0) tally.FirstFrame = frame;
  }
  uint32_t best = 0;
  DelayTally bestTally;
  for (const auto& [delay, tally] : tallies) {
    // The map runs by rising delay, so ties need the frame test: for 100, 40, 40, 100 both count
    // 2, and 100 wins because it starts at frame 0.
    if (tally.Count > bestTally.Count || (tally.Count == bestTally.Count && tally.FirstFrame < bestTally.FirstFrame)) {
      best = delay;
      bestTally = tally;
    }
  }
  return best;
}

void TakeSpeedFromSource(ReaderContext& readers) {
  if (JobSettings.SpeedGiven || !CarriesSpeed(JobSettings.OutputFormat) || Layers.empty()) return;
  const std::vector<InputEntry>& entries = Layers[0].Groups[0].Entries;
  if (entries.empty() || (entries[0].Kind != FileKind::GifFrame && entries[0].Kind != FileKind::Video)) return;
  const InputEntry& entry = entries[0];
  const std::vector<uint32_t> delays = FrameDelaysMs(entry, readers);
  if (delays.empty()) return;
  // Capped so that the value fits the 16-bit Speed field.
  const uint32_t ms = std::min(MostCommonDelay(delays), kLargestSpeed);
  JobSettings.Speed = static_cast<uint16_t>(SpeedField(ms));
  const std::string name = entry.Location == EntryLocation::PlainFile ? entry.Directory + entry.FileName
                                                                      : entry.MemberName;
  // Reports milliseconds even when Speed was stored in 1/70 s.
  StatusWriteLine("Speed taken from " + name + ": " + std::to_string(ms) + " ms per frame.");
}
