/*
 * Turns a frame into lines of printable text: a fixed first line, two size characters, run-length
 * pairs of level and count, and a closing check character. One MindImageCoder carries the open
 * run, the recent pairs, the unfinished line and the checksum from call to call. StartMindImage
 * must therefore come first, then the rows from the top down, then FinishMindImage.
 */
#include "output/mindimage_writer.h"

#include <algorithm>
#include <string_view>

#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/still_file_name.h"
#include "output/still_output.h"

namespace {

constexpr std::string_view kFirstLine = "Created with QOR";
constexpr char kLineEnd = '\n';
constexpr uint8_t kCharacterBase = 33;  // '!': value 0, and what the checksum subtracts
constexpr uint8_t kCountBase = 32;      // ' ': count 0
constexpr char kFirstReference = 'a';   // the most recent pair
// Level 63 becomes character 96, just below 'a', so a reference can't be mistaken for a value.
constexpr uint8_t kLargestLevel = 63;
constexpr uint32_t kSizeNumerator = 512;  // a size character is 512 / side + 33
constexpr uint32_t kChecksumModulus = 64;

// A full line moves to Text only when another character arrives, so Line may be left exactly full.
// Line ends stay out of the checksum.
void Put(MindImageCoder& coder, char character) {
  if (coder.Line.size() == kMindImageLineLength) {
    coder.Text += coder.Line;
    coder.Text += kLineEnd;
    coder.Line.clear();
  }
  coder.Line += character;
  coder.Checksum += static_cast<uint8_t>(character) - kCharacterBase;
}

void Remember(MindImageCoder& coder, const MindImagePair& pair) {
  if (coder.PairCount == kRecentPairLimit) {
    std::copy(coder.RecentPairs.begin() + 1, coder.RecentPairs.end(), coder.RecentPairs.begin());
    --coder.PairCount;
  }
  // Repeated pairs are stored again, which keeps distances counted in pairs written: after A B A
  // the last A went out as "b", and a further A is "a".
  coder.RecentPairs[coder.PairCount++] = pair;
}

// A pair among the 30 most recent is written as its distance back, "a" for
// the most recent; any other as the value and count characters.
void EmitPair(MindImageCoder& coder, uint8_t value, uint8_t count) {
  for (uint32_t k = 1; k <= coder.PairCount; ++k) {
    const MindImagePair& recent = coder.RecentPairs[coder.PairCount - k];
    if (recent.Value == value && recent.Count == count) {
      Put(coder, static_cast<char>(kFirstReference + k - 1));
      Remember(coder, {value, count});
      return;
    }
  }
  Put(coder, static_cast<char>(value + kCharacterBase));
  Put(coder, static_cast<char>(count + kCountBase));
  Remember(coder, {value, count});
}

void CloseRun(MindImageCoder& coder) {
  uint32_t count = coder.RunCount;
  // A run longer than one count can hold is split; the second full piece equals the pair just
  // written and costs only an "a".
  for (; count >= kMindImageLongestRun; count -= kMindImageLongestRun)
    EmitPair(coder, coder.RunValue, kMindImageLongestRun);
  if (count > 0) EmitPair(coder, coder.RunValue, static_cast<uint8_t>(count));
  coder.RunCount = 0;
}

}  // namespace

bool IsMindImageSide(uint32_t side) { return side == 64 || side == 128 || side == 256 || side == 512; }

void StartMindImage(MindImageCoder& coder, uint32_t width, uint32_t height) {
  coder = MindImageCoder{};
  coder.Text = std::string(kFirstLine) + kLineEnd;
  // The first line bypasses Put, so its characters are summed here, without the spaces, which
  // would each count as -1.
  for (const char character : kFirstLine)
    if (character != ' ') coder.Checksum += static_cast<uint8_t>(character) - kCharacterBase;
  // Side 64 gives 8 + 33 = 41, ')', and side 512 gives 34, '"'. A side of 0 would divide by zero.
  Put(coder, static_cast<char>(kSizeNumerator / width + kCharacterBase));
  Put(coder, static_cast<char>(kSizeNumerator / height + kCharacterBase));
}

// The last run stays open when the row ends, so it can continue into the next row.
void AppendMindImageRow(MindImageCoder& coder, const uint8_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint8_t level = std::min(row[x], kLargestLevel);  // the text has room for 64 levels only
    if (coder.RunCount > 0 && level == coder.RunValue) {
      ++coder.RunCount;
      continue;
    }
    if (coder.RunCount > 0) CloseRun(coder);
    coder.RunValue = level;
    coder.RunCount = 1;
  }
}

void FinishMindImage(MindImageCoder& coder) {
  if (coder.RunCount > 0) CloseRun(coder);
  if (coder.Line.size() == kMindImageLineLength) {
    coder.Text += coder.Line;
    coder.Text += kLineEnd;
    coder.Line.clear();
  }
  // Appended directly because Put would add the check character to the sum it reports. A sum of
  // 130 leaves 2 and is written as '#'.
  coder.Line += static_cast<char>(coder.Checksum % kChecksumModulus + kCharacterBase);
  coder.Text += coder.Line;
  coder.Text += kLineEnd;
  coder.Line.clear();
}

void WriteMindImage(const PictureBuffer& frame, const DrawnRectangle&, uint32_t frameIndex, const FrameNames& names) {
  const uint32_t width = static_cast<uint32_t>(JobSettings.OutputWidth);
  const uint32_t height = static_cast<uint32_t>(JobSettings.OutputHeight);
  const std::string name = StillFileName("RLE", frameIndex, names);
  OpenOutputFile(name);
  if (!IsMindImageSide(width) || !IsMindImageSide(height))
    FatalError("X and Y resolution must be 64, 128, 256, or 512.");
  CheckStillFrame(frame, width, height, 1, "MindImage RLE");
  BeginSavingLine(name);

  MindImageCoder coder;
  StartMindImage(coder, width, height);
  for (uint32_t y = 0; y < height; ++y) {
    AppendMindImageRow(coder, frame.Rows[y], width);
    // Text holds only finished lines here; the partial one waits in the coder, so clearing Text
    // after each row loses nothing.
    OutputBlock(coder.Text.data(), coder.Text.size());
    coder.Text.clear();
  }
  FinishMindImage(coder);
  OutputBlock(coder.Text.data(), coder.Text.size());
  CloseOutputFile();
  EndSavingLine();
}
