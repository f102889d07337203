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

FileKey KeyOfFile(const std::string& path) {
  FileKey key;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (!error) key.ModifiedTime = static_cast<int64_t>(modified.time_since_epoch().count());
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error) key.Size = size;
  key.Path = std::filesystem::absolute(path, error).string();
  return key;
}

FileKey KeyOfMemory(const uint8_t* bytes, size_t size) {
  return {{}, size, static_cast<int64_t>(reinterpret_cast<intptr_t>(bytes))};
}

void CloseCache(VideoCache& cache) {
  cache.FramesDecodedBefore += cache.Decoder.FramesDecoded;
  cache.Decoder.FramesDecoded = 0;
  CloseVideo(cache.Decoder);
  cache.Scaler = VideoScaler{};
  cache.Open = false;
}

// Pixels that are not square are told once: they stay as they are stored,
// so the picture looks narrower or wider than the clip is meant to.
void TellPixelAspect(VideoCache& cache, const VideoFacts& facts, const std::string& name) {
  if (facts.PixelAspectWidth == facts.PixelAspectHeight || facts.PixelAspectWidth == 0) return;
  if (cache.AspectToldFor == cache.Key.Path) return;
  cache.AspectToldFor = cache.Key.Path;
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
VideoDecoder& OpenClip(VideoCache& cache, const FileKey& key, const VideoSource& source,
                       const std::string& name) {
  SetUpLibraries(name);
  if (cache.Open && cache.Key == key) return cache.Decoder;
  CloseCache(cache);
  // A second thread decodes the next frame, and converts half the rows,
  // while the program works on the frame before; more threads would hold
  // more frames for little more speed. A clip in memory is one being
  // fuzzed, kept on one thread.
  const int threads = source.Bytes == nullptr ? kLibraryThreads : 1;
  cache.Decoder.ThreadCount = threads;
  cache.Scaler.ThreadCount = threads;
  StartVideo(cache.Decoder, source, name);
  cache.Key = key;
  cache.Open = true;
  TellPixelAspect(cache, FactsOf(cache.Decoder), name);
  return cache.Decoder;
}

PictureRead ReadFrame(VideoCache& cache, const std::string& name, uint32_t frame, PictureBuffer& buffer) {
  VideoDecoder& decoder = cache.Decoder;
  const AVFrame& decoded = DecodeVideoFrame(decoder, frame, name);
  if (!ConvertVideoFrame(cache.Scaler, decoded, buffer)) {
    FatalError(name + ": video frames of this pixel format cannot be converted.");
  }
  return {decoded.width, decoded.height, kLayoutBgra, VideoFrameHasAlpha(decoded)};
}

}  // namespace

PictureRead ReadVideoFrame(const std::string& fileName, uint32_t frame, PictureBuffer& buffer, VideoCache& cache) {
  const std::string& path = InputBuffer.Name;
  OpenClip(cache, KeyOfFile(path), {path, nullptr, 0}, fileName);
  return ReadFrame(cache, fileName, frame, buffer);
}

PictureShape ReadVideoSize(const std::string& fileName, VideoCache& cache) {
  const std::string& path = InputBuffer.Name;
  const VideoFacts facts = FactsOf(OpenClip(cache, KeyOfFile(path), {path, nullptr, 0}, fileName));
  return {facts.Width, facts.Height, false};
}

VideoFacts VideoFactsOf(const std::string& path, const std::string& name, VideoCache& cache) {
  return FactsOf(OpenClip(cache, KeyOfFile(path), {path, nullptr, 0}, name));
}

void ForgetVideoDecoder(VideoCache& cache) { CloseCache(cache); }

uint64_t VideoFramesDecoded(const VideoCache& cache) {
  return cache.FramesDecodedBefore + cache.Decoder.FramesDecoded;
}

VideoFacts VideoFactsInMemory(const uint8_t* bytes, size_t size, const std::string& name, VideoCache& cache) {
  return FactsOf(OpenClip(cache, KeyOfMemory(bytes, size), {{}, bytes, size}, name));
}

PictureRead ReadVideoFrameInMemory(const uint8_t* bytes, size_t size, const std::string& name, uint32_t frame,
                                   PictureBuffer& buffer, VideoCache& cache) {
  OpenClip(cache, KeyOfMemory(bytes, size), {{}, bytes, size}, name);
  return ReadFrame(cache, name, frame, buffer);
}
