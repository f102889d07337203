// MAP and COL palette files: "/U" reads one into the colour tree.
#pragma once

#include <string>

// Reads the palette file named after "/U" (as typed) and makes the palette
// kind FromFile; a name with another extension changes nothing.
void ReadPaletteFile(const std::string& fileName);
