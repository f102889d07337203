/*
 * Decides how many bytes per pixel an output format takes by default and whether the chosen number
 * can be written. Both answers come from one table with a row per format, found by RuleFor. The
 * check reads format and depth from JobSettings, so both must be settled before it is called.
 */
#include "driver/output_depth.h"

#include <string>
#include <string_view>

#include "core/fatal_error.h"

namespace {

struct DepthRule {
  OutputFormatCode Format;
  uint8_t LegalBytes;  // bit n set: n bytes per pixel can be written
  uint16_t DefaultBytes;
  std::string_view Message;
  std::string_view Closing;
};

// One bit per byte count: 1 and 3 bytes give 2 + 8 = 10. No row sets bit 0, so a depth of 0 is
// refused for every format.
constexpr uint8_t Bytes(int n) { return static_cast<uint8_t>(1u << n); }

constexpr DepthRule kDepthRules[] = {
    {OutputFormatCode::Tga, Bytes(1) | Bytes(2) | Bytes(3) | Bytes(4), 3, "Invalid TGA color resolution: ", " bits."},
    {OutputFormatCode::Png, Bytes(1) | Bytes(2) | Bytes(3) | Bytes(4), 3, "Invalid PNG color resolution: ", " bits."},
    {OutputFormatCode::Dib, Bytes(1) | Bytes(2) | Bytes(3), 3, "Invalid DIB/BMP color resolution: ", " bits."},
    {OutputFormatCode::Bmp, Bytes(1) | Bytes(2) | Bytes(3), 3, "Invalid DIB/BMP color resolution: ", " bits."},
    {OutputFormatCode::Tiff, Bytes(1), 1, "Invalid Tiff color resolution: ", " bits."},
    {OutputFormatCode::Flic, Bytes(1) | Bytes(2) | Bytes(3), 1, "Invalid flic color resolution: ", " bits."},
    {OutputFormatCode::Van, Bytes(1), 1, "Invalid VAN color resolution: ", " bits."},
    {OutputFormatCode::Rle, Bytes(1) | Bytes(3), 1, "Invalid RLE color resolution: ", " bits."},
    {OutputFormatCode::Pcx, Bytes(1) | Bytes(3), 1, "Invalid PCX color resolution: ", " bits."},
    {OutputFormatCode::Gif, Bytes(1), 1, "Invalid color resolution: ", " bits\"."},
    {OutputFormatCode::AnimatedGif, Bytes(1), 1, "Invalid color resolution: ", " bits\"."},
    {OutputFormatCode::Col, Bytes(1), 1, "Invalid color resolution: ", " bits\"."},
    {OutputFormatCode::Map, Bytes(1), 1, "Invalid color resolution: ", " bits\"."},
};

// Every output format has its row.
const DepthRule& RuleFor(OutputFormatCode format) {
  for (const DepthRule& rule : kDepthRules)
    if (rule.Format == format) return rule;
  // Ends because the table has a Flic row; without that row the call would repeat itself without
  // end.
  return RuleFor(OutputFormatCode::Flic);
}

}  // namespace

uint16_t DefaultBytesPerPixel(OutputFormatCode format) { return RuleFor(format).DefaultBytes; }

void CheckOutputDepth() {
  const DepthRule& rule = RuleFor(JobSettings.OutputFormat);
  uint16_t bytes = JobSettings.BytesPerPixel;
  // The range test comes first, since the mask has 8 bits and a shift by a large count is
  // undefined. PCX with 2 bytes tests 10 & 4, gets 0 and reports 16 bits.
  if (bytes < 8 && (rule.LegalBytes & (1u << bytes)) != 0) return;
  uint32_t bits = 8u * bytes;
  FatalError(std::string(rule.Message) + std::to_string(bits) + std::string(rule.Closing));
}
