// The left-to-right pass over the arguments.
#include "driver/options.h"

#include "driver/fatal_error.h"
#include "driver/input_list.h"
#include "driver/job_settings.h"
#include "driver/option_reader.h"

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

void ReadArguments(const std::vector<std::string>& arguments) {
  StartArguments();
  StartArgumentSource(arguments);
  Argument argument;
  while (NextArgument(argument)) {
    if (OptionHandler apply = FindOption(argument.Text)) {
      apply(argument);
    } else if (argument.FirstCharacter == '@') {
      OpenResponseFile(argument);
    } else if (argument.FirstCharacter == '/') {
      FatalError("Invalid option \"" + argument.Text + "\"");
    } else {
      // An unknown switch written with "-" lands here too, as "/...".
      AddInputSpec(argument.Typed);
    }
  }
}
