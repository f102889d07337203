// Writing Palette as a COL or MAP file ("/FC", "/FM").
#include <array>
#include <string>

#include "colour/palette.h"
#include "core/file_names.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "platform/console.h"
#include "platform/output_file.h"

namespace {

constexpr size_t kFileNameLimit = 92;
constexpr size_t kColFileSize = 768;
constexpr int kSixBitShift = 2;  // COL files hold 6-bit components

// "Saving " shows also in quiet mode.
void AnnounceSaving(const std::string& name) { ConsoleWriteLine("Saving " + name); }

}  // namespace

std::string PaletteFileName(const std::string& extension) {
  std::string name = ForceExtension(JobSettings.OutputName, extension);
  const std::string fileName = JustFileName(name);
  // The subtraction relies on JustFileName giving the tail of name, so the directory keeps its
  // case: "out/pic.COL" becomes "out/PIC.COL".
  name = name.substr(0, name.size() - fileName.size()) + UpperCase(fileName);
  // Cut last, so the limit counts the directory and extension too.
  return name.substr(0, kFileNameLimit);
}

void WriteColFile() {
  const std::string name = PaletteFileName("COL");
  AnnounceSaving(name);
  std::array<uint8_t, kColFileSize> bytes{};
  for (size_t index = 0; index < Palette.size(); ++index)
    for (size_t component = 0; component < 3; ++component)
      bytes[3 * index + component] = static_cast<uint8_t>(Palette[index][component] >> kSixBitShift);
  OpenOutputFile(name);
  WriteChecked(OutputFileDescriptor(), bytes.data(), bytes.size());
  CloseOutputFile();
}

void WriteMapFile() {
  const std::string name = PaletteFileName("MAP");
  AnnounceSaving(name);
  OpenOutputFile(name);
  for (const std::array<uint8_t, 3>& entry : Palette) {
    // Components keep all 8 bits here, unlike in a COL file. to_string promotes each byte to int,
    // so {255, 0, 16} gives "255 0 16", not raw characters.
    const std::string line =
        std::to_string(entry[0]) + " " + std::to_string(entry[1]) + " " + std::to_string(entry[2]) + "\r\n";
    OutputBlock(line.data(), line.size());
  }
  CloseOutputFile();
}
