// ARJ archives written at test time by Debian's arj (scripts/install-deps.sh
// installs it), the independent writer the ARJ reader is checked against,
// and the header positions for tests that damage them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Runs "arj a <options> -y <archive> <files>" in `directory` and returns the
// archive's bytes (empty when arj failed, with the reason in `error`).
std::string MakeArj(const std::filesystem::path& directory, const std::string& archive,
                    const std::vector<std::string>& options, const std::vector<std::string>& files,
                    std::string* error = nullptr);

struct ArjHeaderSpot {
  size_t Offset = 0;     // of the marker
  size_t Basic = 0;      // of the basic part
  size_t BasicSize = 0;
  size_t DataStart = 0;  // after the extended headers
  uint32_t CompressedSize = 0;  // 0 for the main header
};

// The main header, then each local header, in file order; the end header is
// not listed. Stops at anything it cannot follow.
std::vector<ArjHeaderSpot> ArjHeaders(const std::string& archive);
// Writes the CRC of the header's basic part after a field was changed.
void FixArjHeaderCrc(std::string& archive, const ArjHeaderSpot& header);
// Basic header fields.
inline constexpr size_t kArjFlags = 4;
inline constexpr size_t kArjMethod = 5;
inline constexpr size_t kArjCompressedSize = 12;
inline constexpr size_t kArjOriginalSize = 16;
