// Scratch files live in one private directory made when a run starts (under
// TMPDIR, else /tmp) and removed at every end, error or not. The program never
// deletes or overwrites a file of the current directory that it did not make.
#pragma once

#include <string>
#include <string_view>

// Where the directory is made: TMPDIR, else /tmp.
std::string ScratchParentDirectory();
// Makes the directory (once; again after RemoveScratchDirectory) and
// registers its removal at process end. False with errno set on failure.
bool CreateScratchDirectory();
// Full path of a scratch file, e.g. ScratchPath("frame1.anm"); `name` is a
// plain file name. Makes the directory when there is none yet; empty when it
// cannot be made, so that opening the result fails.
std::string ScratchPath(std::string_view name);
// Empty while there is no directory.
const std::string& ScratchDirectory();
// Removes every file in the directory, then the directory.
void RemoveScratchDirectory();
