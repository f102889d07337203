// The switches in the order they are matched: the first that matches
// decides, which settles the overlaps ("/LOC" before "/L", "/CLP" before
// "/CL" before "/C", "/ALPHA" before "/A", "/REP" before "/R" ...).
#include <string_view>

#include "driver/option_reader.h"

namespace {

// With Whole, longer text is no match: "/LX" fails the "/L" row, fits no other row and ends as an
// unknown switch. With Prefix the bare switch matches too, and its handler then sees an empty
// value.
enum class Match : uint8_t {
  Whole,   // the entire argument equals the switch
  Prefix,  // the argument begins with the switch; the rest is its value
};

// One row holds one of the two handler pointers and leaves the other null. ReadArguments tests
// Apply first, so a row with both would never have its colour handler called.
struct OptionRow {
  std::string_view Switch;
  Match How;
  OptionHandler Apply;
  // The default lets rows for ordinary switches stop after three values; only "/U" gives a fourth,
  // with nullptr in the third place.
  ColourOptionHandler ApplyToColour = nullptr;
};

// A Prefix row hides each later row whose switch starts with the same text, so the longer switch
// has to stand first: "/TX5" would go to ApplyTrail if "/T" came before "/TX". Whole rows hide
// nothing longer, which is why "/G" may precede "/G128", but "/ST" must still come before the
// prefix "/S". Handlers shared by several rows, such as ApplyOutputFormat, compare the argument's
// text again to learn which switch was given, so a new row for them needs an entry in their own
// table as well.
constexpr OptionRow kOptionTable[] = {
    {"/+", Match::Whole, ApplySortAscending},
    {"/-", Match::Whole, ApplySortDescending},
    {"/LOC", Match::Prefix, ApplyPlacementKey},
    {"/ROT", Match::Prefix, ApplyRotationKey},
    {"/BU", Match::Prefix, ApplyBottomUp},
    {"/TX", Match::Prefix, ApplyFullFrameInterval},
    {"/TO", Match::Prefix, ApplyColourTolerance},
    {"/LY", Match::Prefix, ApplyLossyGif},
    {"/LT", Match::Prefix, ApplyPlacementBase},
    {"/LB", Match::Prefix, ApplyPlacementBase},
    {"/LL", Match::Prefix, ApplyPlacementBase},
    {"/LR", Match::Prefix, ApplyPlacementBase},
    {"/CH", Match::Prefix, ApplyChannel},
    {"/L", Match::Whole, ApplyNextLayer},
    {"/WF", Match::Prefix, ApplyWeight},
    {"/WI", Match::Prefix, ApplyWeight},
    {"/CT", Match::Prefix, ApplyChromaTolerance},
    {"/CA", Match::Prefix, ApplyAlphaKey},
    {"/CK", Match::Prefix, ApplyChromaKey},
    {"/CC", Match::Prefix, ApplyKeyReplacement},
    {"/BC", Match::Prefix, ApplyBackgroundColour},
    {"/CI", Match::Prefix, ApplyInverseKey},
    {"/X", Match::Prefix, ApplyInsert},
    {"/TF", Match::Prefix, ApplyTextFont},
    {"/TC", Match::Prefix, ApplyTextColour},
    {"/T", Match::Prefix, ApplyTrail},
    {"/BLUE", Match::Whole, ApplyGreyFromChannel},
    {"/GREEN", Match::Whole, ApplyGreyFromChannel},
    {"/RED", Match::Whole, ApplyGreyFromChannel},
    {"/ALPHA", Match::Whole, ApplyGreyFromChannel},
    {"/A", Match::Prefix, ApplyAverage},
    {"/CLP", Match::Prefix, ApplyAfterClip},
    {"/CL", Match::Prefix, ApplyClip},
    {"/C", Match::Prefix, ApplyScanStep},
    {"/K", Match::Prefix, ApplyFrameStep},
    {"/IG", Match::Prefix, ApplyInterlaceGif},
    {"/INV", Match::Prefix, ApplyInvert},
    {"/I", Match::Prefix, ApplyPictureLimit},
    {"/REP", Match::Prefix, ApplyRepeat},
    {"/R", Match::Prefix, ApplyResolution},
    {"/PO", Match::Prefix, ApplySharedPalette},
    {"/O", Match::Prefix, ApplyOutputName},
    {"/FO", Match::Prefix, ApplyKeepSourceName},
    {"/FF", Match::Whole, ApplyOutputFormat},
    {"/FV", Match::Whole, ApplyOutputFormat},
    {"/FG", Match::Whole, ApplyOutputFormat},
    {"/FT", Match::Whole, ApplyOutputFormat},
    {"/FD", Match::Whole, ApplyOutputFormat},
    {"/FB", Match::Whole, ApplyOutputFormat},
    {"/FI", Match::Whole, ApplyOutputFormat},
    {"/FP", Match::Whole, ApplyOutputFormat},
    {"/FR", Match::Whole, ApplyOutputFormat},
    {"/FC", Match::Whole, ApplyOutputFormat},
    {"/FM", Match::Whole, ApplyOutputFormat},
    {"/FN", Match::Whole, ApplyOutputFormat},
    {"/FA", Match::Whole, ApplyOutputFormat},
    {"/FLX", Match::Whole, ApplyFlxOutput},
    {"/FLC", Match::Whole, ApplyFlcOutput},
    {"/GA", Match::Prefix, ApplyGamma},
    {"/NM", Match::Prefix, ApplyNoRemap},
    {"/M", Match::Prefix, ApplyPreScanned},
    {"/Q", Match::Prefix, ApplyPreScanned},
    {"/SC", Match::Prefix, ApplyScale},
    {"/ST", Match::Whole, ApplyStableFrames},
    {"/S", Match::Prefix, ApplySpeed},
    {"/B", Match::Prefix, ApplyDepth},
    {"/NC", Match::Prefix, ApplyNoCompress},
    {"/DR", Match::Prefix, ApplyNoiseDither},
    {"/DO", Match::Prefix, ApplyOrderedDither},
    {"/DF", Match::Whole, ApplyDiffusionDither},
    {"/DS", Match::Whole, ApplyDiffusionDither},
    {"/DN", Match::Whole, ApplyNoDither},
    {"/G", Match::Whole, ApplyGreyPalette},
    {"/G128", Match::Whole, ApplyGreyPalette},
    {"/G64", Match::Whole, ApplyGreyPalette},
    {"/G32", Match::Whole, ApplyGreyPalette},
    {"/G16", Match::Whole, ApplyGreyPalette},
    {"/G8", Match::Whole, ApplyGreyPalette},
    {"/G4", Match::Whole, ApplyGreyPalette},
    {"/G2", Match::Whole, ApplyGreyPalette},
    {"/332", Match::Whole, ApplyFixed332},
    {"/HQ", Match::Whole, ApplyRefinedPalette},
    {"/HQ0", Match::Whole, ApplyPlainPalette},
    {"/PF", Match::Whole, ApplyPalettePerFrame},
    {"/P", Match::Prefix, ApplyPingPong},
    {"/U", Match::Prefix, nullptr, ApplyPaletteFile},
};

}  // namespace

// Expects the upper-cased text with a leading "-" already turned into "/", because the comparison
// is case-sensitive. It only looks the handler up; the caller runs it, and the handler cuts off
// the switch itself to reach the value.
OptionHandlers FindOption(const std::string& text) {
  for (const OptionRow& row : kOptionTable) {
    bool matches = row.How == Match::Whole ? text == row.Switch : text.starts_with(row.Switch);
    if (matches) return {row.Apply, row.ApplyToColour};
  }
  // Plain file names and "@" arguments end here as well, since each switch in the table starts
  // with "/". Two null pointers make ReadArguments go on to its response file, invalid option and
  // picture cases.
  return {};
}
