// The floor of an 8-bit flic job: the least work any program must do to
// turn a sequence of 24-bit Targa frames into mapped pixels. Every frame is
// read twice, as a palette-scanning pass and a mapping pass do, with one
// table lookup per pixel in each pass; nothing big is written.
//
//   qor_bench_floor [--dither] FRAME.TGA...
//
// --dither adds Floyd-Steinberg error diffusion to the mapping pass: the
// error of each pixel is spread to its four neighbours before its
// neighbours are looked up.
//
// It prints a checksum so the work cannot be left out by the compiler.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TargaFrame {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // BGR, in file row order
};

uint32_t Field16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// Uncompressed 24-bit Targa only: the timing script's generator writes
// nothing else. The pixels come in with a single read.
bool ReadTarga(const char* name, TargaFrame& frame) {
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  uint8_t header[18];
  bool read = std::fread(header, 1, sizeof header, file) == sizeof header && header[2] == 2 && header[16] == 24;
  if (read) {
    const long skip = header[0] + (header[1] != 0 ? Field16(header + 5) * ((header[7] + 7) / 8) : 0);
    frame.Width = static_cast<int32_t>(Field16(header + 12));
    frame.Height = static_cast<int32_t>(Field16(header + 14));
    frame.Pixels.resize(static_cast<size_t>(frame.Width) * frame.Height * 3);
    read = std::fseek(file, skip, SEEK_CUR) == 0 &&
           std::fread(frame.Pixels.data(), 1, frame.Pixels.size(), file) == frame.Pixels.size();
  }
  std::fclose(file);
  return read;
}

// The palette: 8 reds, 8 greens, 4 blues; the table holds, for the top 5
// bits of each channel, the nearest of them.
struct Palette {
  Palette() {
    for (int index = 0; index < 256; ++index) {
      Colours[index][0] = static_cast<uint8_t>((index & 3) * 255 / 3);         // blue
      Colours[index][1] = static_cast<uint8_t>(((index >> 2) & 7) * 255 / 7);  // green
      Colours[index][2] = static_cast<uint8_t>((index >> 5) * 255 / 7);        // red
    }
    for (uint32_t key = 0; key < kTableSize; ++key) {
      const uint32_t blue = key & 31, green = (key >> 5) & 31, red = key >> 10;
      Nearest[key] = static_cast<uint8_t>(((red * 7 + 15) / 31) << 5 | ((green * 7 + 15) / 31) << 2 | (blue * 3 + 15) / 31);
    }
  }
  static constexpr uint32_t kTableSize = 1 << 15;
  static uint32_t Key(uint32_t blue, uint32_t green, uint32_t red) { return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3; }
  uint8_t Colours[256][3];
  uint8_t Nearest[kTableSize];
};

uint8_t Clamp(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// Floyd-Steinberg on one row: error holds this row's incoming error and
// next receives the row below's, three channels per pixel with one spare
// pixel at each end so the spread needs no edge tests.
void DitherRow(const uint8_t* pixels, int32_t width, const Palette& palette, std::vector<int16_t>& error,
               std::vector<int16_t>& next, uint8_t* indexes) {
  std::fill(next.begin(), next.end(), 0);
  for (int32_t x = 0; x < width; ++x) {
    const int16_t* in = error.data() + 3 * (x + 1);
    int16_t* below = next.data() + 3 * (x + 1);
    const uint8_t b = Clamp(pixels[3 * x] + (in[0] >> 4));
    const uint8_t g = Clamp(pixels[3 * x + 1] + (in[1] >> 4));
    const uint8_t r = Clamp(pixels[3 * x + 2] + (in[2] >> 4));
    const uint8_t index = palette.Nearest[Palette::Key(b, g, r)];
    indexes[x] = index;
    const uint8_t* chosen = palette.Colours[index];
    const int16_t spread[3] = {static_cast<int16_t>(b - chosen[0]), static_cast<int16_t>(g - chosen[1]),
                               static_cast<int16_t>(r - chosen[2])};
    for (int channel = 0; channel < 3; ++channel) {
      error[3 * (x + 2) + channel] = static_cast<int16_t>(error[3 * (x + 2) + channel] + spread[channel] * 7);
      below[channel - 3] = static_cast<int16_t>(below[channel - 3] + spread[channel] * 3);
      below[channel] = static_cast<int16_t>(below[channel] + spread[channel] * 5);
      below[channel + 3] = static_cast<int16_t>(below[channel + 3] + spread[channel]);
    }
  }
  error.swap(next);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool dither = argc > 1 && std::strcmp(argv[1], "--dither") == 0;
  if (dither) ++first;
  if (first >= argc) {
    std::fputs("usage: qor_bench_floor [--dither] FRAME.TGA...\n", stderr);
    return 1;
  }
  static Palette palette;
  static uint32_t counts[Palette::kTableSize];
  TargaFrame frame;
  uint64_t checksum = 0;

  // Scanning: count each pixel's colour cell.
  for (int arg = first; arg < argc; ++arg) {
    if (!ReadTarga(argv[arg], frame)) {
      std::fprintf(stderr, "qor_bench_floor: cannot read %s\n", argv[arg]);
      return 1;
    }
    const uint8_t* pixel = frame.Pixels.data();
    for (size_t n = frame.Pixels.size() / 3; n > 0; --n, pixel += 3) ++counts[Palette::Key(pixel[0], pixel[1], pixel[2])];
  }
  for (uint32_t count : counts) checksum = checksum * 31 + count;

  // Mapping: one row of indexes at a time, summed into the checksum.
  std::vector<uint8_t> indexes;
  std::vector<int16_t> error, next;
  for (int arg = first; arg < argc; ++arg) {
    if (!ReadTarga(argv[arg], frame)) {
      std::fprintf(stderr, "qor_bench_floor: cannot read %s\n", argv[arg]);
      return 1;
    }
    indexes.resize(frame.Width);
    error.assign(3 * (static_cast<size_t>(frame.Width) + 2), 0);
    next.assign(error.size(), 0);
    for (int32_t y = 0; y < frame.Height; ++y) {
      const uint8_t* row = frame.Pixels.data() + static_cast<size_t>(y) * frame.Width * 3;
      if (dither) {
        DitherRow(row, frame.Width, palette, error, next, indexes.data());
      } else {
        for (int32_t x = 0; x < frame.Width; ++x) indexes[x] = palette.Nearest[Palette::Key(row[3 * x], row[3 * x + 1], row[3 * x + 2])];
      }
      for (uint8_t index : indexes) checksum += index;
    }
  }
  std::printf("%llu\n", static_cast<unsigned long long>(checksum));
  return 0;
}
