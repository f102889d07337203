// The run sequence of qor.
#include "driver/entry.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "core/file_names.h"
#include "core/job_settings.h"
#include "driver/option_numbers.h"
#include "platform/console.h"
#include "platform/fault_location.h"
#include "platform/process_end.h"
#include "platform/scratch.h"

namespace {

constexpr size_t kPreScanLength = 80;      // characters of a parameter the pre-scan looks at
constexpr size_t kNumberFieldLength = 30;  // characters of a switch's number
constexpr int16_t kDefaultMaxColors = 256;
constexpr int kFirstOutputRow = 4;  // under the two banner lines and one empty row

// Memory for anything but a picture buffer is a run-time fault. The handler
// removes itself first: the report needs a little memory of its own, and a
// second failure must not call it again.
void OnOutOfMemory() {
  std::set_new_handler(nullptr);
  ExitHandler(203);
}

}  // namespace

// Only the "/" form on the real command line counts: "/Q" and "/M" must act
// before anything is printed, and the full reading ignores them later.
void PreScanArguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    std::string upper = UpperCase(std::string_view(argument).substr(0, kPreScanLength));
    std::string_view head = std::string_view(upper).substr(0, 2);
    if (head == "/M") {
      if (upper.size() > 2) {
        // Text that does not convert gives 0, without a message.
        int32_t value = 0;
        if (ConvertInteger(std::string_view(upper).substr(2, kNumberFieldLength), value) != 0) value = 0;
        JobSettings.MaxColors = LowWordSigned(value);
      }
    } else if (head == "/Q") {
      JobSettings.Quiet = true;
    }
  }
}

// The usual ways of asking a command-line program about itself. Without this
// they would be picture names: "--help" reads as "/-HELP.TGA".
InfoRequest FindInfoRequest(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const std::string upper = UpperCase(argument);
    if (upper == "--HELP" || upper == "-H" || upper == "/?") return InfoRequest::Help;
    if (upper == "--VERSION") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

int QorMain(int argc, char** argv) {
  ConsoleStart();
  InstallSignalHandlers();
  std::set_new_handler(OnOutOfMemory);

  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  JobSettings.MaxColors = kDefaultMaxColors;
  JobSettings.Quiet = false;
  PreScanArguments(arguments);
  const InfoRequest request = FindInfoRequest(arguments);
  // A quiet run leaves the screen as it found it: what little it writes (an
  // error, a "Saving" line) goes out as plain lines where the cursor stands.
  if (JobSettings.Quiet) ConsoleUsePlainLines();

  if (request == InfoRequest::Version) {
    ConsoleWriteLine(BannerTitleLine());
    EndProcess(0);
  }
  if (!JobSettings.Quiet) ShowBanner();
  if (arguments.empty() || request == InfoRequest::Help) {
    ShowHelp();
  } else {
    if (!CreateScratchDirectory()) {
      // Taken first: building the directory's name may touch errno.
      const int code = RunTimeCodeForErrno(errno, true);
      ExitHandler(code, ScratchParentDirectory());
    }
    SetStatusTop(kFirstOutputRow);
    ConsoleSetWindow(1, kFirstOutputRow, kScreenColumns, kOutputWindowBottom);
    RunJob(arguments);
  }

  // Keys typed during the run must not reach the shell.
  while (ConsoleKeyPressed()) ConsoleReadKey();
  EndProcess(0);
}
