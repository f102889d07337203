// A clip opened through FFmpeg's libraries: its first video stream, a pass
// over its packets that counts the frames, and decoding frame by frame in
// the order they are shown. A frame asked behind the decoder, or far ahead
// of it, is reached by seeking to the keyframe before it; frames are then
// told apart by their time stamps. Only the decoder's few frames are held,
// however long the clip.
#pragma once

// The library's records, defined in its headers (input/ffmpeg_api.h).
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

#include <cstdint>
#include <memory>
#include <string>

#include "input/video_frame_table.h"

// Where a clip's bytes come from: a file, or bytes in memory.
struct VideoSource {
  std::string Path;  // read when Bytes is null
  const uint8_t* Bytes = nullptr;
  size_t Size = 0;
};

struct VideoIoRelease {
  bool Custom = false;  // ours over memory, not opened by the library
  void operator()(AVIOContext* io) const;
};
struct VideoFormatRelease {
  void operator()(AVFormatContext* format) const;
};
struct VideoCodecRelease {
  void operator()(AVCodecContext* codec) const;
};
struct VideoPacketRelease {
  void operator()(AVPacket* packet) const;
};
struct VideoFrameRelease {
  void operator()(AVFrame* frame) const;
};

// What one opening of the clip holds. The demuxer goes before its input.
struct VideoSession {
  std::unique_ptr<AVIOContext, VideoIoRelease> Io;
  std::unique_ptr<AVFormatContext, VideoFormatRelease> Format;
  std::unique_ptr<AVCodecContext, VideoCodecRelease> Codec;
  std::unique_ptr<AVPacket, VideoPacketRelease> Packet;
  std::unique_ptr<AVFrame, VideoFrameRelease> Frame;
  int Stream = -1;
  bool Draining = false;  // the demuxer is at its end; the decoder gives what it holds
};

struct VideoDecoder {
  VideoSource Source;
  int64_t MemoryPosition = 0;  // read position in Source.Bytes
  int ThreadCount = 1;         // decoding threads
  VideoSession Session;
  VideoFrameTable Table;
  uint32_t NextFrame = 0;      // the frame the decoder shows next
  bool PositionKnown = true;   // false after a seek, until a frame's time tells
  uint64_t FramesDecoded = 0;  // every frame the decoder gave, for measuring the work
};

// Opens the clip, counts its frames in a pass over its packets, and makes it
// ready to decode from its first frame. `name` is used in messages; every
// failure ends the run with one that names the clip.
void StartVideo(VideoDecoder& decoder, const VideoSource& source, const std::string& name);
// Decodes up to frame `frame` (0-based, below the frame count) and gives it.
// The frame stays valid until the next call.
const AVFrame& DecodeVideoFrame(VideoDecoder& decoder, uint32_t frame, const std::string& name);
const AVStream& VideoStreamOf(const VideoDecoder& decoder);
// Closes the clip and forgets its frame table.
void CloseVideo(VideoDecoder& decoder);
