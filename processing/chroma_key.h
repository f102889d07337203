// The three chroma keys of a channel group ("/CK", "/CI", "/CA").
#pragma once

#include <cstdint>

#include "core/layers.h"
#include "core/picture_buffer.h"

// On a 4-byte group picture: with "/CKF" the key colour is first taken from
// the top-left pixel (and stays in the group); "/CK" replaces the pixels that
// match the key, "/CI" those that do not; then "/CA" replaces every pixel
// that is not fully opaque.
void ApplyChromaKey(ChannelGroup& group, PictureBuffer& picture, int32_t width, int32_t height);
