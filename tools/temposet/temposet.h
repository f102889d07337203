// temposet: writes one playback speed into the header of every flic file
// that matches the file patterns on its command line.
#pragma once

// Parameters in any order: file patterns (wildcards allowed; no
// extension means ".FL*") and "/S<speed>". Without a "/S" that carries a
// speed nothing is changed. "--help" or "-h" anywhere shows the syntax line
// and changes nothing, exit code 0. Exit code 0 for a complete run; 1 for no
// parameters, an invalid option, no speed, any "ERROR: " line, or a run-time
// error report (a file that cannot be opened, read or written).
int TemposetMain(int argc, char** argv);
