/*
 * Builds small picture and animation files as byte strings and runs argument lists against them in
 * a scratch directory. The byte builders fill zeroed strings through two little-endian writers,
 * and the fixture writes the results to disk. Reading fills the shared layers along with the
 * fixture's reader context and colour run, which TearDown releases. Runs expected to fail go
 * through a death test, so their exit happens in a child process.
 */
#include "driver/argument_test_support.h"

#include "core/input_buffer.h"
#include "driver/input_list.h"
#include "driver/options.h"
#include "platform/console.h"

#include <cstdlib>

namespace {

// Stores the low byte first and drops bits above 16. The string must already reach offset + 1, as
// nothing here grows it.
void PutWord(std::string& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutDword(std::string& bytes, size_t offset, uint32_t value) {
  PutWord(bytes, offset, value & 0xFFFF);
  PutWord(bytes, offset + 2, value >> 16);
}

}  // namespace

std::string TargaBytes(uint16_t width, uint16_t height) {
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  PutWord(bytes, 12, width);
  PutWord(bytes, 14, height);
  bytes[16] = 24;
  bytes[17] = 0x20;  // top-left origin
  // The length 3 is needed because the literal contains zero bytes and would otherwise end after
  // the first one. The cast keeps the product of two 16-bit sizes out of signed int. An 8 x 6
  // picture gives 18 + 144 = 162 bytes.
  for (uint32_t i = 0; i < static_cast<uint32_t>(width) * height; ++i) bytes += std::string("\xFF\x00\x00", 3);
  return bytes;
}

std::string TargaHeaderBytes(uint16_t width, uint16_t height) {
  // A 0 x 0 picture yields the bare 18-byte header, into which the claimed size is then written.
  std::string bytes = TargaBytes(0, 0);
  PutWord(bytes, 12, width);
  PutWord(bytes, 14, height);
  bytes.resize(200, '\0');
  return bytes;
}

std::string FlicBytes(uint16_t frames) {
  std::string bytes(256, '\0');
  // The size field matches the string's real length of 256, whatever frame count is claimed.
  PutDword(bytes, 0, 256);
  PutWord(bytes, 4, 0xAF12);
  PutWord(bytes, 6, frames);
  PutWord(bytes, 8, 64);
  PutWord(bytes, 10, 48);
  PutWord(bytes, 12, 8);
  return bytes;
}

std::string AniBytes(uint16_t frames, uint16_t width, uint16_t height) {
  std::string bytes(200, '\0');
  PutWord(bytes, 8, frames);
  PutWord(bytes, 12, width);
  PutWord(bytes, 14, height);
  PutWord(bytes, 16, 256);
  return bytes;
}

std::string VanBytes(uint32_t width, uint32_t height, uint32_t frames) {
  // The frame count appears only in the length, at one byte per pixel: 8 x 6 with 2 frames gives
  // 1024 + 96 = 1120 bytes. Widening the first factor keeps large products from wrapping at 32
  // bits.
  std::string bytes(1024 + static_cast<size_t>(width) * height * frames, '\0');
  bytes.replace(0, 7, "VANIMPC");
  PutDword(bytes, 24, width);
  PutDword(bytes, 28, height);
  return bytes;
}

void ArgumentTest::SetUp() {
  // The old directory must be saved before the change, since TearDown returns to it.
  savedDirectory_ = std::filesystem::current_path();
  std::filesystem::current_path(directory_.Path());
  StartInputBuffer();
}

void ArgumentTest::TearDown() {
  ReleaseReaderContext(readers_);
  ReleaseLayers();
  ReleaseTree(colour_.Tree);
  ReleaseInputBuffer();
  std::filesystem::current_path(savedDirectory_);
}

void ArgumentTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path path = directory_ / name;
  std::filesystem::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

void ArgumentTest::WritePictures(const std::vector<std::string>& names, uint16_t width, uint16_t height) {
  for (const std::string& name : names) WriteFile(name, TargaBytes(width, height));
}

void ArgumentTest::Read(const std::vector<std::string>& arguments) { ReadArguments(arguments, readers_, colour_); }

void ArgumentTest::ReadAndSettle(const std::vector<std::string>& arguments) {
  ReadArguments(arguments, readers_, colour_);
  SettleArguments(readers_);
}

std::vector<std::string> ArgumentTest::EntryNames(size_t layer, size_t group) const {
  std::vector<std::string> names;
  const ChannelGroup& channelGroup = Layers[layer].Groups[group];
  // Entries is used once it has content; until then the names come from EntryList.
  const std::vector<InputEntry>& entries =
      channelGroup.Entries.empty() ? channelGroup.EntryList : channelGroup.Entries;
  for (const InputEntry& entry : entries) {
    std::string name = entry.Kind == FileKind::Repeat ? "(repeat)" : entry.FileName;
    bool animation = entry.Kind == FileKind::Flic || entry.Kind == FileKind::Van || entry.Kind == FileKind::Ani ||
                     entry.Kind == FileKind::GifFrame || entry.Kind == FileKind::Video;
    // Animation entries carry their frame number, so frame 3 of A.FLC reads "A.FLC:3" and frames
    // of one file can be told apart.
    if (animation) name += ":" + std::to_string(entry.Frame);
    names.push_back(name);
  }
  return names;
}

void ExpectRunEndsWith(const std::function<void()>& run, const std::string& report) {
  EXPECT_EXIT(
      {
        ConsoleStartLog(stdout, stderr);
        run();
        std::exit(0);
      },
      testing::ExitedWithCode(1), testing::Matcher<const std::string&>(report));
}

void ArgumentTest::ExpectEndsWith(const std::vector<std::string>& arguments, const std::string& report) {
  ExpectRunEndsWith([&] { ReadAndSettle(arguments); }, report);
}
