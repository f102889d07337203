// The GIF code stream, read back by a decoder written here from the GIF
// format's rules: the codes and their widths, the clears, the sub-blocks and
// the pixels they give.
#include "output/gif_code_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct ReadCode {
  uint16_t Code;
  uint16_t Width;
  bool operator==(const ReadCode&) const = default;
};

struct DecodedStream {
  std::vector<uint32_t> SubBlockLengths;  // without the terminator
  std::vector<ReadCode> Codes;            // in stream order, the clears and the end code included
  Bytes Pixels;                           // in coded order
  uint32_t ClearsWithFullTable = 0;       // clears read when the table had all 4096 codes
  uint32_t CodesAfterTableFilled = 0;     // codes other than a clear read with a full table
  std::string Fault;                      // empty when the stream is sound
};

// A GIF decoder's view: a code is one wider once the decoder's own next free
// code reaches the width's limit; a full table adds nothing until a clear.
DecodedStream Decode(const Bytes& data) {
  DecodedStream decoded;
  if (data.empty() || data[0] != 8) {
    decoded.Fault = "minimum code size is not 8";
    return decoded;
  }
  Bytes packed;
  size_t at = 1;
  for (;;) {
    if (at >= data.size()) {
      decoded.Fault = "no terminator";
      return decoded;
    }
    const uint8_t length = data[at++];
    if (length == 0) break;
    if (at + length > data.size()) {
      decoded.Fault = "sub-block runs past the end";
      return decoded;
    }
    decoded.SubBlockLengths.push_back(length);
    packed.insert(packed.end(), data.begin() + at, data.begin() + at + length);
    at += length;
  }
  if (at != data.size()) {
    decoded.Fault = "bytes after the terminator";
    return decoded;
  }

  std::array<uint16_t, 4096> prefix{};
  std::array<uint8_t, 4096> suffix{};
  std::array<uint8_t, 4096> first{};  // first pixel of each string
  uint32_t nextFree = 258;
  uint16_t width = 9;
  int previous = -1;
  uint64_t bit = 0;
  const auto expand = [&](uint32_t code, Bytes& out) {
    Bytes reversed;
    while (code >= 256) {
      reversed.push_back(suffix[code]);
      code = prefix[code];
    }
    reversed.push_back(static_cast<uint8_t>(code));
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
  };
  for (;;) {
    if (bit + width > packed.size() * 8) {
      decoded.Fault = "stream ends without the end code";
      return decoded;
    }
    uint32_t code = 0;
    for (uint16_t i = 0; i < width; ++i, ++bit)
      code |= uint32_t((packed[bit / 8] >> (bit % 8)) & 1) << i;
    decoded.Codes.push_back({static_cast<uint16_t>(code), width});
    if (code == 256) {
      if (nextFree == 4096) ++decoded.ClearsWithFullTable;
      nextFree = 258;
      width = 9;
      previous = -1;
      continue;
    }
    if (code == 257) break;
    if (nextFree == 4096) ++decoded.CodesAfterTableFilled;
    if (previous < 0) {
      if (code >= 256) {
        decoded.Fault = "first code after a clear is no pixel";
        return decoded;
      }
      decoded.Pixels.push_back(static_cast<uint8_t>(code));
      previous = static_cast<int>(code);
      continue;
    }
    if (code > nextFree || (code == nextFree && nextFree == 4096)) {
      decoded.Fault = "code " + std::to_string(code) + " not yet defined";
      return decoded;
    }
    const uint8_t previousFirst = previous < 256 ? static_cast<uint8_t>(previous) : first[previous];
    // A code not yet in the table is the previous string and its own first pixel.
    const uint8_t head = code < 256 ? static_cast<uint8_t>(code) : (code < nextFree ? first[code] : previousFirst);
    if (nextFree < 4096) {
      prefix[nextFree] = static_cast<uint16_t>(previous);
      suffix[nextFree] = head;
      first[nextFree] = previousFirst;
      ++nextFree;
      if (nextFree == (1u << width) && width < 12) ++width;
    }
    expand(code, decoded.Pixels);
    previous = static_cast<int>(code);
  }
  // Only the zero bits of the last byte may follow the end code.
  if ((bit + 7) / 8 != packed.size()) decoded.Fault = "bytes after the end code";
  return decoded;
}

Bytes Encode(const std::vector<Bytes>& rows, uint32_t width, bool interlace = false,
             const GifLossyCoding& lossy = {}) {
  std::vector<const uint8_t*> pointers;
  for (const Bytes& row : rows) pointers.push_back(row.data());
  Bytes data;
  WriteGifImageData(
      pointers, width, interlace,
      [&data](const uint8_t* bytes, size_t count) { data.insert(data.end(), bytes, bytes + count); }, lossy);
  return data;
}

std::vector<Bytes> OneColour(uint32_t width, uint32_t height, uint8_t index) {
  return std::vector<Bytes>(height, Bytes(width, index));
}

std::vector<Bytes> Noise(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> rows(height, Bytes(width));
  for (Bytes& row : rows)
    for (uint8_t& pixel : row) pixel = static_cast<uint8_t>(random());
  return rows;
}

Bytes Flatten(const std::vector<Bytes>& rows) {
  Bytes pixels;
  for (const Bytes& row : rows) pixels.insert(pixels.end(), row.begin(), row.end());
  return pixels;
}

// One colour: after the clear each code stands for a string one pixel longer
// than the last (0, then 258, 259, ...), all 9 bits wide while no code above
// 511 has been handed out.
TEST(GifCodeStreamTest, OneColourStartsWithTheClearAndGrowsItsStrings) {
  const DecodedStream decoded = Decode(Encode(OneColour(64, 64, 0), 64));
  ASSERT_EQ(decoded.Fault, "");
  // 4096 pixels: strings of 1, 2, ..., 90 pixels (4095) and a last one of 1.
  std::vector<ReadCode> expected{{256, 9}, {0, 9}};
  for (uint16_t code = 258; code <= 346; ++code) expected.push_back({code, 9});
  expected.push_back({0, 9});
  expected.push_back({257, 9});
  EXPECT_EQ(decoded.Codes, expected);
  EXPECT_EQ(decoded.Pixels, Bytes(4096, 0));
}

TEST(GifCodeStreamTest, CodesWidenOnlyAfterCode512IsHandedOut) {
  // 65536 pixels: strings of 1 to 361 pixels (65341), then one of 195.
  const DecodedStream decoded = Decode(Encode(OneColour(256, 256, 7), 256));
  ASSERT_EQ(decoded.Fault, "");
  std::vector<ReadCode> expected{{256, 9}, {7, 9}};
  for (uint16_t code = 258; code <= 617; ++code) expected.push_back({code, static_cast<uint16_t>(code < 512 ? 9 : 10)});
  expected.push_back({451, 10});
  expected.push_back({257, 10});
  EXPECT_EQ(decoded.Codes, expected);
  EXPECT_EQ(decoded.Pixels, Bytes(65536, 7));
}

// Noise hands out all 4096 codes several times over: each time the code
// after the one that made code 4095 is followed at once by a clear, read at
// 12 bits, and the codes fall back to 9 bits.
TEST(GifCodeStreamTest, NoiseFillsTheTableAndClearsIt) {
  const std::vector<Bytes> rows = Noise(320, 200, 1);
  const Bytes data = Encode(rows, 320);
  const DecodedStream decoded = Decode(data);
  ASSERT_EQ(decoded.Fault, "");
  EXPECT_EQ(decoded.Pixels, Flatten(rows));
  EXPECT_GE(decoded.ClearsWithFullTable, 10u);
  EXPECT_EQ(decoded.CodesAfterTableFilled, 0u);
  for (size_t i = 1; i + 1 < decoded.Codes.size(); ++i) {
    if (decoded.Codes[i].Code != 256) continue;
    EXPECT_EQ(decoded.Codes[i].Width, 12) << "clear at code " << i;
    EXPECT_EQ(decoded.Codes[i + 1].Width, 9) << "after the clear at code " << i;
  }

  ASSERT_GE(decoded.SubBlockLengths.size(), 2u);
  for (size_t i = 0; i + 1 < decoded.SubBlockLengths.size(); ++i) {
    const uint32_t length = decoded.SubBlockLengths[i];
    EXPECT_TRUE(length == 254 || length == 255) << "sub-block " << i << " has " << length << " bytes";
  }
}

TEST(GifCodeStreamTest, StreamEndingOnAByteBoundaryHasNoPartByte) {
  // 105 pixels of one colour: strings of 1 to 14 pixels, so 16 codes of 9
  // bits with the clear and the end code: 18 bytes exactly.
  const Bytes data = Encode(OneColour(15, 7, 3), 15);
  ASSERT_EQ(data.size(), 1u + 1u + 18u + 1u);
  EXPECT_EQ(data[1], 18);
  EXPECT_EQ(data.back(), 0);
  const DecodedStream decoded = Decode(data);
  EXPECT_EQ(decoded.Fault, "");
  EXPECT_EQ(decoded.Pixels, Bytes(105, 3));

  // One pixel more makes 17 codes, 153 bits: one bit in a 20th byte.
  const Bytes longer = Encode({Bytes(106, 3)}, 106);
  EXPECT_EQ(longer[1], 20);
}

TEST(GifCodeStreamTest, InterlacedRowsGoInTheFourPassOrder) {
  std::vector<Bytes> rows;
  for (uint8_t y = 0; y < 20; ++y) rows.push_back(Bytes(5, y));
  const DecodedStream decoded = Decode(Encode(rows, 5, true));
  ASSERT_EQ(decoded.Fault, "");
  Bytes expected;
  for (const uint8_t y : {0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19})
    expected.insert(expected.end(), 5, y);
  EXPECT_EQ(decoded.Pixels, expected);
}

TEST(GifCodeStreamTest, SmallPicturesAreWholeStreams) {
  const DecodedStream single = Decode(Encode({Bytes{42}}, 1));
  ASSERT_EQ(single.Fault, "");
  EXPECT_EQ(single.Codes, (std::vector<ReadCode>{{256, 9}, {42, 9}, {257, 9}}));
  EXPECT_EQ(single.Pixels, Bytes{42});
  // Interlacing a picture of fewer than 8 rows still visits every row once.
  const std::vector<Bytes> rows = Noise(3, 3, 5);
  const DecodedStream three = Decode(Encode(rows, 3, true));
  ASSERT_EQ(three.Fault, "");
  EXPECT_EQ(three.Pixels, Bytes({rows[0][0], rows[0][1], rows[0][2], rows[2][0], rows[2][1], rows[2][2], rows[1][0],
                                 rows[1][1], rows[1][2]}));
}

// Pixels in which no two neighbours repeat an earlier neighbour pair (the
// start of a de Bruijn sequence of pairs): every string is one pixel long.
Bytes NoPairTwice(size_t count) {
  Bytes sequence;
  // Lyndon words of length 1 or 2 over 256 symbols, in order.
  for (int a = 0; a < 256 && sequence.size() < count; ++a) {
    sequence.push_back(static_cast<uint8_t>(a));
    for (int b = a + 1; b < 256; ++b) {
      sequence.push_back(static_cast<uint8_t>(a));
      sequence.push_back(static_cast<uint8_t>(b));
    }
  }
  sequence.resize(count);
  return sequence;
}

// A decoder adds a string for the last code too, so when that string takes
// the last code of a width it reads the end code one bit wider. With 8445
// one-pixel strings the end code at the narrower width would end exactly on a
// byte boundary, and a decoder would run one bit short.
TEST(GifCodeStreamTest, EndCodeTakesTheWidthADecoderExpects) {
  const Bytes pixels = NoPairTwice(8445);
  const DecodedStream decoded = Decode(Encode({pixels}, 8445));
  ASSERT_EQ(decoded.Fault, "");
  EXPECT_EQ(decoded.Pixels, pixels);
  const std::vector<ReadCode>& codes = decoded.Codes;
  EXPECT_EQ(codes.back(), (ReadCode{257, 11}));
  EXPECT_EQ(codes[codes.size() - 2].Width, 10);
  size_t strings = 0;
  for (const ReadCode& code : codes) strings += code.Code != 256 && code.Code != 257;
  EXPECT_EQ(strings, 8445u);
}

// Every length of noise round-trips, and the held bits at the end never make
// a sub-block of more than 255 bytes: a stream whose last code leaves 256
// bytes held ends with sub-blocks of 255 and 1.
TEST(GifCodeStreamTest, EveryLengthDecodesAndSubBlocksStayBelow256) {
  uint32_t splitEnds = 0;
  for (uint32_t width = 1; width <= 2400; ++width) {
    const std::vector<Bytes> rows = Noise(width, 1, width);
    const DecodedStream decoded = Decode(Encode(rows, width));
    ASSERT_EQ(decoded.Fault, "") << "width " << width;
    ASSERT_EQ(decoded.Pixels, rows[0]) << "width " << width;
    const std::vector<uint32_t>& lengths = decoded.SubBlockLengths;
    if (lengths.size() >= 2 && lengths[lengths.size() - 2] == 255 && lengths.back() == 1) ++splitEnds;
  }
  EXPECT_GT(splitEnds, 0u);
}

// Lossy coding: a grey ramp palette (index i shows grey i, so neighbouring
// indices are near in colour) and a photo-like picture of a gradient, a
// wave and noise of a few levels, which exact coding cannot compress well.
GifColourTable GreyRamp() {
  GifColourTable colours{};
  for (size_t i = 0; i < 256; ++i) colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  return colours;
}

std::vector<Bytes> PhotoLike(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> rows(height, Bytes(width));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const double wave = 30.0 * std::sin(x / 13.0) * std::cos(y / 17.0);
      const int value = static_cast<int>(40 + (x + y) * 170.0 / (width + height) + wave) + static_cast<int>(random() % 9) - 4;
      rows[y][x] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
  }
  return rows;
}

// The rows in the order they are coded.
Bytes CodedOrder(const std::vector<Bytes>& rows, bool interlace) {
  if (!interlace) return Flatten(rows);
  Bytes pixels;
  for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (size_t y = first; y < rows.size(); y += step) pixels.insert(pixels.end(), rows[y].begin(), rows[y].end());
  return pixels;
}

TEST(GifLossyCodingTest, LevelZeroCodesEveryPixelAsItIs) {
  const GifColourTable colours = GreyRamp();
  for (const bool interlace : {false, true}) {
    for (const std::vector<Bytes>& rows : {PhotoLike(97, 61, 1), Noise(320, 200, 2), OneColour(50, 9, 4)}) {
      const uint32_t width = static_cast<uint32_t>(rows[0].size());
      EXPECT_EQ(Encode(rows, width, interlace, {0, &colours, 7}), Encode(rows, width, interlace));
    }
  }
}

// The rule's guarantees: the shown colour is at most twice the limit's
// distance from the exact one; the error carried leaves the picture's mean
// (sequential rows: what leaves at the edges, at most the limit's distance
// per edge pixel) and an interlaced row's mean (one pixel's error at most)
// nearly as they were.
TEST(GifLossyCodingTest, ShownColoursStayNearTheExactOnesAndKeepTheMean) {
  const GifColourTable colours = GreyRamp();
  const uint32_t width = 160;
  const uint32_t height = 120;
  const std::vector<Bytes> rows = PhotoLike(width, height, 3);
  for (const bool interlace : {false, true}) {
    const Bytes exact = CodedOrder(rows, interlace);
    const size_t exactSize = Encode(rows, width, interlace).size();
    size_t previousSize = exactSize;
    for (const uint16_t level : {10, 40, 80, 200}) {
      SCOPED_TRACE(testing::Message() << "level " << level << (interlace ? ", interlaced" : ""));
      const Bytes data = Encode(rows, width, interlace, {level, &colours, -1});
      const DecodedStream decoded = Decode(data);
      ASSERT_EQ(decoded.Fault, "");
      ASSERT_EQ(decoded.Pixels.size(), exact.size());
      EXPECT_LT(data.size(), previousSize);
      previousSize = data.size();

      // Grey i against grey j: a squared distance of 3 (i - j)^2.
      const double reach = std::sqrt(GifLossyLimit(level) / 3.0);
      int64_t worst = 0;
      int64_t total = 0;
      int64_t worstRow = 0;
      for (uint32_t y = 0; y < height; ++y) {
        int64_t row = 0;
        for (uint32_t x = 0; x < width; ++x) {
          const size_t at = size_t{y} * width + x;
          const int64_t error = int64_t{decoded.Pixels[at]} - exact[at];
          worst = std::max(worst, std::abs(error));
          row += error;
        }
        total += row;
        worstRow = std::max(worstRow, std::abs(row));
      }
      EXPECT_LE(worst, 2.0 * reach);
      EXPECT_GT(worst, 0);
      if (interlace) {
        EXPECT_LE(worstRow, reach);
      } else {
        EXPECT_LE(std::abs(total), reach * (width + height));
      }
    }
    EXPECT_LT(previousSize, exactSize * 3 / 4);
  }
}

// Index 100 shows the same grey as index 101, the likeliest replacement
// there is; as the exact-only index it is still never replaced nor taken
// in place of another pixel.
TEST(GifLossyCodingTest, TheExactOnlyIndexNeverChangesNorAppears) {
  GifColourTable colours = GreyRamp();
  colours[100] = colours[101];
  std::vector<Bytes> rows = PhotoLike(160, 120, 4);
  std::mt19937 random(5);
  for (Bytes& row : rows)
    for (uint8_t& pixel : row)
      if (random() % 8 == 0) pixel = 100;
  const Bytes exact = Flatten(rows);
  const auto changesOfIndex100 = [&](int16_t exactIndex) {
    const DecodedStream decoded = Decode(Encode(rows, 160, false, {80, &colours, exactIndex}));
    EXPECT_EQ(decoded.Fault, "");
    size_t changes = 0;
    for (size_t i = 0; i < exact.size() && i < decoded.Pixels.size(); ++i)
      changes += (exact[i] == 100) != (decoded.Pixels[i] == 100);
    return changes;
  };
  EXPECT_GT(changesOfIndex100(-1), 100u);
  EXPECT_EQ(changesOfIndex100(100), 0u);
}

}  // namespace
