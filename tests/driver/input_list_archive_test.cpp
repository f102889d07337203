// Archive members in the input list: listed through the member masks, put
// in name order, animations expanded by the frame count of the member's own
// header, and nothing left in the scratch directory afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "driver/argument_test_support.h"
#include "driver/input_list.h"
#include "core/layers.h"
#include "platform/scratch.h"
#include "support/arj_archives.h"
#include "support/stored_zip.h"

namespace {

namespace fs = std::filesystem;

// Reads picture specifications that name ZIP, LZH and ARJ archives and checks the entries they
// leave in the first group of the first layer. Each test writes an archive into the fixture's
// directory, passes specifications to Read, and compares a reduced copy of every entry: member
// name, archive kind, position and frame. Positions count from 0 in the order the archive stores
// its members, while the entries come in name order, so the two together show that sorting keeps
// each name tied to its own member. Tear-down removes the scratch directory before the base
// fixture cleans up.
class InputListArchiveTest : public ArgumentTest {
 protected:
  void TearDown() override {
    RemoveScratchDirectory();
    ArgumentTest::TearDown();
  }
  struct Listed {
    std::string Member;
    EntryLocation Location;
    uint32_t Position;
    uint32_t Frame;
    // Comparing whole vectors with EXPECT_EQ needs this operator.
    bool operator==(const Listed&) const = default;
  };
  std::vector<Listed> Entries() const {
    std::vector<Listed> listed;
    for (const InputEntry& entry : Layers[0].Groups[0].EntryList)
      listed.push_back({entry.MemberName, entry.Location, entry.MemberPosition, entry.Frame});
    return listed;
  }
  // Every extraction made for frame counts is deleted again.
  void ExpectScratchEmpty() const {
    // No scratch directory means nothing was extracted; is_empty would throw on an empty path.
    if (ScratchDirectory().empty()) return;
    EXPECT_TRUE(fs::is_empty(ScratchDirectory()));
  }
};

constexpr EntryLocation kZip = EntryLocation::ZipMember;
constexpr EntryLocation kLzh = EntryLocation::LzhMember;
constexpr EntryLocation kArj = EntryLocation::ArjMember;

TEST_F(InputListArchiveTest, MembersAreListedByMaskInNameOrder) {
  const std::string picture = TargaBytes(4, 3);
  // Stored positions: B.TGA 0, NOTES.DOC 1, SUB/A.GIF 2, C.PCX 3, D.BMP 4. The skipped document
  // still uses up a number, and the folder is dropped from the listed name.
  WriteFile("pics.zip", StoredZip({{"B.TGA", picture}, {"NOTES.DOC", "text"}, {"SUB/A.GIF", picture},
                                   {"C.PCX", picture}, {"D.BMP", picture}}));
  struct Case {
    std::string Specification;
    std::vector<Listed> Expected;
  };
  // A mask that matches no member gives an empty list and does not end the run.
  const Case cases[] = {
      {"pics.zip", {{"A.GIF", kZip, 2, 0}, {"B.TGA", kZip, 0, 0}, {"C.PCX", kZip, 3, 0}, {"D.BMP", kZip, 4, 0}}},
      {"PICS.ZIP:*.GIF", {{"A.GIF", kZip, 2, 0}}},
      {"pics.zip:b", {{"B.TGA", kZip, 0, 0}}},  // a mask without extension gets .TGA
      {"pics.zip:?.*", {{"A.GIF", kZip, 2, 0}, {"B.TGA", kZip, 0, 0}, {"C.PCX", kZip, 3, 0}, {"D.BMP", kZip, 4, 0}}},
      {"pics.zip:x.tga", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Specification);
    Read({test.Specification});
    EXPECT_EQ(Entries(), test.Expected);
  }
  Read({"/-", "pics.zip:*.tga", "pics.zip:*.bmp"});  // "/-" sorts downwards, within each specification
  // B.TGA stays ahead of D.BMP although the order is downwards, because each specification is
  // sorted by itself.
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"B.TGA", kZip, 0, 0}, {"D.BMP", kZip, 4, 0}}));
}

TEST_F(InputListArchiveTest, DefaultMasksPickJpegMembers) {
  const std::string picture = TargaBytes(4, 3);
  WriteFile("photos.zip", StoredZip({{"C.JFIF", picture}, {"NOTES.DOC", "text"}, {"b.jpeg", picture},
                                     {"A.jpg", picture}, {"D.JPE", picture}}));
  Read({"photos.zip"});
  // Order ignores case: by plain character codes "C.JFIF" would come before "b.jpeg". D.JPE is not
  // among the default masks.
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"A.jpg", kZip, 3, 0}, {"b.jpeg", kZip, 2, 0}, {"C.JFIF", kZip, 0, 0}}));
  // The kind comes from the member's extension; the bytes inside are a Targa picture.
  for (const InputEntry& entry : Layers[0].Groups[0].EntryList) EXPECT_EQ(entry.Kind, FileKind::Jpeg);
}

TEST_F(InputListArchiveTest, AnimationMembersCountTheirOwnFrames) {
  WriteFile("anims.zip", StoredZip({{"RUN.FLI", FlicBytes(3)}, {"WALK.ANI", AniBytes(2, 4, 3)}}));
  Read({"anims.zip:*.fli"});
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"RUN.FLI", kZip, 0, 0}, {"RUN.FLI", kZip, 0, 1}, {"RUN.FLI", kZip, 0, 2}}));
  Read({"anims.zip:walk.ani"});
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"WALK.ANI", kZip, 1, 0}, {"WALK.ANI", kZip, 1, 1}}));
  // The second colon starts a frame range. It counts from 1, the entries from 0, so 2,3 becomes
  // frames 1 and 2.
  Read({"anims.zip:run.fli:2,3"});
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"RUN.FLI", kZip, 0, 1}, {"RUN.FLI", kZip, 0, 2}}));
  ExpectScratchEmpty();
}

TEST_F(InputListArchiveTest, LzhMembersAreListedToo) {
  WriteFile("mixed.lzh", ReadFileBytes(fs::path(TEST_DATA_DIR) / "archives/legacy/MIXED.LZH"));
  Read({"mixed.lzh:*.tga"});
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"A.TGA", kLzh, 0, 0}, {"B.TGA", kLzh, 1, 0}, {"C.TGA", kLzh, 2, 0}}));
}

// An ARJ archive is picked up by a wildcard like the other archives; its
// members are listed by mask, with folders dropped, in name order.
TEST_F(InputListArchiveTest, ArjMembersAreListedToo) {
  const std::string picture = TargaBytes(4, 3);
  // The loose pictures lie under src, out of reach of the "*.*" below, so whatever that wildcard
  // lists must come from the archive.
  WriteFile("src/C.TGA", picture);
  WriteFile("src/sub/A.GIF", picture);
  WriteFile("src/B.TGA", picture);
  WriteFile("src/NOTES.DOC", "text");
  std::string error;
  // The order of this name list fixes the positions expected below: C.TGA 0, sub/A.GIF 1, B.TGA 2.
  const std::string arj = MakeArj(directory_.Path() / "src", "PICS.ARJ", {"-m1"},
                                  {"C.TGA", "sub/A.GIF", "B.TGA", "NOTES.DOC"}, &error);
  // Without an archive the remaining checks would mean nothing, so the test stops here and shows
  // the reason.
  ASSERT_FALSE(arj.empty()) << error;
  WriteFile("pics.arj", arj);
  WriteFile("notes.doc", "text");
  const std::vector<Listed> all{{"A.GIF", kArj, 1, 0}, {"B.TGA", kArj, 2, 0}, {"C.TGA", kArj, 0, 0}};
  Read({"*.*"});
  EXPECT_EQ(Entries(), all);
  Read({"pics.arj"});
  EXPECT_EQ(Entries(), all);
  Read({"PICS.ARJ:*.GIF"});
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"A.GIF", kArj, 1, 0}}));
  Read({"pics.arj:c"});
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"C.TGA", kArj, 0, 0}}));
}

}  // namespace
