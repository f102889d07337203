// Mapping through the completed colour tree, with every dither. The tree's
// answers are read from its mapping table, one read per pixel.
#include "colour/colour_tree.h"
#include "colour/diffusion_loop.h"
#include "colour/dithered_mapping.h"
#include "colour/frame_mapping.h"
#include "colour/mapping_table.h"
#include "core/console_messages.h"
#include "core/job_settings.h"

// Maps into a separate picture of one byte per pixel, since the colours in frame are still being
// read, and then moves it into frame, which holds indices from then on. Only the two error
// diffusion dithers receive kept; the others are not told of it, so their kept pixels rely on a
// later restore.
void MapThroughTree(ColourTreeRecord& tree, ErrorTables& tables, PictureBuffer& frame, const MapArea& area,
                    const PictureBuffer* kept) {
  PictureBuffer output;
  AllocPicture(output, area.Width, area.Rows);
  StartMappingProgress();
  if (!area.IsEmpty()) {
    const MappingTable& table = CurrentMappingTable(tree);
    // Noise and ordered dither look up separate components; the plain and diffused mappings use
    // the whole pixel word below.
    const auto indexOf = [&table](uint8_t red, uint8_t green, uint8_t blue) {
      return table[MappingKey(red, green, blue)];
    };
    const auto indexOfPixel = [&table](uint32_t pixel) { return table[MappingKeyOfPixel(pixel)]; };
    switch (JobSettings.DitherKind) {
      case DitherKindCode::NoDither: MapPlainRows(frame, area, indexOfPixel, output); break;
      case DitherKindCode::RandomNoise: MapWithNoise(frame, area, output, indexOf); break;
      case DitherKindCode::Ordered: MapOrdered(frame, area, output, indexOf); break;
      case DitherKindCode::FloydSteinberg:
      case DitherKindCode::SierraLite: MapDiffusedRows(tables, frame, area, indexOfPixel, output, kept); break;
    }
  }
  ProgressDone();
  MovePicture(frame, output);
}
