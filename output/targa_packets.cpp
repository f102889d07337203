/*
 * Builds the bytes of a Targa file in memory, without touching files or settings. A row first goes
 * through ConvertTargaRow, which packs each pixel into one integer, and then through
 * AppendTargaPixels or AppendTargaPackets, which append to the caller's vector without clearing
 * it. Because packing happens first, runs are found among the stored values: colours that differ
 * only in bits the output drops still form a run.
 */
#include "output/targa_packets.h"

#include <algorithm>

namespace {

constexpr uint8_t kTypeColourMapped = 1;
constexpr uint8_t kTypeTrueColour = 2;
constexpr uint8_t kTypeGrey = 3;
constexpr uint8_t kRunLengthTypeOffset = 8;  // 9, 10, 11: the run-length forms of 1, 2, 3
constexpr uint8_t kMapEntryBits = 24;
constexpr uint8_t kTopRowFirst = 0x20;       // descriptor: rows stored from the top
constexpr uint8_t kAlphaBits = 8;            // descriptor: attribute bits of a 32-bit pixel
constexpr uint8_t kRunPacket = 0x80;

void PutWord(std::array<uint8_t, kTargaHeaderSize>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Emits the low byte first, so 0x112233 at 3 bytes is written as 33 22 11: blue, green, red.
void PutPixel(uint32_t value, uint32_t bytesPerPixel, std::vector<uint8_t>& out) {
  for (uint32_t i = 0; i < bytesPerPixel; ++i, value >>= 8) out.push_back(static_cast<uint8_t>(value));
}

// Needs 1 to 128 pixels. An empty span would wrap the count byte to 0xFF, which reads as a run
// packet.
void PutLiteral(std::span<const uint32_t> pixels, uint32_t bytesPerPixel, std::vector<uint8_t>& out) {
  out.push_back(static_cast<uint8_t>(pixels.size() - 1));
  AppendTargaPixels(pixels, bytesPerPixel, out);
}

void PutRun(uint32_t count, uint32_t value, uint32_t bytesPerPixel, std::vector<uint8_t>& out) {
  out.push_back(static_cast<uint8_t>(kRunPacket + count - 1));
  PutPixel(value, bytesPerPixel, out);
}

}  // namespace

bool HasColourMap(const TargaOutputForm& form) { return form.BytesPerPixel == 1 && !form.Grey; }

// For example, compressed 24-bit output from the top down gets type 10, depth 24 and descriptor
// 0x20. Grey matters only at 1 byte per pixel; deeper output is true colour whatever the flag
// says.
std::array<uint8_t, kTargaHeaderSize> TargaHeaderBytes(const TargaOutputForm& form) {
  std::array<uint8_t, kTargaHeaderSize> bytes{};
  const bool colourMap = HasColourMap(form);
  uint8_t type = form.BytesPerPixel > 1 ? kTypeTrueColour : form.Grey ? kTypeGrey : kTypeColourMapped;
  if (form.Compress) type += kRunLengthTypeOffset;
  bytes[0] = 0;                                    // no image ID
  bytes[1] = colourMap ? 1 : 0;                    // colour map type
  bytes[2] = type;
  PutWord(bytes, 3, 0);                            // first colour map entry
  PutWord(bytes, 5, colourMap ? kTargaMapEntries : 0);
  bytes[7] = colourMap ? kMapEntryBits : 0;
  PutWord(bytes, 8, 0);                            // x origin
  PutWord(bytes, 10, 0);                           // y origin
  PutWord(bytes, 12, form.Width);
  PutWord(bytes, 14, form.Height);
  bytes[16] = static_cast<uint8_t>(8 * form.BytesPerPixel);
  bytes[17] = static_cast<uint8_t>((form.BottomUp ? 0 : kTopRowFirst) | (form.BytesPerPixel == 4 ? kAlphaBits : 0));
  return bytes;
}

void ConvertTargaRow(const uint8_t* frameRow, uint32_t bytesPerPixel, int32_t left, int32_t right,
                     std::span<uint32_t> pixels) {
  std::fill(pixels.begin(), pixels.end(), 0u);
  if (left > right) return;
  uint32_t* target = pixels.data() + left;
  const uint32_t count = static_cast<uint32_t>(right - left + 1);
  if (bytesPerPixel == 1) {
    const uint8_t* source = frameRow + left;
    for (uint32_t x = 0; x < count; ++x) target[x] = source[x];
    return;
  }
  const uint8_t* source = frameRow + size_t{4} * static_cast<uint32_t>(left);
  switch (bytesPerPixel) {
    // Blue 0xFF, green 0x80 and red 0x08 become 31, 16 and 1, packed as 0x061F.
    case 2:
      // 5 bits per channel, red highest; bit 15 stays clear.
      for (uint32_t x = 0; x < count; ++x, source += 4)
        target[x] = (source[0] >> 3) | ((source[1] >> 3) << 5) | ((source[2] >> 3) << 10);
      break;
    case 3:
      for (uint32_t x = 0; x < count; ++x, source += 4)
        target[x] = source[0] | (source[1] << 8) | (source[2] << 16);
      break;
    // The fourth byte is widened to unsigned before its shift, since a value of 0x80 or more moved
    // up 24 bits would reach the sign bit of an int.
    default:
      for (uint32_t x = 0; x < count; ++x, source += 4)
        target[x] = source[0] | (source[1] << 8) | (source[2] << 16) | (uint32_t{source[3]} << 24);
      break;
  }
}

void AppendTargaPixels(std::span<const uint32_t> pixels, uint32_t bytesPerPixel, std::vector<uint8_t>& out) {
  for (uint32_t value : pixels) PutPixel(value, bytesPerPixel, out);
}

// A literal store of consecutive pixels (from `start`, `literal` of them)
// grows until two equal pixels begin a run; a run counts copies of the pixel
// at `start`. Either is written when it reaches 128 pixels.
void AppendTargaPackets(std::span<const uint32_t> pixels, uint32_t bytesPerPixel, std::vector<uint8_t>& out) {
  // At most one of the two counters is above zero. With 1-byte pixels, A B B B C gives 00 A, 82 B,
  // 00 C: the second B ends the literal at A and opens a run, and C closes that run at 3.
  uint32_t literal = 0;
  uint32_t run = 0;
  size_t start = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t pixel = pixels[i];
    if (literal == 0 && run == 0) {
      start = i;
      literal = 1;
    } else if (literal == 1 && pixel == pixels[start]) {
      literal = 0;
      run = 2;
    } else if (literal > 1 && pixel == pixels[start + literal - 1]) {
      // The last stored pixel moves from the literal into the new run.
      PutLiteral(pixels.subspan(start, literal - 1), bytesPerPixel, out);
      literal = 0;
      run = 2;
      // This is the second pixel of the run, not the first; that is enough, as a run uses `start`
      // only for its value.
      start = i;
    } else if (literal > 0) {
      if (++literal == kTargaMaxPacketPixels) {
        PutLiteral(pixels.subspan(start, literal), bytesPerPixel, out);
        // With both counters at 0 the next pixel starts afresh and is not compared with the packet
        // just written. 130 equal pixels therefore become a run of 128 and a run of 2.
        literal = 0;
      }
    } else if (pixel == pixels[start]) {
      if (++run == kTargaMaxPacketPixels) {
        PutRun(run, pixel, bytesPerPixel, out);
        run = 0;
      }
    } else {
      PutRun(run, pixels[start], bytesPerPixel, out);
      run = 0;
      start = i;
      literal = 1;
    }
  }
  // Flushes what the row's end left open. Nothing is pending if the row was empty or its last
  // packet was just filled to 128.
  if (literal > 0) {
    PutLiteral(pixels.subspan(start, literal), bytesPerPixel, out);
  } else if (run > 0) {
    PutRun(run, pixels[start], bytesPerPixel, out);
  }
}
