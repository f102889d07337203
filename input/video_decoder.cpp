#include "input/video_decoder.h"

#include "input/video_library.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/picture_buffer.h"
#include "input/frame_missing_message.h"

namespace {

// Loaded before the first clip is opened: no record of the libraries exists
// before it is.
const VideoLibrary& lib = LoadedVideoLibrary();

constexpr int kIoBlockSize = 32768;
// The decoder holds several frames of its own besides the picture made from
// one: a clip whose frames would take more than this share of the memory
// cannot be read.
constexpr uint64_t kBytesPerPixelHeld = 32;
constexpr uint64_t kMostPixels = INT32_MAX;
// Demultiplexers of the containers and streams clips come in. Any other
// format the library would recognise (playlists that open further files or
// addresses among them) is refused.
constexpr std::string_view kVideoDemuxers[] = {
    "mov", "mp4", "matroska", "webm", "avi", "mpeg", "mpegts", "mpegvideo", "m4v", "h264", "hevc",
    "ogg", "flv", "live_flv", "yuv4mpegpipe", "apng",
};

[[noreturn]] void Damaged(const std::string& name, int error) {
  if (error == AVERROR(ENOMEM)) FatalError(name + " needs more memory than is available.");
  std::array<char, AV_ERROR_MAX_STRING_SIZE> reason{};
  // Many of the library's calls fail with a bare -1, which would read as
  // "Operation not permitted".
  lib.av_strerror(error == -1 ? AVERROR_UNKNOWN : error, reason.data(), reason.size());
  FatalError(name + " is a damaged video file (" + reason.data() + ").");
}

int ReadMemory(void* opaque, uint8_t* destination, int size) {
  VideoDecoder& decoder = *static_cast<VideoDecoder*>(opaque);
  const int64_t left = static_cast<int64_t>(decoder.Source.Size) - decoder.MemoryPosition;
  if (left <= 0 || size <= 0) return AVERROR_EOF;
  const int count = static_cast<int>(std::min<int64_t>(left, size));
  std::memcpy(destination, decoder.Source.Bytes + decoder.MemoryPosition, static_cast<size_t>(count));
  decoder.MemoryPosition += count;
  return count;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  VideoDecoder& decoder = *static_cast<VideoDecoder*>(opaque);
  const int64_t size = static_cast<int64_t>(decoder.Source.Size);
  if (whence & AVSEEK_SIZE) return size;
  int64_t position = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = decoder.MemoryPosition + offset; break;
    case SEEK_END: position = size + offset; break;
    default: return AVERROR(EINVAL);
  }
  if (offset < -size || offset > size || position < 0 || position > size) return AVERROR(EINVAL);
  decoder.MemoryPosition = position;
  return position;
}

// The clip's bytes as the library reads them.
void OpenInput(VideoDecoder& decoder, const std::string& name) {
  VideoSession& session = decoder.Session;
  if (decoder.Source.Bytes == nullptr) {
    AVIOContext* io = nullptr;
    // "file:" keeps a ":" in the name from being taken for a protocol.
    const int error = lib.avio_open2(&io, ("file:" + decoder.Source.Path).c_str(), AVIO_FLAG_READ, nullptr, nullptr);
    if (error < 0) Damaged(name, error);
    session.Io = std::unique_ptr<AVIOContext, VideoIoRelease>(io, VideoIoRelease{false});
    return;
  }
  decoder.MemoryPosition = 0;
  auto* block = static_cast<unsigned char*>(lib.av_malloc(kIoBlockSize));
  if (block == nullptr) Damaged(name, AVERROR(ENOMEM));
  AVIOContext* io = lib.avio_alloc_context(block, kIoBlockSize, 0, &decoder, ReadMemory, nullptr, SeekMemory);
  if (io == nullptr) {
    lib.av_free(block);
    Damaged(name, AVERROR(ENOMEM));
  }
  session.Io = std::unique_ptr<AVIOContext, VideoIoRelease>(io, VideoIoRelease{true});
}

// A demultiplexer's name lists the formats it reads, separated by commas.
bool IsVideoDemuxer(const char* names) {
  std::string_view rest = names;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view one = rest.substr(0, comma);
    if (std::find(std::begin(kVideoDemuxers), std::end(kVideoDemuxers), one) != std::end(kVideoDemuxers)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

void OpenContainer(VideoDecoder& decoder, const std::string& name) {
  VideoSession& session = decoder.Session;
  const std::string url = decoder.Source.Bytes == nullptr ? "file:" + decoder.Source.Path : name;
  const AVInputFormat* container = nullptr;
  int error = lib.av_probe_input_buffer2(session.Io.get(), &container, url.c_str(), nullptr, 0, 0);
  if (error < 0) Damaged(name, error);
  if (!IsVideoDemuxer(container->name)) FatalError(name + " is not a video file (" + container->long_name + ").");

  AVFormatContext* format = lib.avformat_alloc_context();
  if (format == nullptr) Damaged(name, AVERROR(ENOMEM));
  format->pb = session.Io.get();
  // Frees the context when it fails.
  error = lib.avformat_open_input(&format, url.c_str(), container, nullptr);
  if (error < 0) Damaged(name, error);
  session.Format.reset(format);
  error = lib.avformat_find_stream_info(format, nullptr);
  if (error < 0) Damaged(name, error);
}

// The first video stream that is not a cover picture; the demuxer passes
// over the packets of every other stream.
void ChooseStream(VideoSession& session, const std::string& name) {
  AVFormatContext& format = *session.Format;
  session.Stream = -1;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream& stream = *format.streams[i];
    const bool video = stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                       (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
    if (video && session.Stream < 0) {
      session.Stream = static_cast<int>(i);
    } else {
      stream.discard = AVDISCARD_ALL;
    }
  }
  if (session.Stream < 0) FatalError(name + " has no video stream.");
}

std::string CodecName(const AVCodecParameters& parameters) {
  if (parameters.codec_id != AV_CODEC_ID_NONE) return lib.avcodec_get_name(parameters.codec_id);
  std::array<char, AV_FOURCC_MAX_STRING_SIZE> fourcc{};
  return lib.av_fourcc_make_string(fourcc.data(), parameters.codec_tag);
}

[[noreturn]] void CannotDecode(const std::string& name, const AVCodecParameters& parameters) {
  FatalError(name + ": video codec " + CodecName(parameters) + " cannot be decoded.");
}

void OpenCodec(VideoDecoder& decoder, const std::string& name) {
  VideoSession& session = decoder.Session;
  const AVStream& stream = *session.Format->streams[session.Stream];
  const AVCodecParameters& parameters = *stream.codecpar;
  const AVCodec* codec = lib.avcodec_find_decoder(parameters.codec_id);
  if (codec == nullptr) CannotDecode(name, parameters);

  const uint64_t mostPixels = std::min(kMostPixels, AvailableMemory() / kBytesPerPixelHeld);
  if (static_cast<uint64_t>(std::max(parameters.width, 0)) * static_cast<uint64_t>(std::max(parameters.height, 0)) >
      mostPixels) {
    FatalError(name + " needs more memory than is available.");
  }
  session.Codec.reset(lib.avcodec_alloc_context3(codec));
  if (!session.Codec) Damaged(name, AVERROR(ENOMEM));
  int error = lib.avcodec_parameters_to_context(session.Codec.get(), &parameters);
  if (error < 0) Damaged(name, error);
  session.Codec->pkt_timebase = stream.time_base;
  session.Codec->thread_count = decoder.ThreadCount;
  session.Codec->max_pixels = static_cast<int64_t>(mostPixels);
  // A decoder that will not start on the stream's parameters cannot decode it.
  if (lib.avcodec_open2(session.Codec.get(), codec, nullptr) < 0) CannotDecode(name, parameters);

  session.Packet.reset(lib.av_packet_alloc());
  session.Frame.reset(lib.av_frame_alloc());
  if (!session.Packet || !session.Frame) Damaged(name, AVERROR(ENOMEM));
}

void OpenSession(VideoDecoder& decoder, const std::string& name) {
  OpenInput(decoder, name);
  OpenContainer(decoder, name);
  ChooseStream(decoder.Session, name);
  OpenCodec(decoder, name);
}

void CloseSession(VideoSession& session) {
  session.Frame.reset();
  session.Packet.reset();
  session.Codec.reset();
  session.Format.reset();
  session.Io.reset();
  session.Stream = -1;
  session.Draining = false;
}

// Back to the clip's start, opened anew: the one way back that needs nothing
// of the time stamps.
void Restart(VideoDecoder& decoder, const std::string& name) {
  CloseSession(decoder.Session);
  OpenSession(decoder, name);
  decoder.NextFrame = 0;
  decoder.PositionKnown = true;
}

void CountFrames(VideoDecoder& decoder, const std::string& name) {
  VideoSession& session = decoder.Session;
  VideoFrameTable& table = decoder.Table;
  table = VideoFrameTable{};
  AVPacket& packet = *session.Packet;
  for (;;) {
    const int error = lib.av_read_frame(session.Format.get(), &packet);
    if (error == AVERROR_EOF) break;
    if (error < 0) Damaged(name, error);
    if (packet.stream_index == session.Stream) {
      AddVideoPacket(table, {packet.pts, packet.dts, packet.duration, (packet.flags & AV_PKT_FLAG_KEY) != 0,
                             (packet.flags & AV_PKT_FLAG_DISCARD) != 0});
    }
    lib.av_packet_unref(&packet);
  }
  FinishVideoFrameTable(table);
  if (table.FrameCount == 0) FatalError(name + " has no video frames.");
}

// The next frame the decoder shows, or none at the end of the stream.
AVFrame* NextDecodedFrame(VideoSession& session, const std::string& name) {
  AVCodecContext* codec = session.Codec.get();
  AVPacket& packet = *session.Packet;
  for (;;) {
    int error = lib.avcodec_receive_frame(codec, session.Frame.get());
    if (error == 0) return session.Frame.get();
    if (error == AVERROR_EOF) return nullptr;
    if (error != AVERROR(EAGAIN)) Damaged(name, error);
    if (session.Draining) return nullptr;

    error = lib.av_read_frame(session.Format.get(), &packet);
    if (error == AVERROR_EOF) {
      session.Draining = true;
      error = lib.avcodec_send_packet(codec, nullptr);
      if (error < 0 && error != AVERROR_EOF) Damaged(name, error);
      continue;
    }
    if (error < 0) Damaged(name, error);
    if (packet.stream_index == session.Stream) error = lib.avcodec_send_packet(codec, &packet);
    lib.av_packet_unref(&packet);
    if (error < 0) Damaged(name, error);
  }
}

// To the last keyframe at or before `time`; false when the demuxer cannot
// seek there.
bool SeekTo(VideoDecoder& decoder, int64_t time) {
  VideoSession& session = decoder.Session;
  if (lib.av_seek_frame(session.Format.get(), session.Stream, time, AVSEEK_FLAG_BACKWARD) < 0) return false;
  lib.avcodec_flush_buffers(session.Codec.get());
  session.Draining = false;
  decoder.PositionKnown = false;
  return true;
}

// A frame behind the decoder is reached by a seek, or else from the start;
// one ahead of it by a seek when a keyframe lies between. Demultiplexers
// index keyframes by presentation time or by decoding time: the first seek
// goes by the keyframe's presentation time. Gives the keyframe sought.
std::optional<VideoKeyframe> ComeNear(VideoDecoder& decoder, uint32_t frame, const std::string& name) {
  const bool behind = frame < decoder.NextFrame;
  const std::optional<VideoKeyframe> keyframe = KeyframeBefore(decoder.Table, frame);
  if (keyframe) {
    const std::optional<uint32_t> keyframeFrame = FrameShownAt(decoder.Table, keyframe->ShownAt);
    const bool skipsFrames = keyframeFrame && *keyframeFrame > decoder.NextFrame;
    if ((behind || skipsFrames) && SeekTo(decoder, keyframe->ShownAt)) return keyframe;
  }
  if (behind) Restart(decoder, name);
  return std::nullopt;
}

// A seek that landed past the frame, or nowhere known: by the decoding
// time, which lands at the keyframe or before it, once; then from the start.
void SeekEarlier(VideoDecoder& decoder, std::optional<VideoKeyframe>& sought, const std::string& name) {
  if (sought && sought->Earliest < sought->ShownAt && SeekTo(decoder, sought->Earliest)) {
    sought.reset();
    return;
  }
  sought.reset();
  Restart(decoder, name);
}

int64_t TimeOf(const AVFrame& frame) {
  return frame.pts != AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp;
}

}  // namespace

void VideoFormatRelease::operator()(AVFormatContext* format) const { lib.avformat_close_input(&format); }
void VideoCodecRelease::operator()(AVCodecContext* codec) const { lib.avcodec_free_context(&codec); }
void VideoPacketRelease::operator()(AVPacket* packet) const { lib.av_packet_free(&packet); }
void VideoFrameRelease::operator()(AVFrame* frame) const { lib.av_frame_free(&frame); }

void VideoIoRelease::operator()(AVIOContext* io) const {
  if (!Custom) {
    lib.avio_closep(&io);
    return;
  }
  lib.av_freep(&io->buffer);
  lib.avio_context_free(&io);
}

void StartVideo(VideoDecoder& decoder, const VideoSource& source, const std::string& name) {
  CloseVideo(decoder);
  decoder.Source = source;
  OpenSession(decoder, name);
  CountFrames(decoder, name);
  Restart(decoder, name);
}

const AVFrame& DecodeVideoFrame(VideoDecoder& decoder, uint32_t frame, const std::string& name) {
  if (frame >= decoder.Table.FrameCount) FatalError(FrameMissingMessage(name, decoder.Table.FrameCount, frame + 1));
  std::optional<VideoKeyframe> sought;
  if (!decoder.PositionKnown || frame != decoder.NextFrame) sought = ComeNear(decoder, frame, name);
  int64_t firstFrame = -1;  // of this call, for the percentage
  for (;;) {
    AVFrame* decoded = NextDecodedFrame(decoder.Session, name);
    if (decoded == nullptr) {
      if (!decoder.PositionKnown) {
        SeekEarlier(decoder, sought, name);
        continue;
      }
      FatalError(name + " decodes to " + std::to_string(decoder.NextFrame) + " frames, not the " +
                 std::to_string(decoder.Table.FrameCount) + " its packets count.");
    }
    ++decoder.FramesDecoded;
    if (!decoder.PositionKnown) {
      const std::optional<uint32_t> shown = FrameShownAt(decoder.Table, TimeOf(*decoded));
      if (!shown || *shown > frame) {
        SeekEarlier(decoder, sought, name);
        continue;
      }
      decoder.NextFrame = *shown;
      decoder.PositionKnown = true;
    }
    const uint32_t current = decoder.NextFrame++;
    if (current == frame) return *decoded;
    if (firstFrame < 0) firstFrame = current;
    ProgressUpdate(static_cast<uint32_t>(current - firstFrame), static_cast<uint32_t>(frame - firstFrame));
  }
}

const AVStream& VideoStreamOf(const VideoDecoder& decoder) {
  return *decoder.Session.Format->streams[decoder.Session.Stream];
}

void CloseVideo(VideoDecoder& decoder) {
  CloseSession(decoder.Session);
  decoder.Table = VideoFrameTable{};
  decoder.NextFrame = 0;
  decoder.PositionKnown = true;
}
