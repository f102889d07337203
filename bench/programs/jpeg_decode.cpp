// The floor of JPEG reading: libjpeg-turbo's own decoder (the TurboJPEG API)
// on files already in memory, to blue, green, red, alpha pixels as qor asks
// for them. Prints the seconds the decoding took, wall and processor time,
// reading the files not counted.
//
//   qor_bench_jpeg_decode FILE...
#include <turbojpeg.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::vector<unsigned char>> files;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  tjhandle decoder = tjInitDecompress();
  std::vector<unsigned char> pixels;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t startCpu = std::clock();
  for (size_t i = 0; i < files.size(); ++i) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::vector<unsigned char>& file = files[i];
    if (tjDecompressHeader3(decoder, file.data(), file.size(), &width, &height, &subsampling, &colourspace) != 0) {
      std::fprintf(stderr, "%s: %s\n", argv[i + 1], tjGetErrorStr2(decoder));
      return 1;
    }
    pixels.resize(size_t(width) * height * 4);
    if (tjDecompress2(decoder, file.data(), file.size(), pixels.data(), width, 0, height, TJPF_BGRA, 0) != 0) {
      std::fprintf(stderr, "%s: %s\n", argv[i + 1], tjGetErrorStr2(decoder));
      return 1;
    }
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const double cpuSeconds = double(std::clock() - startCpu) / CLOCKS_PER_SEC;
  tjDestroy(decoder);
  std::printf("%.3f %.3f\n", seconds.count(), cpuSeconds);
  return 0;
}
