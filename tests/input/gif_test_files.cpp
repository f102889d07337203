/*
 * Builds GIF files piece by piece for tests and compares decoded pictures. The small builders
 * return byte vectors that GifConcat joins in file order, and GifFile chains them into a complete
 * file. Pixel codes first pass through PackGifCodes, which turns them into a bit stream, then
 * through GifImageData, which cuts that stream into sub-blocks. The code size given to both must
 * be the same, or a decoder would split the bits at the wrong places.
 */
#include "input/gif_test_files.h"

#include <algorithm>
#include <cstddef>

// Low byte first: 300 (0x012C) becomes 0x2C, 0x01.
GifBytes GifWord(uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

GifBytes GifConcat(std::initializer_list<GifBytes> parts) {
  GifBytes all;
  for (const GifBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string GifString(const GifBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A clear code resets the width, every code but the first after a clear
// adds an entry until 4096, and the width grows when the next free code
// reaches 1 << width.
GifBytes PackGifCodes(uint8_t minimumCodeSize, const std::vector<uint16_t>& codes) {
  const uint32_t clear = 1u << minimumCodeSize;
  uint32_t width = minimumCodeSize + 1u;
  // The two codes from `clear` on are the clear and end codes, so with code size 4 the first free
  // entry is 18.
  uint32_t nextFree = clear + 2;
  bool firstAfterClear = true;
  GifBytes packed;
  uint32_t bits = 0;
  uint32_t bitCount = 0;
  for (const uint16_t code : codes) {
    // Fewer than 8 bits are left over here, so a code of up to 12 bits fits. The code is not
    // masked: one wider than `width` would spill into the next.
    bits |= uint32_t{code} << bitCount;
    bitCount += width;
    while (bitCount >= 8) {
      packed.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      bitCount -= 8;
    }
    // The reset comes after the packing, so the clear code itself still goes out at the old width.
    if (code == clear) {
      width = minimumCodeSize + 1u;
      nextFree = clear + 2;
      firstAfterClear = true;
    } else if (firstAfterClear) {
      firstAfterClear = false;
    } else if (nextFree < 4096) {
      ++nextFree;
      // With code size 4, the first code after a clear adds nothing and the next 14 raise
      // `nextFree` from 18 to 32, so the sixteenth is 6 bits wide.
      if (nextFree == (1u << width) && width < 12) ++width;
    }
  }
  if (bitCount > 0) packed.push_back(static_cast<uint8_t>(bits));
  return packed;
}

GifBytes GifImageData(uint8_t minimumCodeSize, const GifBytes& packed, bool terminated) {
  GifBytes data = {minimumCodeSize};
  for (size_t at = 0; at < packed.size(); at += 255) {
    // 600 packed bytes give blocks of 255, 255 and 90; empty input gives none.
    const size_t count = std::min<size_t>(255, packed.size() - at);
    data.push_back(static_cast<uint8_t>(count));
    data.insert(data.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                packed.begin() + static_cast<std::ptrdiff_t>(at + count));
  }
  if (terminated) data.push_back(0);
  return data;
}

GifBytes GifHeader(uint16_t width, uint16_t height, uint8_t sizeField, std::string_view signature) {
  GifBytes file(signature.begin(), signature.end());
  // The size field is not masked, so it must be 0 to 7; 3 gives the flags 0x83 and 16 table
  // entries.
  file = GifConcat({file, GifWord(width), GifWord(height), {static_cast<uint8_t>(0x80 | sizeField), 0, 0}});
  for (uint32_t i = 0; i < (2u << sizeField); ++i) {
    file.insert(file.end(), {static_cast<uint8_t>(16 * i), static_cast<uint8_t>(255 - 16 * i), static_cast<uint8_t>(i)});
  }
  return file;
}

// Must follow the formula in GifHeader: index 2 gives 2, 223, 32, 255.
std::vector<uint8_t> GifHeaderColour(uint8_t index) {
  return {index, static_cast<uint8_t>(255 - 16 * index), static_cast<uint8_t>(16 * index), 255};
}

GifBytes GifImageDescriptor(uint16_t width, uint16_t height, uint8_t flags, uint16_t left, uint16_t top) {
  return GifConcat({{0x2C}, GifWord(left), GifWord(top), GifWord(width), GifWord(height), {flags}});
}

GifBytes GifControl(uint8_t disposal, uint16_t delay, int transparentIndex) {
  // Disposal 2 with a transparent index gives 2 << 2 | 1 = 9. A negative index clears the low bit
  // and is stored as 0.
  const uint8_t flags = static_cast<uint8_t>(disposal << 2 | (transparentIndex >= 0 ? 1 : 0));
  return GifConcat({{0x21, 0xF9, 4, flags}, GifWord(delay),
                    {static_cast<uint8_t>(transparentIndex >= 0 ? transparentIndex : 0), 0}});
}

std::vector<uint16_t> LiteralGifCodes(const std::vector<uint8_t>& pixels) {
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < pixels.size(); ++i) {
    // At most 8 entries follow a clear, so the next free code stays at 26 or less and every code
    // is 5 bits wide. Pixels must be below 16, since 16 and 17 are the clear and end codes.
    if (i % 8 == 0) codes.push_back(kGifClear);
    codes.push_back(pixels[i]);
  }
  codes.push_back(kGifEnd);
  return codes;
}

GifBytes LiteralGifData(const std::vector<uint8_t>& pixels) { return GifImageData(4, PackGifCodes(4, LiteralGifCodes(pixels))); }

GifBytes GifFile(uint16_t width, uint16_t height, const std::vector<uint16_t>& codes, uint8_t imageFlags,
                 const GifBytes& blocks) {
  return GifConcat({GifHeader(width, height), blocks, GifImageDescriptor(width, height, imageFlags),
                    GifImageData(4, PackGifCodes(4, codes)), {0x3B}});
}

std::string GifRgbaDifference(const std::string& ours, const std::string& pillow, int width) {
  if (ours.size() != pillow.size()) {
    return "sizes differ: " + std::to_string(ours.size()) + " and " + std::to_string(pillow.size()) + " bytes";
  }
  for (size_t at = 0; at + 3 < ours.size(); at += 4) {
    const std::string mine = ours.substr(at, 4);
    const std::string theirs = pillow.substr(at, 4);
    // The cast matters where char is signed, as 255 would otherwise compare as -1. For alpha 1 to
    // 254 only the alpha has to agree.
    const bool agree = mine[3] == theirs[3] && (static_cast<uint8_t>(mine[3]) != 255 || mine == theirs) &&
                       (mine[3] != 0 || mine == std::string(4, '\0'));
    if (!agree) {
      const size_t pixel = at / 4;
      auto text = [](const std::string& rgba) {
        std::string out;
        for (char c : rgba) out += std::to_string(static_cast<uint8_t>(c)) + " ";
        return out;
      };
      return "pixel " + std::to_string(pixel % width) + "," + std::to_string(pixel / width) + ": ours " + text(mine) +
             "Pillow's " + text(theirs);
    }
  }
  return "";
}
