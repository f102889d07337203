#include "output/targa_writer.h"

#include "driver/fatal_error.h"

// Placeholders until the Targa writer lands.
void WriteTarga() { FatalError("Targa output is not available yet."); }
std::string StillFileName(const std::string& extension) { return "OUT." + extension; }
