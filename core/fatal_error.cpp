// The reports that end a run early. All of them go to standard error and end
// through EndProcess, so the terminal, the scratch directory and an unfinished
// output file are put right first.
#include "core/fatal_error.h"

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/fault_location.h"
#include "platform/process_end.h"

namespace {

constexpr int kErrorExitCode = 1;

// The texts are string literals, which last as long as the program, so RunTimeMessageFor can
// return a view of one without copying it.
struct RunTimeMessage {
  int Code;
  std::string_view Text;
};

// The run-time error numbers of the old platform and their sentences.
constexpr RunTimeMessage kRunTimeMessages[] = {
    {1, "Invalid function."},
    {2, "File not found."},
    {3, "Path not found."},
    {4, "Too many open files."},
    {5, "File access denied."},
    {6, "Invalid file handle."},
    {12, "Invalid file access code."},
    {15, "Invalid drive number."},
    {16, "Cannot remove current directory."},
    {17, "Cannot rename across drives."},
    {18, "No more files."},
    {100, "Disk read error."},
    {101, "Disk write error."},
    {102, "File not assigned."},
    {103, "File not open."},
    {104, "File not open for input."},
    {105, "File not open for output."},
    {106, "Invalid numeric format."},
    {150, "Disk is write-protected."},
    {151, "Bad drive request struct length."},
    {152, "Drive not ready."},
    {154, "CRC error."},
    {156, "Disk seek error."},
    {157, "Unknown media type."},
    {158, "Sector not found."},
    {159, "Printer out of paper."},
    {160, "Device write fault."},
    {161, "Device read fault."},
    {162, "Hardware failure."},
    {200, "Division by zero."},
    {201, "Range check error."},
    {202, "Stack overflow error."},
    {203, "Heap overflow error."},
    {204, "Invalid pointer operation."},
    {205, "Floating point overflow."},
    {206, "Floating point underflow."},
    {207, "Invalid floating point operation."},
    {208, "Overlay manager not installed."},
    {209, "Overlay file read error."},
    {210, "Object not initialized."},
    {211, "Call to abstract method."},
    {212, "Stream registration error."},
    {213, "Collection index out of range."},
    {214, "Collection overflow error."},
    {215, "Arithmetic overflow error."},
    {216, "General protection fault."},
};

// The codes have gaps, so the table is searched rather than indexed: 13 has no entry and ends at
// the closing return.
std::string_view RunTimeMessageFor(int code) {
  for (const RunTimeMessage& entry : kRunTimeMessages)
    if (entry.Code == code) return entry.Text;
  // This sentence needs its full stop too, because ExitHandlerLine cuts the last character of
  // whatever it gets from here.
  return "Unknown error.";
}

// The class word goes by the range the code falls in.
std::string_view RunTimeClassFor(int code) {
  // The tests run upwards and each relies on the ones before it: 99 gives DOS, 100 I/O, 150
  // Critical and 200 Fatal.
  if (code < 100) return "DOS";
  if (code < 150) return "I/O";
  if (code < 200) return "Critical";
  return "Fatal";
}

}  // namespace

void FatalError(std::string_view message) {
  std::string report = "\nERROR: ";
  // The limit covers the message alone, so the closing "Aborting." is still written when a long
  // message is cut.
  report += message.substr(0, kFatalMessageLimit);
  report += "\nAborting.\n";
  ConsoleWriteError(report);
  EndProcess(kErrorExitCode);
}

// Code 2 at location L with path a.gif gives "DOS error 2 at L, File not found: a.gif"; without a
// path the line ends in "File not found." and keeps the full stop.
std::string ExitHandlerLine(int code, std::string_view location, std::string_view path) {
  std::string line(RunTimeClassFor(code));
  line += " error ";
  line += std::to_string(code);
  line += " at ";
  line += location;
  line += ", ";
  std::string_view message = RunTimeMessageFor(code);
  if (path.empty()) {
    line += message;
  } else {
    // Every sentence of the table ends in a full stop.
    message.remove_suffix(1);
    line += message;
    line += ": ";
    line += path;
  }
  return line;
}

// The default for where is evaluated at the call, so FaultLocation receives the caller's place in
// the source.
void ExitHandler(int code, std::string_view path, std::source_location where) {
  ConsoleWriteError(ExitHandlerLine(code, FaultLocation(where), path) + "\n");
  EndProcess(kErrorExitCode);
}

// Call this straight after the failing operation, since another library call in between may change
// errno. Passing where on keeps the caller's place; left out, the default would name this function
// instead.
void ExitOnSystemError(bool writing, std::string_view path, std::source_location where) {
  ExitHandler(RunTimeCodeForErrno(errno, writing), path, where);
}

// Unlike FatalError, this adds no prefix and cuts nothing; it supplies the line end itself.
void EndRunWithMessage(std::string_view text) {
  std::string line(text);
  line += "\n";
  ConsoleWriteError(line);
  EndProcess(kErrorExitCode);
}
