// Argument lists read in-process and the settings, layers and groups they
// leave behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/argument_test_support.h"
#include "driver/input_list.h"
#include "core/job_settings.h"

namespace {

// Reads argument lists in-process and inspects the global JobSettings and Layers that they leave
// behind. ExpectReading checks values as the reader stored them; ExpectSettling also runs the
// settlement, which fills in defaults and works out sizes and frame counts. A check takes no
// arguments because it looks at the globals, so it must run before the next list is read. The
// cases in a table count on each reading starting from defaults: /C5, for one, expects no clip
// although an earlier case set one.
struct SettingsCase {
  std::vector<std::string> Arguments;
  std::function<void()> Check;
};

// Builds the trace label. Many cases share the same checks, so the argument list is what tells a
// failing case apart.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += argument + " ";
  return text;
}

// Layers is indexed on each call, so a check sees the layer left by its own reading and not a
// reference kept from an earlier one.
const Layer& Layer0() { return Layers[0]; }
const ChannelGroup& Group0() { return Layers[0].Groups[0]; }

class OptionsTest : public ArgumentTest {
 protected:
  // Stops short of settlement, so values that settlement would refuse or replace can still be
  // checked: /FO2,X is stored here as layer 2, group 0.
  void ExpectReading(const std::vector<SettingsCase>& cases) {
    for (const SettingsCase& c : cases) {
      SCOPED_TRACE(Joined(c.Arguments));
      Read(c.Arguments);
      c.Check();
    }
  }
  // For values that depend on several options or on the first picture, such as the output size.
  // The lists must therefore name a picture that exists.
  void ExpectSettling(const std::vector<SettingsCase>& cases) {
    for (const SettingsCase& c : cases) {
      SCOPED_TRACE(Joined(c.Arguments));
      ReadAndSettle(c.Arguments);
      c.Check();
    }
  }
};

// Colours are stored blue, green, red, alpha, so /BC1,2,3 becomes 3, 2, 1 with alpha 255. Several
// values are changed on the way in: /TO5 is squared to 25, /C never goes below 1, and /S-1 wraps
// to 65535. A bare switch may set a default, as /K does with 2, or keep the earlier value, as /TX
// does with 12.
TEST_F(OptionsTest, GlobalOptionsSetTheirSettings) {
  using B = std::array<uint8_t, 4>;
  ExpectReading({
      {{"-k3"}, [] { EXPECT_FLOAT_EQ(JobSettings.FrameStep, 3.0f); }},
      {{"/K"}, [] { EXPECT_FLOAT_EQ(JobSettings.FrameStep, 2.0f); }},
      {{"/K0.5"}, [] { EXPECT_FLOAT_EQ(JobSettings.FrameStep, 0.5f); }},
      {{"/TX10"}, [] { EXPECT_EQ(JobSettings.FullFrameInterval, 10); }},
      {{"/TX12", "/TX"}, [] { EXPECT_EQ(JobSettings.FullFrameInterval, 12); }},
      {{"/TXZ"}, [] { EXPECT_EQ(JobSettings.FullFrameInterval, 0); }},
      {{"/TO5"}, [] { EXPECT_EQ(JobSettings.ColourTolerance, 25u); }},
      {{"/BC1,2,3"}, [] { EXPECT_EQ(JobSettings.BackgroundColour, (B{3, 2, 1, 255})); }},
      {{"/BC1;2;3;4"}, [] { EXPECT_EQ(JobSettings.BackgroundColour, (B{3, 2, 1, 4})); }},
      {{"/BC"}, [] { EXPECT_EQ(JobSettings.BackgroundColour, (B{0, 0, 0, 0})); }},
      {{"/C5"}, [] { EXPECT_EQ(JobSettings.ScanStep, 5); }},
      {{"/C"}, [] { EXPECT_EQ(JobSettings.ScanStep, 2); }},
      {{"/C0"}, [] { EXPECT_EQ(JobSettings.ScanStep, 1); }},
      {{"/C-4"}, [] { EXPECT_EQ(JobSettings.ScanStep, 1); }},
      {{"/IG", "/BU", "/NC", "/PO", "/NM", "/FLX", "/FLC", "/hq"},
       [] {
         // Neither of /FLX and /FLC clears the other, and both flags must be set at the end.
         EXPECT_TRUE(JobSettings.RefinedPalette);
         EXPECT_TRUE(JobSettings.InterlaceGif);
         EXPECT_TRUE(JobSettings.BottomUpTga);
         EXPECT_FALSE(JobSettings.CompressTga);
         EXPECT_TRUE(JobSettings.SharedPaletteForStills);
         EXPECT_FALSE(JobSettings.RemapColourMapped);
         EXPECT_TRUE(JobSettings.FlxOutput);
         EXPECT_TRUE(JobSettings.FlcOutput);
       }},
      {{"/LY80"}, [] { EXPECT_EQ(JobSettings.LossyLevel, 80); }},
      {{"/LY200"}, [] { EXPECT_EQ(JobSettings.LossyLevel, 200); }},
      {{"/LY40", "/LY0"}, [] { EXPECT_EQ(JobSettings.LossyLevel, 0); }},
      {{"/ly"}, [] { EXPECT_EQ(JobSettings.LossyLevel, 80); }},
      {{"/I10"}, [] { EXPECT_EQ(JobSettings.PictureLimit, 10); }},
      {{"/R"}, [] { EXPECT_EQ(JobSettings.ResolutionText, "1"); }},
      {{"/r640;350"}, [] { EXPECT_EQ(JobSettings.ResolutionText, "640;350"); }},
      {{"/Oout/Planet"}, [] { EXPECT_EQ(JobSettings.OutputName, "out/Planet"); }},
      {{"/FO"},
       [] {
         // Layer and group are kept as typed, counting from 1; settlement turns them into indexes
         // from 0. The two cases that follow pack both into one number, so 23 means layer 2, group
         // 3.
         EXPECT_TRUE(JobSettings.KeepSourceName);
         EXPECT_EQ(JobSettings.SourceNameLayer, 1);
         EXPECT_EQ(JobSettings.SourceNameGroup, 1);
       }},
      {{"/FO2,3"}, [] { EXPECT_EQ(JobSettings.SourceNameLayer * 10 + JobSettings.SourceNameGroup, 23); }},
      {{"/FO2,X"}, [] { EXPECT_EQ(JobSettings.SourceNameLayer * 10 + JobSettings.SourceNameGroup, 20); }},
      {{"/FV"}, [] { EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Van); }},
      {{"/FT", "/FG"}, [] { EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Gif); }},
      {{"/FI"}, [] { EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Tiff); }},
      {{"/FC"}, [] { EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Col); }},
      {{"/fn"}, [] { EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Png); }},
      {{"/M12", "/QUIET"}, [] { EXPECT_EQ(JobSettings.MaxColors, 256); }},
      {{"/S70"}, [] { EXPECT_EQ(JobSettings.Speed, 70); }},
      {{"/S-1"}, [] { EXPECT_EQ(JobSettings.Speed, 65535); }},
      {{"/B16"}, [] { EXPECT_EQ(JobSettings.BytesPerPixel, 2); }},
      {{"/B32"}, [] { EXPECT_EQ(JobSettings.BytesPerPixel, 4); }},
      {{"/B12"}, [] { EXPECT_EQ(JobSettings.BytesPerPixel, 12); }},
      {{"/B2"}, [] { EXPECT_EQ(JobSettings.BytesPerPixel, 2); }},
      {{"/B24", "/BX"}, [] { EXPECT_EQ(JobSettings.BytesPerPixel, 0); }},
      {{"/B24", "/B"}, [] { EXPECT_EQ(JobSettings.BytesPerPixel, 3); }},
      {{"/DR"},
       [] {
         // The span is twice the amplitude: 8 gives 16 here, and /DR3 gives 6. A value that does
         // not convert falls back to 8.
         EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::RandomNoise);
         EXPECT_EQ(JobSettings.NoiseAmplitude, 8);
         EXPECT_EQ(JobSettings.NoiseSpan, 16u);
       }},
      {{"/DR3"}, [] { EXPECT_EQ(JobSettings.NoiseSpan, 6u); }},
      {{"/DRX"}, [] { EXPECT_EQ(JobSettings.NoiseAmplitude, 8); }},
      {{"/DO5"},
       [] {
         // The strength is 10 minus the digit, so /DO1 gives 9 and /DO7 gives 3.
         EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::Ordered);
         EXPECT_EQ(JobSettings.OrderedStrength, 5);
       }},
      {{"/DO1"}, [] { EXPECT_EQ(JobSettings.OrderedStrength, 9); }},
      {{"/DO7"}, [] { EXPECT_EQ(JobSettings.OrderedStrength, 3); }},
      {{"/DO9"},
       [] {
         // 9 is outside the accepted digits, yet ordered dithering is still chosen. The -1 leaves
         // the strength open for settlement, which picks 6 or 5 in the cases further down.
         EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::Ordered);
         EXPECT_EQ(JobSettings.OrderedStrength, -1);
       }},
      {{"/DO2", "/DO"}, [] { EXPECT_EQ(JobSettings.OrderedStrength, 8); }},
      {{"/DF"}, [] { EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::FloydSteinberg); }},
      {{"/DS"}, [] { EXPECT_EQ(JobSettings.DitherKind, DitherKindCode::SierraLite); }},
      {{"/G"},
       [] {
         // -1 records that no number of levels was given, as opposed to the 32 of /G32.
         EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::Grey);
         EXPECT_EQ(JobSettings.GreyLevels, -1);
       }},
      {{"/G32"}, [] { EXPECT_EQ(JobSettings.GreyLevels, 32); }},
      {{"/G32", "/332"}, [] { EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::Fixed332); }},
      {{"/-"}, [] { EXPECT_FALSE(JobSettings.SortAscending); }},
      {{"/-", "/+"}, [] { EXPECT_TRUE(JobSettings.SortAscending); }},
  });
}

TEST_F(OptionsTest, LayerOptionsSetTheCurrentLayer) {
  ExpectReading({
      {{"/LOC10,20,50", "/LOC1;2"},
       [] {
         // Keys are kept in order of time, not in the order typed. /LOC1;2 has no time and counts
         // as 0, so it goes before the key at 50 that was given first.
         ASSERT_EQ(Layer0().LocKeys.size(), 2u);
         EXPECT_FLOAT_EQ(Layer0().LocKeys[0].X, 1.0f);
         EXPECT_FLOAT_EQ(Layer0().LocKeys[0].Y, 2.0f);
         EXPECT_FLOAT_EQ(Layer0().LocKeys[1].Time, 50.0f);
         EXPECT_EQ(Layer0().LocKeyCount, 2);
       }},
      {{"/LOC5,5,0", "/LOC7,-7.5"},
       [] {
         // A key at a time already taken replaces the earlier one: both are at 0, so one key
         // remains with the later position.
         ASSERT_EQ(Layer0().LocKeys.size(), 1u);
         EXPECT_FLOAT_EQ(Layer0().LocKeys[0].X, 7.0f);
         EXPECT_FLOAT_EQ(Layer0().LocKeys[0].Y, -7.5f);
       }},
      {{"/ROT90;100", "/ROT45"},
       [] {
         ASSERT_EQ(Layer0().RotKeys.size(), 2u);
         EXPECT_FLOAT_EQ(Layer0().RotKeys[0].Angle, 45.0f);
         EXPECT_FLOAT_EQ(Layer0().RotKeys[1].Time, 100.0f);
       }},
      {{"/LT", "/LR"},
       [] {
         // Each switch sets one axis, so the two combine. The same constants serve both axes:
         // kPlaceTopLeft means top for the vertical and left for the horizontal.
         EXPECT_EQ(Layer0().LocVertical, kPlaceTopLeft);
         EXPECT_EQ(Layer0().LocHorizontal, kPlaceBottomRight);
       }},
      {{"/CL5,5"},
       [] {
         // -1 marks a width that was not given. It must stay distinct from 0, which is a real
         // width that settlement refuses.
         EXPECT_EQ(Layer0().ClipLeft, 5);
         EXPECT_EQ(Layer0().ClipTop, 5);
         EXPECT_EQ(Layer0().ClipWidth, -1);
         EXPECT_EQ(Layer0().AfterClipLeft, 0);
       }},
      {{"/CLP5,5"},
       [] {
         // /CLP has fields of its own and must not be taken for /CL with a value starting with P.
         EXPECT_EQ(Layer0().AfterClipLeft, 5);
         EXPECT_EQ(Layer0().AfterClipTop, 5);
         EXPECT_EQ(Layer0().ClipLeft, 0);
       }},
      {{"/C5"},
       [] {
         // /C shares its first letter with /CL, /CK and others; a plain number after it is the
         // scan step and must leave the clip alone.
         EXPECT_EQ(JobSettings.ScanStep, 5);
         EXPECT_EQ(Layer0().ClipLeft, 0);
       }},
      {{"/CL1,2,3,4,5"},
       [] {
         // The fifth value ends up in the height, replacing the 4 before it.
         EXPECT_EQ(Layer0().ClipWidth, 3);
         EXPECT_EQ(Layer0().ClipHeight, 5);
       }},
      {{"/CL9,9", "/CL,,30"},
       [] {
         // An empty field keeps what an earlier switch set: the left edge stays 9, the width
         // becomes 30, and the height was never given.
         EXPECT_EQ(Layer0().ClipLeft, 9);
         EXPECT_EQ(Layer0().ClipWidth, 30);
         EXPECT_EQ(Layer0().ClipHeight, -1);
       }},
      {{"/SC"},
       [] {
         // Mode 1 is plain /SC and mode 2 is /SCF. Without values the width stays at -1, the mark
         // for not given.
         EXPECT_EQ(Layer0().ScaleMode, 1);
         EXPECT_EQ(Layer0().ScaleWidth, -1);
       }},
      {{"/SCF320;200"},
       [] {
         EXPECT_EQ(Layer0().ScaleMode, 2);
         EXPECT_EQ(Layer0().ScaleWidth, 320);
         EXPECT_EQ(Layer0().ScaleHeight, 200);
       }},
      {{"/P"}, [] { EXPECT_TRUE(Layer0().PingPong); }},
  });
}

// No pictures are named in these cases, so the options act on the first group of layer 0. Values
// that do not convert are accepted here: /WFX gives a weight of 0 and /GAX a gamma of 1.
TEST_F(OptionsTest, GroupOptionsSetTheCurrentGroup) {
  using B = std::array<uint8_t, 4>;
  ExpectReading({
      {{"/CHR"}, [] { EXPECT_EQ(Group0().Channel, ChannelCode::Red); }},
      {{"/CHA", "/CH"}, [] { EXPECT_EQ(Group0().Channel, ChannelCode::All); }},
      {{"/WF2.5", "/WI0.5"},
       [] {
         EXPECT_FLOAT_EQ(Group0().FirstWeight, 2.5f);
         EXPECT_FLOAT_EQ(Group0().WeightIncrement, 0.5f);
       }},
      {{"/WFX"}, [] { EXPECT_FLOAT_EQ(Group0().FirstWeight, 0.0f); }},
      {{"/CT7", "/CA"},
       [] {
         EXPECT_EQ(Group0().ChromaTolerance, 7);
         EXPECT_TRUE(Group0().AlphaKey);
       }},
      {{"/CK10,20,30"},
       [] {
         EXPECT_TRUE(Group0().ChromaKey);
         // Packs the key into one number so that a swapped channel shows: 10 * 10000 + 20 * 100 +
         // 30 = 102030.
         EXPECT_EQ(Group0().KeyRed * 10000 + Group0().KeyGreen * 100 + Group0().KeyBlue, 102030);
       }},
      {{"/CK"},
       [] {
         EXPECT_TRUE(Group0().ChromaKey);
         EXPECT_EQ(Group0().KeyRed + Group0().KeyGreen + Group0().KeyBlue, 0);
       }},
      {{"/CKF"},
       [] {
         EXPECT_TRUE(Group0().ChromaKey);
         EXPECT_TRUE(Group0().ChromaKeyFromPicture);
       }},
      {{"/CI1,2,3"},
       [] {
         // /CI fills the same key colour fields as /CK but sets its own flag, and ChromaKey must
         // stay off.
         EXPECT_TRUE(Group0().InverseKey);
         EXPECT_FALSE(Group0().ChromaKey);
         EXPECT_EQ(Group0().KeyBlue, 3);
       }},
      {{"/CC1,2,3"}, [] { EXPECT_EQ(Group0().KeyReplacement, (B{3, 2, 1, 255})); }},
      {{"/TC1,2,3,4"}, [] { EXPECT_EQ(Group0().TextColour, (B{3, 2, 1, 4})); }},
      {{"/TF2"}, [] { EXPECT_EQ(Group0().TextFont, 1); }},
      {{"/TF2", "/TF1"}, [] { EXPECT_EQ(Group0().TextFont, 0); }},
      {{"/X"},
       [] {
         // The steps are the given number plus one, and a bare /X counts as 1: hence 2 here, 4 for
         // /X3, and 1 for /X-5, where the negative number counts as 0.
         EXPECT_TRUE(Group0().Insert);
         EXPECT_EQ(Group0().PicturesPerFrame, 2u);
         EXPECT_EQ(Group0().InsertSteps, 2u);
       }},
      {{"/X3"}, [] { EXPECT_EQ(Group0().InsertSteps, 4u); }},
      {{"/X-5"}, [] { EXPECT_EQ(Group0().InsertSteps, 1u); }},
      // "/X" matches by its first two characters, so "-XYZ" is insert mode
      // with a value that does not convert.
      {{"-XYZ"},
       [] {
         EXPECT_TRUE(Group0().Insert);
         EXPECT_EQ(Group0().InsertSteps, 1u);
       }},
      {{"/TX10"}, [] { EXPECT_FALSE(Group0().Trail); }},
      {{"/TA"},
       [] {
         // A count of 0 sets this form apart from /T5, which stores its number; /AA does the same
         // for averaging.
         EXPECT_TRUE(Group0().Trail);
         EXPECT_EQ(Group0().PicturesPerFrame, 0u);
       }},
      {{"/T5"}, [] { EXPECT_EQ(Group0().PicturesPerFrame, 5u); }},
      {{"/T"}, [] { EXPECT_EQ(Group0().PicturesPerFrame, 2u); }},
      {{"/ALPHA"},
       [] {
         // /ALPHA begins with /A and would turn averaging on if the shorter switch were matched
         // first.
         EXPECT_EQ(Group0().GreyFromChannel, ChannelCode::Alpha);
         EXPECT_FALSE(Group0().Average);
       }},
      {{"/A4"},
       [] {
         EXPECT_TRUE(Group0().Average);
         EXPECT_EQ(Group0().PicturesPerFrame, 4u);
       }},
      {{"/AA"}, [] { EXPECT_EQ(Group0().PicturesPerFrame, 0u); }},
      {{"/RED"}, [] { EXPECT_EQ(Group0().GreyFromChannel, ChannelCode::Red); }},
      {{"/BLUE"}, [] { EXPECT_EQ(Group0().GreyFromChannel, ChannelCode::Blue); }},
      {{"/INV"},
       [] {
         // Plain /INV leaves alpha alone; it takes /INVA to invert it. /INVX names no known
         // channel and inverts nothing.
         EXPECT_TRUE(Group0().InvertRed && Group0().InvertGreen && Group0().InvertBlue);
         EXPECT_FALSE(Group0().InvertAlpha);
       }},
      {{"/INVA"},
       [] {
         EXPECT_TRUE(Group0().InvertAlpha);
         EXPECT_FALSE(Group0().InvertRed);
       }},
      {{"/INVX"}, [] { EXPECT_FALSE(Group0().InvertRed || Group0().InvertAlpha); }},
      {{"/GA2.2"}, [] { EXPECT_FLOAT_EQ(Group0().Gamma, 2.2f); }},
      {{"/GA2", "/GAX"}, [] { EXPECT_FLOAT_EQ(Group0().Gamma, 1.0f); }},
  });
}

TEST_F(OptionsTest, ChannelSwitchStartsANewGroupOnlyAfterPictures) {
  WritePictures({"a.tga", "b.tga"});
  // /CHG finds group 0 empty and only sets its channel. /CHR comes after a.tga and opens group 1;
  // that group is still empty at /CHB, so Red is replaced by Blue and no third group appears. /INV
  // then applies to group 1 alone.
  Read({"/CHG", "a.tga", "/CHR", "/CHB", "b.tga", "/INV"});
  const Layer& layer = Layer0();
  EXPECT_EQ(layer.LastGroup, 1);
  EXPECT_EQ(layer.Groups[0].Channel, ChannelCode::Green);
  EXPECT_EQ(layer.Groups[0].Entries.size(), 1u);  // scheduled when it closed
  EXPECT_EQ(layer.Groups[1].Channel, ChannelCode::Blue);
  EXPECT_TRUE(layer.Groups[1].InvertRed);
  EXPECT_FALSE(layer.Groups[0].InvertRed);
  EXPECT_EQ(EntryNames(0, 1), std::vector<std::string>{"b.tga"});
}

TEST_F(OptionsTest, ResponseFilesGiveOneArgumentPerLine) {
  WritePictures({"a.tga", "pic two.tga"});
  WriteFile("inner.rsp", "/S33\r\n");
  // The lines cover a full-line comment, a comment after an option, an empty and a blank line, a
  // name with a space that must stay one argument, and a nested file with CRLF line ends.
  WriteFile("list.rsp",
            "; a comment line\n"
            "/K2 ; two\n"
            "\n"
            "   \n"
            "pic two.tga\n"
            "@inner.rsp\n"
            "-fg\n");
  // The file is read in place, so later arguments win: /S44 over the nested /S33, and /FT over
  // -fg. The name in capitals must still find list.rsp.
  Read({"a.tga", "@LIST.RSP", "/S44", "/FT"});
  EXPECT_FLOAT_EQ(JobSettings.FrameStep, 2.0f);
  EXPECT_EQ(JobSettings.Speed, 44);
  EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Tga);
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.tga", "pic two.tga"}));
}

TEST_F(OptionsTest, SettlementFillsDepthPaletteNamesAndSize) {
  // The size is spelled out because the sums below rest on it. /CL2,1 leaves 8 - 2 by 6 - 1,
  // packed as 605, and /SC100,50 with /CLP10,0 leaves 90 x 50, because that clip comes after the
  // scaling.
  WritePictures({"a.tga"}, 8, 6);
  ExpectSettling({
      {{"a.tga"},
       [] {
         EXPECT_EQ(JobSettings.OutputFormat, OutputFormatCode::Flic);
         EXPECT_EQ(JobSettings.BytesPerPixel, 1);
         EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::Optimal);
         EXPECT_EQ(JobSettings.OutputName, "ANIM");
         EXPECT_EQ(JobSettings.OutputWidth, 8);
         EXPECT_EQ(JobSettings.OutputHeight, 6);
         // 8 * 6 pixels at one byte each; the next case has two bytes per pixel and so 96.
         EXPECT_EQ(JobSettings.RawFrameSize, 48u);
         EXPECT_EQ(JobSettings.OutputFrameCount, 1);
         EXPECT_EQ(Layer0().LocVertical, kPlaceCentre);
         EXPECT_EQ(Layer0().FrameCount, 1u);
       }},
      {{"a.tga", "/B16"},
       [] {
         EXPECT_EQ(JobSettings.BytesPerPixel, 2);
         EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::TrueColour);
         EXPECT_EQ(JobSettings.RawFrameSize, 96u);
       }},
      {{"a.tga", "/FG"},
       [] {
         // A GIF gets a palette for each picture where a flic shares one, and its output name
         // stays empty instead of becoming ANIM.
         EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::OptimalPerPicture);
         EXPECT_EQ(JobSettings.OutputName, "");
       }},
      {{"a.tga", "/FC"}, [] { EXPECT_EQ(JobSettings.OutputName, "PALETTE"); }},
      {{"a.tga", "/FV", "/Oclip"}, [] { EXPECT_EQ(JobSettings.OutputName, "clip"); }},
      {{"a.tga", "/FO1,1"},
       [] {
         // Settled values are indexes from 0, so the first layer and group are both 0.
         EXPECT_EQ(JobSettings.SourceNameLayer, 0);
         EXPECT_EQ(JobSettings.SourceNameGroup, 0);
       }},
      {{"a.tga", "/R4"},
       [] {
         EXPECT_EQ(JobSettings.OutputWidth, 320);
         EXPECT_EQ(JobSettings.OutputHeight, 480);
       }},
      {{"a.tga", "/R"}, [] { EXPECT_EQ(JobSettings.OutputWidth * 1000 + JobSettings.OutputHeight, 320200); }},
      {{"a.tga", "/R12"}, [] { EXPECT_EQ(JobSettings.OutputWidth * 10000 + JobSettings.OutputHeight, 12801024); }},
      {{"a.tga", "/R640;350"},
       [] {
         EXPECT_EQ(JobSettings.OutputWidth, 640);
         EXPECT_EQ(JobSettings.OutputHeight, 350);
       }},
      {{"a.tga", "/CL2,1"}, [] { EXPECT_EQ(JobSettings.OutputWidth * 100 + JobSettings.OutputHeight, 605); }},
      // A given clip width is the width, whatever the clip's left edge.
      {{"a.tga", "/CL2,1,4,3"}, [] { EXPECT_EQ(JobSettings.OutputWidth * 100 + JobSettings.OutputHeight, 403); }},
      {{"a.tga", "/SC100,50", "/CLP10,0"},
       [] { EXPECT_EQ(JobSettings.OutputWidth * 100 + JobSettings.OutputHeight, 9050); }},
      {{"a.tga", "/FR"},
       [] {
         // /FR brings its own palette and size rules: 64 greys, and the 8 x 6 picture is raised to
         // 64 x 64.
         EXPECT_EQ(JobSettings.PaletteKind, PaletteKindCode::Grey);
         EXPECT_EQ(JobSettings.GreyLevels, 64);
         EXPECT_EQ(JobSettings.OutputWidth, 64);
         EXPECT_EQ(JobSettings.OutputHeight, 64);
       }},
      {{"a.tga", "/FR", "/R300,129"},
       [] {
         // Each side goes up to the next power of two, 300 to 512 and 129 to 256.
         EXPECT_EQ(JobSettings.OutputWidth, 512);
         EXPECT_EQ(JobSettings.OutputHeight, 256);
       }},
      {{"a.tga", "/DO"}, [] { EXPECT_EQ(JobSettings.OrderedStrength, 6); }},
      {{"a.tga", "/DO9", "/FG"}, [] { EXPECT_EQ(JobSettings.OrderedStrength, 5); }},
  });
}

TEST_F(OptionsTest, LayersTakeTheLargestFrameCountAndPingPongRunsBack) {
  WritePictures({"a.tga", "b1.tga", "b2.tga", "b3.tga", "b4.tga", "b5.tga"});
  // /P follows the first /L, so it belongs to layer 1 alone.
  ReadAndSettle({"a.tga", "/L", "b*.tga", "/P", "/L", "b1.tga", "b2.tga"});
  ASSERT_EQ(Layers.size(), 3u);
  EXPECT_EQ(Layers[0].FrameCount, 1u);
  EXPECT_EQ(Layers[1].PictureFrames, 5u);
  // Five pictures run forward and then back through 4, 3 and 2. The two ends are not repeated, so
  // 5 + 3 = 8 frames, while PictureFrames keeps the 5.
  EXPECT_EQ(Layers[1].FrameCount, 8u);
  EXPECT_EQ(Layers[2].FrameCount, 2u);
  EXPECT_EQ(JobSettings.OutputFrameCount, 8);
  EXPECT_EQ(JobSettings.CurrentLayer, 0);  // the size was read from layer 0
}

TEST_F(OptionsTest, KeysBecomeTablesWhenTheLayerCloses) {
  WritePictures({"a.tga"});
  // The /LOC keys are typed out of order, and the table must come out sorted by time. The /ROT key
  // sits just above 0%, yet it is accepted as a first key where /ROT5,10 is refused.
  ReadAndSettle({"a.tga", "/LOC0,0,100", "/LOC10,20", "/ROT0.00001;0.00001"});
  // The key list is emptied once the table is built, so code that runs after the layer closes has
  // to read the table.
  EXPECT_TRUE(Layer0().LocKeys.empty());
  ASSERT_EQ(Layer0().LocTable.size(), 2u);
  EXPECT_FLOAT_EQ(Layer0().LocTable[0].X, 10.0f);
  EXPECT_FLOAT_EQ(Layer0().LocTable[1].Time, 100.0f);
  EXPECT_EQ(Layer0().RotTable.size(), 1u);
  // The count survives the move from list to table and still matches the table's size.
  EXPECT_EQ(Layer0().RotKeyCount, 1);
}

}  // namespace
