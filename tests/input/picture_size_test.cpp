// The size of the first picture without its pixels.
#include "input/picture_size.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/argument_test_support.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "input/reader_state.h"

namespace {

class PictureSizeTest : public ArgumentTest {
 protected:
  // Layer 0, group 0 holding one plain file.
  void UseFile(const std::string& name) {
    // Replacing all layers also discards settings made on an earlier group, such as TextFont, so a
    // test must change those after this call.
    JobSettings.CurrentLayer = 0;
    Layers.assign(1, Layer{});
    InputEntry entry;
    entry.FileName = name;
    // The kind comes from the name alone, so the extension a test picks decides which format is
    // read.
    entry.Kind = FileKindOf(name);
    Layers[0].Groups[0].Entries = {entry};
  }
};

// Width and height differ, so a swap of the two would show.
TEST_F(PictureSizeTest, TargaHeaderGivesTheSize) {
  WriteFile("a.tga", TargaBytes(37, 5));
  UseFile("a.tga");
  const PictureShape size37 = ReadPictureSize(readers_, 0);
  EXPECT_EQ(size37.Width, 37);
  EXPECT_EQ(size37.Height, 5);
}

TEST_F(PictureSizeTest, ImgAndAniHeadersGiveTheSize) {
  std::string img(200, '\0');
  // High byte first: 0x01 * 256 + 0x2C = 256 + 44 = 300. The height's high byte, img[2], stays 0.
  img[0] = 0x01;  // width 300, big-endian
  img[1] = 0x2C;
  img[3] = 40;
  img[9] = 24;
  WriteFile("p.img", img);
  UseFile("p.img");
  const PictureShape size300 = ReadPictureSize(readers_, 0);
  EXPECT_EQ(size300.Width, 300);
  EXPECT_EQ(size300.Height, 40);

  WriteFile("w.ani", AniBytes(3, 320, 200));
  UseFile("w.ani");
  const PictureShape size320 = ReadPictureSize(readers_, 0);
  EXPECT_EQ(size320.Width, 320);
  EXPECT_EQ(size320.Height, 200);
}

TEST_F(PictureSizeTest, OnlyFilesOfNoBytesAreEmpty) {
  WriteFile("small.tga", "");
  WriteFile("tiny.tga", TargaBytes(1, 1));  // 21 bytes
  // Ten bytes end inside the 18-byte Targa header: the file is not empty, so it gets past that
  // check and ends as cut short instead.
  WriteFile("short.tga", TargaBytes(1, 1).substr(0, 10));
  UseFile("tiny.tga");
  EXPECT_EQ(ReadPictureSize(readers_, 0).Width, 1);
  UseFile("small.tga");
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); }, ErrorReport("small.tga is empty."));
  UseFile("short.tga");
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); }, ErrorReport("short.tga ends early: File truncated?"));
  // This file is never written; a missing file gives the same message as one of no bytes.
  UseFile("missing.tga");
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); }, ErrorReport("missing.tga is empty."));
}

TEST_F(PictureSizeTest, VanAndTextSizes) {
  WriteFile("v.van", VanBytes(64, 40, 2));
  UseFile("v.van");
  const PictureShape van = ReadPictureSize(readers_, 0);
  EXPECT_EQ(van.Width, 64);
  EXPECT_EQ(van.Height, 40);

  // A text picture takes the font of the group it is in.
  WriteFile("t.txt", "   ");
  UseFile("t.txt");
  EXPECT_EQ(ReadPictureSize(readers_, 0).Height, 12);
  // Set directly on the group, because another UseFile would put the default font back. The same
  // file then grows from 12 to 16 high.
  Layers[0].Groups[0].TextFont = 1;
  const PictureShape large = ReadPictureSize(readers_, 0);
  // Three characters of 7 pixels plus 2 make 23; the spaces count like other characters.
  EXPECT_EQ(large.Width, 2 + 3 * 7);
  EXPECT_EQ(large.Height, 16);
}

}  // namespace
