// The archive targets' shared step: the input as an archive of one kind,
// listed, then extracted member by member into a directory of its own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/archive/archive.h"

// Goes on past failed members. Anything that appears outside the extraction
// directory (beside the input itself), or anything but plain files inside it,
// is a finding.
inline void ExtractArchive(const uint8_t* data, size_t size, ArchiveKind kind, const std::string& fileName) {
  namespace fs = std::filesystem;
  const std::string path = WriteFuzzInput(data, size, fileName);
  const fs::path out = fs::path(FuzzDirectory()) / "out";
  fs::create_directory(out);
  RunUntilEnd([&] {
    Archive archive;
    if (OpenArchive(archive, kind, path) != kArchiveOk) return;
    ArchiveHooks hooks;
    hooks.Error = [](const ArchiveMember&, const std::string&, uint16_t) { return true; };
    SetArchiveHooks(archive, hooks);
    std::vector<ArchiveMember> members;
    ListMembers(archive, "*", members);
    ExtractMembers(archive, "*", out.string());
    CloseArchive(archive);
  });
  for (const fs::directory_entry& entry : fs::directory_iterator(FuzzDirectory())) {
    const fs::path name = entry.path().filename();
    if (name != "out" && name != fileName) std::abort();
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    if (!entry.is_regular_file()) std::abort();
  }
  fs::remove_all(out);
  fs::remove(path);
}
