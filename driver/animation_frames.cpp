#include "driver/animation_frames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/gif_frames.h"
#include "input/video_reader.h"

namespace {

constexpr size_t kFlicFramesOffset = 6;   // FlicHeader frames, a word
constexpr size_t kAniFramesOffset = 8;    // ANI header frames, a word
constexpr size_t kVanWidthOffset = 24;    // VAN header width, a dword
constexpr size_t kVanHeightOffset = 28;   // VAN header height, a dword
constexpr uint64_t kVanFramesOffset = 1024;  // header and palette come first
constexpr size_t kHeaderBytes = 32;       // enough for every field above
constexpr uint32_t kMostGifFrames = 65535;  // frame numbers are 16-bit, as in flic headers

uint32_t Word(const std::array<uint8_t, kHeaderBytes>& header, size_t offset) {
  return header[offset] | (static_cast<uint32_t>(header[offset + 1]) << 8);
}

uint32_t Dword(const std::array<uint8_t, kHeaderBytes>& header, size_t offset) {
  return Word(header, offset) | (Word(header, offset + 2) << 16);
}

// A GIF's frames are its images, found by walking its blocks.
uint32_t GifFrameCount(const FoundFile& file) {
  const size_t frames = GifImageDelaysOf(file.Path, kMostGifFrames + 1).size();
  if (frames > kMostGifFrames) FatalError(file.Name + " has more than " + std::to_string(kMostGifFrames) + " frames.");
  return static_cast<uint32_t>(frames);
}

}  // namespace

uint32_t AnimationFrameCount(const FoundFile& file, FileKind kind, ReaderContext& readers) {
  if (kind == FileKind::Gif) return GifFrameCount(file);
  if (file.Size == 0) FatalError(file.Name + " is empty.");
  if (kind == FileKind::Video) return VideoFactsOf(file.Path, file.Name, readers.Video).FrameCount;
  std::array<uint8_t, kHeaderBytes> header{};
  std::FILE* stream = std::fopen(file.Path.c_str(), "rb");
  if (stream == nullptr) ExitOnSystemError(false, file.Path);
  size_t got = std::fread(header.data(), 1, header.size(), stream);
  std::fclose(stream);
  if (got != header.size()) PictureEndsEarly(file.Name);

  switch (kind) {
    case FileKind::Flic:
      return Word(header, kFlicFramesOffset);
    case FileKind::Ani:
      return Word(header, kAniFramesOffset);
    case FileKind::Van: {
      uint64_t frameBytes = static_cast<uint64_t>(Dword(header, kVanWidthOffset)) * Dword(header, kVanHeightOffset);
      // A header without a picture size, or a file without room for a frame,
      // holds no frame.
      if (frameBytes == 0 || file.Size < kVanFramesOffset) return 0;
      return static_cast<uint32_t>(std::min<uint64_t>((file.Size - kVanFramesOffset) / frameBytes, UINT32_MAX));
    }
    default:
      return 1;
  }
}
