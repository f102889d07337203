// Scratch files live in one private directory made when a run starts (under
// TMPDIR, else /tmp) and removed at every end, error or not. The program never
// deletes or overwrites a file of the current directory that it did not make.
#pragma once

#include <string>
#include <string_view>

// Makes the directory (once) and registers its removal at process end.
void CreateScratchDirectory();
// Full path of a scratch file, e.g. ScratchPath("frame1.anm").
std::string ScratchPath(std::string_view name);
const std::string& ScratchDirectory();
void RemoveScratchDirectory();
