// The mappings MapFrame chooses from, and what they share.
#pragma once

#include <cstdint>

#include "core/frame_source.h"
#include "core/picture_buffer.h"

// The drawn rectangle kept inside the frame, and the frame's size in pixels.
struct MapArea {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
  uint32_t Width;
  uint32_t Rows;
  bool IsEmpty() const { return Left > Right || Top > Bottom; }
};

MapArea AreaToMap(const PictureBuffer& frame, const DrawnRectangle& drawn, uint32_t bytesPerPixel);

struct ColourTreeRecord;      // colour_tree.h
struct RefinedPaletteRecord;  // refine_palette.h
struct ErrorTables;           // error_table.h

// Each replaces the frame by its result. With `kept`, error diffusion leaves
// out the pixels marked there (see StableFrames); `tables` serve error
// diffusion.
void MapThroughTree(ColourTreeRecord& tree, ErrorTables& tables, PictureBuffer& frame, const MapArea& area,
                    const PictureBuffer* kept = nullptr);
void MapToNearest(RefinedPaletteRecord& refined, ErrorTables& tables, PictureBuffer& frame, const MapArea& area,
                  const PictureBuffer* kept = nullptr);  // the refined palette ("/HQ")
void MapToGrey(ErrorTables& tables, PictureBuffer& frame, const MapArea& area);
void MapTo332(PictureBuffer& frame, const MapArea& area);
void PackPixels15(PictureBuffer& frame, const MapArea& area);
void PackPixels24(PictureBuffer& frame, const MapArea& area);

// " Mapping, " and the percentage of the mappings that show one.
void StartMappingProgress();
