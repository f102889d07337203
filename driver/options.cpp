// The left-to-right pass over the arguments.
#include "driver/options.h"

#include "core/fatal_error.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "driver/option_reader.h"
#include "platform/files.h"

namespace {

// On this platform an absolute path begins with "/" like a switch. An
// argument whose directory part names an existing directory is taken as a
// picture specification: "/Oout/planet" stays an output name unless a
// directory "/Oout" exists.
bool IsAbsolutePictureSpec(const Argument& argument) {
  if (argument.FirstCharacter != '/') return false;
  const std::string path = NormaliseSeparators(argument.Typed);
  const size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return false;
  return DirectoryExists(path.substr(0, slash));
}

}  // namespace

void ResetJobSettings() {
  bool quiet = JobSettings.Quiet;
  int16_t maxColors = JobSettings.MaxColors;
  JobSettings = JobSettingsRecord{};
  JobSettings.Quiet = quiet;
  JobSettings.MaxColors = maxColors;
}

void StartArguments() {
  ResetJobSettings();
  ReleaseLayers();
  MemberMask.clear();
  CloseResponseFiles();
  JobSettings.CurrentLayer = 0;
  NewLayer();
}

void ReadArguments(const std::vector<std::string>& arguments, ReaderContext& readers, ColourRun& colour) {
  StartArguments();
  StartArgumentSource(arguments);
  Argument argument;
  while (NextArgument(argument)) {
    if (IsAbsolutePictureSpec(argument)) {
      AddInputSpec(argument.Typed, readers);
    } else if (const OptionHandlers option = FindOption(argument.Text); option.Apply != nullptr) {
      option.Apply(argument);
    } else if (option.ApplyToColour != nullptr) {
      option.ApplyToColour(argument, colour);
    } else if (argument.FirstCharacter == '@') {
      OpenResponseFile(argument);
    } else if (argument.FirstCharacter == '/') {
      FatalError("Invalid option \"" + argument.Text + "\"");
    } else {
      // An unknown switch written with "-" lands here too, as "/...".
      AddInputSpec(argument.Typed, readers);
    }
  }
}
