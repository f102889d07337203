/*
 * Passes the command line to AnimstatMain, whose result becomes the exit code.
 */
#include "tools/animstat/animstat.h"

int main(int argc, char** argv) { return AnimstatMain(argc, argv); }
