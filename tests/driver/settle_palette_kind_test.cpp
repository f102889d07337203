// The palette kind and depth settled against the output format.
#include "driver/settle_palette_kind.h"

#include "colour/palette_kind.h"

#include <gtest/gtest.h>


#include "core/job_settings.h"

namespace {

// A row holds the settings as they stand before the call and the two that must come out of it. A
// BytesPerPixel of 0 leaves the depth to the format, so the same 0 ends as 1 for Flic and as 3 for
// Tga.
struct SettleCase {
  const char* Name;
  OutputFormatCode Format;
  uint16_t BytesPerPixel;  // as "/B" left it
  PaletteKindCode KindBefore;
  bool SharedPalette;
  PaletteKindCode KindAfter;
  uint16_t BytesAfter;
};

// In these rows an optimal palette becomes one per picture for 8-bit stills, unless SharedPalette
// holds it at Optimal, and gives way to true colour when the settled pixel has more than one byte.
// A 16-bit flic goes in as Optimal with 2 bytes and comes out as TrueColour with 2.
TEST(PaletteKindTest, KindAndDepthFollowTheOutputFormat) {
  using F = OutputFormatCode;
  using K = PaletteKindCode;
  // True colour does not imply several bytes per pixel: the Tiff row settles on TrueColour with 1.
  // The grey and Rle rows pull a given 3 bytes down to 1.
  const SettleCase cases[] = {
      {"flic default", F::Flic, 0, K::Optimal, false, K::Optimal, 1},
      {"16-bit flic", F::Flic, 2, K::Optimal, false, K::TrueColour, 2},
      {"GIF stills", F::Gif, 0, K::Optimal, false, K::OptimalPerPicture, 1},
      {"GIF stills with /PO", F::Gif, 0, K::Optimal, true, K::Optimal, 1},
      {"GIF stills with /332", F::Gif, 0, K::Fixed332, false, K::Fixed332, 1},
      {"PCX stills", F::Pcx, 1, K::Optimal, false, K::OptimalPerPicture, 1},
      {"TGA default depth", F::Tga, 0, K::Optimal, false, K::TrueColour, 3},
      {"8-bit TGA", F::Tga, 1, K::Optimal, false, K::OptimalPerPicture, 1},
      {"PNG default depth", F::Png, 0, K::Optimal, false, K::TrueColour, 3},
      {"8-bit PNG", F::Png, 1, K::Optimal, false, K::OptimalPerPicture, 1},
      {"BMP default depth", F::Bmp, 0, K::Optimal, false, K::TrueColour, 3},
      {"8-bit BMP", F::Bmp, 1, K::Optimal, false, K::OptimalPerPicture, 1},
      {"8-bit DIB with /PO", F::Dib, 1, K::Optimal, true, K::Optimal, 1},
      {"grey forces 8 bits", F::Flic, 3, K::Grey, false, K::Grey, 1},
      {"greyscale TIFF", F::Tiff, 0, K::Optimal, false, K::TrueColour, 1},
      {"MindImage RLE", F::Rle, 3, K::Optimal, false, K::Grey, 1},
      {"palette file from a file", F::Map, 0, K::FromFile, false, K::FromFile, 1},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // JobSettings is a global that SettlePaletteKind both reads and writes. Without a fresh
    // record, fields that a row does not set would keep what an earlier row left in them.
    JobSettings = JobSettingsRecord{};
    JobSettings.OutputFormat = c.Format;
    JobSettings.BytesPerPixel = c.BytesPerPixel;
    JobSettings.PaletteKind = c.KindBefore;
    JobSettings.SharedPaletteForStills = c.SharedPalette;
    SettlePaletteKind();
    EXPECT_EQ(JobSettings.PaletteKind, c.KindAfter);
    EXPECT_EQ(JobSettings.BytesPerPixel, c.BytesAfter);
  }
  // The global outlives this test, so the defaults go back for later tests in the same process.
  JobSettings = JobSettingsRecord{};
}

// An animated GIF has one octree palette, unless /PF asks for one per frame
// (and /PO overrules it); a fixed palette stays. Unless asked otherwise it
// also refines its palette and dithers with Floyd-Steinberg.
TEST(PaletteKindTest, AnimatedGifHasOnePaletteUnlessOnePerFrameIsAsked) {
  struct Case {
    bool PerFrame;
    bool SharedPalette;
    PaletteKindCode KindBefore;
    PaletteKindCode KindAfter;
  };
  const Case cases[] = {
      {false, false, PaletteKindCode::Optimal, PaletteKindCode::Optimal},
      {true, false, PaletteKindCode::Optimal, PaletteKindCode::OptimalPerPicture},
      {true, true, PaletteKindCode::Optimal, PaletteKindCode::Optimal},
      {true, false, PaletteKindCode::Fixed332, PaletteKindCode::Fixed332},
  };
  for (const Case& c : cases) {
    JobSettings = JobSettingsRecord{};
    JobSettings.OutputFormat = OutputFormatCode::AnimatedGif;
    JobSettings.PalettePerFrame = c.PerFrame;
    JobSettings.SharedPaletteForStills = c.SharedPalette;
    JobSettings.PaletteKind = c.KindBefore;
    SettlePaletteKind();
    // The flags print as two digits. The mark 10 means one palette per frame without a shared one;
    // two rows carry it and differ in KindBefore.
    EXPECT_EQ(JobSettings.PaletteKind, c.KindAfter) << c.PerFrame << c.SharedPalette;
    EXPECT_EQ(JobSettings.BytesPerPixel, 1);
    // No row sets DitherGiven or PlainPaletteAsked, which leaves the dither and the refinement to
    // SettlePaletteKind.
    EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::FloydSteinberg);
    EXPECT_TRUE(JobSettings.RefinedPalette);
    EXPECT_TRUE(JobSettings.StableFrames);
  }
  // Asked otherwise: no dither, the plain octree palette.
  JobSettings = JobSettingsRecord{};
  JobSettings.OutputFormat = OutputFormatCode::AnimatedGif;
  // DitherKind is not touched here, so only this flag tells a wish for no dither from a setting
  // that was never given.
  JobSettings.DitherGiven = true;
  JobSettings.PlainPaletteAsked = true;
  SettlePaletteKind();
  EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::NoDither);
  EXPECT_FALSE(JobSettings.RefinedPalette);
  // Other outputs keep their defaults.
  JobSettings = JobSettingsRecord{};
  SettlePaletteKind();
  EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::NoDither);
  EXPECT_FALSE(JobSettings.RefinedPalette);
  EXPECT_FALSE(JobSettings.StableFrames);
  JobSettings = JobSettingsRecord{};
}

TEST(PaletteKindTest, MindImageOutputIsGreyWithSixtyFourLevelsUnlessGiven) {
  JobSettings = JobSettingsRecord{};
  JobSettings.OutputFormat = OutputFormatCode::Rle;
  // The -1 is replaced by 64 levels and the shift follows from that: 256 grey values shifted right
  // by 2 leave 64.
  JobSettings.GreyLevels = -1;  // "/G"
  SettlePaletteKind();
  EXPECT_EQ(JobSettings.GreyLevels, 64);
  EXPECT_EQ(JobSettings.GreyShift, 2);

  JobSettings = JobSettingsRecord{};
  JobSettings.OutputFormat = OutputFormatCode::Rle;
  // A count that was given is kept; the 64 only replaces the -1.
  JobSettings.GreyLevels = 16;  // "/G16"
  SettlePaletteKind();
  EXPECT_EQ(JobSettings.GreyLevels, 16);
  JobSettings = JobSettingsRecord{};
}

// The strength comes from the kind before true colour replaces it.
TEST(PaletteKindTest, OrderedDitherStrengthFollowsTheKind) {
  // Given is the strength before the call, with -1 for none given, and Settled is the one expected
  // after it.
  struct StrengthCase {
    OutputFormatCode Format;
    uint16_t BytesPerPixel;
    PaletteKindCode Kind;
    int16_t Given;
    int16_t Settled;
  };
  using F = OutputFormatCode;
  using K = PaletteKindCode;
  // Optimal gives 6 for a flic but 5 for a Gif, whose stills get a palette per picture. The 16-bit
  // flic still gives 6 although its kind ends as TrueColour, and a given 4 is kept.
  const StrengthCase cases[] = {
      {F::Flic, 0, K::Optimal, -1, 6},  {F::Flic, 0, K::Fixed332, -1, 7}, {F::Gif, 0, K::Optimal, -1, 5},
      {F::Flic, 0, K::Grey, -1, 5},     {F::Flic, 0, K::FromFile, -1, 5}, {F::Flic, 2, K::Optimal, -1, 6},
      {F::Flic, 0, K::Optimal, 4, 4},
  };
  for (const StrengthCase& c : cases) {
    JobSettings = JobSettingsRecord{};
    JobSettings.OutputFormat = c.Format;
    JobSettings.BytesPerPixel = c.BytesPerPixel;
    JobSettings.PaletteKind = c.Kind;
    // The strength is settled for an ordered dither, so each row has to select it. The check after
    // the loop leaves the dither at its default and expects the -1 to survive.
    JobSettings.DitherKind = DitherKindCode::Ordered;
    JobSettings.OrderedStrength = c.Given;
    SettlePaletteKind();
    EXPECT_EQ(JobSettings.OrderedStrength, c.Settled) << static_cast<int>(c.Kind);
  }
  JobSettings = JobSettingsRecord{};
  SettlePaletteKind();
  EXPECT_EQ(JobSettings.OrderedStrength, -1);  // no ordered dither, nothing to settle
  JobSettings = JobSettingsRecord{};
}

}  // namespace
