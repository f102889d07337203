// The two ways a run of qor ends early with a report: FatalError for the
// errors the program explains, ExitHandler for the faults nothing else
// handles (a file that cannot be opened or written, memory outside the
// picture buffers). Both exit with code 1.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

inline constexpr size_t kFatalMessageLimit = 80;

// Writes an empty line, "ERROR: " + message (cut to 80 characters) and
// "Aborting." to standard error, and ends the run.
[[noreturn]] void FatalError(std::string_view message);

// Writes "<class> error <code> at SSSS:OOOO, <message>" and ends the run.
// With a path, the message's closing full stop gives way to ": " + path.
[[noreturn]] void ExitHandler(int code, std::string_view path = {},
                              std::source_location where = std::source_location::current());
// ExitHandler with the code that matches errno, for the file at `path`.
[[noreturn]] void ExitOnSystemError(bool writing, std::string_view path,
                                    std::source_location where = std::source_location::current());
// The line ExitHandler writes, for tests.
std::string ExitHandlerLine(int code, std::string_view location, std::string_view path = {});

// Ends the run with a message that is not an error report (the ESC halt,
// "ERROR: File truncated?"): the text goes to standard error as it stands.
[[noreturn]] void EndRunWithMessage(std::string_view text);
