// The flic file layout, shared by the flic writer, the frame reader, temposet
// and animstat. A flic is a 128-byte file header followed by frames; a frame
// is a 16-byte frame header followed by its chunks; a chunk is a 6-byte chunk
// header followed by its data. Every number is little-endian; a word is 16
// bits, a dword 32 bits.
//
// Header-only on purpose: temposet and animstat include it (through
// output/flic/flic_format.h) and link nothing else of qor. The records are
// filled and emptied byte by byte, so nothing depends on struct packing or on
// the host's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// ---------------------------------------------------------------------------
// Sizes of the three headers.

inline constexpr size_t kFlicHeaderSize = 128;
inline constexpr size_t kFrameHeaderSize = 16;
inline constexpr size_t kChunkHeaderSize = 6;

// ---------------------------------------------------------------------------
// Type words (file header offset 4). FLX shares the FLC word and FLT the FLH
// word; the depth field tells them apart.

inline constexpr uint16_t kFlicTypeFli = 0xAF11;  // FLI
inline constexpr uint16_t kFlicTypeFlc = 0xAF12;  // FLC and FLX
inline constexpr uint16_t kFlicTypeFlh = 0xAF43;  // FLH and FLT

// Frame header magic: qor writes only the first; readers accept both.
inline constexpr uint16_t kFrameMagic = 0xF1FA;
inline constexpr uint16_t kFrameMagicAlternate = 0xF1FE;

// ---------------------------------------------------------------------------
// Chunk types (chunk header offset 4). The names are the format's own.

inline constexpr uint16_t COLOR_256 = 4;     // palette, components 0..255
inline constexpr uint16_t WORD_DELTA = 7;    // changes since the previous frame, words
inline constexpr uint16_t COLOR_64 = 11;     // palette, components 0..63
inline constexpr uint16_t LINE_DELTA = 12;   // changes since the previous frame, bytes
inline constexpr uint16_t BYTE_RUN = 15;     // whole picture, byte runs
inline constexpr uint16_t COPY = 16;         // whole picture, raw rows (8-bit variants)
inline constexpr uint16_t PIXEL_RUN = 25;    // whole picture, pixel runs
inline constexpr uint16_t PIXEL_DELTA = 27;  // changes since the previous frame, whole pixels

// ---------------------------------------------------------------------------
// The five variants.

enum class FlicVariant { Fli, Flc, Flh, Flx, Flt };

struct FlicVariantInfo {
  FlicVariant Variant;
  std::string_view Extension;  // also the name animstat prints
  uint16_t Type;               // type word
  uint16_t Depth;              // bits per pixel in the depth field
};

inline constexpr std::array<FlicVariantInfo, 5> kFlicVariants = {{
    {FlicVariant::Fli, "FLI", kFlicTypeFli, 8},   // 1 byte, palette index; 320 x 200
    {FlicVariant::Flc, "FLC", kFlicTypeFlc, 8},   // 1 byte, palette index
    {FlicVariant::Flh, "FLH", kFlicTypeFlh, 16},  // 2 bytes, 15-bit colour
    {FlicVariant::Flx, "FLX", kFlicTypeFlc, 16},  // 2 bytes, 15-bit colour
    {FlicVariant::Flt, "FLT", kFlicTypeFlh, 24},  // 3 bytes, blue, green, red
}};

inline constexpr const FlicVariantInfo& FlicVariantDetails(FlicVariant variant) {
  return kFlicVariants[static_cast<size_t>(variant)];
}
static_assert(FlicVariantDetails(FlicVariant::Flx).Variant == FlicVariant::Flx &&
                  FlicVariantDetails(FlicVariant::Flt).Variant == FlicVariant::Flt,
              "kFlicVariants is indexed by FlicVariant");

// The variant a header names. Readers decide by the type word and, for the
// shared words, the depth: 0xAF12 with depth 16 is an FLX (any other depth an
// FLC), 0xAF43 with depth 24 an FLT (any other depth an FLH). Empty for a
// type word that is no flic's.
inline constexpr std::optional<FlicVariant> FlicVariantFromHeader(uint16_t type, uint16_t depth) {
  switch (type) {
    case kFlicTypeFli: return FlicVariant::Fli;
    case kFlicTypeFlc: return depth == 16 ? FlicVariant::Flx : FlicVariant::Flc;
    case kFlicTypeFlh: return depth == 24 ? FlicVariant::Flt : FlicVariant::Flh;
    default: return std::nullopt;
  }
}

inline constexpr bool IsFlicType(uint16_t type) {
  return type == kFlicTypeFli || type == kFlicTypeFlc || type == kFlicTypeFlh;
}

// ---------------------------------------------------------------------------
// Little-endian words and dwords at a byte position.

inline constexpr uint16_t LoadFlicWord(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline constexpr uint32_t LoadFlicDword(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline constexpr void StoreFlicWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline constexpr void StoreFlicDword(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

// ---------------------------------------------------------------------------
// FlicHeader: 128 bytes at file offset 0.

inline constexpr size_t kFlicFieldSize = 0;           // dword: whole file, ring frame included
inline constexpr size_t kFlicFieldType = 4;           // word: type word
inline constexpr size_t kFlicFieldFrames = 6;         // word: frames, ring frame not counted
inline constexpr size_t kFlicFieldWidth = 8;          // word: pixels
inline constexpr size_t kFlicFieldHeight = 10;        // word: pixels
inline constexpr size_t kFlicFieldDepth = 12;         // word: bits per pixel, 8, 16 or 24
inline constexpr size_t kFlicFieldFlags = 14;         // word: 0
inline constexpr size_t kFlicFieldSpeed = 16;         // dword: delay; qor uses the low word only
inline constexpr size_t kFlicFieldReserved1 = 20;     // 60 bytes of 0
inline constexpr size_t kFlicFieldFirstFrame = 80;    // dword: offset of frame 1 (0 in an FLI)
inline constexpr size_t kFlicFieldSecondFrame = 84;   // dword: offset of frame 2 (0 in an FLI)
inline constexpr size_t kFlicFieldReserved2 = 88;     // 40 bytes of 0
inline constexpr size_t kFlicReserved1Size = 60;
inline constexpr size_t kFlicReserved2Size = 40;

// A first frame offset of 0 (every FLI) means frame 1 follows the header.
inline constexpr uint32_t kFlicDefaultFirstFrame = 128;

struct FlicHeader {
  uint32_t Size = 0;    // bytes of the whole file
  uint16_t Type = 0;    // type word
  uint16_t Frames = 0;  // frames of the animation, without the ring frame
  uint16_t Width = 0;   // pixels
  uint16_t Height = 0;  // pixels
  uint16_t Depth = 0;   // bits per pixel
  uint16_t Flags = 0;
  // Delay between frames: 1/70 second ticks in an FLI, milliseconds in every
  // other variant. qor writes and changes only the low word.
  uint32_t Speed = 0;
  std::array<uint8_t, kFlicReserved1Size> Reserved1{};
  uint32_t FirstFrameOffset = 0;
  uint32_t SecondFrameOffset = 0;
  std::array<uint8_t, kFlicReserved2Size> Reserved2{};
};

using FlicHeaderBytes = std::array<uint8_t, kFlicHeaderSize>;

inline FlicHeader LoadFlicHeader(std::span<const uint8_t, kFlicHeaderSize> bytes) {
  const uint8_t* b = bytes.data();
  FlicHeader header;
  header.Size = LoadFlicDword(b + kFlicFieldSize);
  header.Type = LoadFlicWord(b + kFlicFieldType);
  header.Frames = LoadFlicWord(b + kFlicFieldFrames);
  header.Width = LoadFlicWord(b + kFlicFieldWidth);
  header.Height = LoadFlicWord(b + kFlicFieldHeight);
  header.Depth = LoadFlicWord(b + kFlicFieldDepth);
  header.Flags = LoadFlicWord(b + kFlicFieldFlags);
  header.Speed = LoadFlicDword(b + kFlicFieldSpeed);
  for (size_t i = 0; i < kFlicReserved1Size; ++i) header.Reserved1[i] = b[kFlicFieldReserved1 + i];
  header.FirstFrameOffset = LoadFlicDword(b + kFlicFieldFirstFrame);
  header.SecondFrameOffset = LoadFlicDword(b + kFlicFieldSecondFrame);
  for (size_t i = 0; i < kFlicReserved2Size; ++i) header.Reserved2[i] = b[kFlicFieldReserved2 + i];
  return header;
}

inline void StoreFlicHeader(const FlicHeader& header, std::span<uint8_t, kFlicHeaderSize> bytes) {
  uint8_t* b = bytes.data();
  StoreFlicDword(b + kFlicFieldSize, header.Size);
  StoreFlicWord(b + kFlicFieldType, header.Type);
  StoreFlicWord(b + kFlicFieldFrames, header.Frames);
  StoreFlicWord(b + kFlicFieldWidth, header.Width);
  StoreFlicWord(b + kFlicFieldHeight, header.Height);
  StoreFlicWord(b + kFlicFieldDepth, header.Depth);
  StoreFlicWord(b + kFlicFieldFlags, header.Flags);
  StoreFlicDword(b + kFlicFieldSpeed, header.Speed);
  for (size_t i = 0; i < kFlicReserved1Size; ++i) b[kFlicFieldReserved1 + i] = header.Reserved1[i];
  StoreFlicDword(b + kFlicFieldFirstFrame, header.FirstFrameOffset);
  StoreFlicDword(b + kFlicFieldSecondFrame, header.SecondFrameOffset);
  for (size_t i = 0; i < kFlicReserved2Size; ++i) b[kFlicFieldReserved2 + i] = header.Reserved2[i];
}

// The low word of the speed field, the only part qor reads or writes.
inline constexpr uint16_t FlicSpeedWord(const FlicHeader& header) {
  return static_cast<uint16_t>(header.Speed & 0xFFFFu);
}

inline constexpr void SetFlicSpeedWord(FlicHeader& header, uint16_t speed) {
  header.Speed = (header.Speed & 0xFFFF0000u) | speed;
}

// ---------------------------------------------------------------------------
// FrameHeader: 16 bytes at the start of every frame.

inline constexpr size_t kFrameFieldSize = 0;      // dword: 16 + the sizes of all chunks
inline constexpr size_t kFrameFieldMagic = 4;     // word: kFrameMagic (or the alternate)
inline constexpr size_t kFrameFieldChunks = 6;    // word: chunks that follow
inline constexpr size_t kFrameFieldReserved = 8;  // 8 bytes of 0
inline constexpr size_t kFrameReservedSize = 8;

struct FrameHeader {
  uint32_t Size = 0;  // bytes of the frame, this header included; 16 for an empty frame
  uint16_t Magic = kFrameMagic;
  uint16_t Chunks = 0;  // 0: the picture does not change
  std::array<uint8_t, kFrameReservedSize> Reserved{};
};

inline constexpr bool IsFrameMagic(uint16_t magic) {
  return magic == kFrameMagic || magic == kFrameMagicAlternate;
}

inline FrameHeader LoadFrameHeader(std::span<const uint8_t, kFrameHeaderSize> bytes) {
  const uint8_t* b = bytes.data();
  FrameHeader header;
  header.Size = LoadFlicDword(b + kFrameFieldSize);
  header.Magic = LoadFlicWord(b + kFrameFieldMagic);
  header.Chunks = LoadFlicWord(b + kFrameFieldChunks);
  for (size_t i = 0; i < kFrameReservedSize; ++i) header.Reserved[i] = b[kFrameFieldReserved + i];
  return header;
}

inline void StoreFrameHeader(const FrameHeader& header, std::span<uint8_t, kFrameHeaderSize> bytes) {
  uint8_t* b = bytes.data();
  StoreFlicDword(b + kFrameFieldSize, header.Size);
  StoreFlicWord(b + kFrameFieldMagic, header.Magic);
  StoreFlicWord(b + kFrameFieldChunks, header.Chunks);
  for (size_t i = 0; i < kFrameReservedSize; ++i) b[kFrameFieldReserved + i] = header.Reserved[i];
}

// ---------------------------------------------------------------------------
// ChunkHeader: 6 bytes at the start of every chunk.

inline constexpr size_t kChunkFieldSize = 0;  // dword: bytes of the chunk, this header included
inline constexpr size_t kChunkFieldType = 4;  // word: chunk type

struct ChunkHeader {
  uint32_t Size = 0;
  uint16_t Type = 0;
};

inline ChunkHeader LoadChunkHeader(std::span<const uint8_t, kChunkHeaderSize> bytes) {
  const uint8_t* b = bytes.data();
  ChunkHeader header;
  header.Size = LoadFlicDword(b + kChunkFieldSize);
  header.Type = LoadFlicWord(b + kChunkFieldType);
  return header;
}

inline void StoreChunkHeader(const ChunkHeader& header, std::span<uint8_t, kChunkHeaderSize> bytes) {
  uint8_t* b = bytes.data();
  StoreFlicDword(b + kChunkFieldSize, header.Size);
  StoreFlicWord(b + kChunkFieldType, header.Type);
}
