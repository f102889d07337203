#include "input/mind_image_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "input/reader_state.h"

namespace {

constexpr std::string_view kInvalidFile = "Invalid MindImage .RLE file.";

constexpr int kLineFeed = '\n';
constexpr int kCarriageReturn = '\r';   // ignored wherever it stands
constexpr int kSizeBase = 512;          // a size is 512 / (code - 33)
constexpr int kSizeCodeBase = 33;
constexpr int kSmallestSizeCode = '"';  // 512 wide or high
constexpr int kLargestSizeCode = ')';   // 64 wide or high
constexpr int kValueBase = '!';         // a literal's first character is grey level + 33
constexpr int kCountBase = ' ';         // its second character is the count + 32
constexpr int kFirstRepeat = 'a';       // 'a' repeats the last pair, 'b' the one before, ...
constexpr size_t kHistoryPairs = 30;
constexpr uint32_t kGreyLevels = 64;
constexpr uint8_t kGreyStep = 4;        // level i shows as 4i
constexpr uint8_t kOpaque = 255;

// The data characters after the first line, line breaks and carriage
// returns left out. -1 once the file is exhausted.
struct DataStream {
  bool PastFirstLine = false;
};

int NextByte() {
  if (InputBuffer.Position < InputBuffer.Fill) return InputBuffer.Block[InputBuffer.Position++];
  uint8_t byte = 0;
  return ReadBufferedUpTo(&byte, 1) == 1 ? byte : -1;
}

int NextData(DataStream& stream) {
  while (!stream.PastFirstLine) {
    const int byte = NextByte();
    if (byte < 0) return -1;
    stream.PastFirstLine = byte == kLineFeed;
  }
  for (;;) {
    const int byte = NextByte();
    if (byte != kLineFeed && byte != kCarriageReturn) return byte;
  }
}

int SizeOfCode(int code) {
  if (code < kSmallestSizeCode || code > kLargestSizeCode) FatalError(kInvalidFile);
  return kSizeBase / (code - kSizeCodeBase);
}

struct RunPair {
  uint8_t Value = 0;   // grey level
  int32_t Count = 0;   // pixels; 0 or less writes nothing
};

// The last pairs read, newest last; the oldest drops out when a 31st comes.
struct PairHistory {
  std::array<RunPair, kHistoryPairs> Pairs{};
  size_t Held = 0;
};

void Remember(PairHistory& history, RunPair pair) {
  if (history.Held == kHistoryPairs) {
    std::move(history.Pairs.begin() + 1, history.Pairs.end(), history.Pairs.begin());
    --history.Held;
  }
  history.Pairs[history.Held++] = pair;
}

// The next run, or false when the file is exhausted.
bool NextPair(DataStream& stream, PairHistory& history, RunPair& pair) {
  const int first = NextData(stream);
  if (first < 0) return false;
  if (first >= kFirstRepeat) {
    // A reference further back than the pairs read so far names no run.
    const size_t back = static_cast<size_t>(first - kFirstRepeat) + 1;
    if (back > history.Held) FatalError(kInvalidFile);
    pair = history.Pairs[history.Held - back];
  } else {
    // Only '!' to '`' are grey levels; anything below is no run at all.
    if (first < kValueBase) FatalError(kInvalidFile);
    const int second = NextData(stream);
    if (second < 0) return false;
    pair = {static_cast<uint8_t>(first - kValueBase), second - kCountBase};
  }
  Remember(history, pair);
  return true;
}

struct MindImageSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

MindImageSize ReadSizeCodes(DataStream& stream) {
  const int32_t width = SizeOfCode(NextData(stream));
  const int32_t height = SizeOfCode(NextData(stream));
  return {width, height};
}

}  // namespace

PictureRead ReadMindImage(const std::string& /*fileName*/, PictureBuffer& buffer, InputColours& palette) {
  for (uint32_t i = 0; i < kGreyLevels; ++i) {
    const uint8_t grey = static_cast<uint8_t>(kGreyStep * i);
    palette[i] = {grey, grey, grey, kOpaque};
  }
  DataStream stream;
  const MindImageSize size = ReadSizeCodes(stream);
  AllocPicture(buffer, static_cast<uint32_t>(size.Width), static_cast<uint32_t>(size.Height));

  // Runs go on from row to row; what is left after the last row is dropped,
  // and a file that ends early leaves the rest 0.
  PairHistory history;
  RunPair pair;
  int32_t x = 0;
  int32_t y = 0;
  while (y < size.Height && NextPair(stream, history, pair)) {
    int32_t left = pair.Count;
    while (left > 0 && y < size.Height) {
      const int32_t count = std::min(left, size.Width - x);
      std::memset(buffer.Rows[y] + x, pair.Value, static_cast<size_t>(count));
      left -= count;
      x += count;
      if (x == size.Width) {
        x = 0;
        ProgressUpdate(static_cast<uint32_t>(y), static_cast<uint32_t>(size.Height));
        ++y;
      }
    }
  }
  return {size.Width, size.Height, kLayoutIndexed};
}

PictureShape ReadMindImageSize(const std::string& /*fileName*/) {
  DataStream stream;
  const MindImageSize size = ReadSizeCodes(stream);
  return {size.Width, size.Height, true};
}
