// The Orientation tag (0x0112) of a JPEG file's Exif block: how a viewer
// turns the stored picture before showing it.
#pragma once

#include <cstddef>
#include <cstdint>

// Values 1 to 8 as the tag stores them.
enum class Orientation : uint8_t {
  Normal = 1,
  Mirror = 2,          // left and right swapped
  Rotate180 = 3,
  Flip = 4,            // top and bottom swapped
  Transpose = 5,       // mirrored along the top-left to bottom-right diagonal
  RotateClockwise = 6, // turned 90 degrees clockwise
  Transverse = 7,      // mirrored along the other diagonal
  RotateCounterClockwise = 8,
};

// The payload of an APP1 segment is an Exif block: it begins "Exif\0\0".
bool IsExifBlock(const uint8_t* payload, size_t size);

// The orientation held in IFD0 of an APP1 segment's payload ("Exif\0\0" and
// a TIFF structure in either byte order). Normal when the payload is no Exif
// block, has no such tag, or its value is not 1 to 8; every offset is checked
// against the payload, so a damaged block reads as Normal.
Orientation ExifOrientation(const uint8_t* payload, size_t size);
