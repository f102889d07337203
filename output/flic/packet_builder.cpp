#include "output/flic/packet_builder.h"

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

template <Coder K, uint32_t U>
struct RowState {
  const uint8_t* Row;  // the current row; units are U bytes
  LineBuffer& Line;
  Segment P{};  // pending: next to be written
  Segment C{};  // current: still growing
};

void PutByte(LineBuffer& line, uint8_t value) { line.Bytes[line.Count++] = value; }

void PutBytes(LineBuffer& line, const uint8_t* source, uint32_t count) {
  std::memcpy(line.Bytes.data() + line.Count, source, count);
  line.Count += count;
}

uint8_t Negated(uint32_t count) { return static_cast<uint8_t>(-static_cast<int32_t>(count)); }

template <uint32_t U>
bool UnitsEqual(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, U) == 0;
}

constexpr bool IsWholePicture(Coder kind) { return kind == Coder::ByteRun || kind == Coder::PixelRun; }

// Writes P into the line. The whole-picture chunks have no skip byte; the
// deltas do, and a skip too long for it is covered by filler packets that
// pass the longest skip and rewrite the next unchanged unit with its own value.
template <Coder K, uint32_t U>
void EmitPending(RowState<K, U>& s) {
  Segment& p = s.P;
  LineBuffer& line = s.Line;
  const uint8_t* row = s.Row;
  if constexpr (IsWholePicture(K)) {
    if (!p.IsRun) {
      while (p.Length >= kMaxPacketUnits) {
        PutByte(line, Negated(kMaxPacketUnits));
        PutBytes(line, row + p.Start * U, kMaxPacketUnits * U);
        p.Start += kMaxPacketUnits;
        p.Length -= kMaxPacketUnits;
        ++line.Packets;
      }
      if (p.Length > 0) {
        PutByte(line, Negated(p.Length));
        PutBytes(line, row + p.Start * U, p.Length * U);
        ++line.Packets;
      }
    } else {
      while (p.Length >= kMaxPacketUnits) {
        PutByte(line, static_cast<uint8_t>(kMaxPacketUnits));
        PutBytes(line, row + p.Start * U, U);
        p.Length -= kMaxPacketUnits;
        ++line.Packets;
      }
      if (p.Length > 0) {
        PutByte(line, static_cast<uint8_t>(p.Length));
        PutBytes(line, row + p.Start * U, U);
        ++line.Packets;
      }
    }
  } else {
    // WORD_DELTA counts its skip in bytes, always even: at most 127 words.
    constexpr uint32_t kSkipLimit = K == Coder::WordDelta ? 127 : 255;
    constexpr uint32_t kSkipScale = K == Coder::WordDelta ? 2 : 1;
    while (p.Skip > kSkipLimit) {
      PutByte(line, static_cast<uint8_t>(kSkipLimit * kSkipScale));
      PutByte(line, 1);
      PutBytes(line, row + (p.SkipStart + kSkipLimit) * U, U);
      p.Skip -= kSkipLimit + 1;
      p.SkipStart += kSkipLimit + 1;
      ++line.Packets;
    }
    if (!p.IsRun) {
      while (p.Length > kMaxPacketUnits) {
        PutByte(line, static_cast<uint8_t>(p.Skip * kSkipScale));
        PutByte(line, static_cast<uint8_t>(kMaxPacketUnits));
        PutBytes(line, row + p.Start * U, kMaxPacketUnits * U);
        p.Skip = 0;
        p.Start += kMaxPacketUnits;
        p.Length -= kMaxPacketUnits;
        ++line.Packets;
      }
      PutByte(line, static_cast<uint8_t>(p.Skip * kSkipScale));
      PutByte(line, static_cast<uint8_t>(p.Length));
      PutBytes(line, row + p.Start * U, p.Length * U);
      ++line.Packets;
    } else {
      while (p.Length > kMaxPacketUnits) {
        PutByte(line, static_cast<uint8_t>(p.Skip * kSkipScale));
        PutByte(line, Negated(kMaxPacketUnits));
        PutBytes(line, row + p.Start * U, U);
        p.Skip = 0;
        p.Length -= kMaxPacketUnits;
        ++line.Packets;
      }
      PutByte(line, static_cast<uint8_t>(p.Skip * kSkipScale));
      PutByte(line, Negated(p.Length));
      PutBytes(line, row + p.Start * U, U);
      ++line.Packets;
    }
  }
}

template <Coder K, uint32_t U>
void EmitAndMoveOn(RowState<K, U>& s) {
  EmitPending(s);
  s.P = s.C;
}

template <Coder K, uint32_t U>
bool SameUnitAtStarts(const RowState<K, U>& s) {
  return UnitsEqual<U>(s.Row + s.C.Start * U, s.Row + s.P.Start * U);
}

// The run C has ended: within a row (closing = false) or at the end of a
// changed stretch or row (closing = true). Merging changes only P.
template <Coder K, uint32_t U>
void RunEnded(RowState<K, U>& s, bool closing) {
  Segment& p = s.P;
  const Segment& c = s.C;
  if constexpr (K == Coder::ByteRun) {
    if (p.Length == 1 && SameUnitAtStarts(s)) {
      p.Length += c.Length;
      p.IsRun = true;
    } else if (!p.IsRun && c.Length == 2) {
      p.Length += 2;
    } else {
      EmitAndMoveOn(s);
    }
  } else if constexpr (K == Coder::PixelRun) {
    if (p.Length == 1 && SameUnitAtStarts(s)) {
      p.Length += c.Length;
      p.IsRun = true;
    } else if (closing && U == 2 && !p.IsRun && c.Length == 2) {
      // A 2-pixel run of 15-bit pixels costs as much as two literal pixels.
      p.Length += 2;
    } else {
      EmitAndMoveOn(s);
    }
  } else if constexpr (K == Coder::LineDelta) {
    if (!closing && p.Length == 1 && c.Skip == 0 && SameUnitAtStarts(s)) {
      p.Length += c.Length;
      p.IsRun = true;
    } else if (!p.IsRun && c.Skip + c.Length < 4) {
      p.Length += c.Skip + c.Length;
    } else if (p.IsRun && p.Length == 2 && c.Skip == 0 && c.Length == 2) {
      p.IsRun = false;
      p.Length = 4;
    } else {
      EmitAndMoveOn(s);
    }
  } else {
    if (!p.IsRun && c.Skip == 0 && c.Length == 2) {
      p.Length += 2;
    } else {
      EmitAndMoveOn(s);
    }
  }
}

// The literal C has ended (shortened first when a run began inside it).
template <Coder K, uint32_t U>
void LiteralEnded(RowState<K, U>& s) {
  Segment& p = s.P;
  const Segment& c = s.C;
  if constexpr (K == Coder::ByteRun) {
    if (!p.IsRun || p.Length == 2) {
      p.IsRun = false;
      p.Length += c.Length;
    } else {
      EmitAndMoveOn(s);
    }
  } else if constexpr (K == Coder::PixelRun) {
    if (!p.IsRun) {
      p.Length += c.Length;
    } else {
      EmitAndMoveOn(s);
    }
  } else if constexpr (K == Coder::LineDelta) {
    if (!p.IsRun && c.Skip < 3) {
      p.Length += c.Skip + c.Length;
    } else if (p.IsRun && p.Length == 2 && c.Skip + c.Length < 4) {
      p.IsRun = false;
      p.Length += c.Skip + c.Length;
    } else {
      EmitAndMoveOn(s);
    }
  } else {
    if (p.IsRun && p.Length == 2 && c.Skip == 0) {
      p.IsRun = false;
      p.Length += c.Length;
    } else if (!p.IsRun && c.Skip < 2) {
      p.Length += c.Length + c.Skip;
    } else {
      EmitAndMoveOn(s);
    }
  }
}

// One unit k enters the current segment.
template <Coder K, uint32_t U>
inline void StepUnit(RowState<K, U>& s, uint32_t k) {
  Segment& c = s.C;
  const uint8_t* value = s.Row + k * U;
  if (c.Length == 0) {
    c.IsRun = false;
    c.Length = 1;
    c.Start = k;
    return;
  }
  if (c.IsRun || c.Length == 1) {
    if (UnitsEqual<U>(value, s.Row + c.Start * U)) {
      c.IsRun = true;
      ++c.Length;
      return;
    }
    if (c.IsRun) {
      RunEnded(s, false);
      s.C = Segment{0, false, 1, k, k};
      return;
    }
    ++c.Length;
    return;
  }
  if (!UnitsEqual<U>(value, s.Row + (c.Start + c.Length - 1) * U)) {
    ++c.Length;
    return;
  }
  // A run begins inside the literal: its last unit and this one.
  --c.Length;
  LiteralEnded(s);
  s.C = Segment{0, true, 2, k - 1, k - 1};
}

// Settles C at the end of a stretch; C.Length is not reduced here.
template <Coder K, uint32_t U>
void CloseCurrent(RowState<K, U>& s) {
  if (s.C.Length == 0) return;
  if (s.C.IsRun) {
    RunEnded(s, true);
  } else {
    LiteralEnded(s);
  }
}

template <Coder K, uint32_t U>
void BuildWholeRow(const uint8_t* row, uint32_t units, LineBuffer& line) {
  line.Count = 0;
  line.Packets = 0;
  if (units == 0) return;
  RowState<K, U> s{row, line};
  s.P = Segment{0, false, 1, 0, 0};
  for (uint32_t k = 1; k < units; ++k) StepUnit(s, k);
  CloseCurrent(s);
  EmitPending(s);
  const uint32_t literalOnlyBytes = units * U + (units + kMaxPacketUnits - 1) / kMaxPacketUnits;
  if (line.Packets > kMaxRowPackets || line.Count > literalOnlyBytes) {
    line.Count = 0;
    line.Packets = 0;
    s.P = Segment{0, false, units, 0, 0};
    EmitPending(s);
  }
}

// `firstDifference(from)` is FirstDifference over the units from `from` on
// (1-based, 0 when none); `changedUnits(from)` counts the changed units from
// `from` up to the first unchanged one.
template <Coder K, uint32_t U, class FirstDifferenceFrom, class ChangedUnitsFrom>
void BuildDeltaRow(const uint8_t* row, uint32_t units, LineBuffer& line, FirstDifferenceFrom firstDifference,
                   ChangedUnitsFrom changedUnits) {
  line.Count = 0;
  line.Packets = 0;
  uint32_t d = firstDifference(0);
  if (d == 0) return;
  --d;
  RowState<K, U> s{row, line};
  s.P = Segment{d, false, 1, d, 0};
  uint32_t pos = d + 1;
  while (pos < units) {
    const uint32_t changed = changedUnits(pos);
    for (uint32_t k = pos; k < pos + changed; ++k) StepUnit(s, k);
    CloseCurrent(s);
    pos += changed;
    if (pos == units) break;
    d = firstDifference(pos);
    if (d == 0) break;
    s.C.SkipStart = pos;
    s.C.Skip = d - 1;
    pos += d - 1;
    s.C.Length = 0;
    s.C.IsRun = false;
  }
  EmitPending(s);
  if constexpr (K == Coder::LineDelta) {
    if (line.Packets > kMaxRowPackets) {
      // One literal from the first change to the row end.
      line.Count = 0;
      line.Packets = 0;
      const uint32_t first = firstDifference(0) - 1;
      s.P = Segment{first, false, units - first, first, 0};
      EmitPending(s);
    }
  }
}

template <Coder K, uint32_t U>
void BuildExactDeltaRow(std::span<const uint8_t> previous, std::span<const uint8_t> current, LineBuffer& line) {
  const uint32_t units = static_cast<uint32_t>(current.size() / U);
  BuildDeltaRow<K, U>(
      current.data(), units, line,
      [&](uint32_t from) {
        return FirstDifference(previous.subspan(from * U, (units - from) * U), current.subspan(from * U, (units - from) * U),
                               U);
      },
      [&](uint32_t from) {
        return CountChangedUnits(previous.subspan(from * U, (units - from) * U),
                                 current.subspan(from * U, (units - from) * U), U);
      });
}

template <uint32_t U>
void BuildTolerantDeltaRow(std::span<const uint8_t> previous, std::span<uint8_t> current,
                           const PixelTolerance& tolerance, LineBuffer& line) {
  const uint32_t units = static_cast<uint32_t>(current.size() / U);
  BuildDeltaRow<Coder::PixelDelta, U>(
      current.data(), units, line,
      [&](uint32_t from) {
        return FirstDifference(previous.subspan(from * U, (units - from) * U),
                               current.subspan(from * U, (units - from) * U), tolerance);
      },
      [&](uint32_t from) {
        return CountChangedUnits(previous.subspan(from * U, (units - from) * U),
                                 current.subspan(from * U, (units - from) * U), tolerance);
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
