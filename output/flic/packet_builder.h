// Cutting one row into flic packets. A small state machine keeps a pending
// segment (next to be written) and a current one (still growing), merges short
// pieces into their neighbours where a packet of their own would cost more,
// and writes packets no longer than the chunk type allows. The merge rules
// differ per chunk type and decide the bytes of the file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "output/flic/row_compare.h"

// The packets of one row.
struct LineBuffer {
  std::vector<uint8_t> Bytes;  // room for the worst row of every chunk type
  uint32_t Count = 0;          // bytes of packets held
  uint16_t Packets = 0;        // packets held
};

// Room for the packets of a row of `bytesPerRow` bytes.
void StartLineBuffer(LineBuffer& line, uint32_t bytesPerRow);
void ReleaseLineBuffer(LineBuffer& line);

// Whole-picture rows. A row that would need more than 255 packets, or more
// bytes than plain literals, is written as literals only.
void BuildByteRunRow(std::span<const uint8_t> row, LineBuffer& line);
void BuildPixelRunRow(std::span<const uint8_t> row, uint32_t bytesPerPixel, LineBuffer& line);

// Delta rows: the packets that turn `previous` into `current`. A row without
// changes gives no packets.
void BuildLineDeltaRow(std::span<const uint8_t> previous, std::span<const uint8_t> current, LineBuffer& line);
// Both rows hold whole words (an odd last byte is left out by the caller).
void BuildWordDeltaRow(std::span<const uint8_t> previous, std::span<const uint8_t> current, LineBuffer& line);
// Pixels within tolerance are rewritten in `current` (see row_compare.h).
void BuildPixelDeltaRow(std::span<const uint8_t> previous, std::span<uint8_t> current,
                        const PixelTolerance& tolerance, LineBuffer& line);
