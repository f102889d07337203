#include "output/flic/packet_builder.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Coder { ByteRun, PixelRun, LineDelta, WordDelta, PixelDelta };

// A piece of a row, counted in units (a byte, a word or a pixel).
struct Segment {
  uint32_t Skip = 0;       // unchanged units in front of the piece (deltas)
  bool IsRun = false;      // one repeated unit, else a literal
  uint32_t Length = 0;     // units covered
  uint32_t Start = 0;      // first unit; for a run, the unit that is repeated
  uint32_t SkipStart = 0;  // first unchanged unit of the skip
};

// n is a signed byte: no packet covers more than 127 units.
constexpr uint32_t kMaxPacketUnits = 127;
// BYTE_RUN and LINE_DELTA keep a row's packet count in one byte.
constexpr uint32_t kMaxRowPackets = 255;
// A LINE_DELTA row of one changed byte needs 3 bytes, one more than twice the
// row; every other row of every chunk type fits in twice its bytes.
constexpr uint32_t kLineBufferMargin = 16;

template <Coder Kind, uint32_t UnitBytes>
struct RowState {
  const uint8_t* Row;  // the current row; units are UnitBytes bytes
  LineBuffer& Line;
  Segment Pending{};  // next to be written
  Segment Current{};  // still growing
};

void PutByte(LineBuffer& line, uint8_t value) { line.Bytes[line.Count++] = value; }

void PutBytes(LineBuffer& line, const uint8_t* source, uint32_t count) {
  std::memcpy(line.Bytes.data() + line.Count, source, count);
  line.Count += count;
}

uint8_t Negated(uint32_t count) { return static_cast<uint8_t>(-static_cast<int32_t>(count)); }

constexpr bool IsWholePicture(Coder kind) { return kind == Coder::ByteRun || kind == Coder::PixelRun; }

// The delta chunks count a skip in one byte: WORD_DELTA in bytes, always
// even, so at most 127 words; the others at most 255 units.
template <Coder Kind>
constexpr uint32_t kSkipLimit = Kind == Coder::WordDelta ? 127 : 255;
template <Coder Kind>
constexpr uint32_t kSkipByteScale = Kind == Coder::WordDelta ? 2 : 1;

// A skip longer than the skip byte holds is passed with filler packets: each
// skips the most it can and rewrites the next unchanged unit with its own value.
template <Coder Kind, uint32_t UnitBytes>
void EmitLongSkip(RowState<Kind, UnitBytes>& state) {
  Segment& pending = state.Pending;
  constexpr uint32_t limit = kSkipLimit<Kind>;
  while (pending.Skip > limit) {
    PutByte(state.Line, static_cast<uint8_t>(limit * kSkipByteScale<Kind>));
    PutByte(state.Line, 1);
    PutBytes(state.Line, state.Row + (pending.SkipStart + limit) * UnitBytes, UnitBytes);
    pending.Skip -= limit + 1;
    pending.SkipStart += limit + 1;
    ++state.Line.Packets;
  }
}

// Writes the pending segment into the line as packets of at most 127 units.
// The whole-picture chunks have no skip byte and count literals negative;
// the deltas put the skip in front of the first packet and count runs
// negative. A literal packet carries its units, a run packet one unit.
template <Coder Kind, uint32_t UnitBytes>
void EmitPending(RowState<Kind, UnitBytes>& state) {
  Segment& pending = state.Pending;
  LineBuffer& line = state.Line;
  constexpr bool kHasSkip = !IsWholePicture(Kind);
  if constexpr (kHasSkip) EmitLongSkip(state);
  const bool negativeCount = pending.IsRun != IsWholePicture(Kind);
  do {
    const uint32_t count = std::min(pending.Length, kMaxPacketUnits);
    if constexpr (kHasSkip) {
      PutByte(line, static_cast<uint8_t>(pending.Skip * kSkipByteScale<Kind>));
      pending.Skip = 0;
    }
    PutByte(line, negativeCount ? Negated(count) : static_cast<uint8_t>(count));
    PutBytes(line, state.Row + pending.Start * UnitBytes, (pending.IsRun ? 1 : count) * UnitBytes);
    if (!pending.IsRun) pending.Start += count;
    pending.Length -= count;
    ++line.Packets;
  } while (pending.Length > 0);
}

template <Coder Kind, uint32_t UnitBytes>
void EmitAndMoveOn(RowState<Kind, UnitBytes>& state) {
  EmitPending(state);
  state.Pending = state.Current;
}

template <Coder Kind, uint32_t UnitBytes>
bool SameUnitAtStarts(const RowState<Kind, UnitBytes>& state) {
  return UnitsEqual<UnitBytes>(state.Row + state.Current.Start * UnitBytes, state.Row + state.Pending.Start * UnitBytes);
}

// The current run has ended: within a row (closing = false) or at the end of
// a changed stretch or row (closing = true). Merging changes only the pending
// segment. The thresholds weigh bytes: a packet costs a count byte (and a skip
// byte in the deltas) on top of its data, and where merging costs no more
// bytes it wins, since it saves a packet and keeps the literal open.
template <Coder Kind, uint32_t UnitBytes>
void RunEnded(RowState<Kind, UnitBytes>& state, bool closing) {
  Segment& pending = state.Pending;
  const Segment& current = state.Current;
  if constexpr (Kind == Coder::ByteRun) {
    // A lone unit before a run of its own value lengthens the run for free.
    if (pending.Length == 1 && SameUnitAtStarts(state)) {
      pending.Length += current.Length;
      pending.IsRun = true;
    } else if (!pending.IsRun && current.Length == 2) {
      // 2 bytes either way: as a run packet (count, byte) or as literal data.
      pending.Length += 2;
    } else {
      EmitAndMoveOn(state);
    }
  } else if constexpr (Kind == Coder::PixelRun) {
    if (pending.Length == 1 && SameUnitAtStarts(state)) {
      pending.Length += current.Length;
      pending.IsRun = true;
    } else if (closing && UnitBytes == 2 && !pending.IsRun && current.Length == 2) {
      // A row that ends in a 2-pixel run of 15-bit pixels ends in one
      // literal: a byte more than a run packet, one packet fewer. Within a
      // row a run packet (1 + B bytes) always beats 2 literal pixels (2 B).
      pending.Length += 2;
    } else {
      EmitAndMoveOn(state);
    }
  } else if constexpr (Kind == Coder::LineDelta) {
    if (!closing && pending.Length == 1 && current.Skip == 0 && SameUnitAtStarts(state)) {
      pending.Length += current.Length;
      pending.IsRun = true;
    } else if (!pending.IsRun && current.Skip + current.Length < 4) {
      // A run packet costs 3 bytes (skip, count, byte); taking the skipped
      // and repeated bytes into the literal costs at most as many.
      pending.Length += current.Skip + current.Length;
    } else if (pending.IsRun && pending.Length == 2 && current.Skip == 0 && current.Length == 2) {
      // Two 2-byte run packets (3 + 3 bytes) cost as much as one literal of 4.
      pending.IsRun = false;
      pending.Length = 4;
    } else {
      EmitAndMoveOn(state);
    }
  } else {
    // A 2-word run packet (skip, count, word) costs 4 bytes, as 2 literal words do.
    if (!pending.IsRun && current.Skip == 0 && current.Length == 2) {
      pending.Length += 2;
    } else {
      EmitAndMoveOn(state);
    }
  }
}

// The current literal has ended (shortened first when a run began inside it).
template <Coder Kind, uint32_t UnitBytes>
void LiteralEnded(RowState<Kind, UnitBytes>& state) {
  Segment& pending = state.Pending;
  const Segment& current = state.Current;
  if constexpr (Kind == Coder::ByteRun) {
    // Literals join, saving a count byte; a 2-byte run (a 2-byte packet) adds
    // no more as literal data.
    if (!pending.IsRun || pending.Length == 2) {
      pending.IsRun = false;
      pending.Length += current.Length;
    } else {
      EmitAndMoveOn(state);
    }
  } else if constexpr (Kind == Coder::PixelRun) {
    if (!pending.IsRun) {
      pending.Length += current.Length;
    } else {
      EmitAndMoveOn(state);
    }
  } else if constexpr (Kind == Coder::LineDelta) {
    // Rewriting up to 2 unchanged bytes costs no more than the skip and count
    // bytes of a new packet.
    if (!pending.IsRun && current.Skip < 3) {
      pending.Length += current.Skip + current.Length;
    } else if (pending.IsRun && pending.Length == 2 && current.Skip + current.Length < 4) {
      // A 2-byte run packet costs 3 bytes; as literal data in front of a short
      // literal it saves that literal's packet.
      pending.IsRun = false;
      pending.Length += current.Skip + current.Length;
    } else {
      EmitAndMoveOn(state);
    }
  } else {
    // For words, a 2-word run packet and a skip of one word cost what their
    // data costs inside a literal (4 and 2 bytes), and save a packet.
    if (pending.IsRun && pending.Length == 2 && current.Skip == 0) {
      pending.IsRun = false;
      pending.Length += current.Length;
    } else if (!pending.IsRun && current.Skip < 2) {
      pending.Length += current.Length + current.Skip;
    } else {
      EmitAndMoveOn(state);
    }
  }
}

// One unit enters the current segment.
template <Coder Kind, uint32_t UnitBytes>
inline void StepUnit(RowState<Kind, UnitBytes>& state, uint32_t unit) {
  Segment& current = state.Current;
  const uint8_t* value = state.Row + unit * UnitBytes;
  if (current.Length == 0) {
    current.IsRun = false;
    current.Length = 1;
    current.Start = unit;
    return;
  }
  if (current.IsRun || current.Length == 1) {
    if (UnitsEqual<UnitBytes>(value, state.Row + current.Start * UnitBytes)) {
      current.IsRun = true;
      ++current.Length;
      return;
    }
    if (current.IsRun) {
      RunEnded(state, false);
      state.Current = Segment{0, false, 1, unit, unit};
      return;
    }
    ++current.Length;
    return;
  }
  if (!UnitsEqual<UnitBytes>(value, state.Row + (current.Start + current.Length - 1) * UnitBytes)) {
    ++current.Length;
    return;
  }
  // A run begins inside the literal: its last unit and this one.
  --current.Length;
  LiteralEnded(state);
  state.Current = Segment{0, true, 2, unit - 1, unit - 1};
}

// The units from `unit` up to `end` enter the current segment, as StepUnit
// one by one would take them. A segment always ends just before the unit
// that comes next, and in a run every unit equals the one before, so each
// step compares a unit with the one before: a literal grows while they
// differ and a run while they are equal, in a tight loop. The state machine
// sees only the units where a run begins or ends.
template <Coder Kind, uint32_t UnitBytes>
void StepUnits(RowState<Kind, UnitBytes>& state, uint32_t unit, uint32_t end) {
  Segment& current = state.Current;
  const uint8_t* row = state.Row;
  if (unit < end && current.Length == 0) {
    StepUnit(state, unit);
    ++unit;
  }
  while (unit < end) {
    uint32_t next = unit;
    const uint8_t* at = row + next * UnitBytes;
    if (current.IsRun) {
      for (; next < end && UnitsEqual<UnitBytes>(at, at - UnitBytes); at += UnitBytes) ++next;
    } else {
      for (; next < end && !UnitsEqual<UnitBytes>(at, at - UnitBytes); at += UnitBytes) ++next;
    }
    current.Length += next - unit;
    if (next == end) return;
    StepUnit(state, next);
    unit = next + 1;
  }
}

// Settles the current segment at the end of a stretch; its length is not
// reduced here.
template <Coder Kind, uint32_t UnitBytes>
void CloseCurrent(RowState<Kind, UnitBytes>& state) {
  if (state.Current.Length == 0) return;
  if (state.Current.IsRun) {
    RunEnded(state, true);
  } else {
    LiteralEnded(state);
  }
}

template <Coder Kind, uint32_t UnitBytes>
void BuildWholeRow(const uint8_t* row, uint32_t units, LineBuffer& line) {
  line.Count = 0;
  line.Packets = 0;
  if (units == 0) return;
  RowState<Kind, UnitBytes> state{row, line};
  state.Pending = Segment{0, false, 1, 0, 0};
  StepUnits(state, 1, units);
  CloseCurrent(state);
  EmitPending(state);
  const uint32_t literalOnlyBytes = units * UnitBytes + (units + kMaxPacketUnits - 1) / kMaxPacketUnits;
  if (line.Packets > kMaxRowPackets || line.Count > literalOnlyBytes) {
    line.Count = 0;
    line.Packets = 0;
    state.Pending = Segment{0, false, units, 0, 0};
    EmitPending(state);
  }
}

// `firstDifference(from)` is FirstDifference over the units from `from` on
// (1-based, 0 when none); `changedUnits(from)` counts the changed units from
// `from` up to the first unchanged one.
template <Coder Kind, uint32_t UnitBytes, class FirstDifferenceFrom, class ChangedUnitsFrom>
void BuildDeltaRow(const uint8_t* row, uint32_t units, LineBuffer& line, FirstDifferenceFrom firstDifference,
                   ChangedUnitsFrom changedUnits) {
  line.Count = 0;
  line.Packets = 0;
  uint32_t found = firstDifference(0);  // 1-based
  if (found == 0) return;
  --found;
  RowState<Kind, UnitBytes> state{row, line};
  state.Pending = Segment{found, false, 1, found, 0};
  uint32_t position = found + 1;
  while (position < units) {
    const uint32_t changed = changedUnits(position);
    StepUnits(state, position, position + changed);
    CloseCurrent(state);
    position += changed;
    if (position == units) break;
    found = firstDifference(position);
    if (found == 0) break;
    state.Current.SkipStart = position;
    state.Current.Skip = found - 1;
    position += found - 1;
    state.Current.Length = 0;
    state.Current.IsRun = false;
  }
  EmitPending(state);
  if constexpr (Kind == Coder::LineDelta) {
    if (line.Packets > kMaxRowPackets) {
      // One literal from the first change to the row end.
      line.Count = 0;
      line.Packets = 0;
      const uint32_t first = firstDifference(0) - 1;
      state.Pending = Segment{first, false, units - first, first, 0};
      EmitPending(state);
    }
  }
}

template <Coder Kind, uint32_t UnitBytes>
void BuildExactDeltaRow(std::span<const uint8_t> previous, std::span<const uint8_t> current, LineBuffer& line) {
  const uint32_t units = static_cast<uint32_t>(current.size() / UnitBytes);
  const uint8_t* before = previous.data();
  const uint8_t* now = current.data();
  BuildDeltaRow<Kind, UnitBytes>(
      now, units, line,
      [&](uint32_t from) {
        const size_t offset = size_t{from} * UnitBytes;
        return FirstDifference<UnitBytes>(before + offset, now + offset, units - from);
      },
      [&](uint32_t from) {
        const size_t offset = size_t{from} * UnitBytes;
        return CountChangedUnits<UnitBytes>(before + offset, now + offset, units - from);
      });
}

template <uint32_t UnitBytes>
void BuildTolerantDeltaRow(std::span<const uint8_t> previous, std::span<uint8_t> current,
                           const PixelTolerance& tolerance, LineBuffer& line) {
  const uint32_t units = static_cast<uint32_t>(current.size() / UnitBytes);
  const uint8_t* before = previous.data();
  uint8_t* now = current.data();
  BuildDeltaRow<Coder::PixelDelta, UnitBytes>(
      now, units, line,
      [&](uint32_t from) {
        const size_t offset = size_t{from} * UnitBytes;
        return FirstDifference<UnitBytes>(before + offset, now + offset, units - from, tolerance);
      },
      [&](uint32_t from) {
        const size_t offset = size_t{from} * UnitBytes;
        return CountChangedUnits<UnitBytes>(before + offset, now + offset, units - from, tolerance);
      });
}

}  // namespace

void StartLineBuffer(LineBuffer& line, uint32_t bytesPerRow) {
  line.Bytes.assign(2 * static_cast<size_t>(bytesPerRow) + kLineBufferMargin, 0);
  line.Count = 0;
  line.Packets = 0;
}

void ReleaseLineBuffer(LineBuffer& line) {
  line.Bytes = std::vector<uint8_t>();
  line.Count = 0;
  line.Packets = 0;
}

void BuildByteRunRow(std::span<const uint8_t> row, LineBuffer& line) {
  BuildWholeRow<Coder::ByteRun, 1>(row.data(), static_cast<uint32_t>(row.size()), line);
}

void BuildPixelRunRow(std::span<const uint8_t> row, uint32_t bytesPerPixel, LineBuffer& line) {
  const uint32_t pixels = static_cast<uint32_t>(row.size() / bytesPerPixel);
  if (bytesPerPixel == 2) {
    BuildWholeRow<Coder::PixelRun, 2>(row.data(), pixels, line);
  } else {
    BuildWholeRow<Coder::PixelRun, 3>(row.data(), pixels, line);
  }
}

void BuildLineDeltaRow(std::span<const uint8_t> previous, std::span<const uint8_t> current, LineBuffer& line) {
  BuildExactDeltaRow<Coder::LineDelta, 1>(previous, current, line);
}

void BuildWordDeltaRow(std::span<const uint8_t> previous, std::span<const uint8_t> current, LineBuffer& line) {
  BuildExactDeltaRow<Coder::WordDelta, 2>(previous, current, line);
}

void BuildPixelDeltaRow(std::span<const uint8_t> previous, std::span<uint8_t> current,
                        const PixelTolerance& tolerance, LineBuffer& line) {
  if (tolerance.BytesPerPixel == 2) {
    BuildTolerantDeltaRow<2>(previous, current, tolerance, line);
  } else {
    BuildTolerantDeltaRow<3>(previous, current, tolerance, line);
  }
}
