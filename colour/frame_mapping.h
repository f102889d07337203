// The mappings MapFrame chooses from, and what they share.
#pragma once

#include <cstdint>

#include "driver/picture_buffer.h"

// DrawnRect kept inside the frame, and the frame's size in pixels.
struct MapArea {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
  uint32_t Width;
  uint32_t Rows;
  bool IsEmpty() const { return Left > Right || Top > Bottom; }
};

MapArea AreaToMap(const PictureBuffer& frame, uint32_t bytesPerPixel);

// Each replaces CurrentFrame by its result.
void MapThroughTree();
void MapToGrey();
void MapTo332();
void PackPixels15();
void PackPixels24();

// " Mapping, " and the percentage of the mappings that show one.
void StartMappingProgress();
