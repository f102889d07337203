// MindImage RLE text: the worked 64 x 64 example, the 30-pair history, the
// line lengths and checksum, the size rule, and files decoded here by the
// format's reading rules.
#include "core/layers.h"
#include "output/mindimage_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "core/picture_buffer.h"
#include "output/still_writer_test_support.h"

namespace {

constexpr const char* kFirstLine = "Created with QOR";

std::string Text(uint32_t width, uint32_t height, const Bytes& levels) {
  MindImageCoder coder;
  StartMindImage(coder, width, height);
  std::string text;
  for (uint32_t y = 0; y < height; ++y) {
    AppendMindImageRow(coder, levels.data() + size_t{y} * width, width);
    text += coder.Text;
    coder.Text.clear();
  }
  FinishMindImage(coder);
  return text + coder.Text;
}

// The data characters: every line after the first, line ends left out.
std::string DataOf(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::string data;
  while (std::getline(lines, line)) data += line;
  return data;
}

// Sum of (character - 33) over the first line without its spaces and over
// the data before the checksum, modulo 64, plus 33.
char ExpectedChecksum(const std::string& data) {
  uint32_t sum = 0;
  for (const char c : std::string(kFirstLine))
    if (c != ' ') sum += uint32_t(c) - 33;
  for (size_t i = 0; i + 1 < data.size(); ++i) sum += uint32_t(uint8_t(data[i])) - 33;
  return static_cast<char>(sum % 64 + 33);
}

struct DecodedPicture {
  uint32_t Width = 0;
  uint32_t Height = 0;
  Bytes Levels;
  bool Sound = false;  // every token complete and the picture exactly full before the checksum
};

// The reading rules: a size character each, then literal pairs (value + 33,
// count + 32) or references ("a" the most recent of the last 30 pairs).
DecodedPicture Decode(const std::string& text) {
  const std::string data = DataOf(text);
  DecodedPicture picture;
  if (data.size() < 3) return picture;
  picture.Width = 512 / (uint8_t(data[0]) - 33);
  picture.Height = 512 / (uint8_t(data[1]) - 33);
  const size_t total = size_t{picture.Width} * picture.Height;
  std::deque<std::pair<uint8_t, uint8_t>> history;
  size_t at = 2;
  while (picture.Levels.size() < total && at + 1 < data.size()) {
    std::pair<uint8_t, uint8_t> pair;
    const uint8_t c = uint8_t(data[at++]);
    if (c < 'a') {
      pair = {uint8_t(c - 33), uint8_t(uint8_t(data[at++]) - 32)};
    } else {
      const size_t back = c - 96;
      if (back > history.size()) return picture;
      pair = history[history.size() - back];
    }
    history.push_back(pair);
    if (history.size() > 30) history.pop_front();
    picture.Levels.insert(picture.Levels.end(), pair.second, pair.first);
  }
  picture.Sound = picture.Levels.size() == total && at + 1 == data.size();
  return picture;
}

TEST(MindImageTextTest, OneGreyOf64By64IsFortyFourRuns) {
  const std::string text = Text(64, 64, Bytes(4096, 5));
  const std::string data = DataOf(text);
  // Size characters, (5, 94) written out, 42 references to it, (5, 54).
  const std::string expected = std::string("))") + char(38) + char(126) + std::string(42, 'a') + char(38) + char(86);
  ASSERT_EQ(data.size(), expected.size() + 1);
  EXPECT_EQ(data.substr(0, expected.size()), expected);
  EXPECT_EQ(data.back(), ExpectedChecksum(data));
  EXPECT_EQ(text, std::string(kFirstLine) + "\n" + data + "\n");
}

// Runs (v, 1) of 31 different values: once 30 more pairs have been written,
// the first pair is written out again instead of referred to.
TEST(MindImageTextTest, HistoryHoldsTheLast30Pairs) {
  for (const uint8_t distinct : {uint8_t{30}, uint8_t{31}}) {
    SCOPED_TRACE(testing::Message() << int(distinct) << " different pairs before the repeat");
    Bytes levels;
    for (uint8_t v = 1; v <= distinct; ++v) levels.push_back(v);
    levels.push_back(1);
    levels.resize(64 * 64, 0);
    const std::string data = DataOf(Text(64, 64, levels));
    const size_t repeat = 2 + 2 * size_t{distinct};
    if (distinct == 30) {
      EXPECT_EQ(data[repeat], 'a' + 29);  // the oldest pair still held
    } else {
      EXPECT_EQ(data.substr(repeat, 2), (std::string{char(1 + 33), char(1 + 32)}));
    }
  }
  // The same pair twice in a row (two runs of 94) is "a".
  Bytes levels(64 * 64, 0);
  std::fill(levels.begin(), levels.begin() + 188, 9);
  EXPECT_EQ(DataOf(Text(64, 64, levels)).substr(2, 3), (std::string{char(9 + 33), char(94 + 32), 'a'}));
}

TEST(MindImageTextTest, LinesHold75CharactersAndDecodeToThePicture) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const uint32_t width = seed == 1 ? 512 : 64;
    const uint32_t height = seed == 3 ? 256 : 128;
    // Short runs of few levels, so references and literals mix.
    Bytes levels = NoiseBytes(size_t{width} * height, seed);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(levels[i / 3 * 3] % (seed * 3));
    const std::string text = Text(width, height, levels);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, kFirstLine);
    size_t dataLines = 0;
    std::string last;
    while (std::getline(lines, line)) {
      ++dataLines;
      last = line;
      EXPECT_LE(line.size(), 75u);
      for (const char c : line) EXPECT_TRUE(c >= 33 && c <= 126) << int(c);
    }
    EXPECT_EQ(text.back(), '\n');
    const std::string data = DataOf(text);
    EXPECT_EQ(data.size(), (dataLines - 1) * 75 + last.size());
    EXPECT_EQ(data.back(), ExpectedChecksum(data));
    const DecodedPicture picture = Decode(text);
    EXPECT_TRUE(picture.Sound);
    EXPECT_EQ(picture.Width, width);
    EXPECT_EQ(picture.Height, height);
    EXPECT_EQ(picture.Levels, levels);
  }
}

// The checksum goes on a line of its own when the data fill their last line.
TEST(MindImageTextTest, ChecksumAfterAFullLineStartsANewOne) {
  bool found = false;
  for (uint32_t seed = 1; seed < 3000 && !found; ++seed) {
    Bytes levels = NoiseBytes(64 * 64, seed);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(levels[i / 8 * 8] % 5);
    const std::string text = Text(64, 64, levels);
    const std::string data = DataOf(text);
    if ((data.size() - 1) % 75 != 0) continue;
    found = true;
    EXPECT_EQ(text.substr(text.size() - 3), (std::string{'\n', data.back(), '\n'}));
    EXPECT_EQ(text.substr(text.size() - 4 - 75, 1), "\n");
    EXPECT_EQ(data.back(), ExpectedChecksum(data));
    EXPECT_TRUE(Decode(text).Sound);
  }
  EXPECT_TRUE(found);
}

class WriteMindImageTest : public StillWriterTest {
 protected:
  void SetUp() override {
    StillWriterTest::SetUp();
    JobSettings.OutputFormat = OutputFormatCode::Rle;
    JobSettings.BytesPerPixel = 1;
    JobSettings.PaletteKind = PaletteKindCode::Grey;
  }
};

TEST_F(WriteMindImageTest, FileDecodesToTheFramesLevels) {
  Bytes levels = NoiseBytes(128 * 64, 4);
  for (uint8_t& level : levels) level = static_cast<uint8_t>(level % 4 * 21);
  MakeFrame(128, 64, 1, levels);
  WriteMindImage(frame_, drawn_, 0, CurrentPictureNames());
  const DecodedPicture picture = Decode(ReadFileBytes(Path("FRAME.RLE")));
  EXPECT_TRUE(picture.Sound);
  EXPECT_EQ(picture.Width, 128u);
  EXPECT_EQ(picture.Height, 64u);
  EXPECT_EQ(picture.Levels, levels);
}

TEST_F(WriteMindImageTest, OtherSizesAreRefused) {
  MakeFrame(100, 64, 1, Bytes(6400, 0));
  EXPECT_EXIT(WriteMindImage(frame_, drawn_, 0, CurrentPictureNames()), testing::ExitedWithCode(1),
              testing::HasSubstr("ERROR: X and Y resolution must be 64, 128, 256, or 512."));
  EXPECT_FALSE(std::filesystem::exists(Path("FRAME.RLE")));
}

}  // namespace
