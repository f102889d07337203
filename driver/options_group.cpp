// Options that change the current channel group of the current layer.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/fatal_error.h"
#include "driver/input_list.h"
#include "driver/option_numbers.h"
#include "driver/option_reader.h"
#include "driver/schedule_group.h"

namespace {

constexpr size_t kShortSwitch = 2;   // "/X", "/T", "/A"
constexpr size_t kMediumSwitch = 3;  // "/CH", "/WF", "/CT", "/CK", "/CC", "/CI", "/TC", "/GA"
constexpr size_t kLongSwitch = 4;    // "/REP", "/INV"
constexpr uint16_t kBarePicturesPerFrame = 2;
constexpr double kLowestGamma = 0.0;   // exclusive
constexpr double kHighestGamma = 10.0;

// Three numbers r, g, b (each strict) and, where allowed, a fourth a.
struct ColourList {
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
  int32_t Alpha = 255;
};

// The callers pass 3 for key colours, which have no alpha, and 4 where alpha is stored. A value
// with fewer than three fields ends in IllegalParameter, and that includes an empty one.
ColourList ReadColourList(const Argument& argument, std::string_view value, size_t maxNumbers) {
  std::vector<std::string_view> fields = SplitFields(value, maxNumbers);
  if (fields.size() < 3) IllegalParameter(argument);
  ColourList colour;
  colour.Red = StrictInteger(argument, fields[0]);
  colour.Green = StrictInteger(argument, fields[1]);
  colour.Blue = StrictInteger(argument, fields[2]);
  if (fields.size() > 3) colour.Alpha = StrictInteger(argument, fields[3]);
  return colour;
}

// Stored in pixel order: blue, green, red, alpha.
std::array<uint8_t, 4> PixelOrder(const ColourList& colour) {
  return {static_cast<uint8_t>(colour.Blue), static_cast<uint8_t>(colour.Green), static_cast<uint8_t>(colour.Red),
          static_cast<uint8_t>(colour.Alpha)};
}

void SetKeyColour(ChannelGroup& group, const ColourList& colour) {
  group.KeyRed = LowWord(colour.Red);
  group.KeyGreen = LowWord(colour.Green);
  group.KeyBlue = LowWord(colour.Blue);
}

// "/T" and "/A": a number of pictures per frame, "A" for all of them (0),
// 2 when nothing follows.
uint32_t PicturesPerFrameOf(const Argument& argument) {
  std::string_view value = ValueText(argument, kShortSwitch);
  if (value.empty()) return kBarePicturesPerFrame;
  // The first character alone is tested, before a number is read. A typed 0 gives the same result
  // as "A", since both come out as 0.
  if (value.front() == 'A') return 0;
  return LowWord(LenientInteger(value));
}

}  // namespace

void ApplyChannel(const Argument& argument) {
  Layer& layer = CurrentLayerRecord();
  // A switch opens a new group just when the current one already holds pictures; otherwise it
  // changes the channel in place. With "/CHR", a picture, "/CHG", a picture, the first switch sets
  // group 0 to red, and the second schedules group 0 and opens group 1 for green.
  if (layer.Groups[layer.LastGroup].PictureCount > 0) {
    // Must run before LastGroup moves on, while the index still names the finished group. Group
    // options read after this point reach the new group.
    ScheduleGroup(layer, layer.Groups[layer.LastGroup]);
    ++layer.LastGroup;
    NewGroup();
  }
  std::string_view value = std::string_view(argument.Text).substr(kMediumSwitch);
  ChannelGroup& group = LastGroupRecord();
  if (value.empty()) group.Channel = ChannelCode::All;
  else if (value == "R") group.Channel = ChannelCode::Red;
  else if (value == "G") group.Channel = ChannelCode::Green;
  else if (value == "B") group.Channel = ChannelCode::Blue;
  else if (value == "A") group.Channel = ChannelCode::Alpha;
  else FatalError("Invalid parameter: \"" + argument.Text + "\".");
}

void ApplyWeight(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (value.empty()) return;
  float weight = static_cast<float>(LenientReal(value));
  ChannelGroup& group = LastGroupRecord();
  if (argument.Text[2] == 'F') group.FirstWeight = weight;
  else group.WeightIncrement = weight;
}

void ApplyChromaTolerance(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (!value.empty()) LastGroupRecord().ChromaTolerance = LowWord(LenientInteger(value));
}

void ApplyAlphaKey(const Argument&) { LastGroupRecord().AlphaKey = true; }

void ApplyChromaKey(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  group.ChromaKey = true;
  // Compared as a whole and left early, since the "F" would otherwise be taken as the start of a
  // colour. A bare switch further down keeps the key colour already set.
  if (argument.Text == "/CKF") {
    group.ChromaKeyFromPicture = true;
    return;
  }
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (!value.empty()) SetKeyColour(group, ReadColourList(argument, value, 3));
}

void ApplyKeyReplacement(const Argument& argument) {
  LastGroupRecord().KeyReplacement = PixelOrder(ReadColourList(argument, ValueText(argument, kMediumSwitch), 4));
}

// Writes the same key colour fields as ApplyChromaKey, so of two colours given for one group the
// later one stays.
void ApplyInverseKey(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  group.InverseKey = true;
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (!value.empty()) SetKeyColour(group, ReadColourList(argument, value, 3));
}

// "/X" alone inserts one blend between two pictures; below 0 counts as 0.
void ApplyInsert(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  group.Insert = true;
  // A blend lies between two pictures. "/T" and "/A" write this field too, so whichever comes last
  // sets it.
  group.PicturesPerFrame = 2;
  std::string_view value = ValueText(argument, kShortSwitch);
  int32_t between = value.empty() ? 1 : LenientInteger(value);
  // Clamped before the low word is taken, because -1 would otherwise turn into 65535.
  if (between < 0) between = 0;
  // Steps count the intervals, one more than the blends: "/X3" gives 4, "/X" gives 2. The sum is
  // made in 32 bits, so 65535 blends give 65536 and not 0.
  group.InsertSteps = static_cast<uint32_t>(LowWord(between)) + 1u;
}

void ApplyTextFont(const Argument& argument) {
  std::string_view value = std::string_view(argument.Text).substr(kMediumSwitch);
  // Nothing or "1" selects font 0; other text selects font 1.
  LastGroupRecord().TextFont = value.empty() || value == "1" ? 0 : 1;
}

void ApplyTextColour(const Argument& argument) {
  LastGroupRecord().TextColour = PixelOrder(ReadColourList(argument, ValueText(argument, kMediumSwitch), 4));
}

void ApplyTrail(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  group.Trail = true;
  group.PicturesPerFrame = PicturesPerFrameOf(argument);
}

void ApplyAverage(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  group.Average = true;
  group.PicturesPerFrame = PicturesPerFrameOf(argument);
}

void ApplyGreyFromChannel(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  if (argument.Text == "/BLUE") group.GreyFromChannel = ChannelCode::Blue;
  else if (argument.Text == "/GREEN") group.GreyFromChannel = ChannelCode::Green;
  else if (argument.Text == "/RED") group.GreyFromChannel = ChannelCode::Red;
  else group.GreyFromChannel = ChannelCode::Alpha;
}

void ApplyInvert(const Argument& argument) {
  ChannelGroup& group = LastGroupRecord();
  std::string_view which = std::string_view(argument.Text).substr(kLongSwitch);
  if (which.empty()) {
    // A bare switch inverts the three colours but not alpha. The flags are set here and not
    // cleared, so "/INVR" and "/INVG" add up, and an unknown letter changes nothing.
    group.InvertRed = group.InvertGreen = group.InvertBlue = true;
  } else if (which == "R") {
    group.InvertRed = true;
  } else if (which == "G") {
    group.InvertGreen = true;
  } else if (which == "B") {
    group.InvertBlue = true;
  } else if (which == "A") {
    group.InvertAlpha = true;
  }
}

void ApplyRepeat(const Argument& argument) {
  std::string_view value = ValueText(argument, kLongSwitch);
  if (value.empty()) return;
  int32_t count = 0;
  size_t error = ConvertInteger(value, count);
  if (error != 0)
    FatalError("Invalid parameter " + argument.Text + " at position " + std::to_string(error + kLongSwitch) + ".");
  AppendRepeats(count);
}

// A gamma that does not convert is 1.0; one outside (0, 10] ends the run.
void ApplyGamma(const Argument& argument) {
  std::string_view value = ValueText(argument, kMediumSwitch);
  if (value.empty()) return;
  ChannelGroup& group = LastGroupRecord();
  double gamma = 0.0;
  if (ConvertReal(value, gamma) != 0) {
    group.Gamma = 1.0f;
    return;
  }
  // Tested on the double before narrowing: 10 is accepted, 0 and 10.5 are refused.
  if (gamma <= kLowestGamma || gamma > kHighestGamma) {
    // The longest finite number in this format, such as -1.797693134862316E+308, takes 23
    // characters, so 64 leave ample room.
    char number[64];
    std::snprintf(number, sizeof number, "%23.15E", gamma);
    EndRunWithMessage(std::string("Error: Invalid gamma value: \"") + number + "\".");
  }
  group.Gamma = static_cast<float>(gamma);
}
