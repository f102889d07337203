/*
 * Passes the command line to QorMain and exits with its result.
 */
#include "driver/entry.h"

int main(int argc, char** argv) { return QorMain(argc, argv); }
