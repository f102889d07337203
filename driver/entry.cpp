// The run sequence of qor.
#include "driver/entry.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/console_messages.h"
#include "driver/fatal_error.h"
#include "driver/job_settings.h"
#include "platform/console.h"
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

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The integer rule of the option reader: leading spaces, an optional sign,
// then decimal digits or "$" and hexadecimal digits, nothing after them.
// Text that does not convert gives 0. The setting keeps the low 16 bits.
int16_t ConvertSwitchInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == text.size()) return 0;
  uint64_t value = 0;  // wraps freely: only the low 16 bits are kept
  for (; at < text.size(); ++at) {
    int digit = HexDigitValue(text[at]);
    if (digit < 0 || digit >= base) return 0;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (negative) value = ~value + 1;
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace

// Only the "/" form on the real command line counts: "/Q" and "/M" must act
// before anything is printed, and the full reading ignores them later.
void PreScanArguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    std::string upper = UpperCased(std::string_view(argument).substr(0, kPreScanLength));
    std::string_view head = std::string_view(upper).substr(0, 2);
    if (head == "/M") {
      if (upper.size() > 2) JobSettings.MaxColors = ConvertSwitchInteger(upper.substr(2, kNumberFieldLength));
    } else if (head == "/Q") {
      JobSettings.Quiet = true;
    }
  }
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

  if (!JobSettings.Quiet) ShowBanner();
  if (arguments.empty()) {
    ShowHelp();
  } else {
    CreateScratchDirectory();
    StatusTop = kFirstOutputRow;
    ConsoleSetWindow(1, kFirstOutputRow, kScreenColumns, kOutputWindowBottom);
    RunJob(arguments);
  }

  // Keys typed during the run must not reach the shell.
  while (ConsoleKeyPressed()) ConsoleReadKey();
  EndProcess(0);
}
