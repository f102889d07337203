#include "input/video_reader.h"

#include "input/video_library.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"
#include "input/video_decoder.h"
#include "input/video_pixels.h"

namespace {

// Loaded before the first clip is opened: no record of the libraries exists
// before it is.
const VideoLibrary& lib = LoadedVideoLibrary();

// What tells one clip from another: the full path, and the size and
// modification time, so that a file rewritten under the same name is not
// taken for the old one. A clip in memory is told by its address and size.
struct VideoFileKey {
  std::string Path;
  uint64_t Size = 0;
  int64_t ModifiedTime = 0;  // file clock ticks
  bool operator==(const VideoFileKey&) const = default;
};

// The one clip kept open, with its converter.
struct VideoCache {
  VideoFileKey Key;
  bool Open = false;
  VideoDecoder Decoder;
  VideoScaler Scaler;
  uint64_t FramesDecodedBefore = 0;  // by decoders closed since the start
  std::string AspectToldFor;         // the last clip whose pixel aspect the console told
};

VideoCache Cache;

constexpr int kLibraryThreads = 2;

// No single block the libraries ask for may take more than this share of
// the memory: a damaged length field can otherwise ask for gigabytes.
constexpr uint64_t kLargestBlockShare = 4;

// The libraries are loaded at the first clip. Their own messages would go
// to the console, and their blocks are kept to a share of the memory.
void SetUpLibraries(const std::string& name) {
  RequireVideoLibrary(name);
  lib.av_log_set_level(AV_LOG_QUIET);
  lib.av_max_alloc(static_cast<size_t>(std::min<uint64_t>(INT_MAX, AvailableMemory() / kLargestBlockShare)));
}

VideoFileKey KeyOfFile(const std::string& path) {
  VideoFileKey key;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (!error) key.ModifiedTime = static_cast<int64_t>(modified.time_since_epoch().count());
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error) key.Size = size;
  key.Path = std::filesystem::absolute(path, error).string();
  return key;
}

VideoFileKey KeyOfMemory(const uint8_t* bytes, size_t size) {
  return {{}, size, static_cast<int64_t>(reinterpret_cast<intptr_t>(bytes))};
}

void CloseCache() {
  Cache.FramesDecodedBefore += Cache.Decoder.FramesDecoded;
  Cache.Decoder.FramesDecoded = 0;
  CloseVideo(Cache.Decoder);
  Cache.Scaler = VideoScaler{};
  Cache.Open = false;
}

// Pixels that are not square are told once: they stay as they are stored,
// so the picture looks narrower or wider than the clip is meant to.
void TellPixelAspect(const VideoFacts& facts, const std::string& name) {
  if (facts.PixelAspectWidth == facts.PixelAspectHeight || facts.PixelAspectWidth == 0) return;
  if (Cache.AspectToldFor == Cache.Key.Path) return;
  Cache.AspectToldFor = Cache.Key.Path;
  StatusWriteLine(name + " has pixels of aspect " + std::to_string(facts.PixelAspectWidth) + ":" +
                  std::to_string(facts.PixelAspectHeight) + ", shown square (/SC scales).");
}

VideoFacts FactsOf(const VideoDecoder& decoder) {
  const AVStream& stream = VideoStreamOf(decoder);
  VideoFacts facts;
  facts.FrameCount = decoder.Table.FrameCount;
  facts.Width = stream.codecpar->width;
  facts.Height = stream.codecpar->height;
  const AVRational aspect = stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio
                                                               : stream.codecpar->sample_aspect_ratio;
  if (aspect.num > 0 && aspect.den > 0) {
    facts.PixelAspectWidth = aspect.num;
    facts.PixelAspectHeight = aspect.den;
  }
  facts.FrameDurationsMs = FrameDurationsMs(decoder.Table, stream.time_base.num, stream.time_base.den);
  return facts;
}

// The clip open in the cache, opened (and its frames counted) unless it is
// there already.
VideoDecoder& OpenClip(const VideoFileKey& key, const VideoSource& source, const std::string& name) {
  SetUpLibraries(name);
  if (Cache.Open && Cache.Key == key) return Cache.Decoder;
  CloseCache();
  // A second thread decodes the next frame, and converts half the rows,
  // while the program works on the frame before; more threads would hold
  // more frames for little more speed. A clip in memory is one being
  // fuzzed, kept on one thread.
  const int threads = source.Bytes == nullptr ? kLibraryThreads : 1;
  Cache.Decoder.ThreadCount = threads;
  Cache.Scaler.ThreadCount = threads;
  StartVideo(Cache.Decoder, source, name);
  Cache.Key = key;
  Cache.Open = true;
  TellPixelAspect(FactsOf(Cache.Decoder), name);
  return Cache.Decoder;
}

PictureRead ReadFrame(VideoDecoder& decoder, const std::string& name, uint32_t frame, PictureBuffer& buffer) {
  const AVFrame& decoded = DecodeVideoFrame(decoder, frame, name);
  if (!ConvertVideoFrame(Cache.Scaler, decoded, buffer)) {
    FatalError(name + ": video frames of this pixel format cannot be converted.");
  }
  return {decoded.width, decoded.height, kLayoutBgra, VideoFrameHasAlpha(decoded)};
}

}  // namespace

PictureRead ReadVideoFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer) {
  const std::string& path = InputBuffer.Name;
  VideoDecoder& decoder = OpenClip(KeyOfFile(path), {path, nullptr, 0}, fileName);
  return ReadFrame(decoder, fileName, frame, buffer);
}

PictureShape ReadVideoSize(const std::string& fileName) {
  const std::string& path = InputBuffer.Name;
  const VideoFacts facts = FactsOf(OpenClip(KeyOfFile(path), {path, nullptr, 0}, fileName));
  return {facts.Width, facts.Height, false};
}

VideoFacts VideoFactsOf(const std::string& path, const std::string& name) {
  return FactsOf(OpenClip(KeyOfFile(path), {path, nullptr, 0}, name));
}

void ForgetVideoDecoder() { CloseCache(); }

uint64_t VideoFramesDecoded() { return Cache.FramesDecodedBefore + Cache.Decoder.FramesDecoded; }

VideoFacts VideoFactsInMemory(const uint8_t* bytes, size_t size, const std::string& name) {
  return FactsOf(OpenClip(KeyOfMemory(bytes, size), {{}, bytes, size}, name));
}

PictureRead ReadVideoFrameInMemory(const uint8_t* bytes, size_t size, const std::string& name, uint32_t frame,
                                   PictureBuffer& buffer) {
  VideoDecoder& decoder = OpenClip(KeyOfMemory(bytes, size), {{}, bytes, size}, name);
  return ReadFrame(decoder, name, frame, buffer);
}
