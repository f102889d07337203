// Every encoder against an independent decoder, on random and structured
// frame pairs: whatever the packet rules chose, the chunk must rebuild the
// new frame from the old one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "output/flic/chunk_encoders.h"
#include "output/flic/chunk_test_support.h"
#include "output/flic/row_compare.h"

namespace {

// The kinds of frame pair the encoders are run on. They range from no repetition at all to long
// runs, and from no change to a change in nearly every byte.
enum class Pattern { Noise, SparseChanges, Blocks, FewValues, Identical, Gradient };

const char* PatternName(Pattern pattern) {
  switch (pattern) {
    case Pattern::Noise: return "noise";
    case Pattern::SparseChanges: return "sparse changes";
    case Pattern::Blocks: return "blocks";
    case Pattern::FewValues: return "few values";
    case Pattern::Identical: return "identical";
    case Pattern::Gradient: return "gradient";
  }
  return "?";
}

// Kept by hand: a new Pattern is tested only once it is listed here, and it also needs a case in
// PatternName and in MakePair.
constexpr Pattern kPatterns[] = {Pattern::Noise,     Pattern::SparseChanges, Pattern::Blocks,
                                 Pattern::FewValues, Pattern::Identical,     Pattern::Gradient};

struct Size {
  uint32_t Width;  // pixels
  uint32_t Height;
};

// The widths include both sides of the packet limits, 127 and 128 for n, 255 and 256 for a skip
// byte. Odd widths at one byte per pixel leave a last byte outside the 16-bit words.
constexpr Size kSizes[] = {{1, 1},   {2, 2},   {3, 3},   {5, 4},   {33, 3},  {127, 2},
                           {128, 2}, {255, 2}, {256, 2}, {300, 3}, {641, 2}, {1200, 1}};

// Fills runs of one pixel value, of random lengths.
void FillBlocks(TestFrame& frame, uint32_t unit, std::mt19937& random, uint32_t longest) {
  std::vector<uint8_t> value(unit);
  size_t left = 0;
  // Walks the bytes as one sequence, so a run may continue from the end of one row into the next.
  // Only whole units are written.
  for (size_t at = 0; at + unit <= frame.Bytes.size(); at += unit) {
    if (left == 0) {
      // Gives 1 to longest units; longest must not be 0, since it is the divisor.
      left = 1 + random() % longest;
      // With four possible values per byte two neighbouring blocks can be equal, so a run may come
      // out longer than longest.
      for (uint8_t& byte : value) byte = static_cast<uint8_t>(random() % 4);
    }
    std::copy(value.begin(), value.end(), frame.Bytes.begin() + static_cast<long>(at));
    --left;
  }
}

struct FramePair {
  TestFrame Previous;
  TestFrame Current;
};

// Builds the pair from the seed alone. The generator's sequence is fixed by the C++ standard and
// is reduced with % rather than a distribution, so a failing combination gives the same frames on
// each run.
FramePair MakePair(Pattern pattern, Size size, uint32_t bytesPerPixel, uint32_t seed) {
  std::mt19937 random(seed);
  const uint32_t bytesPerRow = size.Width * bytesPerPixel;
  FramePair pair{TestFrame(bytesPerRow, size.Height), TestFrame(bytesPerRow, size.Height)};
  // Both vectors already have their final size and are filled in place. Assigning one to the other
  // keeps the storage, so the row pointers set up by TestFrame stay valid.
  std::vector<uint8_t>& previous = pair.Previous.Bytes;
  std::vector<uint8_t>& current = pair.Current.Bytes;
  switch (pattern) {
    case Pattern::Noise:
      for (uint8_t& byte : previous) byte = static_cast<uint8_t>(random());
      for (uint8_t& byte : current) byte = static_cast<uint8_t>(random());
      break;
    case Pattern::SparseChanges:
      for (uint8_t& byte : previous) byte = static_cast<uint8_t>(random());
      current = previous;
      for (uint8_t& byte : current) {
        // About one byte in 40 is drawn again, and a draw can repeat the old value. This leaves
        // long unchanged stretches between short changes.
        if (random() % 40 == 0) byte = static_cast<uint8_t>(random());
      }
      break;
    case Pattern::Blocks:
      FillBlocks(pair.Previous, bytesPerPixel, random, 300);
      current = previous;
      // Paints up to six stretches of 0 to 699 bytes. They are placed by byte, so they can
      // overlap, begin inside a pixel and cross row ends.
      for (int i = 0; i < 6; ++i) {
        const size_t from = random() % current.size();
        const size_t to = std::min(current.size(), from + random() % 700);
        const uint8_t value = static_cast<uint8_t>(random() % 3);
        std::fill(current.begin() + static_cast<long>(from), current.begin() + static_cast<long>(to), value);
      }
      break;
    case Pattern::FewValues:
      for (uint8_t& byte : previous) byte = static_cast<uint8_t>(random() % 3);
      current = previous;
      for (uint8_t& byte : current) {
        // A third of the bytes are drawn again from three values, and a third of those draws
        // repeat the old one, so about 2 in 9 bytes change, with short gaps and short runs mixed.
        if (random() % 3 == 0) byte = static_cast<uint8_t>(random() % 3);
      }
      break;
    case Pattern::Identical:
      FillBlocks(pair.Previous, bytesPerPixel, random, 5);
      current = previous;
      break;
    case Pattern::Gradient:
      for (uint32_t y = 0; y < size.Height; ++y) {
        for (uint32_t x = 0; x < bytesPerRow; ++x) {
          // The value rises by one every 7 bytes, which gives short runs.
          pair.Previous.Row(y)[x] = static_cast<uint8_t>(x / 7 + y);
          // Adds 1 in every second stretch of 50 bytes: bytes 0 to 49 are unchanged, 50 to 99
          // changed, 100 to 149 unchanged. Rows of up to 50 bytes therefore have no change in this
          // pattern.
          pair.Current.Row(y)[x] = static_cast<uint8_t>(x / 7 + y + (x / 50) % 2);
        }
      }
      break;
  }
  return pair;
}

// One Tools per encoder call, so that no bytes of one combination reach the next. The destructor
// also runs when an ASSERT leaves the test early.
struct Tools {
  explicit Tools(uint32_t bytesPerRow) {
    StartLineBuffer(Line, bytesPerRow);
    StartChunkSpool(Spool);
  }
  ~Tools() { ReleaseChunkSpool(Spool); }
  LineBuffer Line;
  ChunkSpool Spool;
};

// Names the combination in a failure message, because the loops run many of them inside one test.
std::string Label(const char* encoder, Pattern pattern, Size size, uint32_t bytesPerPixel) {
  return std::string(encoder) + ", " + PatternName(pattern) + ", " + std::to_string(size.Width) + " x " +
         std::to_string(size.Height) + " x " + std::to_string(bytesPerPixel);
}

TEST(ChunkRoundTrip, WholePictureChunksRebuildTheFrame) {
  // Raised before each pair, so each combination gets its own frames. The 288 pairs here use seeds
  // 2 to 289 and stay clear of the other tests, which count from 1000, 2000 and 3000.
  uint32_t seed = 1;
  for (Pattern pattern : kPatterns) {
    for (Size size : kSizes) {
      // BYTE_RUN of 8-bit frames and of FLX's 15-bit frames; PIXEL_RUN.
      for (uint32_t bytesPerPixel : {1u, 2u}) {
        const FramePair pair = MakePair(pattern, size, bytesPerPixel, ++seed);
        Tools tools(pair.Current.Picture.BytesPerRow);
        EncodeByteRun(pair.Current.Picture, tools.Line, tools.Spool);
        // Filled with 0xEE instead of the previous frame: these chunks must rebuild the picture
        // without it, and a byte the decoder leaves out keeps the filler and normally shows up in
        // the comparison.
        TestFrame decoded(pair.Current.Picture.BytesPerRow, size.Height, 0xEE);
        EXPECT_EQ(DecodeByteRun(DrainToBytes(tools.Spool), decoded), "")
            << Label("BYTE_RUN", pattern, size, bytesPerPixel);
        EXPECT_TRUE(decoded == pair.Current) << Label("BYTE_RUN", pattern, size, bytesPerPixel);
      }
      for (uint32_t bytesPerPixel : {2u, 3u}) {
        const FramePair pair = MakePair(pattern, size, bytesPerPixel, ++seed);
        Tools tools(pair.Current.Picture.BytesPerRow);
        EncodePixelRun(pair.Current.Picture, bytesPerPixel, tools.Line, tools.Spool);
        TestFrame decoded(pair.Current.Picture.BytesPerRow, size.Height, 0xEE);
        EXPECT_EQ(DecodePixelRun(DrainToBytes(tools.Spool), bytesPerPixel, decoded), "")
            << Label("PIXEL_RUN", pattern, size, bytesPerPixel);
        EXPECT_TRUE(decoded == pair.Current) << Label("PIXEL_RUN", pattern, size, bytesPerPixel);
      }
    }
  }
}

TEST(ChunkRoundTrip, ByteDeltasRebuildTheFrame) {
  uint32_t seed = 1000;
  for (Pattern pattern : kPatterns) {
    for (Size size : kSizes) {
      const FramePair pair = MakePair(pattern, size, 1, ++seed);
      Tools tools(pair.Current.Picture.BytesPerRow);
      EncodeLineDelta(pair.Previous.Picture, pair.Current.Picture, tools.Line, tools.Spool);
      // A delta chunk carries only changes, so decoding has to start from a copy of the old frame.
      // The copy has its own bytes and row pointers, and pair.Previous stays as it was.
      TestFrame decoded = pair.Previous;
      EXPECT_EQ(DecodeLineDelta(DrainToBytes(tools.Spool), decoded), "") << Label("LINE_DELTA", pattern, size, 1);
      EXPECT_TRUE(decoded == pair.Current) << Label("LINE_DELTA", pattern, size, 1);
    }
  }
}

TEST(ChunkRoundTrip, WordDeltasRebuildTheWholeWords) {
  uint32_t seed = 2000;
  for (Pattern pattern : kPatterns) {
    for (Size size : kSizes) {
      for (uint32_t bytesPerPixel : {1u, 2u}) {
        const FramePair pair = MakePair(pattern, size, bytesPerPixel, ++seed);
        Tools tools(pair.Current.Picture.BytesPerRow);
        // The row count is not in the chunk data; the decoder needs it to know when to stop.
        const uint16_t rows = EncodeWordDelta(pair.Previous.Picture, pair.Current.Picture, tools.Line, tools.Spool);
        TestFrame decoded = pair.Previous;
        EXPECT_EQ(DecodeWordDelta(rows, DrainToBytes(tools.Spool), decoded), "")
            << Label("WORD_DELTA", pattern, size, bytesPerPixel);
        // An odd last byte is outside the words and keeps the old value.
        TestFrame expected = pair.Current;
        const uint32_t bytesPerRow = expected.Picture.BytesPerRow;
        // For a width of 5 the words cover bytes 0 to 3, so byte 4 is expected to be the previous
        // frame's.
        if (bytesPerRow % 2 != 0) {
          for (uint32_t y = 0; y < size.Height; ++y) expected.Row(y)[bytesPerRow - 1] = pair.Previous.Row(y)[bytesPerRow - 1];
        }
        EXPECT_TRUE(decoded == expected) << Label("WORD_DELTA", pattern, size, bytesPerPixel);
      }
    }
  }
}

TEST(ChunkRoundTrip, PixelDeltasRebuildWhatTheyRewrote) {
  uint32_t seed = 3000;
  // 300 is, for example, a difference of 10 in each of three 8-bit channels: 3 x 100.
  for (uint32_t squaredTolerance : {0u, 300u}) {
    for (Pattern pattern : kPatterns) {
      for (Size size : kSizes) {
        for (uint32_t bytesPerPixel : {2u, 3u}) {
          const std::string label =
              Label("PIXEL_DELTA", pattern, size, bytesPerPixel) + ", tolerance " + std::to_string(squaredTolerance);
          const FramePair pair = MakePair(pattern, size, bytesPerPixel, ++seed);
          // The encoder writes into the frame it is given, so it gets a copy and pair.Current
          // keeps the wanted pixels for the check below.
          TestFrame rewritten = pair.Current;
          Tools tools(pair.Current.Picture.BytesPerRow);
          const uint16_t rows = EncodePixelDelta(pair.Previous.Picture, rewritten.Picture, bytesPerPixel,
                                                 squaredTolerance, tools.Line, tools.Spool);
          TestFrame decoded = pair.Previous;
          EXPECT_EQ(DecodePixelDelta(rows, DrainToBytes(tools.Spool), bytesPerPixel, decoded), "") << label;
          // Compared with the rewritten frame, not with pair.Current: pixels within tolerance are
          // left out of the chunk and still show the old value after decoding.
          EXPECT_TRUE(decoded == rewritten) << label;
          // A pixel keeps its new value unless it is within tolerance of the old.
          for (size_t at = 0; at < rewritten.Bytes.size(); at += bytesPerPixel) {
            const uint8_t* before = pair.Previous.Bytes.data() + at;
            const uint8_t* wanted = pair.Current.Bytes.data() + at;
            const uint8_t* shown = rewritten.Bytes.data() + at;
            // Compares whole pixels by distance, not by bytes. Even at tolerance 0 a 15-bit pixel
            // that differs only in bit 15 counts as within and must show the old word.
            const bool within = ColourDistance(before, wanted, bytesPerPixel) <= squaredTolerance;
            const uint8_t* expected = within ? before : wanted;
            // Stops the whole test at the first wrong pixel, since one fault could otherwise
            // report thousands.
            ASSERT_TRUE(std::equal(shown, shown + bytesPerPixel, expected)) << label << ", byte " << at;
          }
        }
      }
    }
  }
}

}  // namespace
