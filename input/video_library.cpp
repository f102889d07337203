/*
 * Opens FFmpeg's four shared libraries at run time and gathers the addresses of their functions in
 * one table. OpenVideoLibrary takes the libraries one by one: Open loads it, the matching Resolve
 * function looks up its names, and the first failure ends the walk with a reason.
 * RequireVideoLibrary does this once for the whole process and ends the run if it failed.
 * LoadedVideoLibrary gives the same table without loading anything, so its pointers are null until
 * RequireVideoLibrary has succeeded.
 */
#include "input/video_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string_view>

#include "core/fatal_error.h"

namespace {

// The soname's last number, its major version.
constexpr int SonameMajor(std::string_view soname) {
  // For "libavcodec.so.59" the digits after the last dot are 5 and 9, giving 5 and then 5 * 10 + 9
  // = 59. The rest must be digits alone, since no character is checked.
  const size_t dot = soname.rfind('.');
  int major = 0;
  for (const char digit : soname.substr(dot + 1)) major = major * 10 + (digit - '0');
  return major;
}

// The records the headers lay out are those of the libraries opened.
static_assert(SonameMajor(QOR_LIBAVUTIL_SONAME) == LIBAVUTIL_VERSION_MAJOR);
static_assert(SonameMajor(QOR_LIBAVCODEC_SONAME) == LIBAVCODEC_VERSION_MAJOR);
static_assert(SonameMajor(QOR_LIBAVFORMAT_SONAME) == LIBAVFORMAT_VERSION_MAJOR);
static_assert(SonameMajor(QOR_LIBSWSCALE_SONAME) == LIBSWSCALE_VERSION_MAJOR);

// One library being opened, and the first failure of it or of the
// functions looked up in it.
struct Opening {
  // Nothing closes the handle when an Opening goes out of scope: the addresses put in the table
  // are valid only while the library stays loaded.
  void* Handle = nullptr;
  std::string Soname;
  std::optional<std::string> Failure;
};

// The loader's reason names a library it found by its path; the reason
// given names it by its soname, which is short enough for the message.
std::string ReasonOf(const std::string& soname, const char* error) {
  // dlerror returns null when it has no error to tell.
  if (error == nullptr) return soname + ": cannot be opened";
  const std::string_view reason = error;
  const std::string named = soname + ": ";
  const size_t at = reason.find(named);
  // The soname counts only at the start or right after a slash, so the tail of a longer file name
  // is not mistaken for it. "/usr/lib/libavutil.so.57: invalid ELF header" becomes
  // "libavutil.so.57: invalid ELF header"; a reason that does not name the library this way is
  // given whole.
  if (at == std::string_view::npos || (at > 0 && reason[at - 1] != '/')) return std::string(reason);
  return named + std::string(reason.substr(at + named.size()));
}

Opening Open(const std::string& soname) {
  // Every function is bound now; the libraries' own symbols stay out of
  // the program's way.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) return {handle, soname, std::nullopt};
  // dlerror tells of the latest failure and clears it, so it is read before any other call to the
  // loader.
  return {nullptr, soname, ReasonOf(soname, dlerror())};
}

// Function is deduced from the table's member, so the address is cast to exactly the type the
// header declares. A slot whose lookup fails keeps its value.
template <typename Function>
void Resolve(Opening& library, const char* name, Function& slot) {
  // This also covers a library that did not open: its handle is null, which dlsym on Linux takes
  // as RTLD_DEFAULT and would search the program's global symbols instead.
  if (library.Failure) return;
  void* address = dlsym(library.Handle, name);
  if (address == nullptr) {
    library.Failure = library.Soname + ": undefined symbol: " + name;
    return;
  }
  slot = reinterpret_cast<Function>(address);
}

// One token gives both the string looked up and the member filled, so the two cannot differ. It
// needs a variable called table where it is used.
#define QOR_RESOLVE(library, function) Resolve(library, #function, table.function)

void ResolveUtil(Opening& util, VideoLibrary& table) {
  QOR_RESOLVE(util, av_buffer_create);
  QOR_RESOLVE(util, av_fourcc_make_string);
  QOR_RESOLVE(util, av_frame_alloc);
  QOR_RESOLVE(util, av_frame_free);
  QOR_RESOLVE(util, av_frame_unref);
  QOR_RESOLVE(util, av_free);
  QOR_RESOLVE(util, av_freep);
  QOR_RESOLVE(util, av_log_set_level);
  QOR_RESOLVE(util, av_malloc);
  QOR_RESOLVE(util, av_max_alloc);
  QOR_RESOLVE(util, av_opt_set_int);
  QOR_RESOLVE(util, av_pix_fmt_desc_get);
  QOR_RESOLVE(util, av_strerror);
}

void ResolveCodec(Opening& codec, VideoLibrary& table) {
  QOR_RESOLVE(codec, av_packet_alloc);
  QOR_RESOLVE(codec, av_packet_free);
  QOR_RESOLVE(codec, av_packet_unref);
  QOR_RESOLVE(codec, avcodec_alloc_context3);
  QOR_RESOLVE(codec, avcodec_find_decoder);
  QOR_RESOLVE(codec, avcodec_flush_buffers);
  QOR_RESOLVE(codec, avcodec_free_context);
  QOR_RESOLVE(codec, avcodec_get_name);
  QOR_RESOLVE(codec, avcodec_open2);
  QOR_RESOLVE(codec, avcodec_parameters_to_context);
  QOR_RESOLVE(codec, avcodec_receive_frame);
  QOR_RESOLVE(codec, avcodec_send_packet);
}

void ResolveFormat(Opening& format, VideoLibrary& table) {
  QOR_RESOLVE(format, av_probe_input_buffer2);
  QOR_RESOLVE(format, av_read_frame);
  QOR_RESOLVE(format, av_seek_frame);
  QOR_RESOLVE(format, avformat_alloc_context);
  QOR_RESOLVE(format, avformat_close_input);
  QOR_RESOLVE(format, avformat_find_stream_info);
  QOR_RESOLVE(format, avformat_open_input);
  QOR_RESOLVE(format, avio_alloc_context);
  QOR_RESOLVE(format, avio_closep);
  QOR_RESOLVE(format, avio_context_free);
  QOR_RESOLVE(format, avio_open2);
}

void ResolveScale(Opening& scale, VideoLibrary& table) {
  QOR_RESOLVE(scale, sws_alloc_context);
  QOR_RESOLVE(scale, sws_freeContext);
  QOR_RESOLVE(scale, sws_getCoefficients);
  QOR_RESOLVE(scale, sws_getColorspaceDetails);
  QOR_RESOLVE(scale, sws_init_context);
  QOR_RESOLVE(scale, sws_scale_frame);
  QOR_RESOLVE(scale, sws_setColorspaceDetails);
}

#undef QOR_RESOLVE

// The run's table: written once, under LoadOnce, and only read after.
VideoLibrary Loaded;
// Empty both before the first load and after a successful one, so it tells something only after
// the call_once.
std::optional<std::string> LoadFailure;
std::once_flag LoadOnce;

}  // namespace

VideoSonames BuiltVideoSonames() {
  return {QOR_LIBAVUTIL_SONAME, QOR_LIBAVCODEC_SONAME, QOR_LIBAVFORMAT_SONAME, QOR_LIBSWSCALE_SONAME};
}

std::optional<std::string> OpenVideoLibrary(const VideoSonames& sonames, VideoLibrary& library) {
  // Opened in this order, which also fixes the failure reported first.
  struct Step {
    // Refers to the caller's strings, which outlive the steps.
    const std::string& Soname;
    void (*Resolve)(Opening&, VideoLibrary&);
  };
  const Step steps[] = {{sonames.Util, ResolveUtil},
                        {sonames.Codec, ResolveCodec},
                        {sonames.Format, ResolveFormat},
                        {sonames.Scale, ResolveScale}};
  // Filled apart from the caller's table, which therefore stays untouched unless all four
  // libraries resolve.
  VideoLibrary table;
  for (const Step& step : steps) {
    Opening opening = Open(step.Soname);
    step.Resolve(opening, table);
    // One check serves both stages, because a failure from Open passes through the lookups
    // unchanged.
    if (opening.Failure) return opening.Failure;
  }
  library = table;
  return std::nullopt;
}

std::string VideoLibraryMissingMessage(const std::string& name, const std::string& reason) {
  return name + ": the video libraries cannot be loaded (" + reason + ").";
}

const VideoLibrary& RequireVideoLibrary(const std::string& name) {
  // Threads arriving during the load wait here until it is done, and then see both variables
  // complete. A failed load returns normally, so it counts as done and is not tried again.
  std::call_once(LoadOnce, [] { LoadFailure = OpenVideoLibrary(BuiltVideoSonames(), Loaded); });
  if (LoadFailure) FatalError(VideoLibraryMissingMessage(name, *LoadFailure));
  return Loaded;
}

// The reference may be taken before the load: the load assigns into this same object, so
// references held since start-up see the pointers once they are filled.
const VideoLibrary& LoadedVideoLibrary() { return Loaded; }
