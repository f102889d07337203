// The flic being written and the three steps that write it: frame 1 (after a
// place holder for the file header), each later frame as the change from the
// one before (the closing ring frame included), and the file header, patched
// in once the size is known. Only two frames are held: the one being written
// and the one before it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/picture_buffer.h"
#include "output/flic/chunk_spool.h"
#include "output/flic/flic_format.h"
#include "output/flic/packet_builder.h"

// Palette entries of a colour chunk: one packet sets all 256.
inline constexpr size_t kColourChunkDataSize = 256 * 3;

struct FlicWriterState {
  // Fixed for the run.
  FlicVariant Variant = FlicVariant::Flc;
  uint32_t Width = 0;             // pixels
  uint32_t Height = 0;            // rows
  uint32_t BytesPerPixel = 1;     // 1, 2 or 3
  uint32_t RawFrameSize = 0;      // Width x Height x BytesPerPixel: a COPY chunk's data
  uint16_t FrameCount = 0;        // frames of the animation, the ring frame not counted
  uint16_t Speed = 0;             // low word of the header's speed field
  uint32_t Tolerance = 0;         // squared colour distance taken as unchanged
  int32_t FullFrameInterval = 0;  // every frame whose index it divides is exact; 0: none
  // Red, green, blue of the 256 entries as frame 1's colour chunk carries
  // them: 8-bit for COLOR_256, shifted down to 6 bits for COLOR_64. Taken
  // from Palette when frame 1 is written.
  std::array<uint8_t, kColourChunkDataSize> PaletteData{};
  std::string FileName;

  // Per frame.
  uint16_t FrameIndex = 0;       // 0 for frame 1 and for the ring frame
  uint32_t ActiveTolerance = 0;  // the tolerance of the frame being encoded
  PictureBuffer Current;         // the frame being written
  PictureBuffer Previous;        // the frame before it, as a player shows it
  LineBuffer Line;
  ChunkSpool Spool;
  uint32_t SecondFrameOffset = 0;  // file offset of frame 2, taken after frame 1
};

// Opens the output file, leaves room for the file header and writes frame 1
// of flic.Current: the palette (8-bit variants) and the whole
// picture. Copies the frame into Previous.
void WriteFirstFrame(FlicWriterState& flic);
// Writes Current as the change from Previous (an empty frame when nothing
// changed; the whole picture for an 8-bit frame whose change is too large),
// then swaps the two: Current then holds the older frame.
void WriteDeltaFrame(FlicWriterState& flic);
// Fills in the file header and closes the output file.
void WriteFlicHeader(FlicWriterState& flic);
