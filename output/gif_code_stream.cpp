#include "output/gif_code_stream.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr uint16_t kFirstFreeCode = 258;
constexpr uint16_t kLargestCode = 4095;  // 12 bits
constexpr uint16_t kStartWidth = 9;
constexpr uint16_t kLargestWidth = 12;
constexpr uint32_t kSubBlockDueBits = 2032;  // 254 whole bytes held: they leave as a sub-block

// Interlaced rows: the first row and the step of each of the four passes.
struct InterlacePass {
  uint32_t First;
  uint32_t Step;
};
constexpr InterlacePass kInterlacePasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr InterlacePass kSequentialPass[] = {{0, 1}};

struct GifCoder {
  // The open hash table of strings: the key is prefix code x 256 + suffix
  // pixel; a code of 0 marks an empty slot (no string ever gets code 0).
  std::vector<uint32_t> Keys;
  std::vector<uint16_t> Codes;
  uint16_t CodeWidth = kStartWidth;
  uint16_t NextCode = kFirstFreeCode;
  uint16_t WidthLimit = 1u << kStartWidth;
  uint16_t Prefix = 0;  // the string matched so far
  // Whole bytes wait behind a length byte at [0], so a sub-block leaves in
  // one piece; the bits of the partly filled byte wait in Pending.
  std::array<uint8_t, 1 + kGifMaxSubBlock + 1> Block{};
  uint32_t HeldBytes = 0;
  uint32_t Pending = 0;
  uint32_t PendingBits = 0;
  const GifDataSink* Sink = nullptr;
};

void ResetTable(GifCoder& coder) {
  coder.CodeWidth = kStartWidth;
  coder.NextCode = kFirstFreeCode;
  coder.WidthLimit = 1u << kStartWidth;
  std::fill(coder.Codes.begin(), coder.Codes.end(), uint16_t{0});
}

// Held bytes leave in sub-blocks of at most 255 bytes.
void WriteHeldBytes(GifCoder& coder) {
  uint32_t start = 0;
  while (start < coder.HeldBytes) {
    const uint32_t count = std::min(coder.HeldBytes - start, kGifMaxSubBlock);
    if (start == 0) {
      coder.Block[0] = static_cast<uint8_t>(count);
      (*coder.Sink)(coder.Block.data(), count + 1);
    } else {
      const uint8_t length = static_cast<uint8_t>(count);
      (*coder.Sink)(&length, 1);
      (*coder.Sink)(coder.Block.data() + 1 + start, count);
    }
    start += count;
  }
  coder.HeldBytes = 0;
}

void EmitCode(GifCoder& coder, uint16_t code) {
  if (coder.HeldBytes * 8 + coder.PendingBits >= kSubBlockDueBits) WriteHeldBytes(coder);
  coder.Pending |= uint32_t{code} << coder.PendingBits;
  coder.PendingBits += coder.CodeWidth;
  while (coder.PendingBits >= 8) {
    coder.Block[1 + coder.HeldBytes++] = static_cast<uint8_t>(coder.Pending);
    coder.Pending >>= 8;
    coder.PendingBits -= 8;
  }
}

// The string (prefix, pixel) is new: the prefix's code goes out and the
// string gets the next free code. The width grows once the code just handed
// out reaches the limit, so the codes after it need the wider width, which
// is when a decoder, one string behind, widens too. With all 4096 codes
// handed out the next code is followed by a clear code.
void AddString(GifCoder& coder, uint32_t slot, bool slotFree, uint32_t key) {
  EmitCode(coder, coder.Prefix);
  const uint16_t assigned = coder.NextCode;
  if (coder.NextCode <= kLargestCode) {
    if (slotFree) {
      coder.Keys[slot] = key;
      coder.Codes[slot] = coder.NextCode;
    }
    ++coder.NextCode;
  }
  if (assigned == coder.WidthLimit) {
    if (coder.CodeWidth == kLargestWidth) {
      EmitCode(coder, kGifClearCode);
      ResetTable(coder);
    } else {
      ++coder.CodeWidth;
      coder.WidthLimit = static_cast<uint16_t>(coder.WidthLimit * 2);
    }
  }
}

// Feeds the pixels of one row. The probes visit h, h + 1, h + 4, h + 9, ...
// modulo the table size. A prime size lets them reach half the slots; should
// all of those be taken the string is coded without being stored, which costs
// only compression.
void FeedRow(GifCoder& coder, const uint8_t* row, uint32_t from, uint32_t width) {
  uint32_t* keys = coder.Keys.data();
  const uint16_t* codes = coder.Codes.data();
  for (uint32_t x = from; x < width; ++x) {
    const uint32_t pixel = row[x];
    const uint32_t key = (uint32_t{coder.Prefix} << 8) | pixel;
    uint32_t slot = ((pixel << 5) ^ coder.Prefix) % kGifCodeTableSlots;
    uint32_t step = 1;
    bool found = false;
    uint32_t probes = 0;
    while (codes[slot] != 0 && probes < kGifCodeTableSlots) {
      if (keys[slot] == key) {
        found = true;
        break;
      }
      slot += step;
      step += 2;
      if (step >= kGifCodeTableSlots) step -= kGifCodeTableSlots;
      if (slot >= kGifCodeTableSlots) slot -= kGifCodeTableSlots;
      ++probes;
    }
    if (found) {
      coder.Prefix = codes[slot];
      continue;
    }
    AddString(coder, slot, codes[slot] == 0, key);
    coder.Prefix = static_cast<uint16_t>(pixel);
  }
}

}  // namespace

void WriteGifImageData(std::span<const uint8_t* const> rows, uint32_t width, bool interlace,
                       const GifDataSink& sink) {
  GifCoder coder;
  coder.Keys.assign(kGifCodeTableSlots, 0);
  coder.Codes.assign(kGifCodeTableSlots, 0);
  coder.Sink = &sink;
  const uint8_t minimumCodeSize = kGifMinimumCodeSize;
  sink(&minimumCodeSize, 1);

  ResetTable(coder);
  EmitCode(coder, kGifClearCode);
  const uint32_t height = static_cast<uint32_t>(rows.size());
  if (width > 0 && height > 0) {
    // The very first pixel starts the first string.
    coder.Prefix = rows[0][0];
    bool first = true;
    const std::span<const InterlacePass> passes =
        interlace ? std::span<const InterlacePass>(kInterlacePasses) : std::span<const InterlacePass>(kSequentialPass);
    for (const InterlacePass& pass : passes) {
      for (uint32_t y = pass.First; y < height; y += pass.Step) {
        FeedRow(coder, rows[y], first ? 1 : 0, width);
        first = false;
      }
    }
    EmitCode(coder, coder.Prefix);
    // A decoder adds a string for this last code too and may widen for the
    // end code; it is written at that width, so no decoder runs short of bits.
    if (coder.NextCode == coder.WidthLimit && coder.CodeWidth < kLargestWidth) ++coder.CodeWidth;
  }
  EmitCode(coder, kGifEndCode);

  // The last partly filled byte; a stream that ends on a byte boundary has none.
  if (coder.PendingBits > 0) {
    coder.Block[1 + coder.HeldBytes++] = static_cast<uint8_t>(coder.Pending);
    coder.PendingBits = 0;
  }
  WriteHeldBytes(coder);
  const uint8_t terminator = 0;
  sink(&terminator, 1);
}
