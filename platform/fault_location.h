// Run-time faults are reported the old way: an error number and a code
// address of two 16-bit hexadecimal groups. Here the address identifies the
// failing call site (a hash of its file, then its line).
#pragma once

#include <source_location>
#include <string>

// "SSSS:OOOO", upper-case hexadecimal.
std::string FaultLocation(const std::source_location& where);
// The old run-time error number for a system error: 2 file not found,
// 3 path not found, 5 access denied, 100 disk read error, 101 disk write
// error, 203 out of memory.
int RunTimeCodeForErrno(int error, bool writing);
