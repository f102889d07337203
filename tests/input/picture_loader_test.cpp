// Loading one entry of the input list: names, the console line, the empty
// check, the reader of the kind, and the expansion of packed pixels.
#include "input/picture_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/argument_test_support.h"
#include "core/console_messages.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "input/reader_state.h"
#include "platform/console.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 2 x 1 colour-mapped Targa with a 2-entry map (blue, green, red).
std::string ColourMappedTarga() {
  // The 18 header bytes describe 2 map entries of 24 bits and 8-bit pixels. The braces make a list
  // of characters, so the zeros are kept.
  std::string bytes{0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20};
  bytes += std::string("\x10\x20\x30\x40\x50\x60", 6);
  // The explicit length keeps the zero byte, at which a plain literal would end. The indices are
  // 1, then 0, so a reader that ignored them would not pass by chance.
  bytes += std::string("\x01\x00", 2);
  return bytes + std::string(120, '\0');  // past the empty-file size
}

// Sends the console output to a memory stream and puts a single file into the input list, so that
// a test can call LoadPicture for group 0 and check the picture, the stored name and the text
// written.
class PictureLoaderTest : public ArgumentTest {
 protected:
  void SetUp() override {
    ArgumentTest::SetUp();
    out_ = open_memstream(&outData_, &outSize_);
    ASSERT_NE(out_, nullptr);
    ConsoleStartLog(out_, out_);
    ResetConsoleMessages();
    ResetJobSettings();
    // Set after the reset, so that the tests see the console line whatever default the reset
    // leaves.
    JobSettings.Quiet = false;
  }
  void TearDown() override {
    FreePicture(picture_);
    // The console lets go of the stream before it is closed. The text buffer is freed last,
    // because fclose may still update it and open_memstream leaves freeing it to the caller.
    ConsoleStop();
    ResetConsoleMessages();
    JobSettings.Quiet = false;
    std::fclose(out_);
    std::free(outData_);
    ArgumentTest::TearDown();
  }
  std::string Out() {
    // The buffer pointer and size are only valid after a flush, and later writes may move the
    // buffer, so a copy is returned. It holds everything written since SetUp, not just the last
    // load.
    std::fflush(out_);
    return std::string(outData_, outSize_);
  }
  // Layer 0, group 0 holding one plain file.
  static void UseFile(const std::string& directory, const std::string& name) {
    JobSettings.CurrentLayer = 0;
    // Replaces the whole list, so a second call in the same test leaves nothing of the first
    // entry. The directory is joined to the name as it stands and needs its own trailing slash.
    Layers.assign(1, Layer{});
    InputEntry entry;
    entry.Directory = directory;
    entry.FileName = name;
    entry.Kind = FileKindOf(name);
    Layers[0].Groups[0].Entries = {entry};
  }

  PictureBuffer picture_;
  std::FILE* out_ = nullptr;
  char* outData_ = nullptr;
  size_t outSize_ = 0;
};

TEST_F(PictureLoaderTest, LoadsATargaAndAnnouncesIt) {
  WriteFile("pics/a.tga", TargaBytes(3, 2) + std::string(120, '\0'));
  UseFile("pics/", "a.tga");
  const PictureShape shape = LoadPicture(readers_, 0, picture_);
  EXPECT_EQ(Out(), " Reading pics/a.tga, 100%\n");
  EXPECT_EQ(Layers[0].Groups[0].CurrentName, "pics/a.tga");
  EXPECT_FALSE(shape.ColourMapped);
  EXPECT_EQ(shape.Width, 3);
  EXPECT_EQ(shape.Height, 2);
  ASSERT_EQ(picture_.BytesPerRow, 12u);
  ASSERT_EQ(picture_.RowCount, 2u);
  EXPECT_EQ(Bytes(picture_.Rows[1], picture_.Rows[1] + 4), (Bytes{0xFF, 0, 0, 255}));
}

TEST_F(PictureLoaderTest, ColourMappedPictureStaysIndexed) {
  WriteFile("m.tga", ColourMappedTarga());
  UseFile("", "m.tga");
  EXPECT_TRUE(LoadPicture(readers_, 0, picture_).ColourMapped);
  ASSERT_EQ(picture_.BytesPerRow, 2u);
  EXPECT_EQ(Bytes(picture_.Rows[0], picture_.Rows[0] + 2), (Bytes{1, 0}));
  EXPECT_EQ(readers_.Palette[1], (std::array<uint8_t, 4>{0x40, 0x50, 0x60, 255}));

  // Nothing of the colour-mapped picture carries over to the next.
  WriteFile("t.tga", TargaBytes(1, 1) + std::string(120, '\0'));
  UseFile("", "t.tga");
  EXPECT_FALSE(LoadPicture(readers_, 0, picture_).ColourMapped);
}

TEST_F(PictureLoaderTest, QuietLoadWritesNothingButKeepsTheName) {
  JobSettings.Quiet = true;
  WriteFile("pics/a_rather_long_picture_name.tga", TargaBytes(2, 2) + std::string(120, '\0'));
  UseFile("pics/", "a_rather_long_picture_name.tga");
  LoadPicture(readers_, 0, picture_);
  EXPECT_EQ(Out(), "");
  // Kept whole, beyond 20 characters: the still writers name files after it.
  EXPECT_EQ(Layers[0].Groups[0].CurrentName, "pics/a_rather_long_picture_name.tga");
}

TEST_F(PictureLoaderTest, AniOf32768ColoursLoadsAsFourBytesPerPixel) {
  // Header: width 2, height 1, 32768 colours; one full-picture chunk of two
  // literal words (red, then blue); zeros past the empty-file size.
  std::string ani(26, '\0');
  ani[12] = 2;
  ani[14] = 1;
  ani[17] = static_cast<char>(0x80);
  ani += std::string("\x03\x02\x00\x01\x00\x01\x00\x00\x7C\x1F\x00", 11);
  WriteFile("a.ani", ani + std::string(120, '\0'));
  UseFile("", "a.ani");
  const PictureShape shape = LoadPicture(readers_, 0, picture_);
  EXPECT_EQ(Out(), " Reading a.ani(frame 1), 100%\n");
  EXPECT_FALSE(shape.ColourMapped);
  ASSERT_EQ(picture_.BytesPerRow, 8u);
  EXPECT_EQ(Bytes(picture_.Rows[0], picture_.Rows[0] + 8), (Bytes{0, 0, 248, 255, 248, 0, 0, 255}));
}

// Only a file of no bytes is empty; a whole picture can be smaller than any
// fixed limit, and one cut inside its header ends as cut short.
TEST_F(PictureLoaderTest, EmptyFilesEndTheRun) {
  // 18 header bytes + 3 pixel bytes.
  WriteFile("tiny.tga", TargaBytes(1, 1));
  WriteFile("small.tga", "");
  WriteFile("short.tga", TargaBytes(1, 1).substr(0, 10));
  WriteFile("nothing.txt", "");
  WriteFile("one.txt", "x");
  UseFile("", "tiny.tga");
  EXPECT_EQ(LoadPicture(readers_, 0, picture_).Width, 1);
  // One character is a text picture.
  UseFile("", "one.txt");
  EXPECT_EQ(LoadPicture(readers_, 0, picture_).Height, 12);

  struct Case {
    const char* File;
    const char* Message;
  };
  const Case cases[] = {
      {"small.tga", "small.tga is empty."},
      {"missing.tga", "missing.tga is empty."},
      {"nothing.txt", "nothing.txt is empty."},
      {"short.tga", "short.tga ends early: File truncated?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    UseFile("", c.File);
    ExpectRunEndsWith([this] { LoadPicture(readers_, 0, picture_); }, ErrorReport(c.Message));
  }
}

// A file listed by its wildcard and gone when its turn comes is as empty as
// a missing one.
TEST_F(PictureLoaderTest, FileThatVanishesAfterListingEndsTheRun) {
  WritePictures({"v1.tga", "v2.tga"});
  Read({"v*.tga"});
  const std::vector<std::string> listed = EntryNames();
  ASSERT_EQ(listed, (std::vector<std::string>{"v1.tga", "v2.tga"}));
  std::filesystem::remove(directory_.Path() / "v2.tga");
  UseFile("", listed[0]);
  EXPECT_EQ(LoadPicture(readers_, 0, picture_).Width, 8);
  UseFile("", listed[1]);
  ExpectRunEndsWith([this] { LoadPicture(readers_, 0, picture_); }, ErrorReport("v2.tga is empty."));
}

TEST_F(PictureLoaderTest, BrokenPicturesEndClearly) {
  WriteFile("p.lbm", std::string(200, 'G'));
  UseFile("", "p.lbm");
  ExpectRunEndsWith([this] { LoadPicture(readers_, 0, picture_); }, ErrorReport("Invalid IFF/ILBM file."));
}

TEST(DisplayNameTest, NamesShownWhileReading) {
  struct Case {
    const char* Directory;
    const char* FileName;
    EntryLocation Location;
    const char* MemberName;
    uint32_t Frame;
    const char* Expected;
  };
  // FLI and ANI names carry the frame number plus one, so frame 4 shows as 5, while VAN shows none
  // even with a frame set. A ZIP member appears under its own name, without archive or directory.
  const Case cases[] = {
      {"pics/", "beach.tga", EntryLocation::PlainFile, "", 0, "pics/beach.tga"},
      {"", "beach.tga", EntryLocation::PlainFile, "", 0, "beach.tga"},
      {"D/", "ANIM.FLI", EntryLocation::PlainFile, "", 0, "D/ANIM.FLI(frame 1)"},
      {"", "WALK.ANI", EntryLocation::PlainFile, "", 4, "WALK.ANI(frame 5)"},
      {"", "FILM.VAN", EntryLocation::PlainFile, "", 2, "FILM.VAN"},
      {"arch/", "PICS.ZIP", EntryLocation::ZipMember, "A.TGA", 0, "A.TGA"},
  };
  for (const Case& c : cases) {
    InputEntry entry;
    entry.Directory = c.Directory;
    entry.FileName = c.FileName;
    entry.Location = c.Location;
    entry.Kind = FileKindOf(c.FileName);
    entry.MemberName = c.MemberName;
    entry.Frame = c.Frame;
    EXPECT_EQ(DisplayName(entry), c.Expected);
  }
}

TEST(ExpandPackedPixelsTest, WordsAndTriplesBecomeFourBytes) {
  // 15-bit words: blue lowest, 5 bits each, bit 15 ignored.
  PictureBuffer words;
  AllocPicture(words, 4, 1);
  // Red 3, green 17 and blue 31 are each multiplied by 8, giving 24, 136 and 248. The set top bit
  // must not change any of them.
  const uint16_t first = 0x8000 | (3 << 10) | (17 << 5) | 31;
  const uint16_t second = (31 << 10) | 1;
  const Bytes wordBytes{static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(second),
                        static_cast<uint8_t>(second >> 8)};
  std::copy(wordBytes.begin(), wordBytes.end(), words.Rows[0]);
  // The expansion widens the rows of the same buffer from 2 to 4 bytes per pixel, so the row
  // pointer and length have to be read again afterwards.
  ExpandPackedPixels(words, kLayoutPacked15, 2, 1);
  ASSERT_EQ(words.BytesPerRow, 8u);
  EXPECT_EQ(Bytes(words.Rows[0], words.Rows[0] + 8), (Bytes{248, 136, 24, 255, 8, 0, 248, 255}));
  FreePicture(words);

  PictureBuffer triples;
  AllocPicture(triples, 6, 2);
  const Bytes tripleRow{1, 2, 3, 4, 5, 6};
  // Only row 1 is filled. The zeros expected in row 0 rest on AllocPicture handing out cleared
  // rows, and they still gain an alpha of 255.
  std::copy(tripleRow.begin(), tripleRow.end(), triples.Rows[1]);
  ExpandPackedPixels(triples, kLayoutBgr, 2, 2);
  ASSERT_EQ(triples.BytesPerRow, 8u);
  ASSERT_EQ(triples.RowCount, 2u);
  EXPECT_EQ(Bytes(triples.Rows[0], triples.Rows[0] + 8), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(Bytes(triples.Rows[1], triples.Rows[1] + 8), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
  FreePicture(triples);
}

}  // namespace
