/*
 * Runs Pillow and ffmpeg as child processes on one flic and loads the raw pixels they write. Both
 * paths go through a file in the work directory, which is read back only after exit code 0, so a
 * failed run gives empty pixels and the decoder's error text. 8-bit ffmpeg output is put through
 * its palettes here, which makes it comparable byte for byte with Pillow's RGB.
 */
#include "output/flic/flic_decoders_support.h"

#include "support/run_program.h"

namespace {

// Where Debian's ffmpeg package puts it (scripts/install-deps.sh installs it).
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

constexpr const char* kPillowScript = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1])
with open(sys.argv[2], 'wb') as out:
    for index in range(image.n_frames):
        image.seek(index)
        out.write(image.convert('RGB').tobytes())
)";

// pal8 frames carry their palette after the pixels: 256 entries of blue,
// green, red, alpha.
std::string PalettedToRgb(const std::string& raw, uint32_t pixels) {
  std::string rgb;
  // A frame is one index per pixel plus 256 * 4 palette bytes: 320 x 200 gives 64000 + 1024 =
  // 65024. A shorter remainder at the end is dropped.
  const size_t frameBytes = size_t{pixels} + 1024;
  for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
    const uint8_t* palette = reinterpret_cast<const uint8_t*>(raw.data()) + at + pixels;
    for (uint32_t p = 0; p < pixels; ++p) {
      // The cast keeps indices above 127 from turning negative where char is signed.
      const uint8_t* entry = palette + static_cast<uint8_t>(raw[at + p]) * 4;
      rgb += static_cast<char>(entry[2]);
      rgb += static_cast<char>(entry[1]);
      rgb += static_cast<char>(entry[0]);
    }
  }
  return rgb;
}

}  // namespace

DecodedFlic DecodeWithPillow(const std::filesystem::path& flic, const std::filesystem::path& workDirectory) {
  const std::filesystem::path out = workDirectory / "pillow.rgb";
  const ProgramResult result = RunProgram(PYTHON_BINARY, {"-c", kPillowScript, flic.string(), out.string()});
  DecodedFlic decoded{result.ExitCode, result.Err, {}};
  if (result.ExitCode == 0) decoded.Pixels = ReadFileBytes(out);
  return decoded;
}

DecodedFlic DecodeWithFfmpeg(const std::filesystem::path& flic, const std::string& pixelFormat,
                             uint32_t pixelsPerFrame, const std::filesystem::path& workDirectory) {
  // The type word is little-endian at bytes 4 and 5, so 0xAF43 is stored as 43 AF and changing
  // byte 4 to 0x12 makes it 0xAF12. The change goes into a copy; the flic itself stays as written.
  std::string bytes = ReadFileBytes(flic);
  // The reader knows 0xAF11 and 0xAF12; depth 16 and 24 then pick the decoder.
  if (bytes.size() > 5 && static_cast<uint8_t>(bytes[5]) == 0xAF && bytes[4] == 0x43) bytes[4] = 0x12;
  const std::filesystem::path copy = workDirectory / "ffmpeg-in.flc";
  const std::filesystem::path out = workDirectory / "ffmpeg.raw";
  WriteFileBytes(copy, bytes);
  // Passthrough keeps ffmpeg from repeating or dropping frames to hold a steady rate, which would
  // upset the frame-by-frame comparison.
  const ProgramResult result =
      RunProgram(kFfmpeg, {"-nostdin", "-v", "error", "-f", "flic", "-i", copy.string(), "-f", "rawvideo",
                           "-fps_mode", "passthrough", "-pix_fmt", pixelFormat, "-y", out.string()});
  DecodedFlic decoded{result.ExitCode, result.Err, {}};
  if (result.ExitCode == 0) decoded.Pixels = ReadFileBytes(out);
  if (pixelFormat == "pal8") decoded.Pixels = PalettedToRgb(decoded.Pixels, pixelsPerFrame);
  return decoded;
}

size_t FramesFfmpegShows(const FlicFileRecord& file) {
  if (file.Header.Width % 4 == 0) return file.Frames.size();
  // The index of the first frame with a COPY equals the number of frames before it: "4 15|7|16|7"
  // at width 37 gives 2. Later frames are left out too, since deltas build on the wrong picture.
  for (size_t i = 0; i < file.Frames.size(); ++i)
    for (const FlicChunkRecord& chunk : file.Frames[i].Chunks)
      if (chunk.Type == COPY) return i;
  return file.Frames.size();
}

std::string TopBits(const std::string& bytes, int bits) {
  std::string out = bytes;
  // Shifting the unsigned value brings in zeros: 0xFF with 6 bits becomes 63. With 8 bits nothing
  // changes.
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) >> (8 - bits));
  return out;
}
