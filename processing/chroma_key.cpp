#include "processing/chroma_key.h"

#include <array>
#include <cstring>

#include "processing/pixel_math.h"

namespace {

// Which values of one channel lie within the tolerance of the key's value:
// exactly the key with tolerance 0, key - t to key + t otherwise.
std::array<bool, 256> MatchTable(uint16_t key, uint16_t tolerance) {
  std::array<bool, 256> table{};
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t distance = v > key ? v - key : key - v;
    table[v] = distance <= tolerance;
  }
  return table;
}

}  // namespace

void ApplyChromaKey(ChannelGroup& group, PictureBuffer& picture, int32_t width, int32_t height) {
  if (group.ChromaKeyFromPicture && width > 0 && height > 0) {
    const uint8_t* first = picture.Rows[0];
    group.KeyRed = first[kRedByte];
    group.KeyGreen = first[kGreenByte];
    group.KeyBlue = first[kBlueByte];
  }
  const std::array<bool, 256> red = MatchTable(group.KeyRed, group.ChromaTolerance);
  const std::array<bool, 256> green = MatchTable(group.KeyGreen, group.ChromaTolerance);
  const std::array<bool, 256> blue = MatchTable(group.KeyBlue, group.ChromaTolerance);
  const bool byColour = group.ChromaKey || group.InverseKey;
  // "/CK" replaces matching pixels; "/CI" alone replaces the others.
  const bool replaceMatching = group.ChromaKey;
  const uint8_t* replacement = group.KeyReplacement.data();

  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = picture.Rows[y];
    for (int32_t x = 0; x < width; ++x, pixel += kTrueColourBytes) {
      if (byColour) {
        const bool matches = red[pixel[kRedByte]] && green[pixel[kGreenByte]] && blue[pixel[kBlueByte]];
        if (matches == replaceMatching) {
          std::memcpy(pixel, replacement, kTrueColourBytes);
          continue;
        }
      }
      if (group.AlphaKey && pixel[kAlphaByte] != kOpaque) std::memcpy(pixel, replacement, kTrueColourBytes);
    }
  }
}
