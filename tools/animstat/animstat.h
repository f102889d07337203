// animstat: prints the main fields of one flic file's header.
#pragma once

// Exactly one parameter, the file name; any other count ends at once with the
// syntax line on standard error and exit code 1; "--help" or "-h" anywhere
// writes it to standard output, exit code 0. Exit code 1 also after a
// run-time error report (a file that cannot be opened or is shorter than a
// flic header), which names the file as typed.
int AnimstatMain(int argc, char** argv);
