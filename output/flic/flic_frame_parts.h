// Pieces that frame 1 and the later frames share: the frame and chunk
// headers and the whole-picture chunk with its raw fallback.
#pragma once

#include <cstdint>

#include "output/flic/flic_format.h"
#include "output/flic/flic_frame_writer.h"

inline constexpr const char* kUncompressedWarning = "Warning: This frame will be stored uncompressed.";

// A frame header: `size` bytes with the chunks, `chunks` chunks.
void WriteFrameHeader(uint32_t size, uint16_t chunks);
void WriteChunkHeader(const ChunkHeader& chunk);

// Codes FlicWriting.Current as one whole picture into the spool: BYTE_RUN
// for the 8-bit variants and FLX, PIXEL_RUN for FLH and FLT. An 8-bit picture
// whose runs take at least as many bytes as the raw picture is stored raw
// (COPY) instead, with the warning on a line of its own, also in quiet mode;
// so is a picture of any depth whose rows are too wide for the run chunk.
// Returns the chunk's header.
ChunkHeader EncodeWholePicture(FlicWriterState& flic);
// The chunk's header, then its data: the spool's, or for COPY the raw rows.
void WritePictureChunk(FlicWriterState& flic, const ChunkHeader& chunk);
