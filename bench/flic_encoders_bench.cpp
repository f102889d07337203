// The flic chunk encoders on 640 x 480 frame pairs: a whole picture, deltas
// where a block moves over a dithered background, and deltas of a pan where
// nearly everything changes; and the packing of true-colour frames into the
// flic's pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "colour/frame_mapping.h"
#include "core/job_settings.h"
#include "output/flic/chunk_encoders.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

struct Frame {
  Frame(uint32_t bytesPerPixel) : BytesPerRow(kWidth * bytesPerPixel), Bytes(BytesPerRow * kHeight) {
    for (uint32_t y = 0; y < kHeight; ++y) Rows.push_back(Bytes.data() + y * BytesPerRow);
    Picture.BytesPerRow = BytesPerRow;
    Picture.RowCount = kHeight;
    Picture.Rows = Rows.data();
  }
  uint32_t BytesPerRow;
  std::vector<uint8_t> Bytes;
  std::vector<uint8_t*> Rows;
  PictureBuffer Picture;
};

// A gradient with light dithering noise, as mapped frames look.
void PaintBackground(Frame& frame, std::mt19937& random) {
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < frame.BytesPerRow; ++x) {
      const uint32_t noise = random() % 8 == 0 ? 1 : 0;
      frame.Rows[y][x] = static_cast<uint8_t>((x / 12 + y / 8 + noise) & 0xFF);
    }
  }
}

// The next frame: a 160 x 120 block moved by a few pixels, flicker elsewhere.
void PaintNext(const Frame& previous, Frame& next, uint32_t bytesPerPixel, std::mt19937& random) {
  next.Bytes = previous.Bytes;
  for (uint32_t y = 180; y < 300; ++y) {
    for (uint32_t x = 240 * bytesPerPixel; x < 400 * bytesPerPixel; ++x) next.Rows[y + 4][x + 6] = static_cast<uint8_t>(x);
  }
  for (int i = 0; i < 3000; ++i) next.Bytes[random() % next.Bytes.size()] ^= 1;
}

struct Pair {
  explicit Pair(uint32_t bytesPerPixel) : Previous(bytesPerPixel), Current(bytesPerPixel) {
    std::mt19937 random(42);
    PaintBackground(Previous, random);
    PaintNext(Previous, Current, bytesPerPixel, random);
  }
  Frame Previous;
  Frame Current;
};

struct Tools {
  explicit Tools(uint32_t bytesPerRow) {
    StartLineBuffer(Line, bytesPerRow);
    StartChunkSpool(Spool);
  }
  ~Tools() { ReleaseChunkSpool(Spool); }
  LineBuffer Line;
  ChunkSpool Spool;
};

void BM_EncodeByteRun(benchmark::State& state) {
  Pair pair(1);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    EncodeByteRun(pair.Current.Picture, tools.Line, tools.Spool);
    benchmark::DoNotOptimize(tools.Spool.Total);
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodeByteRun);

// Argument: bytes per pixel (2 for FLH, 3 for FLT).
void BM_EncodePixelRun(benchmark::State& state) {
  const uint32_t bytesPerPixel = static_cast<uint32_t>(state.range(0));
  Pair pair(bytesPerPixel);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    EncodePixelRun(pair.Current.Picture, bytesPerPixel, tools.Line, tools.Spool);
    benchmark::DoNotOptimize(tools.Spool.Total);
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodePixelRun)->Arg(2)->Arg(3);

void BM_EncodeLineDelta(benchmark::State& state) {
  Pair pair(1);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    EncodeLineDelta(pair.Previous.Picture, pair.Current.Picture, tools.Line, tools.Spool);
    benchmark::DoNotOptimize(tools.Spool.Total);
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodeLineDelta);

void BM_EncodeWordDelta(benchmark::State& state) {
  Pair pair(1);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeWordDelta(pair.Previous.Picture, pair.Current.Picture, tools.Line, tools.Spool));
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodeWordDelta);

void BM_EncodeWordDeltaUnchanged(benchmark::State& state) {
  Pair pair(1);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeWordDelta(pair.Previous.Picture, pair.Previous.Picture, tools.Line, tools.Spool));
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodeWordDeltaUnchanged);

// Arguments: bytes per pixel, squared tolerance. The encoder rewrites the
// current frame, so each pass starts from a fresh copy (not timed).
void BM_EncodePixelDelta(benchmark::State& state) {
  const uint32_t bytesPerPixel = static_cast<uint32_t>(state.range(0));
  const uint32_t tolerance = static_cast<uint32_t>(state.range(1));
  Pair pair(bytesPerPixel);
  Frame current(bytesPerPixel);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    state.PauseTiming();
    current.Bytes = pair.Current.Bytes;
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        EncodePixelDelta(pair.Previous.Picture, current.Picture, bytesPerPixel, tolerance, tools.Line, tools.Spool));
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodePixelDelta)->Args({2, 0})->Args({3, 0})->Args({3, 256});

// A panning camera: every row of the next frame is the row before shifted by
// a few pixels over a textured, noisy picture, so nearly every unit changes
// and runs are short. This is what the deltas of a pan-like sequence face.
void PaintTexture(Frame& frame, uint32_t bytesPerPixel, uint32_t shift) {
  std::mt19937 random(5);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t u = x + shift;
      const uint32_t noise = random() % 4;
      for (uint32_t b = 0; b < bytesPerPixel; ++b) {
        frame.Rows[y][x * bytesPerPixel + b] = static_cast<uint8_t>((u * (b + 1) / 7 + y / 3 + noise) & 0xFF);
      }
    }
  }
}

struct PanPair {
  explicit PanPair(uint32_t bytesPerPixel) : Previous(bytesPerPixel), Current(bytesPerPixel) {
    PaintTexture(Previous, bytesPerPixel, 0);
    PaintTexture(Current, bytesPerPixel, 3);
  }
  Frame Previous;
  Frame Current;
};

// Arguments: bytes per pixel (1: WORD_DELTA, 2 or 3: PIXEL_DELTA), squared
// tolerance.
void BM_EncodeDeltaPan(benchmark::State& state) {
  const uint32_t bytesPerPixel = static_cast<uint32_t>(state.range(0));
  const uint32_t tolerance = static_cast<uint32_t>(state.range(1));
  PanPair pair(bytesPerPixel);
  Frame current(bytesPerPixel);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    state.PauseTiming();
    current.Bytes = pair.Current.Bytes;
    state.ResumeTiming();
    if (bytesPerPixel == 1) {
      benchmark::DoNotOptimize(EncodeWordDelta(pair.Previous.Picture, current.Picture, tools.Line, tools.Spool));
    } else {
      benchmark::DoNotOptimize(EncodePixelDelta(pair.Previous.Picture, current.Picture, bytesPerPixel, tolerance,
                                                tools.Line, tools.Spool));
    }
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodeDeltaPan)->Args({1, 0})->Args({2, 0})->Args({2, 256})->Args({3, 0})->Args({3, 256});

// Argument: bytes per pixel (2: PIXEL_RUN of 15-bit pixels, 3: of 24-bit).
void BM_EncodePixelRunPan(benchmark::State& state) {
  const uint32_t bytesPerPixel = static_cast<uint32_t>(state.range(0));
  PanPair pair(bytesPerPixel);
  Tools tools(pair.Current.BytesPerRow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodePixelRun(pair.Current.Picture, bytesPerPixel, tools.Line, tools.Spool));
    ResetChunkSpool(tools.Spool);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pair.Current.Bytes.size()));
}
BENCHMARK(BM_EncodePixelRunPan)->Arg(2)->Arg(3);

// Packing a composed true-colour frame into the flic's 15-bit or 24-bit
// pixels. The packing replaces the frame, so each pass packs a fresh copy
// (the copy is not timed). Argument: bytes per packed pixel.
void BM_PackWholeFrame(benchmark::State& state) {
  const uint32_t bytesPerPixel = static_cast<uint32_t>(state.range(0));
  Frame source(kTrueColourBytes);
  PaintTexture(source, kTrueColourBytes, 0);
  const MapArea area{0, 0, kWidth - 1, kHeight - 1, kWidth, kHeight};
  JobSettings.DitherKind = DitherKindCode::NoDither;
  JobSettings.Quiet = true;
  for (auto _ : state) {
    state.PauseTiming();
    PictureBuffer frame;
    AllocPicture(frame, source.BytesPerRow, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(frame.Rows[y], source.Rows[y], source.BytesPerRow);
    state.ResumeTiming();
    if (bytesPerPixel == 2) {
      PackPixels15(frame, area);
    } else {
      PackPixels24(frame, area);
    }
    benchmark::DoNotOptimize(frame.Block);
    state.PauseTiming();
    FreePicture(frame);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.Bytes.size()));
}
BENCHMARK(BM_PackWholeFrame)->Arg(2)->Arg(3);

}  // namespace
