// Shared by the files of the argument reader: the argument being read, the
// value rules and messages of the options, and one handler per switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Argument {
  std::string Text;            // upper-cased, a leading "-" turned into "/"
  std::string Typed;           // the same with the user's spelling, for file names
  char FirstCharacter = '\0';  // the first character as it was
};

// Gets the next argument from the open response file or the command line;
// false when there is none left.
void StartArgumentSource(const std::vector<std::string>& commandLine);
bool NextArgument(Argument& argument);
// Pushes a response file; its lines are read before any further argument.
void OpenResponseFile(const Argument& argument);
void CloseResponseFiles();

// The value of a switch: the argument after its first `switchLength`
// characters, at most 30 characters.
std::string_view ValueText(const Argument& argument, size_t switchLength);
// Splits at "," or ";" (or only the separators given) into at most
// `maxFields` fields; the last field holds the rest of the text.
std::vector<std::string_view> SplitFields(std::string_view text, size_t maxFields,
                                          std::string_view separators = ",;");

// "Illegal parameter: " + the argument in double quotes + ".".
[[noreturn]] void IllegalParameter(const Argument& argument);
// A strict number: a conversion error ends with IllegalParameter.
int32_t StrictInteger(const Argument& argument, std::string_view text);
double StrictReal(const Argument& argument, std::string_view text);
// A lenient number: a conversion error gives the fallback silently.
int32_t LenientInteger(std::string_view text, int32_t fallback = 0);
double LenientReal(std::string_view text, double fallback = 0.0);

struct ColourRun;  // colour/colour_run.h

using OptionHandler = void (*)(const Argument&);
// A switch that changes the run's colour state as it is read ("/U").
using ColourOptionHandler = void (*)(const Argument&, ColourRun&);
// A switch has one of the two.
struct OptionHandlers {
  OptionHandler Apply = nullptr;
  ColourOptionHandler ApplyToColour = nullptr;
};
// The handler of the first switch that matches, in the order of the switch
// table; neither when none does.
OptionHandlers FindOption(const std::string& text);

// Global options.
void ApplySortAscending(const Argument&);
void ApplySortDescending(const Argument&);
void ApplyBottomUp(const Argument&);
void ApplyFullFrameInterval(const Argument&);
void ApplyColourTolerance(const Argument&);
void ApplyBackgroundColour(const Argument&);
void ApplyScanStep(const Argument&);
void ApplyFrameStep(const Argument&);
void ApplyInterlaceGif(const Argument&);
void ApplyStableFrames(const Argument&);
void ApplyLossyGif(const Argument&);
void ApplyPictureLimit(const Argument&);
void ApplyResolution(const Argument&);
void ApplySharedPalette(const Argument&);
void ApplyOutputName(const Argument&);
void ApplyKeepSourceName(const Argument&);
void ApplyOutputFormat(const Argument&);
void ApplyFlxOutput(const Argument&);
void ApplyFlcOutput(const Argument&);
void ApplyNoRemap(const Argument&);
void ApplyPreScanned(const Argument&);
void ApplySpeed(const Argument&);
void ApplyDepth(const Argument&);
void ApplyNoCompress(const Argument&);
void ApplyNoiseDither(const Argument&);
void ApplyOrderedDither(const Argument&);
void ApplyDiffusionDither(const Argument&);
void ApplyNoDither(const Argument&);
void ApplyPlainPalette(const Argument&);
void ApplyPalettePerFrame(const Argument&);
void ApplyGreyPalette(const Argument&);
void ApplyFixed332(const Argument&);
void ApplyRefinedPalette(const Argument&);
void ApplyPaletteFile(const Argument&, ColourRun& colour);

// Layer options.
void ApplyPlacementKey(const Argument&);
void ApplyRotationKey(const Argument&);
void ApplyPlacementBase(const Argument&);
void ApplyNextLayer(const Argument&);
void ApplyClip(const Argument&);
void ApplyAfterClip(const Argument&);
void ApplyScale(const Argument&);
void ApplyPingPong(const Argument&);

// Channel-group options.
void ApplyChannel(const Argument&);
void ApplyWeight(const Argument&);
void ApplyChromaTolerance(const Argument&);
void ApplyAlphaKey(const Argument&);
void ApplyChromaKey(const Argument&);
void ApplyKeyReplacement(const Argument&);
void ApplyInverseKey(const Argument&);
void ApplyInsert(const Argument&);
void ApplyTextFont(const Argument&);
void ApplyTextColour(const Argument&);
void ApplyTrail(const Argument&);
void ApplyAverage(const Argument&);
void ApplyGreyFromChannel(const Argument&);
void ApplyInvert(const Argument&);
void ApplyRepeat(const Argument&);
void ApplyGamma(const Argument&);
