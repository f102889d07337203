// Every message the argument reader and its settlement end a run with: the
// exact text on standard error and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/argument_test_support.h"

namespace {

// Feeds the argument reader lists that must fail and compares the whole text of the report. Each
// case pairs a list with a bare message; ExpectMessages puts the message through ErrorReport and
// hands the result to ExpectEndsWith. The gamma and archive tests call ExpectEndsWith directly,
// because their text has another form. Three small pictures are written before each test, so that
// a case naming one of them fails for the option it tries and not for a missing input.
struct MessageCase {
  std::vector<std::string> Arguments;
  std::string Message;  // FatalError's message
};

class OptionMessagesTest : public ArgumentTest {
 protected:
  // The default size of these pictures matters below: the clip cases in
  // ResolutionsAndTheFirstPicture count on 8 x 6 pixels.
  void SetUp() override {
    ArgumentTest::SetUp();
    WritePictures({"a.tga", "b1.tga", "b2.tga"});
  }
  void ExpectMessages(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
      SCOPED_TRACE(c.Message);
      ExpectEndsWith(c.Arguments, ErrorReport(c.Message));
    }
  }
};

// The reports show how an argument was rewritten before it was judged: "/g33" comes back in upper
// case, and "-zyx" with a slash and the default extension .TGA. After a colon, frame numbers start
// at 1 and 65536 is already too large, while nothing after the colon is reported as a file that
// was not found.
TEST_F(OptionMessagesTest, UnknownSwitchesAndPictureSpecifications) {
  ExpectMessages({
      {{"a.tga", "/ZZ"}, "Invalid option \"/ZZ\""},
      {{"a.tga", "/g33"}, "Invalid option \"/G33\""},
      {{"a.tga", "/FN6"}, "Invalid option \"/FN6\""},
      {{"a.tga", "/HQ2"}, "Invalid option \"/HQ2\""},
      // An unknown switch written with "-" is a picture specification.
      {{"a.tga", "-zyx"}, "No Input File[s] Matching \"/zyx.TGA\" found."},
      {{"nothing*.tga"}, "No Input File[s] Matching \"nothing*.tga\" found."},
      {{"ANIM.FLI:"}, "No Input File[s] Matching \"ANIM.FLI:\" found."},
      {{"anim.fli:x"}, "Illegal filename: \"anim.fli:x\"."},
      {{"ANIM.FLI:2,"}, "Illegal filename: \"ANIM.FLI:2,\"."},
      {{"ANIM.FLI:0"}, "Illegal filename: \"ANIM.FLI:0\"."},
      {{"ANIM.FLI:1,65536"}, "Illegal filename: \"ANIM.FLI:1,65536\"."},
  });
}

// The wording differs by switch, so a change to shared number parsing can break some cases and not
// others. Positions count from 1 and include the slash: in "/K1.5Q" the Q is character 6. /LY201
// is one past the highest accepted level, and /FO takes only a comma although /BC also takes
// semicolons.
TEST_F(OptionMessagesTest, MalformedValues) {
  ExpectMessages({
      {{"a.tga", "/BC1,2"}, "Illegal parameter: \"/BC1,2\"."},
      {{"a.tga", "/BC5"}, "Illegal parameter: \"/BC5\"."},
      {{"a.tga", "/BC1,2,X"}, "Illegal parameter: \"/BC1,2,X\"."},
      {{"a.tga", "/K0"}, "Illegal parameter: \"/K0\"."},
      {{"a.tga", "/K-2"}, "Illegal parameter: \"/K-2\"."},
      {{"a.tga", "/FO,2"}, "Illegal parameter: \"/FO,2\"."},
      {{"a.tga", "/FO2,"}, "Illegal parameter: \"/FO2,\"."},
      {{"a.tga", "/FO2;3"}, "Illegal parameter: \"/FO2;3\"."},
      {{"a.tga", "/LOC"}, "Illegal parameter: \"/LOC\"."},
      {{"a.tga", "/LY201"}, "Illegal parameter: \"/LY201\"."},
      {{"a.tga", "/LY-1"}, "Illegal parameter: \"/LY-1\"."},
      {{"a.tga", "/LY8X"}, "Illegal parameter: \"/LY8X\"."},
      {{"a.tga", "/LOC1,X"}, "Illegal parameter: \"/LOC1,X\"."},
      {{"a.tga", "/ROT"}, "Illegal parameter: \"/ROT\"."},
      {{"a.tga", "/ROT,5"}, "Illegal parameter: \"/ROT,5\"."},
      {{"a.tga", "/CL"}, "Illegal parameter: \"/CL\"."},
      {{"a.tga", "/CLP1,Y"}, "Illegal parameter: \"/CLP1,Y\"."},
      {{"a.tga", "/SC640"}, "Illegal parameter: \"/SC640\"."},
      {{"a.tga", "/SCF640,X"}, "Illegal parameter: \"/SCF640,X\"."},
      {{"a.tga", "/CK1,2"}, "Illegal parameter: \"/CK1,2\"."},
      {{"a.tga", "/CKFX"}, "Illegal parameter: \"/CKFX\"."},
      {{"a.tga", "/CI1,2"}, "Illegal parameter: \"/CI1,2\"."},
      {{"a.tga", "/CC"}, "Illegal parameter: \"/CC\"."},
      {{"a.tga", "/TC1,2"}, "Illegal parameter: \"/TC1,2\"."},
      {{"a.tga", "/CHX"}, "Invalid parameter: \"/CHX\"."},
      {{"a.tga", "/KX"}, "Invalid parameter, /KX at position 3."},
      {{"a.tga", "-k1.5Q"}, "Invalid parameter, /K1.5Q at position 6."},
      {{"a.tga", "/I"}, "You must supply a number with /I."},
      {{"a.tga", "/I1X"}, "Invalid parameter /I1X at position 4."},
      {{"a.tga", "/REP2X"}, "Invalid parameter /REP2X at position 6."},
  });
}

TEST_F(OptionMessagesTest, LayersGroupsAndKeys) {
  // A channel switch that follows a picture opens a new group. a.tga is in the first group, /CHR,
  // /CHG and /CHB open the second to fourth, and /CHA asks for the fifth.
  std::vector<std::string> fiveGroups = {"a.tga", "/CHR", "b1.tga", "/CHG", "b2.tga", "/CHB", "a.tga", "/CHA"};
  std::vector<std::string> manyLayers = {"a.tga"};
  // The leading a.tga already fills one layer, so the hundredth /L asks for layer 101.
  for (int i = 0; i < 100; ++i) manyLayers.insert(manyLayers.end(), {"/L", "a.tga"});
  // Messages number layers from 0, but /FO counts from 1, so with a single layer both /FO0 and
  // /FO2 are out of range. The X in /FO1,X is read as 0 and refused only when the settings are
  // settled. A step of 3 leaves nothing of a single picture, hence the empty layer 0 for /K3.
  ExpectMessages({
      {fiveGroups, "No more than four channel groups per layer allowed."},
      {manyLayers, "No more than 100 layers allowed."},
      {{"a.tga", "/L"}, "No files specified for layer 1."},
      {{"/L", "a.tga"}, "No files specified for layer 0."},
      {{"a.tga", "/K3"}, "No files specified for layer 0."},
      {{"a.tga", "/P"}, "No input files specified."},
      {{"a.tga", "/ROT5,10"}, "Time for first /ROT must be <= 0%."},
      {{"a.tga", "/LOC5,5,1", "/LOC1,1,50"}, "Time for first /LOC must be <= 0%."},
      {{"a.tga", "/FO2"}, "Invalid /FO layer specification."},
      {{"a.tga", "/FO0"}, "Invalid /FO layer specification."},
      {{"a.tga", "/FO1,2"}, "Invalid /FO channel specification."},
      {{"a.tga", "/FO1,X"}, "Invalid /FO channel specification."},
      {{"a.tga", "/T", "/X"}, "You can't specify both /T and /X."},
      {{"a.tga", "/A3", "/T"}, "You can't specify both /T and /A."},
      {{"a.tga", "/X", "/A"}, "You can't specify both /A and /X."},
  });
}

// The bits in the message are the stored bytes times 8. /B16, /B24 and /B32 are stored as 2, 3 and
// 4 bytes, but 12 and 40 are kept as byte counts, which gives 12 * 8 = 96 and 40 * 8 = 320.
TEST_F(OptionMessagesTest, DepthRulesNameTheFormatAndTheBits) {
  ExpectMessages({
      {{"a.tga", "/FG", "/B16"}, "Invalid color resolution: 16 bits\"."},
      {{"a.tga", "/FM", "/B24"}, "Invalid color resolution: 24 bits\"."},
      {{"a.tga", "/B12"}, "Invalid flic color resolution: 96 bits."},
      {{"a.tga", "/B32"}, "Invalid flic color resolution: 32 bits."},
      {{"a.tga", "/FT", "/B40"}, "Invalid TGA color resolution: 320 bits."},
      {{"a.tga", "/FB", "/B32"}, "Invalid DIB/BMP color resolution: 32 bits."},
      {{"a.tga", "/FI", "/B24"}, "Invalid Tiff color resolution: 24 bits."},
      {{"a.tga", "/FV", "/B16"}, "Invalid VAN color resolution: 16 bits."},
      {{"a.tga", "/FP", "/B16"}, "Invalid PCX color resolution: 16 bits."},
      {{"a.tga", "/FN", "/B12"}, "Invalid PNG color resolution: 96 bits."},
  });
}

TEST_F(OptionMessagesTest, ResolutionsAndTheFirstPicture) {
  WriteFile("small.tga", "");
  // Ten bytes are fewer than the 18 of a TGA header, so this is a truncated file, reported
  // differently from an empty one.
  WriteFile("short.tga", std::string(10, '\0'));
  WriteFile("photo.webp", "RIFF");
  WriteFile("huge.tga", TargaHeaderBytes(60000, 60000));
  // One pixel over the limit on one side only, so the width alone has to trip the check.
  WriteFile("wide.tga", TargaHeaderBytes(32768, 6));
  WriteFile("thin.tga", TargaHeaderBytes(0, 6));
  WriteFile("flat.tga", TargaHeaderBytes(8, 0));
  // Without a clip width, the left edge is taken off the picture: 8 - 10 = -2. A given width or
  // height replaces the picture's own, so flat.tga with /CL0,0,0,5 is reported as 0 x 5 and not as
  // having no height.
  ExpectMessages({
      {{"a.tga", "/R9"}, "Illegal resolution: \"/R9\"."},
      {{"a.tga", "/R11"}, "Illegal resolution: \"/R11\"."},
      {{"a.tga", "/R640"}, "Illegal resolution: \"/R640\"."},
      {{"a.tga", "/R640,X"}, "Illegal resolution: \"/R640,X\"."},
      {{"a.tga", "/R0,5"}, "Illegal resolution: \"/R0,5\"."},
      {{"a.tga", "/R32768,5"}, "Illegal resolution: \"/R32768,5\"."},
      // A size from the first picture names the picture and the limit.
      {{"huge.tga"}, "huge.tga is 60000 x 60000 pixels; pictures can be at most 32767 x 32767."},
      {{"wide.tga"}, "wide.tga is 32768 x 6 pixels; pictures can be at most 32767 x 32767."},
      {{"thin.tga"}, "thin.tga has a width of 0."},
      {{"flat.tga"}, "flat.tga has a height of 0."},
      {{"a.tga", "/CL0,0,0"}, "Clipped and scaled, a.tga is 0 x 6 pixels; each side must be 1 to 32767."},
      {{"a.tga", "/CL10,0"}, "Clipped and scaled, a.tga is -2 x 6 pixels; each side must be 1 to 32767."},
      {{"flat.tga", "/CL0,0,0,5"}, "Clipped and scaled, flat.tga is 0 x 5 pixels; each side must be 1 to 32767."},
      {{"small.tga"}, "small.tga is empty."},
      {{"short.tga"}, "short.tga ends early: File truncated?"},
      // A file named outright must be readable; a wildcard passes over it.
      {{"photo.webp"}, "photo.webp: .WEBP pictures cannot be read."},
      {{"photo.web*"}, "No files specified for layer 0."},
      // Group 0 keeps no picture while group 1 makes the frames.
      {{"/K3", "a.tga", "/CH", "/K1", "b*.tga"}, "No input files to process"},
  });
}

TEST_F(OptionMessagesTest, ResponseFilesThatCannotBeRead) {
  // The file names itself after a valid picture, so only the nesting limit ends the reading.
  WriteFile("self.rsp", "a.tga\n@self.rsp\n");
  std::filesystem::create_directory(directory_.Path() / "sub");
  ExpectMessages({
      {{"@missing.rsp"}, "Unable to open response file \"missing.rsp\"."},
      {{"@self.rsp"}, "Response files nested deeper than 16 levels."},
      // Only a regular file: a device or a directory would give lines without end.
      {{"@/dev/zero"}, "Unable to open response file \"/dev/zero\"."},
      {{"@sub"}, "Unable to open response file \"sub\"."},
  });
}

TEST_F(OptionMessagesTest, GammaOutOfRangeIsReportedWithoutErrorLines) {
  ExpectEndsWith({"a.tga", "/GA0"}, "Error: Invalid gamma value: \"  0.000000000000000E+00\".\n");
  ExpectEndsWith({"a.tga", "/GA10.5"}, "Error: Invalid gamma value: \"  1.050000000000000E+01\".\n");
}

// Both files hold the same bytes, so the different messages show that the extension picks the
// archive reader. The first names members by a pattern, the second gives the archive alone.
TEST_F(OptionMessagesTest, ArchivesThatCannotBeListedEndTheRun) {
  WriteFile("pics.zip", std::string(200, 'Z'));
  WriteFile("pics.lzh", std::string(200, 'Z'));
  ExpectEndsWith({"pics.zip:*.gif"}, "Error: Not a ZIP file\n");
  ExpectEndsWith({"pics.lzh"}, "Error: Not an LZH file\n");
}

}  // namespace
