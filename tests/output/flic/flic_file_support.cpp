/*
 * Splits the bytes of a flic into frames and chunks, then plays the chunks into one running
 * picture. ReadFlicFile checks the layout and copies out the chunk data without interpreting it;
 * PlayFlic takes that record and hands each chunk to the decoder for its type. Errors travel up as
 * text, gaining the frame number, and for playback the chunk type, on the way; an empty string
 * means success.
 */
#include "output/flic/flic_file_support.h"

#include <cstring>
#include <span>

namespace {

// Does no range check; callers compare the size with the remaining bytes first.
const uint8_t* At(const std::string& bytes, size_t offset) {
  return reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
}

std::string FrameError(size_t index, const std::string& what) {
  return "frame " + std::to_string(index + 1) + ": " + what;
}

// Relies on the caller having checked that the frame size covers its header and fits in the file,
// so `at` starts no later than `end`.
std::string ReadChunks(const std::string& bytes, size_t offset, FlicFrameRecord& frame) {
  const size_t end = offset + frame.Header.Size;
  size_t at = offset + kFrameHeaderSize;
  for (uint16_t i = 0; i < frame.Header.Chunks; ++i) {
    if (end - at < kChunkHeaderSize) return "chunk header past the frame end";
    const ChunkHeader chunk = LoadChunkHeader(std::span<const uint8_t, kChunkHeaderSize>(At(bytes, at), kChunkHeaderSize));
    // The size counts the chunk's own header. Holding it between that header and the rest of the
    // frame keeps `at` from passing `end`, so the unsigned `end - at` can't wrap in the next
    // round.
    if (chunk.Size < kChunkHeaderSize || chunk.Size > end - at) return "chunk size " + std::to_string(chunk.Size);
    FlicChunkRecord record;
    record.Type = chunk.Type;
    record.Data.assign(At(bytes, at + kChunkHeaderSize), At(bytes, at + chunk.Size));
    frame.Chunks.push_back(std::move(record));
    at += chunk.Size;
  }
  if (at != end) return std::to_string(end - at) + " bytes after the last chunk";
  return "";
}

// Each packet is a skip, a count and that many RGB triples. A full palette in one packet takes 2 +
// 2 + 768 = 772 bytes. Entries that no packet names keep their earlier colours.
std::string ReadPalette(const std::vector<uint8_t>& data, std::array<uint8_t, 768>& palette) {
  if (data.size() < 2) return "short colour chunk";
  size_t at = 2;
  const uint16_t packets = static_cast<uint16_t>(data[0] | (data[1] << 8));
  size_t entry = 0;
  for (uint16_t p = 0; p < packets; ++p) {
    if (data.size() - at < 2) return "short colour packet";
    // The skip counts from the end of the previous packet, not from entry 0.
    entry += data[at];
    // A byte can't hold 256, so a count of 0 stands for it.
    const size_t count = data[at + 1] == 0 ? 256 : data[at + 1];
    at += 2;
    if (entry + count > 256 || data.size() - at < count * 3) return "colour packet out of range";
    std::memcpy(palette.data() + entry * 3, data.data() + at, count * 3);
    at += count * 3;
    entry += count;
  }
  if (at != data.size()) return "bytes after the colour packets";
  return "";
}

std::string PlayChunk(const FlicChunkRecord& chunk, uint32_t bytesPerPixel, TestFrame& picture,
                      std::array<uint8_t, 768>& palette) {
  std::vector<uint8_t> rest;
  uint16_t rows = 0;
  // These two types carry the row count in front of the data, while their decoders take it as a
  // separate argument.
  if (chunk.Type == WORD_DELTA || chunk.Type == PIXEL_DELTA) {
    if (chunk.Data.size() < 2) return "delta without its row count";
    rows = static_cast<uint16_t>(chunk.Data[0] | (chunk.Data[1] << 8));
    rest.assign(chunk.Data.begin() + 2, chunk.Data.end());
  }
  switch (chunk.Type) {
    // Both types share one layout, and the values are stored unscaled, so a COLOR_64 palette stays
    // in 6-bit values.
    case COLOR_256:
    case COLOR_64: return ReadPalette(chunk.Data, palette);
    case BYTE_RUN: return DecodeByteRun(chunk.Data, picture);
    case PIXEL_RUN: return DecodePixelRun(chunk.Data, bytesPerPixel, picture);
    case LINE_DELTA: return DecodeLineDelta(chunk.Data, picture);
    case WORD_DELTA: return DecodeWordDelta(rows, rest, picture);
    case PIXEL_DELTA: return DecodePixelDelta(rows, rest, bytesPerPixel, picture);
    case COPY:
      // COPY rows have no padding, so the data must match the picture's size exactly.
      if (chunk.Data.size() != picture.Bytes.size()) return "COPY of " + std::to_string(chunk.Data.size()) + " bytes";
      std::memcpy(picture.Bytes.data(), chunk.Data.data(), chunk.Data.size());
      return "";
    default: return "chunk type " + std::to_string(chunk.Type);
  }
}

}  // namespace

// Expects an empty `file`, because frames are appended and error texts number them by the count so
// far. After an error the frames already read remain in it.
std::string ReadFlicFile(const std::string& bytes, FlicFileRecord& file) {
  if (bytes.size() < kFlicHeaderSize) return "no file header";
  file.Header = LoadFlicHeader(std::span<const uint8_t, kFlicHeaderSize>(At(bytes, 0), kFlicHeaderSize));
  if (file.Header.Size != bytes.size()) return "size field " + std::to_string(file.Header.Size);
  size_t at = kFlicHeaderSize;
  while (at < bytes.size()) {
    const size_t index = file.Frames.size();
    if (bytes.size() - at < kFrameHeaderSize) return FrameError(index, "header past the file end");
    FlicFrameRecord frame;
    frame.Offset = static_cast<uint32_t>(at);
    frame.Header = LoadFrameHeader(std::span<const uint8_t, kFrameHeaderSize>(At(bytes, at), kFrameHeaderSize));
    if (frame.Header.Magic != kFrameMagic) return FrameError(index, "magic");
    for (uint8_t b : frame.Header.Reserved)
      if (b != 0) return FrameError(index, "reserved bytes");
    // The lower bound makes each round move forward; the upper bound makes the loop end exactly at
    // the last byte.
    if (frame.Header.Size < kFrameHeaderSize || frame.Header.Size > bytes.size() - at)
      return FrameError(index, "size " + std::to_string(frame.Header.Size));
    std::string error = ReadChunks(bytes, at, frame);
    if (!error.empty()) return FrameError(index, error);
    at += frame.Header.Size;
    file.Frames.push_back(std::move(frame));
  }
  return "";
}

std::string PlayFlic(const FlicFileRecord& file, PlayedFlic& played) {
  const uint32_t bytesPerPixel = file.Header.Depth / 8u;
  // One picture lives through all frames, since delta chunks change only parts of what the
  // previous frame left.
  TestFrame picture(file.Header.Width * bytesPerPixel, file.Header.Height);
  for (size_t i = 0; i < file.Frames.size(); ++i) {
    for (const FlicChunkRecord& chunk : file.Frames[i].Chunks) {
      std::string error = PlayChunk(chunk, bytesPerPixel, picture, played.Palette);
      if (!error.empty()) return FrameError(i, "chunk " + std::to_string(chunk.Type) + ": " + error);
    }
    // A frame without chunks adds the unchanged picture again, so pictures and frames keep the
    // same indices.
    played.Pictures.push_back(picture);
  }
  return "";
}

std::string ChunkTypesOf(const FlicFileRecord& file) {
  std::string text;
  for (const FlicFrameRecord& frame : file.Frames) {
    if (!text.empty()) text += "|";
    // The dash also keeps the text non-empty after an empty first frame; otherwise the next frame
    // would get no separator.
    if (frame.Chunks.empty()) text += "-";
    for (size_t i = 0; i < frame.Chunks.size(); ++i) text += (i ? " " : "") + std::to_string(frame.Chunks[i].Type);
  }
  return text;
}
