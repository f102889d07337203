// The five flic chunk encoders. Each starts a new chunk in the spool and
// appends the chunk's data (without its chunk header): a whole picture as
// runs (BYTE_RUN, PIXEL_RUN) or the changes from the previous frame
// (LINE_DELTA, WORD_DELTA, PIXEL_DELTA). Frames are rows of W x B bytes.
#pragma once

#include <cstdint>

#include "core/picture_buffer.h"
#include "output/flic/chunk_spool.h"
#include "output/flic/packet_builder.h"

// BYTE_RUN and PIXEL_RUN count a row's packets in one byte. A row
// too wide to code within that many packets even as plain literals (over
// 255 x 127 units) makes the encoder return false: the chunk cannot be
// written and the spool holds only part of it.
inline constexpr uint32_t kMaxCountedRowPackets = 255;

// Bytes of every row as runs of bytes (8-bit frames, and the 15-bit pixels
// of FLX taken as plain bytes). Polls the keyboard when done. False when a
// row does not fit its count byte.
bool EncodeByteRun(const PictureBuffer& current, LineBuffer& line, ChunkSpool& spool);
// Whole pixels of 2 or 3 bytes as runs.
bool EncodePixelRun(const PictureBuffer& current, uint32_t bytesPerPixel, LineBuffer& line, ChunkSpool& spool);
// Changed bytes of the range of rows from the first to the last changed one.
// A frame without changes still names one row (the last) with no packets.
void EncodeLineDelta(const PictureBuffer& previous, const PictureBuffer& current, LineBuffer& line,
                     ChunkSpool& spool);
// Changed words; returns the number of rows that carry packets, which goes in
// front of the data. Only whole words are coded: an odd last byte of a row
// is not looked at. Nothing is appended when no row changed.
uint16_t EncodeWordDelta(const PictureBuffer& previous, const PictureBuffer& current, LineBuffer& line,
                         ChunkSpool& spool);
// Changed pixels, where a pixel within `squaredTolerance` of the previous one
// is unchanged and is rewritten in `current` with the previous value. Returns
// the number of rows that carry packets; nothing is appended when no row
// changed.
uint16_t EncodePixelDelta(const PictureBuffer& previous, PictureBuffer& current, uint32_t bytesPerPixel,
                          uint32_t squaredTolerance, LineBuffer& line, ChunkSpool& spool);
