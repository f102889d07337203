// Writes the timing script's input: sequences of uncompressed 24-bit Targa
// frames of a procedural, photo-like scene. Only integer arithmetic is used,
// so every run on every machine writes the same bytes.
//
//   qor_bench_frames pan|sprites|big DIRECTORY [FRAMES [WIDTH HEIGHT]]
//
//   pan      the camera pans across the scene and slowly zooms in: nearly
//            every pixel changes each frame (120 frames of 640 x 480)
//   sprites  a few shapes move over a still textured ground: a few percent
//            of the pixels change each frame (200 frames of 320 x 200)
//   big      the camera pans during the first half, then holds still
//            (30 frames of 1280 x 1024)
//
// The frames are DIRECTORY/F0000.TGA, F0001.TGA and so on, stored bottom-up
// as most Targa writers do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Colour {
  int32_t Red, Green, Blue;
};

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Scene coordinates are in 1/256 of a scene pixel, so a zooming camera
// samples between the pixels and every frame differs.
constexpr int kSubBits = 8;

// Value noise, 0..255: hashed lattice values 2^cellBits scene pixels apart,
// blended with a smoothstep so the gradients have no visible creases.
int32_t Noise(int64_t x, int64_t y, int cellBits, uint32_t seed) {
  const int shift = kSubBits + cellBits;
  const int32_t cellX = static_cast<int32_t>(x >> shift), cellY = static_cast<int32_t>(y >> shift);
  // Fractions in 0..255 whatever the cell size.
  const int32_t fx = static_cast<int32_t>((x >> (shift - 8)) & 255), fy = static_cast<int32_t>((y >> (shift - 8)) & 255);
  const int32_t sx = fx * fx * (3 * 256 - 2 * fx) >> 16, sy = fy * fy * (3 * 256 - 2 * fy) >> 16;
  const int32_t h00 = Hash(cellX, cellY, seed) & 255, h10 = Hash(cellX + 1, cellY, seed) & 255;
  const int32_t h01 = Hash(cellX, cellY + 1, seed) & 255, h11 = Hash(cellX + 1, cellY + 1, seed) & 255;
  const int32_t top = h00 * 256 + (h10 - h00) * sx, bottom = h01 * 256 + (h11 - h01) * sx;
  return (top * 256 + (bottom - top) * sy) >> 16;
}

int32_t Clamp(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The scene at one point: rolling hills of colour with finer texture, a
// grain fixed to the scene (so a still camera gives still frames), and
// shaded discs scattered on a grid, whose edges give the encoders hard
// contrasts as well.
Colour Scene(int64_t x, int64_t y) {
  const int32_t hills = (Noise(x, y, 9, 1) * 2 + Noise(x, y, 7, 2) + Noise(x, y, 5, 3)) / 4;
  const int32_t tint = Noise(x, y, 8, 4);
  const int32_t texture = Noise(x, y, 2, 5) / 8 - 16;
  const int32_t grain = static_cast<int32_t>(Hash(static_cast<int32_t>(x >> kSubBits), static_cast<int32_t>(y >> kSubBits), 6) & 15) - 8;
  const int32_t level = hills + texture + grain;
  Colour colour{level * (128 + tint) / 384 + 40, level * 3 / 4 + tint / 6, (255 - level) / 2 + tint / 3};

  constexpr int kDiscCellBits = 7;  // a disc in every 128 x 128 cell
  const int32_t cellX = static_cast<int32_t>(x >> (kSubBits + kDiscCellBits));
  const int32_t cellY = static_cast<int32_t>(y >> (kSubBits + kDiscCellBits));
  const uint32_t disc = Hash(cellX, cellY, 7);
  if ((disc & 3) != 0) {  // a quarter of the cells stay empty
    const int64_t radius = 16 + ((disc >> 2) & 31);
    const int64_t span = (int64_t{1} << kDiscCellBits) - 2 * radius;
    const int64_t centreX = ((int64_t{cellX} << kDiscCellBits) + radius + ((disc >> 8) & 0xFFFF) % span) << kSubBits;
    const int64_t centreY = ((int64_t{cellY} << kDiscCellBits) + radius + ((disc >> 20) & 0x7FF) % span) << kSubBits;
    const int64_t dx = (x - centreX) >> 4, dy = (y - centreY) >> 4;  // in 1/16 pixel
    const int64_t distance2 = dx * dx + dy * dy, radius2 = radius * radius * 256;
    if (distance2 < radius2) {
      // Lit from the upper left: brightest off-centre, darker at the rim.
      const int32_t shade = static_cast<int32_t>(255 - distance2 * 200 / radius2) + static_cast<int32_t>((-dx - dy) * 40 / (radius * 16));
      const uint32_t hue = Hash(cellX, cellY, 8);
      colour = {(static_cast<int32_t>(hue & 255) * shade >> 8) + grain, (static_cast<int32_t>((hue >> 8) & 255) * shade >> 8) + grain,
                (static_cast<int32_t>((hue >> 16) & 255) * shade >> 8) + grain};
    }
  }
  return {Clamp(colour.Red), Clamp(colour.Green), Clamp(colour.Blue)};
}

// A camera: the scene point under the frame's centre and the scene distance
// between two screen pixels, both in 1/256 pixel.
struct Camera {
  int64_t CentreX, CentreY, Step;
};

struct Frame {
  int32_t Width, Height;
  std::vector<uint8_t> Bytes;  // Targa order: bottom row first, BGR
  uint8_t* Pixel(int32_t x, int32_t y) { return Bytes.data() + (static_cast<size_t>(Height - 1 - y) * Width + x) * 3; }
};

void Photograph(Frame& frame, const Camera& camera) {
  for (int32_t y = 0; y < frame.Height; ++y) {
    const int64_t sceneY = camera.CentreY + (y - frame.Height / 2) * camera.Step;
    for (int32_t x = 0; x < frame.Width; ++x) {
      const Colour colour = Scene(camera.CentreX + (x - frame.Width / 2) * camera.Step, sceneY);
      uint8_t* pixel = frame.Pixel(x, y);
      pixel[0] = static_cast<uint8_t>(colour.Blue);
      pixel[1] = static_cast<uint8_t>(colour.Green);
      pixel[2] = static_cast<uint8_t>(colour.Red);
    }
  }
}

// About 7 pixels right and 3 down per frame while the view narrows: after
// 120 frames the scene shows about 1.4 times larger.
Camera PanCamera(int32_t frame) {
  return {int64_t{4000} * 256 + int64_t{frame} * 1843, int64_t{3000} * 256 + int64_t{frame} * 700, int64_t{256} * 2048 / (2048 + 7 * frame)};
}

// A position that runs to and fro between 0 and limit.
int32_t Bounce(int32_t position, int32_t limit) {
  if (limit <= 0) return 0;
  const int32_t phase = (position % (2 * limit) + 2 * limit) % (2 * limit);
  return phase < limit ? phase : 2 * limit - phase;
}

// A shaded ball or a striped box, moving in a straight line and bouncing
// off the frame's edges.
struct Sprite {
  bool Ball;
  int32_t Width, Height;
  int32_t StartX, StartY, SpeedX, SpeedY;
  Colour Ink;
};

constexpr Sprite kSprites[] = {
    {true, 24, 24, 10, 20, 3, 2, {230, 60, 40}},
    {false, 30, 18, 200, 40, -2, 1, {40, 90, 220}},
    {true, 16, 16, 120, 150, 4, -3, {250, 220, 60}},
    {false, 14, 26, 60, 100, 1, 3, {60, 200, 90}},
    {true, 20, 20, 280, 10, -3, -2, {200, 120, 230}},
};

void DrawSprite(Frame& frame, const Sprite& sprite, int32_t number) {
  const int32_t left = Bounce(sprite.StartX + 1000 * (frame.Width - sprite.Width) + sprite.SpeedX * number, frame.Width - sprite.Width);
  const int32_t top = Bounce(sprite.StartY + 1000 * (frame.Height - sprite.Height) + sprite.SpeedY * number, frame.Height - sprite.Height);
  for (int32_t y = 0; y < sprite.Height && top + y < frame.Height; ++y) {
    for (int32_t x = 0; x < sprite.Width && left + x < frame.Width; ++x) {
      int32_t shade = 256;
      if (sprite.Ball) {
        const int32_t dx = 2 * x + 1 - sprite.Width, dy = 2 * y + 1 - sprite.Height;
        const int32_t distance2 = dx * dx + dy * dy, radius2 = sprite.Width * sprite.Width;
        if (distance2 >= radius2) continue;
        shade = 256 - distance2 * 160 / radius2 - (dx + dy) * 2;
      } else if ((x + y) / 4 % 2 == 1) {
        shade = 160;
      }
      uint8_t* pixel = frame.Pixel(left + x, top + y);
      pixel[0] = static_cast<uint8_t>(Clamp(sprite.Ink.Blue * shade >> 8));
      pixel[1] = static_cast<uint8_t>(Clamp(sprite.Ink.Green * shade >> 8));
      pixel[2] = static_cast<uint8_t>(Clamp(sprite.Ink.Red * shade >> 8));
    }
  }
}

bool WriteTarga(const std::string& name, const Frame& frame) {
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(frame.Width), static_cast<uint8_t>(frame.Width >> 8),
                              static_cast<uint8_t>(frame.Height), static_cast<uint8_t>(frame.Height >> 8), 24, 0};
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                       std::fwrite(frame.Bytes.data(), 1, frame.Bytes.size(), file) == frame.Bytes.size();
  return std::fclose(file) == 0 && written;
}

int Usage() {
  std::fputs("usage: qor_bench_frames pan|sprites|big DIRECTORY [FRAMES [WIDTH HEIGHT]]\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4 && argc != 6) return Usage();
  const std::string kind = argv[1], directory = argv[2];
  int32_t count, width, height;
  if (kind == "pan") {
    count = 120, width = 640, height = 480;
  } else if (kind == "sprites") {
    count = 200, width = 320, height = 200;
  } else if (kind == "big") {
    count = 30, width = 1280, height = 1024;
  } else {
    return Usage();
  }
  if (argc >= 4) count = std::atoi(argv[3]);
  if (argc == 6) width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  if (count < 1 || count > 9999 || width < 1 || width > 8192 || height < 1 || height > 8192) return Usage();

  Frame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  Frame ground = frame;
  if (kind == "sprites") Photograph(ground, {int64_t{500} * 256, int64_t{700} * 256, 256});
  for (int32_t number = 0; number < count; ++number) {
    if (kind == "pan") {
      Photograph(frame, PanCamera(number));
    } else if (kind == "big") {
      // Frames past the first half are exact repeats of the last panned one.
      const int32_t moving = (count - 1) / 2;
      if (number <= moving) Photograph(frame, {int64_t{9000} * 256 + int64_t{number} * 2500, int64_t{2000} * 256 + int64_t{number} * 900, 256});
    } else {
      frame.Bytes = ground.Bytes;
      for (const Sprite& sprite : kSprites) DrawSprite(frame, sprite, number);
    }
    char name[16];
    std::snprintf(name, sizeof name, "/F%04d.TGA", static_cast<int>(number));
    if (!WriteTarga(directory + name, frame)) {
      std::fprintf(stderr, "qor_bench_frames: cannot write %s%s\n", directory.c_str(), name);
      return 1;
    }
  }
  return 0;
}
