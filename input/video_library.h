// FFmpeg's libraries, opened with dlopen when the first clip is read, so
// that runs without clips load none of them. Their headers give the types
// and the records; every function the video reader calls is reached through
// the table below, whose members bear the functions' own names.
#pragma once

#include "input/ffmpeg_api.h"

#include <optional>
#include <string>

struct VideoLibrary {
  // libavutil
  decltype(&::av_buffer_create) av_buffer_create = nullptr;
  decltype(&::av_fourcc_make_string) av_fourcc_make_string = nullptr;
  decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
  decltype(&::av_frame_free) av_frame_free = nullptr;
  decltype(&::av_frame_unref) av_frame_unref = nullptr;
  decltype(&::av_free) av_free = nullptr;
  decltype(&::av_freep) av_freep = nullptr;
  decltype(&::av_log_set_level) av_log_set_level = nullptr;
  decltype(&::av_malloc) av_malloc = nullptr;
  decltype(&::av_max_alloc) av_max_alloc = nullptr;
  decltype(&::av_opt_set_int) av_opt_set_int = nullptr;
  decltype(&::av_pix_fmt_desc_get) av_pix_fmt_desc_get = nullptr;
  decltype(&::av_strerror) av_strerror = nullptr;
  // libavcodec
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_get_name) avcodec_get_name = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
  decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
  // libavformat
  decltype(&::av_probe_input_buffer2) av_probe_input_buffer2 = nullptr;
  decltype(&::av_read_frame) av_read_frame = nullptr;
  decltype(&::av_seek_frame) av_seek_frame = nullptr;
  decltype(&::avformat_alloc_context) avformat_alloc_context = nullptr;
  decltype(&::avformat_close_input) avformat_close_input = nullptr;
  decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
  decltype(&::avformat_open_input) avformat_open_input = nullptr;
  decltype(&::avio_alloc_context) avio_alloc_context = nullptr;
  decltype(&::avio_closep) avio_closep = nullptr;
  decltype(&::avio_context_free) avio_context_free = nullptr;
  decltype(&::avio_open2) avio_open2 = nullptr;
  // libswscale
  decltype(&::sws_alloc_context) sws_alloc_context = nullptr;
  decltype(&::sws_freeContext) sws_freeContext = nullptr;
  decltype(&::sws_getCoefficients) sws_getCoefficients = nullptr;
  decltype(&::sws_getColorspaceDetails) sws_getColorspaceDetails = nullptr;
  decltype(&::sws_init_context) sws_init_context = nullptr;
  decltype(&::sws_scale_frame) sws_scale_frame = nullptr;
  decltype(&::sws_setColorspaceDetails) sws_setColorspaceDetails = nullptr;
};

// The sonames to open, in this order: each library after those it needs.
struct VideoSonames {
  std::string Util;
  std::string Codec;
  std::string Format;
  std::string Scale;
};

// The sonames of the libraries the program was built with.
VideoSonames BuiltVideoSonames();

// Opens the libraries and fills the table; the reason when a library cannot
// be opened or lacks a function ("libavcodec.so.59: cannot open shared
// object file: ..."). Libraries opened stay open for the rest of the run.
std::optional<std::string> OpenVideoLibrary(const VideoSonames& sonames, VideoLibrary& library);

// "NAME: the video libraries cannot be loaded (REASON)."
std::string VideoLibraryMissingMessage(const std::string& name, const std::string& reason);

// The table of the built libraries, loaded at the first call in the run
// (once, whichever thread calls). When they cannot be loaded, ends the run
// with the message naming the clip `name`.
const VideoLibrary& RequireVideoLibrary(const std::string& name);
// The table once RequireVideoLibrary has given it: for the calls on the
// libraries' records, which exist only after it did.
const VideoLibrary& LoadedVideoLibrary();
