// What the tests of the picture readers share: a fixture that reads a file
// or hand-built bytes with one reader through the shared read block, the
// picture as RGBA bytes, and the regular expression of an exact message.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/picture_buffer.h"
#include "input/reader_state.h"
#include "support/run_program.h"

// The picture as Pillow gives it: RGBA, top row first; palette indices are
// looked up in `palette` (4-byte pictures need none).
std::string PictureRgba(const PictureBuffer& buffer, PixelLayoutCode layout, const InputColours& palette = {});

// `text` matched literally by a death test's regular expression.
std::string EscapeRegex(const std::string& text);

// `qor X.<extension> /FT <bits>` (with "/NM" for "/B8") on the picture
// fixture `fixture`: Pillow reads X.TGA equal to the fixture's reference, as
// a colour-mapped picture for "/B8".
void ExpectStillMatchesReference(const std::string& fixture, const std::string& extension, const std::string& bits);

using PictureReader = PictureRead (*)(const std::string& fileName, PictureBuffer& buffer, InputColours& palette);

// Bytes a reader must refuse, and the message the run then ends with.
struct RejectionCase {
  const char* Name;
  std::vector<uint8_t> File;
  std::string Message;  // between "ERROR: " and "Aborting."
};
void PrintTo(const RejectionCase& c, std::ostream* os);
std::string RejectionCaseName(const testing::TestParamInfo<RejectionCase>& info);

// A quiet run with the read block started; the picture is released after
// each test. The reader fills palette_, which lasts from read to read.
class ReaderTest : public testing::Test {
 protected:
  // `scratchName` is the name hand-built bytes are written under.
  ReaderTest(PictureReader reader, std::string scratchName);
  void SetUp() override;
  void TearDown() override;

  void ReadFile(const std::filesystem::path& path);
  void ReadBytes(const std::vector<uint8_t>& file);
  // Reading the case's bytes ends the run with exit code 1 and its message.
  void ExpectRejected(const RejectionCase& c);
  std::vector<uint8_t> Row(uint32_t y) const;

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
  InputColours palette_{};

 private:
  PictureReader reader_;
  std::string scratchName_;
};
