// Hand-built GIF files for the reader tests: headers, blocks and image data
// whose LZW codes the test chooses.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using GifBytes = std::vector<uint8_t>;

GifBytes GifWord(uint16_t value);
GifBytes GifConcat(std::initializer_list<GifBytes> parts);
std::string GifString(const GifBytes& bytes);

// Codes packed least significant bit first, each as wide as a decoder's
// table makes it at that point.
GifBytes PackGifCodes(uint8_t minimumCodeSize, const std::vector<uint16_t>& codes);
// Image data: the minimum code size, sub-blocks of up to 255 bytes, the terminator.
GifBytes GifImageData(uint8_t minimumCodeSize, const GifBytes& packed, bool terminated = true);

// Signature, screen with a global table of 2^(sizeField+1) entries whose
// entry i is red 16i, green 255 - 16i, blue i.
GifBytes GifHeader(uint16_t width, uint16_t height, uint8_t sizeField = 3, std::string_view signature = "GIF87a");
// The colour of entry i of GifHeader's table, as blue, green, red, alpha 255.
std::vector<uint8_t> GifHeaderColour(uint8_t index);

GifBytes GifImageDescriptor(uint16_t width, uint16_t height, uint8_t flags = 0, uint16_t left = 0, uint16_t top = 0);
// A graphic control extension.
GifBytes GifControl(uint8_t disposal, uint16_t delay, int transparentIndex = -1);

// Minimum code size 4 (a 16-entry table): clear 16, end 17.
inline constexpr uint16_t kGifClear = 16;
inline constexpr uint16_t kGifEnd = 17;
// Pixel codes with a clear code before every 8, so no code is a string;
// then the end code. Minimum code size 4.
std::vector<uint16_t> LiteralGifCodes(const std::vector<uint8_t>& pixels);
// An image's data of literal codes (minimum code size 4).
GifBytes LiteralGifData(const std::vector<uint8_t>& pixels);

// A whole file: header, the given blocks, one image of raw codes, trailer.
GifBytes GifFile(uint16_t width, uint16_t height, const std::vector<uint16_t>& codes, uint8_t imageFlags = 0,
                 const GifBytes& blocks = {});

// Compares RGBA pictures of the same size as a GIF reading should agree
// with Pillow's: the same alpha everywhere; where the alpha is 255 the same
// colour. Under alpha 0 the colours are not compared (Pillow keeps the
// hidden palette colour there, qor gives 0, 0, 0, 0), but ours must be all
// zero. Empty when they agree, else where they first differ.
std::string GifRgbaDifference(const std::string& ours, const std::string& pillow, int width);
