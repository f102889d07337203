// A GIF drawn image by image onto its logical screen: each image at its
// place, its transparent index leaving the screen as it was, and each
// image's disposal method applied before the next one is drawn. The screen
// starts transparent, (0, 0, 0, 0) everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_buffer.h"
#include "input/gif_blocks.h"
#include "input/gif_lzw.h"

// Part of the canvas, in pixels; images are clipped to the canvas.
struct GifArea {
  uint32_t X = 0;
  uint32_t Y = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
};

// Everything that carries over from one image to the next.
struct GifPlayback {
  GifScreen Screen;
  // The global table, or what the palette held when the file has none:
  // the colours of every image without a local table.
  GifColourTable ScreenColours{};
  PictureBuffer Canvas;       // blue, green, red, alpha; made by the first image
  uint32_t ImagesDrawn = 0;
  uint8_t PendingDisposal = kGifDisposalNone;  // of the last image drawn
  GifArea PendingArea;                         // where it was drawn
  std::vector<uint8_t> Saved;  // disposal 3: the area's pixels from before that image, row after row
  bool MayBeTransparent = true;
};

// Where the progress line stands: image `Index` of the `Count` images this
// read decodes.
struct GifProgress {
  uint32_t Index = 0;
  uint32_t Count = 1;
};

// The canvas size: the logical screen, grown to take in the first image
// where that reaches beyond it (as common readers show such files).
void GifCanvasSize(const GifScreen& screen, const GifImage& first, uint32_t& width, uint32_t& height);

// Starts a playback at the first block (after ReadGifScreen): the screen
// and the colours for images without a table of their own.
void StartGifPlayback(GifPlayback& play, const GifScreen& screen, const InputColours& palette);

// Ends the run when a picture of that size cannot be made: a side of 0, or
// one beyond the largest.
void CheckGifPictureSize(const std::string& fileName, uint32_t width, uint32_t height);

// Draws the image whose descriptor was just read (the read position is at
// its LZW minimum code size): the previous image's disposal first, then the
// image, whose data is then passed over up to its terminator. The first
// image makes the canvas.
void DrawGifImage(const std::string& fileName, GifPlayback& play, LzwDecoder& decoder, const GifImage& image,
                  GifProgress progress);
// Reads the blocks up to the next image and draws it. False at the trailer.
bool DrawNextGifImage(const std::string& fileName, GifPlayback& play, LzwDecoder& decoder, GifProgress progress);

// Frees the canvas and the saved area.
void ReleaseGifPlayback(GifPlayback& play);
