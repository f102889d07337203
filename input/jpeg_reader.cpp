#include "input/jpeg_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "input/exif_orientation.h"
#include "input/jpeg_decoder.h"
#include "input/picture_orientation.h"

namespace {

constexpr uint64_t kLargestFile = uint64_t{1} << 30;  // far beyond any photograph
// Well above any encoder's scan script; a file of endless tiny scans, each
// a pass over the whole picture, would otherwise take hours.
constexpr int kMostScans = 1000;
constexpr uint32_t kBandRows = 16;  // rows decoded at a time: one row of 4:2:0 blocks

struct DecoderRelease {
  void operator()(JpegDecoder* decoder) const {
    DestroyJpegDecoder(*decoder);
    delete decoder;
  }
};

// The file in memory and the decoder reading it, past the header.
struct OpenJpeg {
  std::unique_ptr<uint8_t[]> Data;
  uint64_t Size = 0;
  std::unique_ptr<JpegDecoder, DecoderRelease> Decoder;
  Orientation Turn = Orientation::Normal;
};

[[noreturn]] void JpegFailed(const std::string& fileName, const JpegDecoder& decoder) {
  if (JpegFailedForMemory(decoder)) FatalError(fileName + " needs more memory than is available.");
  FatalError(fileName + " is not a readable JPEG file: " + decoder.Trap.Message + ".");
}

void Check(bool done, const std::string& fileName, const JpegDecoder& decoder) {
  if (!done) JpegFailed(fileName, decoder);
}

// The first Exif block decides, as in viewers.
Orientation OrientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && IsExifBlock(marker->data, marker->data_length))
      return ExifOrientation(marker->data, marker->data_length);
  }
  return Orientation::Normal;
}

OpenJpeg OpenJpegFile(const std::string& fileName) {
  OpenJpeg jpeg;
  jpeg.Size = InputFileSize();
  if (jpeg.Size > kLargestFile) FatalError(fileName + " is larger than 1 GB: too large for a JPEG picture.");
  if (jpeg.Size > AvailableMemory()) FatalError(fileName + " needs more memory than is available.");
  jpeg.Data = std::make_unique_for_overwrite<uint8_t[]>(jpeg.Size);
  ReadPictureBytes(fileName, jpeg.Data.get(), jpeg.Size);

  jpeg.Decoder.reset(new JpegDecoder{});
  JpegDecoder& decoder = *jpeg.Decoder;
  Check(CreateJpegDecoder(decoder, jpeg.Data.get(), jpeg.Size), fileName, decoder);
  Check(ReadJpegHeader(decoder), fileName, decoder);
  jpeg.Turn = OrientationOf(decoder.Info);
  return jpeg;
}

// CMYK as Adobe programs store it, each ink inverted (255 is no ink), which
// the library also gives for YCCK files. A colour channel is the paper left by
// its ink and the black: round(stored ink x stored black / 255), the rounding
// done exactly with integers.
void InvertedCmykToBgraRow(uint8_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, row += 4) {
    const uint32_t black = row[3];
    const auto paper = [black](uint32_t ink) {
      const uint32_t product = ink * black + 128;
      return static_cast<uint8_t>((product + (product >> 8)) >> 8);
    };
    const uint8_t red = paper(row[0]);
    const uint8_t green = paper(row[1]);
    row[0] = paper(row[2]);
    row[1] = green;
    row[2] = red;
    row[3] = 255;
  }
}

// Where a reading stands: progress counts decoded rows after `Before` units
// of `Total`.
struct ProgressSpan {
  uint32_t Before;
  uint32_t Total;
};

// Files of several scans (progressive ones) are read whole before any row
// comes out; that reading is the first half of the progress, by bytes read.
void ReadAllScans(const std::string& fileName, JpegDecoder& decoder, uint64_t fileSize, uint32_t halfProgress) {
  const bool showProgress = !JobSettings.Quiet;
  for (;;) {
    Check(ConsumeJpegInput(decoder), fileName, decoder);
    if (decoder.InputStatus == JPEG_REACHED_EOI) return;
    // Only a source that waits for more data suspends; this one has it all.
    if (decoder.InputStatus == JPEG_SUSPENDED) PictureEndsEarly(fileName);
    if (decoder.Info.input_scan_number > kMostScans)
      FatalError(fileName + " is not a readable JPEG file: more than " + std::to_string(kMostScans) + " scans.");
    if (showProgress) {
      const uint64_t read = fileSize - decoder.Info.src->bytes_in_buffer;
      ProgressUpdate(static_cast<uint32_t>(read * halfProgress / std::max<uint64_t>(fileSize, 1)), 2 * halfProgress);
    }
  }
}

// Fills `count` rows through the row table, as many calls as the library takes.
void ReadBand(const std::string& fileName, JpegDecoder& decoder, uint8_t** rows, uint32_t count) {
  for (uint32_t done = 0; done < count; done += decoder.RowsRead) {
    decoder.Rows = rows + done;
    decoder.RowsWanted = count - done;
    Check(ReadJpegRows(decoder), fileName, decoder);
    if (decoder.RowsRead == 0) PictureEndsEarly(fileName);
  }
}

// Every stored row, band by band, straight into the picture rows it lands on;
// when the sides swap a band goes through a scratch block first.
void DecodeRows(const std::string& fileName, JpegDecoder& decoder, Orientation turn, bool inverted,
                ProgressSpan progress, PictureBuffer& picture) {
  const OrientationRule rule = RuleOf(turn);
  const uint32_t width = decoder.Info.output_width;
  const uint32_t height = decoder.Info.output_height;
  const size_t rowBytes = size_t{width} * kTrueColourBytes;
  std::vector<uint8_t> scratch(rule.SwapsSides ? kBandRows * rowBytes : 0);
  std::array<uint8_t*, kBandRows> band{};
  for (uint32_t i = 0; i < kBandRows && rule.SwapsSides; ++i) band[i] = scratch.data() + i * rowBytes;

  const bool showProgress = !JobSettings.Quiet;
  for (uint32_t top = 0; top < height; top += kBandRows) {
    const uint32_t count = std::min(kBandRows, height - top);
    if (!rule.SwapsSides) {
      for (uint32_t i = 0; i < count; ++i)
        band[i] = picture.Rows[rule.ReversesRows ? height - 1 - (top + i) : top + i];
    }
    ReadBand(fileName, decoder, band.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
      if (inverted) InvertedCmykToBgraRow(band[i], width);
      if (!rule.SwapsSides && rule.ReversesColumns) MirrorRow(band[i], width);
    }
    if (rule.SwapsSides) PlaceSwappedBand(band.data(), count, top, width, height, rule, picture);
    if (showProgress) ProgressUpdate(progress.Before + top + count, progress.Total);
  }
}

}  // namespace

PictureRead ReadJpeg(const std::string& fileName, PictureBuffer& buffer) {
  OpenJpeg jpeg = OpenJpegFile(fileName);
  JpegDecoder& decoder = *jpeg.Decoder;
  jpeg_decompress_struct& info = decoder.Info;
  const uint32_t width = info.image_width;
  const uint32_t height = info.image_height;
  if (width > kLargestPictureSide || height > kLargestPictureSide)
    FatalError(PictureTooLargeMessage(fileName, width, height));
  const PictureShape shown = OrientedShape(jpeg.Turn, static_cast<int32_t>(width), static_cast<int32_t>(height));
  AllocPicture(buffer, kTrueColourBytes * static_cast<uint32_t>(shown.Width), static_cast<uint32_t>(shown.Height));

  // The library converts grey and colour to blue, green, red, alpha itself;
  // four-channel files come as their inks, YCCK turned into CMYK.
  const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
  info.buffered_image = decoder.MultipleScans;
  // Whole-picture buffers (every scan's coefficients) get what the file and
  // the picture leave of the memory.
  const uint64_t pictureBytes = uint64_t{kTrueColourBytes} * width * height;
  const uint64_t available = AvailableMemory();
  SetJpegMemoryLimit(decoder, available > pictureBytes + jpeg.Size ? available - pictureBytes - jpeg.Size : 1);
  Check(StartJpegDecoding(decoder), fileName, decoder);

  if (decoder.MultipleScans) {
    ReadAllScans(fileName, decoder, jpeg.Size, height);
    Check(StartJpegOutput(decoder), fileName, decoder);
    DecodeRows(fileName, decoder, jpeg.Turn, inks, {height, 2 * height}, buffer);
    Check(FinishJpegOutput(decoder), fileName, decoder);
  } else {
    DecodeRows(fileName, decoder, jpeg.Turn, inks, {0, height}, buffer);
  }
  Check(FinishJpeg(decoder), fileName, decoder);
  return {shown.Width, shown.Height, kLayoutBgra};
}

PictureShape ReadJpegSize(const std::string& fileName) {
  const OpenJpeg jpeg = OpenJpegFile(fileName);
  const jpeg_decompress_struct& info = jpeg.Decoder->Info;
  return OrientedShape(jpeg.Turn, static_cast<int32_t>(info.image_width), static_cast<int32_t>(info.image_height));
}
