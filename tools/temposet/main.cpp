/*
 * Runs TemposetMain on the unaltered arguments and exits with its result.
 */
#include "tools/temposet/temposet.h"

int main(int argc, char** argv) { return TemposetMain(argc, argv); }
