#include "tools/animstat/animstat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "output/flic/flic_format.h"
#include "platform/fault_location.h"
#include "platform/files.h"

namespace {

constexpr int kExitFailure = 1;

constexpr std::string_view kSyntax = "Syntax: animstat <filename>\n";

// The old run-time fault report: the error number, the failing call site and
// the file it concerns.
int ReportRunTimeError(int code, const std::string& path,
                       std::source_location where = std::source_location::current()) {
  std::fflush(stdout);
  std::string line = "Runtime error " + std::to_string(code) + " at " + FaultLocation(where) + ", " + path + "\n";
  std::fputs(line.c_str(), stderr);
  return kExitFailure;
}

// "--help" and "-h" are what a user tries first; neither is a file name
// anyone means.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view parameter = argv[i];
    if (parameter == "--help" || parameter == "-h") return true;
  }
  return false;
}

std::string VariantName(const FlicHeader& header) {
  std::optional<FlicVariant> variant = FlicVariantFromHeader(header.Type, header.Depth);
  if (!variant) return "Unknown";
  return std::string(FlicVariantDetails(*variant).Extension);
}

// An FLI counts its delay in 1/70 second ticks, every other variant in
// milliseconds.
std::string SpeedText(const FlicHeader& header) {
  uint16_t speed = FlicSpeedWord(header);
  std::string text = std::to_string(speed);
  if (header.Type == kFlicTypeFli) {
    text += speed == 1 ? " jiffy" : " jiffies";
    text += " (1/70 sec.) per frame";
  } else {
    text += " ms. per frame";
  }
  return text;
}

std::string HexWord(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  return text;
}

// Reads as many bytes as the file has up to `count`; -1 with errno on failure.
ssize_t ReadFully(int file, uint8_t* destination, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(file, destination + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

int AnimstatMain(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fwrite(kSyntax.data(), 1, kSyntax.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  if (argc != 2) {
    std::fwrite(kSyntax.data(), 1, kSyntax.size(), stderr);
    return kExitFailure;
  }
  const std::string typed = argv[1];

  // The name is found as typed first, then case-insensitively; when neither
  // finds it, opening the typed name gives the true reason.
  std::optional<std::string> resolved = ResolvePath(typed);
  const std::string path = resolved ? *resolved : NormaliseSeparators(typed);
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return ReportRunTimeError(RunTimeCodeForErrno(errno, false), typed);

  FlicHeaderBytes bytes{};
  ssize_t got = ReadFully(file, bytes.data(), bytes.size());
  int readError = errno;
  close(file);
  if (got < 0) return ReportRunTimeError(RunTimeCodeForErrno(readError, false), typed);
  // A file shorter than the header is a disk read error, as a short block
  // read always was.
  if (static_cast<size_t>(got) < kFlicHeaderSize) return ReportRunTimeError(RunTimeCodeForErrno(EIO, false), typed);

  FlicHeader header = LoadFlicHeader(bytes);
  std::string report = typed + ":\n";
  report += " Flic type: " + VariantName(header) + "\n";
  report += " Number of frames: " + std::to_string(header.Frames) + "\n";
  report += " Image width: " + std::to_string(header.Width) + "\n";
  report += " Image height: " + std::to_string(header.Height) + "\n";
  report += " Pixel size: " + std::to_string(header.Depth) + " bits\n";
  report += " Speed: " + SpeedText(header) + "\n";
  report += " Magic number: " + HexWord(header.Type) + "\n";
  std::fwrite(report.data(), 1, report.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
