/*
 * Compares two frames by the colours they show and overwrites the runs that need not be coded
 * again. The index from FreeIndexInBox is meant for ClearUnchangedRuns with the same box, but a
 * result of -1 must be caught first: as a byte it would become 255, an index the box holds. Box
 * edges are inclusive and index the rows directly, so the box must lie inside both frames.
 */
#include "output/gif_unchanged_pixels.h"

#include <cstring>

std::array<uint32_t, 256> GifColourWords(const GifColours& colours) {
  std::array<uint32_t, 256> words{};
  for (size_t i = 0; i < 256; ++i) words[i] = colours[i][0] | (colours[i][1] << 8) | (colours[i][2] << 16);
  return words;
}

int32_t FreeIndexInBox(const PictureBuffer& frame, const DrawnRectangle& box) {
  std::array<uint32_t, 256> counts{};
  for (int32_t y = box.Top; y <= box.Bottom; ++y) {
    const uint8_t* row = frame.Rows[y];
    for (int32_t x = box.Left; x <= box.Right; ++x) ++counts[row[x]];
  }
  for (int32_t index = 255; index >= 0; --index)
    if (counts[static_cast<size_t>(index)] == 0) return index;
  return -1;
}

size_t ClearUnchangedRuns(const PictureBuffer& previous, const GifColours& previousColours,
                        const PictureBuffer& current, const GifColours& colours, const DrawnRectangle& box,
                        uint8_t transparent, std::vector<uint8_t>& pixels) {
  const std::array<uint32_t, 256> before = GifColourWords(previousColours);
  const std::array<uint32_t, 256> after = GifColourWords(colours);
  const auto width = static_cast<uint32_t>(box.Right - box.Left + 1);
  pixels.resize(size_t{width} * static_cast<uint32_t>(box.Bottom - box.Top + 1));
  uint8_t* out = pixels.data();
  size_t cleared = 0;
  for (int32_t y = box.Top; y <= box.Bottom; ++y, out += width) {
    const uint8_t* was = previous.Rows[y] + box.Left;
    const uint8_t* now = current.Rows[y] + box.Left;
    std::memcpy(out, now, width);
    uint32_t x = 0;
    while (x < width) {
      if (before[was[x]] != after[now[x]]) {
        ++x;
        continue;
      }
      const uint32_t start = x;
      while (x < width && before[was[x]] == after[now[x]]) ++x;
      uint32_t steps = 0;  // where the run's own indices change
      for (uint32_t at = start + 1; at < x; ++at) steps += now[at] != now[at - 1];
      const uint32_t length = x - start;
      // Unchanged pixels 5 5 9 5 have two steps and are cleared at length 4, while 5 5 5 5 has
      // none and stays as it is. Two steps take three pixels, so no shorter run is cleared.
      if (length >= kShortestTransparentRun || (length >= kShortestBusyRun && steps >= kBusySteps)) {
        std::memset(out + start, transparent, length);
        cleared += length;
      }
    }
  }
  return cleared;
}
