// A private temporary directory for the input files the benchmarks make,
// removed when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

struct BenchDirectory {
  BenchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) Path = pattern;
  }
  ~BenchDirectory() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  std::filesystem::path Path;  // empty when it could not be made
};

inline const std::filesystem::path& BenchDirectoryPath() {
  static BenchDirectory directory;
  return directory.Path;
}
