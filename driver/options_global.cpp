// Options that change JobSettings. Later options overwrite earlier ones.
#include <cstdint>
#include <string>

#include "colour/colour_run.h"
#include "colour/palette_file.h"
#include "core/fatal_error.h"
#include "core/job_settings.h"
#include "driver/option_numbers.h"
#include "driver/option_reader.h"
#include "output/gif_code_stream.h"

namespace {

// These lengths are handed to ValueText and substr to skip the switch, so they must equal the
// length of the switch in the option table: for "/C12", 2 leaves "12".
constexpr size_t kShortSwitch = 2;   // "/C", "/K", "/I", "/R", "/O", "/S", "/B", "/U"
constexpr size_t kMediumSwitch = 3;  // "/TX", "/TO", "/BC", "/FO", "/DR", "/DO", "/LY"
// Serves a bare "/DR" and also a value that is not a number.
constexpr uint16_t kDefaultNoiseAmplitude = 8;
constexpr float kBareFrameStep = 2.0f;
constexpr uint16_t kBareScanStep = 2;
constexpr uint16_t kBareLossyLevel = 80;

struct FormatSwitch {
  std::string_view Switch;
  OutputFormatCode Format;
};

// Needs an entry for each switch that the option table sends to ApplyOutputFormat; one left out
// would be accepted and leave the format unchanged without a message.
constexpr FormatSwitch kFormatSwitches[] = {
    {"/FF", OutputFormatCode::Flic}, {"/FV", OutputFormatCode::Van},  {"/FG", OutputFormatCode::Gif},
    {"/FT", OutputFormatCode::Tga},  {"/FD", OutputFormatCode::Dib},  {"/FB", OutputFormatCode::Bmp},
    {"/FI", OutputFormatCode::Tiff}, {"/FP", OutputFormatCode::Pcx},  {"/FR", OutputFormatCode::Rle},
    {"/FC", OutputFormatCode::Col},  {"/FM", OutputFormatCode::Map},  {"/FN", OutputFormatCode::Png},
    {"/FA", OutputFormatCode::AnimatedGif},
};

struct GreySwitch {
  std::string_view Switch;
  int16_t Levels;  // -1: settled when the palette is made
};

constexpr GreySwitch kGreySwitches[] = {
    {"/G", -1}, {"/G128", 128}, {"/G64", 64}, {"/G32", 32}, {"/G16", 16}, {"/G8", 8}, {"/G4", 4}, {"/G2", 2},
};

// The "at position" messages give the position inside the whole argument.
[[noreturn]] void InvalidParameterAt(const Argument& argument, std::string_view opening, size_t position) {
  // The caller has to add the length of the switch, because the converters count from the start of
  // the value: in "/KX" the error is at 1 in "X" and is reported as position 3.
  FatalError(std::string(opening) + argument.Text + " at position " + std::to_string(position) + ".");
}

// Squares beyond 32 bits saturate: any tolerance that large already accepts
// every colour difference.
uint32_t ToleranceSquare(int32_t number) {
  // Widening before the multiplication keeps the product of two 32-bit numbers from overflowing.
  // 65535 gives 4294836225, which fits; 65536 gives 4294967296 and becomes 4294967295. The sign is
  // lost, so -5 counts as 5.
  uint64_t square = static_cast<uint64_t>(static_cast<int64_t>(number) * number);
  return square > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(square);
}

}  // namespace

void ApplySortAscending(const Argument&) { JobSettings.SortAscending = true; }
void ApplySortDescending(const Argument&) { JobSettings.SortAscending = false; }
void ApplyBottomUp(const Argument&) { JobSettings.BottomUpTga = true; }

// A bare "/TX" leaves the interval as it was, while a value that is no number sets it to 0, the
// fallback of LenientInteger.
void ApplyFullFrameInterval(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (!value.empty()) JobSettings.FullFrameInterval = LenientInteger(value);
}

void ApplyColourTolerance(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  // The setting holds the square, so "/TO10" stores 100.
  if (!value.empty()) JobSettings.ColourTolerance = ToleranceSquare(LenientInteger(value));
}

void ApplyBackgroundColour(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (value.empty()) return;
  // At most four fields are made, so a fifth number stays inside the last one: "1,2,3,4,5" ends in
  // "4,5", which StrictInteger refuses.
  std::vector<std::string_view> fields = SplitFields(value, 4);
  if (fields.size() < 3) IllegalParameter(argument);
  // The casts keep the low 8 bits of each number, so 300 is stored as 44.
  uint8_t red = static_cast<uint8_t>(StrictInteger(argument, fields[0]));
  uint8_t green = static_cast<uint8_t>(StrictInteger(argument, fields[1]));
  uint8_t blue = static_cast<uint8_t>(StrictInteger(argument, fields[2]));
  uint8_t alpha = fields.size() > 3 ? static_cast<uint8_t>(StrictInteger(argument, fields[3])) : 255;
  // The user types red first, but the record takes blue first: "/BC255,128,0" becomes {0, 128,
  // 255, 255}, opaque because no fourth number was given.
  JobSettings.BackgroundColour = {blue, green, red, alpha};
}

void ApplyScanStep(const Argument& argument) {
  std::string_view value = ValueText(argument, kShortSwitch);
  if (value.empty()) {
    JobSettings.ScanStep = kBareScanStep;
    return;
  }
  // A step below 1 (or one whose low 16 bits are 0) would scan no frame.
  int32_t step = LenientInteger(value);
  // The low word is tested as well because 65536 passes the first test and would be stored as 0.
  // So -3, 65536 and text that is no number all give 1, and 65538 gives 2.
  JobSettings.ScanStep = step < 1 || LowWord(step) == 0 ? 1 : LowWord(step);
}

void ApplyFrameStep(const Argument& argument) {
  std::string_view value = ValueText(argument, kShortSwitch);
  if (value.empty()) {
    JobSettings.FrameStep = kBareFrameStep;
    return;
  }
  double step = 0.0;
  size_t error = ConvertReal(value, step);
  if (error != 0) InvalidParameterAt(argument, "Invalid parameter, ", error + kShortSwitch);
  // The step divides the picture count when the group is scheduled.
  if (static_cast<float>(step) <= 0.0f) IllegalParameter(argument);
  // The test above looks at the value after narrowing, so a positive number too small for a float,
  // such as 1e-60, is refused and never stored as a zero divisor.
  JobSettings.FrameStep = static_cast<float>(step);
}

void ApplyInterlaceGif(const Argument&) { JobSettings.InterlaceGif = true; }
void ApplyStableFrames(const Argument&) { JobSettings.StableFrames = true; }

// "/LY" alone is level 80; a level beyond 200 or no number is refused. Other
// outputs than GIF ignore the level, as they do "/IG".
void ApplyLossyGif(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (value.empty()) {
    JobSettings.LossyLevel = kBareLossyLevel;
    return;
  }
  const int32_t level = StrictInteger(argument, value);
  if (level < 0 || level > kGifLargestLossyLevel) IllegalParameter(argument);
  // The range test comes first, so narrowing to 16 bits cannot change the level. Level 0 is
  // accepted.
  JobSettings.LossyLevel = static_cast<uint16_t>(level);
}

void ApplyPictureLimit(const Argument& argument) {
  std::string_view value = ValueText(argument, kShortSwitch);
  // Unlike "/C" and "/K", this switch has no value to fall back on when written bare.
  if (value.empty()) FatalError("You must supply a number with /I.");
  int32_t limit = 0;
  size_t error = ConvertInteger(value, limit);
  if (error != 0) InvalidParameterAt(argument, "Invalid parameter ", error + kShortSwitch);
  JobSettings.PictureLimit = LowWordSigned(limit);
}

void ApplyResolution(const Argument& argument) {
  // Only the text is kept here, without any check of its form; a bare "/R" stands for "1".
  JobSettings.ResolutionText = argument.Text.size() > kShortSwitch ? argument.Text.substr(kShortSwitch) : "1";
}

void ApplySharedPalette(const Argument&) { JobSettings.SharedPaletteForStills = true; }


// Taken from the typed spelling, since upper-casing would change a name on a case-sensitive file
// system, and by substr because ValueText stops at 30 characters. A bare "/O" gives an empty name.
void ApplyOutputName(const Argument& argument) { JobSettings.OutputName = argument.Typed.substr(kShortSwitch); }

// Layer and group are set to 1 before the value is read, so a bare "/FO" means 1,1, "/FO2" means
// 2,1 and "/FO2,3" means 2,3. An earlier "/FO" leaves nothing behind.
void ApplyKeepSourceName(const Argument& argument) {
  JobSettings.KeepSourceName = true;
  JobSettings.SourceNameLayer = 1;
  JobSettings.SourceNameGroup = 1;
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (value.empty()) return;
  // The return above guarantees a non-empty value, which front and back require. This refuses ",3"
  // and "2,".
  if (value.front() == ',' || value.back() == ',') IllegalParameter(argument);
  std::vector<std::string_view> fields = SplitFields(value, 2, ",");
  JobSettings.SourceNameLayer = LowWord(StrictInteger(argument, fields[0]));
  if (fields.size() > 1) JobSettings.SourceNameGroup = LowWord(LenientInteger(fields[1]));
}

void ApplyOutputFormat(const Argument& argument) {
  for (const FormatSwitch& row : kFormatSwitches)
    if (argument.Text == row.Switch) JobSettings.OutputFormat = row.Format;
}

// "/FLX" and "/FLC" set flags of their own and leave OutputFormat alone, so they do not replace a
// format chosen by "/FG" or its like.
void ApplyFlxOutput(const Argument&) { JobSettings.FlxOutput = true; }
void ApplyFlcOutput(const Argument&) { JobSettings.FlcOutput = true; }
void ApplyNoRemap(const Argument&) { JobSettings.RemapColourMapped = false; }

// "/M" and "/Q" acted in the pre-scan of the real command line.
void ApplyPreScanned(const Argument&) {}

void ApplySpeed(const Argument& argument) {
  std::string_view value = ValueText(argument, kShortSwitch);
  if (value.empty()) return;
  JobSettings.Speed = LowWord(LenientInteger(value));
  // Records that a speed was asked for, which the number alone cannot show: "/S0" stores 0 and
  // still counts as given. A bare "/S" returns earlier and changes neither field.
  JobSettings.SpeedGiven = true;
}

// 8, 16, 24 and 32 bits are byte counts 1 to 4; any other number is kept
// as it is, so "/B2" asks for 2 bytes and "/B12" for 12.
void ApplyDepth(const Argument& argument) {
  std::string_view value = ValueText(argument, kShortSwitch);
  if (value.empty()) return;
  int32_t bits = LenientInteger(value);
  switch (bits) {
    case 8: JobSettings.BytesPerPixel = 1; break;
    case 16: JobSettings.BytesPerPixel = 2; break;
    case 24: JobSettings.BytesPerPixel = 3; break;
    case 32: JobSettings.BytesPerPixel = 4; break;
    default: JobSettings.BytesPerPixel = LowWord(bits); break;
  }
}

void ApplyNoCompress(const Argument&) { JobSettings.CompressTga = false; }

void ApplyNoiseDither(const Argument& argument) {
  JobSettings.DitherKind = DitherKindCode::RandomNoise;
  JobSettings.DitherGiven = true;
  std::string_view value = ValueText(argument, kMediumSwitch);
  JobSettings.NoiseAmplitude = value.empty() ? kDefaultNoiseAmplitude : LowWord(LenientInteger(value, kDefaultNoiseAmplitude));
  // The span is derived from the amplitude and must be set again whenever that changes: "/DR5"
  // gives 5 and 10, a bare "/DR" 8 and 16.
  JobSettings.NoiseSpan = 2u * JobSettings.NoiseAmplitude;
}

// The fourth character is the strength digit: "1" gives a shift of 9, "7"
// a shift of 3; any other character leaves the strength as it was.
void ApplyOrderedDither(const Argument& argument) {
  JobSettings.DitherKind = DitherKindCode::Ordered;
  JobSettings.DitherGiven = true;
  if (argument.Text.size() > kMediumSwitch) {
    char digit = argument.Text[kMediumSwitch];
    // Only this one character is read, so "/DO25" counts as "/DO2" and gives 8.
    if (digit >= '1' && digit <= '7') JobSettings.OrderedStrength = static_cast<int16_t>(10 - (digit - '0'));
  }
}

void ApplyDiffusionDither(const Argument& argument) {
  // The option table sends only "/DF" and "/DS" here, so anything other than "/DF" is "/DS". A
  // further switch routed here would need its own case.
  JobSettings.DitherKind = argument.Text == "/DF" ? DitherKindCode::FloydSteinberg : DitherKindCode::SierraLite;
  JobSettings.DitherGiven = true;
}

void ApplyNoDither(const Argument&) {
  JobSettings.DitherKind = DitherKindCode::NoDither;
  // Set for "/DN" too, so that asking for no dither can be told from giving no dither switch.
  JobSettings.DitherGiven = true;
}

// The whole text is compared, so "/G" does not also pick the rows of "/G128" or "/G16", and one
// row at most applies.
void ApplyGreyPalette(const Argument& argument) {
  for (const GreySwitch& row : kGreySwitches) {
    if (argument.Text == row.Switch) {
      JobSettings.PaletteKind = PaletteKindCode::Grey;
      JobSettings.GreyLevels = row.Levels;
    }
  }
}

// Shares PaletteKind with the grey switches, so the last one given decides; GreyLevels keeps the
// number of an earlier "/G64".
void ApplyFixed332(const Argument&) { JobSettings.PaletteKind = PaletteKindCode::Fixed332; }

void ApplyRefinedPalette(const Argument&) { JobSettings.RefinedPalette = true; }
// Sets a flag separate from that of "/HQ" and does not clear it, so with both given both flags are
// set, whatever their order.
void ApplyPlainPalette(const Argument&) { JobSettings.PlainPaletteAsked = true; }
void ApplyPalettePerFrame(const Argument&) { JobSettings.PalettePerFrame = true; }

// The file is read as soon as the switch is met, into the run's colour tree and not into
// JobSettings, which is why this handler has a type of its own. Several "/U" switches act on the
// same tree in the order typed.
void ApplyPaletteFile(const Argument& argument, ColourRun& colour) {
  ReadPaletteFile(colour.Tree, argument.Typed.substr(kShortSwitch));
}
