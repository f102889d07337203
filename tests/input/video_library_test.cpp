// FFmpeg's libraries opened by their sonames, and the message of a run
// that cannot open them.
#include "input/video_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(VideoLibraryTest, BuiltLibrariesGiveEveryFunction) {
  VideoLibrary library;
  const std::optional<std::string> failure = OpenVideoLibrary(BuiltVideoSonames(), library);
  ASSERT_EQ(failure, std::nullopt);
  // A function of each library, called through the table.
  EXPECT_STREQ(library.avcodec_get_name(AV_CODEC_ID_H264), "h264");
  EXPECT_STREQ(library.av_pix_fmt_desc_get(AV_PIX_FMT_BGRA)->name, "bgra");
  AVFormatContext* format = library.avformat_alloc_context();
  ASSERT_NE(format, nullptr);
  library.avformat_close_input(&format);
  SwsContext* scaler = library.sws_alloc_context();
  ASSERT_NE(scaler, nullptr);
  library.sws_freeContext(scaler);
}

struct MissingCase {
  const char* Name;
  VideoSonames Sonames;
  std::string Reason;
};

// The first library that cannot be opened, or the first function it lacks,
// is the reason; the table is filled only when every function is found.
TEST(VideoLibraryTest, MissingLibraryOrFunctionIsTheReason) {
  const VideoSonames built = BuiltVideoSonames();
  const std::string absent = "libqor-absent.so.1";
  const std::string cannotOpen = ": cannot open shared object file: No such file or directory";
  const MissingCase cases[] = {
      {"libavutil", {absent, built.Codec, built.Format, built.Scale}, absent + cannotOpen},
      {"libavcodec", {built.Util, absent, absent + "2", built.Scale}, absent + cannotOpen},
      {"libswscale, opened last", {built.Util, built.Codec, built.Format, absent}, absent + cannotOpen},
      {"libavutil in place of libavformat",
       {built.Util, built.Codec, built.Util, built.Scale},
       built.Util + ": undefined symbol: av_probe_input_buffer2"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VideoLibrary library;
    EXPECT_EQ(OpenVideoLibrary(c.Sonames, library), c.Reason);
    EXPECT_EQ(library.av_frame_alloc, nullptr);
    EXPECT_EQ(library.avcodec_send_packet, nullptr);
  }
}

TEST(VideoLibraryTest, MessageNamesTheClipAndTheReason) {
  EXPECT_EQ(VideoLibraryMissingMessage("CLIP.MP4", "libavcodec.so.59: cannot open shared object file"),
            "CLIP.MP4: the video libraries cannot be loaded (libavcodec.so.59: cannot open shared object file).");
}

}  // namespace
