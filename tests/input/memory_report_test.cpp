// Headers that claim pictures larger than the memory at hand end the run
// with the memory report, whichever reader meets them. Each file is as long
// as its header claims (a sparse file), so the allocation is what fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/bmp_reader.h"
#include "input/gif_reader.h"
#include "input/pcx_reader.h"
#include "input/reader_test_support.h"
#include "support/run_program.h"

namespace {

// Both sides fit the 16-bit size fields of GIF and PCX. At four bytes a pixel the picture needs
// 30000 * 30000 * 4 = 3,600,000,000 bytes, far above kAvailable.
constexpr uint16_t kSide = 30000;
// The expected report spells this number out as 1000000, so the two must change together.
constexpr uint64_t kAvailable = 1000000;

// Low byte first: 30000 (0x7530) is stored as 0x30, 0x75. Higher bits are dropped, which Put32
// relies on for its low half. The string must already reach past at + 1.
void Put16(std::string& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value);
  Put16(bytes, at + 2, value >> 16);
}

// The flag bytes stay 0, so no colour table stands between the 13-byte screen header and the image
// descriptor. The last byte is the LZW minimum code size.
std::string GifHeader() {
  std::string gif = "GIF89a" + std::string(7, '\0');
  Put16(gif, 6, kSide);
  Put16(gif, 8, kSide);
  std::string image(10, '\0');
  image[0] = ',';
  Put16(image, 5, kSide);
  Put16(image, 7, kSide);
  return gif + image + "\x02";
}

std::string BmpHeader() {
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 10, 54);
  Put32(bmp, 14, 40);
  Put32(bmp, 18, kSide);
  Put32(bmp, 22, kSide);
  Put16(bmp, 26, 1);   // planes
  Put16(bmp, 28, 24);  // bits
  return bmp;
}

std::string PcxHeader() {
  std::string pcx(128, '\0');
  pcx[0] = 10;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  // PCX stores inclusive bounds, so a maximum of 29999 with a minimum of 0 gives a width of 30000.
  Put16(pcx, 8, kSide - 1);
  Put16(pcx, 10, kSide - 1);
  pcx[65] = 1;
  Put16(pcx, 66, kSide);
  return pcx;
}

TEST(MemoryReportTest, HugeHeadersEndWithTheReport) {
  struct Case {
    const char* Name;
    std::string Header;
    PictureReader Reader;
  };
  const Case cases[] = {
      {"P.GIF", GifHeader(), ReadGif},
      {"P.BMP", BmpHeader(), ReadBmp},
      {"P.PCX", PcxHeader(), ReadPcx},
  };
  TempDir directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path path = directory / c.Name;
    WriteFileBytes(path, c.Header);
    // The uint64_t keeps the product out of int, which 3,600,000,000 would overflow. Four bytes a
    // pixel is more than the raw data of any of these headers, 24-bit BMP included.
    std::filesystem::resize_file(path, c.Header.size() + uint64_t{kSide} * kSide * 4);
    // The statement runs in a child process, so the lowered memory limit and the quiet setting
    // never reach the next case. If the file does not open or the reader returns, the child does
    // not exit with 1 and the case fails. The required byte count is matched as any digits.
    EXPECT_EXIT(
        {
          JobSettings.Quiet = true;
          SetAvailableMemoryForTest(kAvailable);
          StartInputBuffer();
          PictureBuffer buffer;
          InputColours palette{};
          if (OpenInputFile(path.string())) c.Reader(c.Name, buffer, palette);
        },
        testing::ExitedWithCode(1),
        EscapeRegex("\nError: Not enough memory for picture buffer.\n  (") + "[0-9]+" +
            EscapeRegex(" bytes required, only 1000000 available.)\n"));
  }
}

}  // namespace
