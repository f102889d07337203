#include "output/gif_code_stream.h"

#include <algorithm>
#include <array>
#include <memory>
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

using ColourError = std::array<int32_t, 3>;  // red, green, blue

// The strings of the table as lists of children, so lossy coding can try the
// strings that extend the current one; code 0 ends a list (no string has it).
struct LossyTables {
  std::array<uint16_t, kLargestCode + 1> FirstChild{};
  std::array<uint16_t, kLargestCode + 1> NextSibling{};
  std::array<uint8_t, kLargestCode + 1> Suffix{};
  std::array<ColourError, 256> Colours{};  // in 1/16 units
  int32_t Limit = 0;
  int32_t ExactIndex = -1;
  // The errors the row being coded receives from the one above and those it
  // passes to the next, one entry to either side to spare the edge tests.
  // Interlaced rows are not neighbours: they pass nothing down.
  bool CarryDown = true;
  std::vector<ColourError> Incoming;
  std::vector<ColourError> Outgoing;
};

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
  LossyTables* Lossy = nullptr;  // null when every pixel is coded exactly
};

void ResetTable(GifCoder& coder) {
  coder.CodeWidth = kStartWidth;
  coder.NextCode = kFirstFreeCode;
  coder.WidthLimit = 1u << kStartWidth;
  std::fill(coder.Codes.begin(), coder.Codes.end(), uint16_t{0});
  if (coder.Lossy) coder.Lossy->FirstChild.fill(0);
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
    // The decoder knows every code handed out, stored in the hash table or not.
    if (coder.Lossy) {
      LossyTables& tables = *coder.Lossy;
      tables.Suffix[assigned] = static_cast<uint8_t>(key);
      tables.NextSibling[assigned] = tables.FirstChild[coder.Prefix];
      tables.FirstChild[coder.Prefix] = assigned;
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

// Looks up the string (Prefix, pixel). The probes visit h, h + 1, h + 4,
// h + 9, ... modulo the table size. A prime size lets them reach half the
// slots; should all of those be taken the string is coded without being
// stored, which costs only compression. `slot` ends at the string's slot or
// at the slot where it would go.
inline bool FindString(const GifCoder& coder, uint32_t pixel, uint32_t key, uint32_t& slot) {
  const uint32_t* keys = coder.Keys.data();
  const uint16_t* codes = coder.Codes.data();
  slot = ((pixel << 5) ^ coder.Prefix) % kGifCodeTableSlots;
  uint32_t step = 1;
  uint32_t probes = 0;
  while (codes[slot] != 0 && probes < kGifCodeTableSlots) {
    if (keys[slot] == key) return true;
    slot += step;
    step += 2;
    if (step >= kGifCodeTableSlots) step -= kGifCodeTableSlots;
    if (slot >= kGifCodeTableSlots) slot -= kGifCodeTableSlots;
    ++probes;
  }
  return false;
}

// Feeds the pixels of one row.
void FeedRow(GifCoder& coder, const uint8_t* row, uint32_t from, uint32_t width) {
  for (uint32_t x = from; x < width; ++x) {
    const uint32_t pixel = row[x];
    const uint32_t key = (uint32_t{coder.Prefix} << 8) | pixel;
    uint32_t slot = 0;
    if (FindString(coder, pixel, key, slot)) {
      coder.Prefix = coder.Codes[slot];
      continue;
    }
    AddString(coder, slot, coder.Codes[slot] == 0, key);
    coder.Prefix = static_cast<uint16_t>(pixel);
  }
}

inline int32_t Distance(const ColourError& a, const ColourError& b) {
  const int32_t dr = a[0] - b[0];
  const int32_t dg = a[1] - b[1];
  const int32_t db = a[2] - b[2];
  return dr * dr + dg * dg + db * db;
}

// The child of `prefix` nearest to `meant` within `limit`, never one ending
// in the exact-only index; 0 when there is none.
inline uint16_t NearestChild(const LossyTables& tables, uint16_t prefix, const ColourError& meant, int32_t limit) {
  uint16_t best = 0;
  int32_t bestDistance = limit + 1;
  for (uint16_t child = tables.FirstChild[prefix]; child != 0; child = tables.NextSibling[child]) {
    const uint32_t suffix = tables.Suffix[child];
    if (static_cast<int32_t>(suffix) == tables.ExactIndex) continue;
    const int32_t distance = Distance(meant, tables.Colours[suffix]);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = child;
    }
  }
  return best;
}

// Feeds one row with lossy coding (see GifLossyCoding). The children are
// searched only when the exact pixel ends the string, so the search runs
// once per code, not once per pixel. Errors are kept in 1/16 units and
// spread as Floyd-Steinberg diffusion does: 7/16 to the next pixel, 3/16,
// 5/16 and 1/16 to the three below (the whole error to the next pixel in an
// interlaced row).
void FeedRowLossy(GifCoder& coder, const uint8_t* row, uint32_t from, uint32_t width) {
  LossyTables& tables = *coder.Lossy;
  if (tables.CarryDown) std::swap(tables.Incoming, tables.Outgoing);
  std::fill(tables.Outgoing.begin(), tables.Outgoing.end(), ColourError{});
  // Entry x + 1 belongs to pixel x.
  const ColourError* incoming = tables.Incoming.data();
  ColourError* outgoing = tables.Outgoing.data();
  const int32_t limit = tables.Limit * 256;
  // Along an interlaced row the next pixel takes the whole error.
  const int32_t rightShare = tables.CarryDown ? 7 : 16;
  ColourError right{};  // the next pixel's share of the error, in 1/256 units
  for (uint32_t x = from; x < width; ++x) {
    const uint32_t pixel = row[x];
    const bool exactOnly = static_cast<int32_t>(pixel) == tables.ExactIndex;
    const ColourError& exact = tables.Colours[pixel];
    ColourError meant = exact;
    if (!exactOnly)
      for (size_t channel = 0; channel < 3; ++channel) meant[channel] += (right[channel] + incoming[x + 1][channel]) / 16;
    uint32_t shown = pixel;
    const uint32_t key = (uint32_t{coder.Prefix} << 8) | pixel;
    uint32_t slot = 0;
    if (FindString(coder, pixel, key, slot)) {
      coder.Prefix = coder.Codes[slot];
    } else {
      const uint16_t best = exactOnly ? 0 : NearestChild(tables, coder.Prefix, meant, limit);
      if (best != 0) {
        shown = tables.Suffix[best];
        coder.Prefix = best;
      } else {
        AddString(coder, slot, coder.Codes[slot] == 0, key);
        coder.Prefix = static_cast<uint16_t>(pixel);
      }
    }
    const ColourError& colour = tables.Colours[shown];
    for (size_t channel = 0; channel < 3; ++channel) {
      const int32_t error = meant[channel] - colour[channel];
      right[channel] = rightShare * error;
      outgoing[x][channel] += 3 * error;
      outgoing[x + 1][channel] += 5 * error;
      outgoing[x + 2][channel] += error;
    }
  }
}

void PrepareLossyTables(const GifLossyCoding& lossy, uint32_t width, bool interlace, LossyTables& tables) {
  for (size_t i = 0; i < 256; ++i)
    for (size_t channel = 0; channel < 3; ++channel) tables.Colours[i][channel] = 16 * (*lossy.Colours)[i][channel];
  tables.Limit = static_cast<int32_t>(GifLossyLimit(lossy.Level));
  tables.ExactIndex = lossy.ExactIndex;
  tables.CarryDown = !interlace;
  tables.Incoming.assign(size_t{width} + 2, ColourError{});
  tables.Outgoing.assign(size_t{width} + 2, ColourError{});
}

}  // namespace

uint32_t GifLossyLimit(uint16_t level) {
  // Level 80 allows a distance of 17.9: the strongest that keeps dithered
  // pictures within about 2 dB after a slight blur.
  const uint32_t capped = std::min(level, kGifLargestLossyLevel);
  return capped * capped / 20;
}

void WriteGifImageData(std::span<const uint8_t* const> rows, uint32_t width, bool interlace,
                       const GifDataSink& sink, const GifLossyCoding& lossy) {
  GifCoder coder;
  coder.Keys.assign(kGifCodeTableSlots, 0);
  coder.Codes.assign(kGifCodeTableSlots, 0);
  coder.Sink = &sink;
  std::unique_ptr<LossyTables> lossyTables;
  if (lossy.Level > 0 && lossy.Colours != nullptr) {
    lossyTables = std::make_unique<LossyTables>();
    PrepareLossyTables(lossy, width, interlace, *lossyTables);
    coder.Lossy = lossyTables.get();
  }
  const auto feedRow = coder.Lossy ? FeedRowLossy : FeedRow;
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
        feedRow(coder, rows[y], first ? 1 : 0, width);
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
