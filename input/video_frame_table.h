// What one pass over a clip's packets tells about its frames without
// decoding them: how many there are, when each is shown, and where decoding
// may start. Frames are numbered in the order they are shown.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// No time stamp (the libraries' own mark for it).
inline constexpr int64_t kNoVideoTime = INT64_MIN;

// One packet of the video stream, in file (decoding) order.
struct VideoPacketInfo {
  int64_t ShownAt = kNoVideoTime;    // presentation time, in stream ticks
  int64_t DecodedAt = kNoVideoTime;  // decoding time
  int64_t Duration = 0;              // ticks; 0 when unknown
  bool Key = false;                  // decoding can start here
  bool Discard = false;              // decoded only as a reference, never shown
};

// Where decoding can start: a keyframe's presentation time, and the earlier
// of its decoding and presentation times.
struct VideoKeyframe {
  int64_t ShownAt = 0;
  int64_t Earliest = 0;
};

struct VideoFrameTable {
  uint32_t FrameCount = 0;
  // The presentation time of each frame, ascending; empty when some frame
  // has none.
  std::vector<int64_t> Times;
  // No two frames share a time, so a time tells which frame it is. Without
  // that, frames are found by counting from the start only.
  bool TimesTellFrames = false;
  std::vector<VideoKeyframe> Keyframes;  // in decoding order
  int64_t LastDuration = 0;              // of the frame shown last, in ticks

  // While packets are added.
  bool TimesComplete = true;  // every packet counted so far has a time
  int64_t LatestShownAt = kNoVideoTime;
  bool SeenKey = false;
  uint32_t BeforeFirstKey = 0;  // packets that came before the first keyframe
};

// Counts one packet. Packets before the first keyframe are not counted once
// a keyframe comes (decoders show nothing before it); a stream that marks no
// keyframe at all counts every packet.
void AddVideoPacket(VideoFrameTable& table, const VideoPacketInfo& packet);
// Settles the count and the frame times after the last packet.
void FinishVideoFrameTable(VideoFrameTable& table);

// The last keyframe shown at or before frame `frame` (0-based), for a seek.
// None when the times do not tell frames or no keyframe comes that early.
std::optional<VideoKeyframe> KeyframeBefore(const VideoFrameTable& table, uint32_t frame);
// The frame shown at `time`; none when no frame is, or the times do not tell
// frames.
std::optional<uint32_t> FrameShownAt(const VideoFrameTable& table, int64_t time);
// How long each frame is shown, in ms (rounded): the differences of the
// frame times, and for the last frame its packet's duration when it has one.
// Empty when the times are unknown. A tick is tickNumerator / tickDenominator
// seconds.
std::vector<uint32_t> FrameDurationsMs(const VideoFrameTable& table, int64_t tickNumerator, int64_t tickDenominator);
