// Files as the programs see them. A name typed by a user keeps its spelling:
// it is looked up exactly first, then case-insensitively component by
// component, and entries keep the names found on disk. "\" is accepted as a
// directory separator; ":" is not one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FileTimes {
  timespec Accessed{};
  timespec Modified{};
};

struct FoundFile {
  std::string Path;  // directory part as typed (separators normalised) + name on disk
  std::string Name;  // the name as found on disk
  uint64_t Size = 0;
  FileTimes Times;
};

// "\" -> "/".
std::string NormaliseSeparators(std::string_view typed);
// The path of an existing file or directory for a typed name: exact first,
// then case-insensitive per component. A component that exists as typed keeps
// the typed spelling; one found case-insensitively takes the disk's spelling
// (the first such name in byte order when several differ only in case).
// Letters are folded in ASCII only. Empty when nothing matches, with errno
// ENOENT when the last component is missing and ENOTDIR when a directory on
// the way is (so the old "File not found." / "Path not found." split holds).
std::optional<std::string> ResolvePath(std::string_view typed);
// The name to open for a typed name: the resolved path when it exists, else
// the typed name with separators normalised (so open() sets the errno).
std::string AccessPath(std::string_view typed);
// Regular files matching a pattern whose last component may hold "*" (any
// run, dots included) and "?" (one character); matched case-insensitively.
// Names beginning with "." only when the pattern's does. Sorted by name in
// plain byte order. A pattern without wildcards names one file, resolved like
// ResolvePath. Wildcards in a directory part are ordinary characters.
std::vector<FoundFile> FindFiles(std::string_view pattern);
bool WildcardMatch(std::string_view pattern, std::string_view name);  // case-insensitive
bool HasWildcards(std::string_view text);

// The functions below resolve the typed name like ResolvePath.
// True for a regular file (or a link to one); a directory is not a file.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
std::optional<uint64_t> FileSize(std::string_view path);
// Times at full (nanosecond) precision.
std::optional<FileTimes> GetFileTimes(std::string_view path);
bool SetFileTimes(std::string_view path, const FileTimes& times);
bool DeleteFile(std::string_view path);

// Reads one line, without its line end; a trailing carriage return is
// dropped. False at end of file.
bool ReadTextLine(std::FILE* file, std::string& line);
