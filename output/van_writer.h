// The run's frames as one VAN animation: a header, a 6-bit palette and the
// frames as raw palette indices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/frame_source.h"

inline constexpr uint32_t kVanHeaderSize = 256;
inline constexpr uint32_t kVanFramesOffset = 1024;  // after the header and the 768 palette bytes

// The video mode a player shows a W x H animation in; none above 1280 x 1024.
std::optional<uint16_t> VanVideoMode(uint32_t width, uint32_t height);
std::array<uint8_t, kVanHeaderSize> VanHeaderBytes(uint32_t width, uint32_t height, uint16_t videoMode);

// The VAN output of a run: every frame from `produceFrame` (palette indices,
// OutputWidth x OutputHeight) under the output name with the extension
// "VAN", with Palette in 6-bit components.
void WriteVan(const FrameSource& produceFrame);
