/*
 * Turns typed names into paths that exist on disk, then queries, searches, retimes or deletes what
 * they name. ResolvePath is the centre: the single-file calls pass through it, and FindFiles uses
 * it for the directory part or for a whole name without wildcards. No state is kept between calls,
 * so each one looks at the disk afresh and an earlier answer may be out of date. Failures come
 * back as an empty optional, false or an empty list.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// An empty directory stands for the current one and adds nothing, so relative names stay relative;
// a directory already ending in "/", such as the root, gets no second one.
std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// lstat does not follow links, so a link whose target is gone still counts as an entry.
// ResolvePath can then return it and DeleteFile can remove it.
bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The name in `directory` equal to `component` but for case; the first in
// byte order when several are, so the choice does not depend on the order
// the directory happens to list them in.
std::optional<std::string> FindFoldedEntry(const std::string& directory, std::string_view component) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  // Clears what earlier lookups left behind: ResolvePath tests errno for EACCES after an empty
  // result, and a stale value would pass for an unreadable directory.
  errno = 0;
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!EqualFolded(name, component)) continue;
    // Byte order puts capitals first: of "readme" and "README", the second wins.
    if (!best || name < *best) best = std::string(name);
  }
  closedir(dir);
  return best;
}

FileTimes TimesOf(const struct stat& info) {
  FileTimes times;
  times.Accessed = info.st_atim;
  times.Modified = info.st_mtim;
  return times;
}

std::optional<struct stat> StatResolved(std::string_view typed) {
  std::optional<std::string> path = ResolvePath(typed);
  if (!path) return std::nullopt;
  struct stat info;
  if (stat(path->c_str(), &info) != 0) return std::nullopt;
  return info;
}

std::string_view LastComponent(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string NormaliseSeparators(std::string_view typed) {
  std::string path(typed);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::optional<std::string> ResolvePath(std::string_view typed) {
  std::string path = NormaliseSeparators(typed);
  if (path.empty()) return std::nullopt;
  struct stat info;
  // An exact hit returns the typed spelling untouched, trailing slash included, and lists no
  // directory.
  if (stat(path.c_str(), &info) == 0) return path;

  std::string resolved = path.front() == '/' ? "/" : "";
  size_t start = 0;
  // For "a/B", start goes 0, 2, 4 and the loop ends as 4 exceeds the size of 3. Doubled or
  // trailing slashes yield empty components, which are skipped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view component = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string candidate = JoinPath(resolved, component);
    if (component == "." || component == ".." || EntryExists(candidate)) {
      resolved = std::move(candidate);
      continue;
    }
    std::optional<std::string> found = FindFoldedEntry(resolved, component);
    if (!found) {
      // An unreadable directory keeps its own error; otherwise the old split
      // between a missing file and a missing directory.
      bool lastComponent = path.find_first_not_of('/', end) == std::string::npos;
      if (errno != EACCES) errno = lastComponent ? ENOENT : ENOTDIR;
      return std::nullopt;
    }
    resolved = JoinPath(resolved, *found);
  }
  return resolved;
}

std::string AccessPath(std::string_view typed) {
  std::optional<std::string> resolved = ResolvePath(typed);
  return resolved ? *resolved : NormaliseSeparators(typed);
}

// Trace of "a*bc" on "abbc": the star first takes nothing, "b" matches, then "c" fails on the
// second "b". The star is widened to one character, matching resumes just after it, and "bc" fits
// the rest.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy match that backs up to the last "*" on a mismatch: linear in
  // practice and never exponential, whatever the pattern.
  size_t p = 0;
  size_t n = 0;
  size_t starAt = std::string_view::npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over here means the name was too short: "a?" does not match "a".
  return p == pattern.size();
}

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

std::vector<FoundFile> FindFiles(std::string_view pattern) {
  std::vector<FoundFile> found;
  std::string path = NormaliseSeparators(pattern);
  size_t slash = path.rfind('/');
  // The slash stays with the directory: "src\*.C" splits into "src/" and "*.C". A pattern ending
  // in a separator has no last part and finds nothing.
  std::string typedDirectory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string last = path.substr(typedDirectory.size());
  if (last.empty()) return found;

  if (!HasWildcards(last)) {
    std::optional<std::string> resolved = ResolvePath(path);
    struct stat info;
    if (!resolved || stat(resolved->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return found;
    found.push_back({*resolved, std::string(LastComponent(*resolved)), static_cast<uint64_t>(info.st_size),
                     TimesOf(info)});
    return found;
  }

  std::string directory;
  if (!typedDirectory.empty()) {
    std::optional<std::string> resolved = ResolvePath(typedDirectory);
    if (!resolved) return found;
    directory = *resolved;
    // ResolvePath keeps the trailing slash on an exact hit but drops it when it rebuilds the path
    // by component.
    if (directory.back() != '/') directory += '/';
  }
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return found;
  // So "*" passes over ".profile" while ".*" finds it; "." and ".." then fall to the regular-file
  // test.
  bool wantHidden = last.front() == '.';
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.front() == '.' && !wantHidden) continue;
    if (!WildcardMatch(last, name)) continue;
    std::string entryPath = directory + std::string(name);
    struct stat info;
    // stat follows links, so a link to a regular file is listed with its target's size and times.
    // An entry that vanished since the listing is skipped.
    if (stat(entryPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found.push_back({std::move(entryPath), std::string(name), static_cast<uint64_t>(info.st_size), TimesOf(info)});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.Name < b.Name; });
  return found;
}

bool FileExists(std::string_view path) {
  std::optional<struct stat> info = StatResolved(path);
  return info && S_ISREG(info->st_mode);
}

bool DirectoryExists(std::string_view path) {
  std::optional<struct stat> info = StatResolved(path);
  return info && S_ISDIR(info->st_mode);
}

std::optional<uint64_t> FileSize(std::string_view path) {
  std::optional<struct stat> info = StatResolved(path);
  if (!info) return std::nullopt;
  return static_cast<uint64_t>(info->st_size);
}

std::optional<FileTimes> GetFileTimes(std::string_view path) {
  std::optional<struct stat> info = StatResolved(path);
  if (!info) return std::nullopt;
  return TimesOf(*info);
}

bool SetFileTimes(std::string_view path, const FileTimes& times) {
  std::optional<std::string> resolved = ResolvePath(path);
  if (!resolved) return false;
  // utimensat expects the access time first, then the modification time.
  const timespec both[2] = {times.Accessed, times.Modified};
  return utimensat(AT_FDCWD, resolved->c_str(), both, 0) == 0;
}

// The name is matched without case if no exact one exists, so "A.TXT" can delete "a.txt". A link
// is removed itself, not its target.
bool DeleteFile(std::string_view path) {
  std::optional<std::string> resolved = ResolvePath(path);
  if (!resolved) return false;
  return unlink(resolved->c_str()) == 0;
}

// An empty line gives true with `line` empty, and a last line without a newline still counts. Just
// one carriage return is dropped. A read error ends the line as end of file does.
bool ReadTextLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = std::getc(file);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
