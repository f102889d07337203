#include "colour/nearest_entry.h"

#include <algorithm>

namespace {

// Answer blocks stop being made here; a bin then searches its cell's list,
// which is slower but still exact.
constexpr size_t kAnswerPoolLimit = size_t{4} << 20;  // 65536 bins' answers
constexpr uint32_t kBinColours = 64;

struct Box {
  std::array<int32_t, 3> Low;   // red, green, blue; inclusive
  std::array<int32_t, 3> High;
};

Box CellBox(uint32_t cell) {
  constexpr uint32_t mask = (1u << kCellBits) - 1;
  constexpr int32_t width = 1 << (8 - kCellBits);
  const std::array<int32_t, 3> corner = {static_cast<int32_t>(cell >> (2 * kCellBits)) * width,
                                         static_cast<int32_t>((cell >> kCellBits) & mask) * width,
                                         static_cast<int32_t>(cell & mask) * width};
  return {corner, {corner[0] + width - 1, corner[1] + width - 1, corner[2] + width - 1}};
}

Box BinBox(uint32_t bin) {
  constexpr uint32_t mask = (1u << kHistogramBits) - 1;
  constexpr auto width = static_cast<int32_t>(kBinWidth);
  const std::array<int32_t, 3> corner = {static_cast<int32_t>(bin >> (2 * kHistogramBits)) * width,
                                         static_cast<int32_t>((bin >> kHistogramBits) & mask) * width,
                                         static_cast<int32_t>(bin & mask) * width};
  return {corner, {corner[0] + width - 1, corner[1] + width - 1, corner[2] + width - 1}};
}

int32_t LeastDistance(const Box& box, const std::array<uint8_t, 3>& entry) {
  int32_t sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int32_t value = entry[axis];
    int32_t gap = 0;
    if (value < box.Low[axis]) gap = box.Low[axis] - value;
    if (value > box.High[axis]) gap = value - box.High[axis];
    sum += gap * gap;
  }
  return sum;
}

int32_t GreatestDistance(const Box& box, const std::array<uint8_t, 3>& entry) {
  int32_t sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int32_t value = entry[axis];
    const int32_t gap = std::max(value - box.Low[axis], box.High[axis] - value);
    sum += gap * gap;
  }
  return sum;
}

// True when `other` beats `entry` at every point of the box (or ties where
// it has the lower index). The difference of the two squared distances is
// linear in the point, so its least value over the box lies at the corner
// picked axis by axis.
bool Outdone(const Box& box, uint32_t entry, uint32_t other) {
  const std::array<int32_t, 3> e = {CandidateRed(entry), CandidateGreen(entry), CandidateBlue(entry)};
  const std::array<int32_t, 3> o = {CandidateRed(other), CandidateGreen(other), CandidateBlue(other)};
  int32_t least = 0;  // |p - e|^2 - |p - o|^2 = |e|^2 - |o|^2 - 2 p.(e - o)
  for (int axis = 0; axis < 3; ++axis) {
    const int32_t step = e[axis] - o[axis];
    const int32_t corner = step > 0 ? box.High[axis] : box.Low[axis];
    least += e[axis] * e[axis] - o[axis] * o[axis] - 2 * corner * step;
  }
  return least > 0 || (least == 0 && CandidateIndex(other) < CandidateIndex(entry));
}

// The entries out of `from` that can be nearest somewhere in the box, added
// to `pool`; gives the packed place (without the pool flag). The entry whose
// greatest distance to the box is least (the first such) always stays, and
// rules out every entry farther than that everywhere or outdone by it.
uint32_t ListCandidates(const NearestEntryTable& table, const Box& box, std::span<const uint32_t> from,
                        std::vector<uint32_t>& pool) {
  std::array<int32_t, 256> least;
  int32_t bound = 0x7FFFFFFF;
  size_t closest = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    const std::array<uint8_t, 3>& entry = table.Entries[CandidateIndex(from[i])];
    least[i] = LeastDistance(box, entry);
    const int32_t greatest = GreatestDistance(box, entry);
    if (greatest < bound) {
      bound = greatest;
      closest = i;
    }
  }
  const auto offset = static_cast<uint32_t>(pool.size());
  for (size_t i = 0; i < from.size(); ++i)
    if (i == closest || (least[i] <= bound && !Outdone(box, from[i], from[closest]))) pool.push_back(from[i]);
  const auto length = static_cast<uint32_t>(pool.size()) - offset;
  return offset << 8 | (length - 1);
}

}  // namespace

void StartNearestTable(NearestEntryTable& table, std::span<const std::array<uint8_t, 3>> entries, bool forMapping) {
  table.EntryCount = static_cast<int32_t>(std::min<size_t>(entries.size(), table.Entries.size()));
  for (int32_t index = 0; index < table.EntryCount; ++index) {
    table.Entries[index] = entries[index];
    const auto earlier = entries.begin() + index;
    table.Repeated[index] = std::find(entries.begin(), earlier, entries[index]) != earlier;
  }
  table.CellLists.assign(kCellCount, kListNotMade);
  table.CellPool.clear();
  table.AnswerPool.clear();
  if (forMapping) {
    table.BinLists.assign(kHistogramBinCount, kListNotMade);
    table.AnswerPool.reserve(kAnswerPoolLimit);  // pages are taken only as blocks are made
  }
  else
    std::vector<uint32_t>().swap(table.BinLists);
}

void ReleaseNearestTable(NearestEntryTable& table) {
  std::vector<uint32_t>().swap(table.CellLists);
  std::vector<uint32_t>().swap(table.BinLists);
  std::vector<uint32_t>().swap(table.CellPool);
  std::vector<uint8_t>().swap(table.AnswerPool);
  std::vector<uint32_t>().swap(table.Scratch);
  table.EntryCount = 0;
}

std::span<const uint32_t> CellCandidates(NearestEntryTable& table, uint32_t cell) {
  uint32_t list = table.CellLists[cell];
  if (list == kListNotMade) {
    std::array<uint32_t, 256> all;
    size_t count = 0;
    for (int32_t index = 0; index < table.EntryCount; ++index)
      if (!table.Repeated[index]) all[count++] = Candidate(static_cast<uint8_t>(index), table.Entries[index]);
    list = ListCandidates(table, CellBox(cell), {all.data(), count}, table.CellPool);
    table.CellLists[cell] = list;
  }
  return {table.CellPool.data() + (list >> 8), (list & 0xFF) + 1};
}

// A bin lies inside one cell, so its candidates are among the cell's; its
// 64 colours each find theirs among the bin's few.
uint32_t MakeBinAnswer(NearestEntryTable& table, uint32_t bin) {
  const std::span<const uint32_t> cell = CellCandidates(table, CellOfBin(bin));
  uint32_t answer;
  if (cell.size() == 1) {
    answer = CandidateIndex(cell[0]);
  } else if (table.AnswerPool.size() + kBinColours > kAnswerPoolLimit) {
    answer = kSearchCell | static_cast<uint32_t>(cell.data() - table.CellPool.data()) << 8 |
             static_cast<uint32_t>(cell.size() - 1);
  } else {
    table.Scratch.clear();
    ListCandidates(table, BinBox(bin), cell, table.Scratch);
    if (table.Scratch.size() == 1) {
      answer = CandidateIndex(table.Scratch[0]);
    } else {
      const auto offset = static_cast<uint32_t>(table.AnswerPool.size());
      table.AnswerPool.resize(offset + kBinColours);
      const Box box = BinBox(bin);
      for (uint32_t place = 0; place < kBinColours; ++place) {  // red, green, blue low bits, red highest
        const int32_t red = box.Low[0] + static_cast<int32_t>(place >> 4);
        const int32_t green = box.Low[1] + static_cast<int32_t>(place >> 2 & 3);
        const int32_t blue = box.Low[2] + static_cast<int32_t>(place & 3);
        uint32_t best = table.Scratch[0];
        int32_t bestDistance = 0x7FFFFFFF;
        for (const uint32_t c : table.Scratch) {
          const int32_t dr = red - CandidateRed(c);
          const int32_t dg = green - CandidateGreen(c);
          const int32_t db = blue - CandidateBlue(c);
          const int32_t distance = dr * dr + dg * dg + db * db;
          if (distance < bestDistance) {  // candidates come in index order: the lowest index among equals
            bestDistance = distance;
            best = c;
          }
        }
        table.AnswerPool[offset + place] = CandidateIndex(best);
      }
      answer = kAnswerBlock | offset;
    }
  }
  table.BinLists[bin] = answer;
  return answer;
}
