// Where arguments come from: the command line, and response files named by
// "@name", which may name further response files. One line of a response file
// is one argument; ";" starts a comment; empty lines are skipped.
#include <cstdio>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/file_names.h"
#include "driver/option_reader.h"
#include "platform/files.h"

namespace {

constexpr size_t kMaxResponseDepth = 16;  // a file that names itself ends here

struct ArgumentSource {
  std::vector<std::string> CommandLine;
  size_t NextParameter = 0;
  std::vector<std::FILE*> ResponseFiles;  // the innermost last
};

ArgumentSource Source;

// The next non-empty line of the innermost response file, closing the files
// that have ended; false when none is open any more.
bool NextResponseLine(std::string& line) {
  while (!Source.ResponseFiles.empty()) {
    std::string raw;
    if (!ReadTextLine(Source.ResponseFiles.back(), raw)) {
      std::fclose(Source.ResponseFiles.back());
      Source.ResponseFiles.pop_back();
      continue;
    }
    size_t comment = raw.find(';');
    if (comment != std::string::npos) raw.resize(comment);
    line = Trim(raw);
    if (!line.empty()) return true;
  }
  return false;
}

}  // namespace

void StartArgumentSource(const std::vector<std::string>& commandLine) {
  CloseResponseFiles();
  Source.CommandLine = commandLine;
  Source.NextParameter = 0;
}

bool NextArgument(Argument& argument) {
  std::string typed;
  if (!NextResponseLine(typed)) {
    if (Source.NextParameter >= Source.CommandLine.size()) return false;
    typed = Source.CommandLine[Source.NextParameter++];
  }
  argument.FirstCharacter = typed.empty() ? '\0' : typed.front();
  // A minus sign introduces a switch like a slash.
  if (argument.FirstCharacter == '-') typed.front() = '/';
  argument.Typed = typed;
  argument.Text = UpperCase(typed);
  return true;
}

void OpenResponseFile(const Argument& argument) {
  if (Source.ResponseFiles.size() >= kMaxResponseDepth)
    FatalError("Response files nested deeper than 16 levels.");
  std::string name = argument.Typed.substr(1);
  // Only a regular file: a device or a pipe could give lines without end,
  // or block the run at the open.
  std::FILE* file = FileExists(name) ? std::fopen(AccessPath(name).c_str(), "r") : nullptr;
  if (file == nullptr) FatalError("Unable to open response file \"" + argument.Typed.substr(1) + "\".");
  Source.ResponseFiles.push_back(file);
}

void CloseResponseFiles() {
  for (std::FILE* file : Source.ResponseFiles) std::fclose(file);
  Source.ResponseFiles.clear();
}
