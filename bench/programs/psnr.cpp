// How close a decoded output is to the frames it was made from: the peak
// signal-to-noise ratio over all frames and channels, in dB.
//
//   qor_bench_psnr [--blur] DECODED.rgb FRAME.TGA...
//
// DECODED.rgb is the output decoded to raw 8-bit RGB, frame after frame, of
// the size of the Targa frames (ffmpeg -f rawvideo -pix_fmt rgb24). Frames
// are paired in order; extra decoded frames (a flic's ring frame) are left
// out. --blur first smooths both sides with a 3 x 3 box, so a dither's
// pattern, which the eye blends, counts only for the error it leaves in the
// blend.
//
// Prints "PSNR FRAMES", or "inf FRAMES" when they are identical.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Picture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // top row first
};

uint32_t Field16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// Uncompressed 24-bit Targa, either row order.
bool ReadTarga(const char* name, Picture& picture) {
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  uint8_t header[18];
  bool read = std::fread(header, 1, sizeof header, file) == sizeof header && header[2] == 2 && header[16] == 24;
  std::vector<uint8_t> bgr;
  if (read) {
    const long skip = header[0] + (header[1] != 0 ? Field16(header + 5) * ((header[7] + 7) / 8) : 0);
    picture.Width = static_cast<int32_t>(Field16(header + 12));
    picture.Height = static_cast<int32_t>(Field16(header + 14));
    bgr.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
    read = std::fseek(file, skip, SEEK_CUR) == 0 && std::fread(bgr.data(), 1, bgr.size(), file) == bgr.size();
  }
  std::fclose(file);
  if (!read) return false;
  const bool topDown = (header[17] & 0x20) != 0;
  const size_t rowBytes = static_cast<size_t>(picture.Width) * 3;
  picture.Rgb.resize(bgr.size());
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint8_t* from = bgr.data() + (topDown ? y : picture.Height - 1 - y) * rowBytes;
    uint8_t* to = picture.Rgb.data() + y * rowBytes;
    for (size_t x = 0; x < rowBytes; x += 3) to[x] = from[x + 2], to[x + 1] = from[x + 1], to[x + 2] = from[x];
  }
  return true;
}

// The mean of each pixel's 3 x 3 neighbourhood, the edges repeated outward.
std::vector<uint8_t> BoxBlur(const std::vector<uint8_t>& rgb, int32_t width, int32_t height) {
  std::vector<uint8_t> blurred(rgb.size());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t channel = 0; channel < 3; ++channel) {
        int32_t sum = 0;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          const int32_t row = std::min(std::max(y + dy, 0), height - 1);
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t column = std::min(std::max(x + dx, 0), width - 1);
            sum += rgb[(static_cast<size_t>(row) * width + column) * 3 + channel];
          }
        }
        blurred[(static_cast<size_t>(y) * width + x) * 3 + channel] = static_cast<uint8_t>((sum + 4) / 9);
      }
    }
  }
  return blurred;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool blur = argc > 1 && std::strcmp(argv[1], "--blur") == 0;
  if (blur) ++first;
  if (first + 1 >= argc) {
    std::fputs("usage: qor_bench_psnr [--blur] DECODED.rgb FRAME.TGA...\n", stderr);
    return 1;
  }
  FILE* decoded = std::fopen(argv[first], "rb");
  if (decoded == nullptr) {
    std::fprintf(stderr, "qor_bench_psnr: cannot read %s\n", argv[first]);
    return 1;
  }
  double squares = 0;
  uint64_t samples = 0;
  int frames = 0;
  Picture source;
  std::vector<uint8_t> output;
  for (int arg = first + 1; arg < argc; ++arg) {
    if (!ReadTarga(argv[arg], source)) {
      std::fprintf(stderr, "qor_bench_psnr: cannot read %s\n", argv[arg]);
      return 1;
    }
    output.resize(source.Rgb.size());
    if (std::fread(output.data(), 1, output.size(), decoded) != output.size()) break;
    if (blur) {
      source.Rgb = BoxBlur(source.Rgb, source.Width, source.Height);
      output = BoxBlur(output, source.Width, source.Height);
    }
    for (size_t n = 0; n < output.size(); ++n) {
      const int32_t difference = int32_t{output[n]} - source.Rgb[n];
      squares += difference * difference;
    }
    samples += output.size();
    ++frames;
  }
  std::fclose(decoded);
  if (frames == 0) {
    std::fputs("qor_bench_psnr: no whole frame decoded\n", stderr);
    return 1;
  }
  if (squares == 0) {
    std::printf("inf %d\n", frames);
  } else {
    std::printf("%.2f %d\n", 10 * std::log10(255.0 * 255.0 * samples / squares), frames);
  }
  return 0;
}
