// Reading argument lists in-process: a scratch directory that is the current
// directory while a test runs, small picture and animation files written by
// the test, and the death-test check of a run that ends with a message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input/reader_context.h"
#include "colour/colour_run.h"
#include "support/run_program.h"

// An uncompressed 24-bit Targa of the given size (blue pixels).
std::string TargaBytes(uint16_t width, uint16_t height);
// A Targa header that claims width x height, padded past the size of an
// empty file, without pixels: enough for the output size.
std::string TargaHeaderBytes(uint16_t width, uint16_t height);
// A flic whose header claims `frames` frames (only the header is real).
std::string FlicBytes(uint16_t frames);
// An ANI file whose 26-byte header claims `frames` frames of width x height.
std::string AniBytes(uint16_t frames, uint16_t width, uint16_t height);
// A VAN file of width x height with room for `frames` frames.
std::string VanBytes(uint32_t width, uint32_t height, uint32_t frames);

class ArgumentTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the scratch directory (subdirectories are made).
  void WriteFile(const std::string& name, const std::string& bytes);
  void WritePictures(const std::vector<std::string>& names, uint16_t width = 8, uint16_t height = 6);
  // ReadArguments only, into `colour_`.
  void Read(const std::vector<std::string>& arguments);
  // ReadArguments and SettleArguments, into `colour_`.
  void ReadAndSettle(const std::vector<std::string>& arguments);
  // The file names of the entries of a group, in order.
  std::vector<std::string> EntryNames(size_t layer = 0, size_t group = 0) const;
  // Reading and settling `arguments` ends the run (in a child process) with
  // exit code 1 and exactly `report` on standard error.
  void ExpectEndsWith(const std::vector<std::string>& arguments, const std::string& report);

  TempDir directory_;
  // The reader context the settlement and the loads of a test share.
  ReaderContext readers_;
  ColourRun colour_;  // what "/U" reads into

 private:
  std::filesystem::path savedDirectory_;
};

// Running `run` (in a child process) ends with exit code 1 and exactly
// `report` on standard error.
void ExpectRunEndsWith(const std::function<void()>& run, const std::string& report);

// FatalError's three lines for a message.
inline std::string ErrorReport(const std::string& message) { return "\nERROR: " + message + "\nAborting.\n"; }
