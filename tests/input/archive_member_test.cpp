// The loader's side of archive members: the method words, the error hook's
// reports, the status lines, and the archives that cannot be opened.
#include "input/archive_member.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/job_settings.h"
#include "core/layers.h"
#include "driver/argument_test_support.h"
#include "input/picture_loader.h"
#include "input/picture_size.h"
#include "platform/scratch.h"

namespace {

namespace fs = std::filesystem;

// ZIP and ARJ methods are plain numbers, while LZH uses the digit's character, so '5' is the value
// 53. Methods can share a word, as ZIP 2 and 5 do, and one without a word gives an empty string.
TEST(ArchiveMemberTextTest, MethodWords) {
  const std::tuple<ArchiveKind, uint16_t, const char*> cases[] = {
      {ArchiveKind::Zip, 0, "Extracting"}, {ArchiveKind::Zip, 1, "UnShrinking"}, {ArchiveKind::Zip, 2, "Expanding"},
      {ArchiveKind::Zip, 5, "Expanding"},  {ArchiveKind::Zip, 6, "Exploding"},   {ArchiveKind::Zip, 7, ""},
      {ArchiveKind::Zip, 8, "Inflating"},  {ArchiveKind::Zip, 12, ""},           {ArchiveKind::Lzh, '0', "Extracting"},
      {ArchiveKind::Lzh, '1', "Melting"},  {ArchiveKind::Lzh, '5', "Melting"},   {ArchiveKind::Lzh, '6', ""},
      {ArchiveKind::Arj, 0, "Extracting"}, {ArchiveKind::Arj, 1, "Expanding"},   {ArchiveKind::Arj, 4, "Expanding"},
      {ArchiveKind::Arj, 5, ""},
  };
  for (const auto& [kind, method, word] : cases) EXPECT_EQ(ArchiveMethodWord(kind, method), word) << method;
}

// CRCs are shown in the width of their kind: 8 digits for ZIP and ARJ, 4 for LZH.
TEST(ArchiveMemberTextTest, ErrorReports) {
  ArchiveMember member;
  // The two values differ in the last bit and have zero upper halves, so the 4-digit LZH report
  // still shows the difference: B65B against B65A.
  member.Crc = 0x0000B65A;
  member.ComputedCrc = 0x0000B65B;
  // The same status can read differently by kind: an encrypted ZIP or ARJ member gets a sentence,
  // an LZH one an empty report. For ZIP, kArchiveDamaged gives no text either.
  const std::tuple<ArchiveKind, uint16_t, const char*> cases[] = {
      {ArchiveKind::Zip, kArchiveOk, ""},
      {ArchiveKind::Zip, kArchiveUnknownMethod, "Unknown compression method used"},
      {ArchiveKind::Lzh, kArchiveUnknownMethod, "Unknown compression method used"},
      {ArchiveKind::Zip, kArchiveEncrypted, "Cannot extract encrypted file"},
      {ArchiveKind::Zip, kArchiveBadCrc, "CRC error: Is 0000B65B, should be 0000B65A"},
      {ArchiveKind::Lzh, kArchiveBadCrc, "CRC error: Is B65B, should be B65A"},
      {ArchiveKind::Arj, kArchiveBadCrc, "CRC error: Is 0000B65B, should be 0000B65A"},
      {ArchiveKind::Arj, kArchiveEncrypted, "Cannot extract encrypted file"},
      {ArchiveKind::Lzh, kArchiveEncrypted, ""},
      {ArchiveKind::Zip, kArchiveCannotCreate, "Cannot create output file"},
      {ArchiveKind::Zip, kArchiveDamaged, ""},
  };
  for (const auto& [kind, status, report] : cases) EXPECT_EQ(ArchiveErrorReport(kind, member, status), report) << status;
}

// 101 and 10101 share a line, while 160 and 19960 have no wording of their own and appear as
// numbers. The format message takes its word from the kind, not from the path, so the Lzh row says
// LZH although the path ends in .ZIP.
TEST(ArchiveMemberTextTest, StatusLines) {
  const std::tuple<ArchiveKind, uint16_t, const char*> cases[] = {
      {ArchiveKind::Zip, 0, ""},
      {ArchiveKind::Zip, 3, "Path not found"},
      {ArchiveKind::Zip, 8, "Insufficient memory"},
      {ArchiveKind::Zip, 101, "Disk full"},
      {ArchiveKind::Zip, 10101, "Disk full"},
      {ArchiveKind::Zip, 2926, "^C"},
      {ArchiveKind::Zip, 9906, "No matching file(s) found in D/PICS.ZIP"},
      {ArchiveKind::Zip, 9964, "Bad ZIP file format"},
      {ArchiveKind::Lzh, 9964, "Bad LZH file format"},
      {ArchiveKind::Arj, 9964, "Bad ARJ file format"},
      {ArchiveKind::Arj, 9968, "D/PICS.ZIP is one volume of a multi-volume archive"},
      {ArchiveKind::Zip, 160, "I/O error 160"},
      {ArchiveKind::Zip, 19960, "I/O error 19960"},
  };
  for (const auto& [kind, status, line] : cases) EXPECT_EQ(ArchiveStatusLine(kind, status, "D/PICS.ZIP"), line) << status;
}

// Enters one archive member straight into the layer list and hands it to the picture and size
// loaders. No listing happens first, so a test can name an archive that is missing or of the wrong
// kind and still reach the loader.
class ArchiveLoadTest : public ArgumentTest {
 protected:
  void TearDown() override {
    // Files planted in the scratch directory would otherwise still be there for the next test in
    // the same process.
    RemoveScratchDirectory();
    ArgumentTest::TearDown();
  }
  void UseMember(const std::string& archive, EntryLocation location, const std::string& member) {
    JobSettings.CurrentLayer = 0;
    // Replaces the whole list, so a test can call this repeatedly and picture 0 is the latest
    // member.
    Layers.assign(1, Layer{});
    InputEntry entry;
    entry.FileName = archive;
    entry.Location = location;
    entry.MemberName = member;
    Layers[0].Groups[0].Entries = {entry};
  }
  // Only the name changes, not the content, so a file can get the extension of a kind it is not.
  void Copy(const std::string& fixture, const std::string& name) {
    WriteFile(name, ReadFileBytes(fs::path(TEST_DATA_DIR) / "archives" / fixture));
  }
};

// An archive the input list could list may be gone or changed by the time a
// picture is read: its open failure ends the run with exit code 1.
TEST_F(ArchiveLoadTest, ArchivesThatDoNotOpenEndTheRun) {
  Copy("lzh_named.zip", "pics.zip");
  Copy("not_an_archive.lzh", "pics.lzh");
  PictureBuffer picture;
  UseMember("pics.zip", EntryLocation::ZipMember, "PIC3.TGA");
  // A ZIP file that exists but has the wrong content gets a message of its own. LZH and ARJ files
  // with wrong content are reported with the words that ZIP uses for a missing file.
  ExpectRunEndsWith([&] { LoadPicture(readers_, 0, picture); }, "pics.zip is not a valid ZIP file\n");
  // Reading only the size opens the archive too, so it has to end the run in the same way.
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); }, "pics.zip is not a valid ZIP file\n");
  UseMember("pics.lzh", EntryLocation::LzhMember, "PIC1.TGA");
  ExpectRunEndsWith([&] { LoadPicture(readers_, 0, picture); }, "Unable to open pics.lzh\n");
  Copy("not_an_archive.lzh", "pics.arj");
  UseMember("pics.arj", EntryLocation::ArjMember, "PIC1.TGA");
  ExpectRunEndsWith([&] { LoadPicture(readers_, 0, picture); }, "Unable to open pics.arj\n");
  UseMember("gone.zip", EntryLocation::ZipMember, "PIC1.TGA");
  ExpectRunEndsWith([&] { LoadPicture(readers_, 0, picture); }, "Unable to open gone.zip\n");
}

TEST_F(ArchiveLoadTest, DamagedMembersEndTheRun) {
  std::string zip = ReadFileBytes(fs::path(TEST_DATA_DIR) / "archives/legacy/DEFLATE.ZIP");
  // Finds the first central directory header by its signature. The uncompressed size starts 24
  // bytes into it, low byte first: 402 is 0x192, and 100, or 0x64, in the low byte makes it 0x164,
  // which is 356.
  const size_t central = zip.find(std::string("PK\1\2", 4));
  zip[central + 24] = 100;  // A.TGA's size: 402 becomes 356, less than the data inflates to
  WriteFile("pics.zip", zip);
  UseMember("pics.zip", EntryLocation::ZipMember, "A.TGA");
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); }, "Bad ZIP file format\n");
  // A member the archive no longer holds at its place.
  UseMember("pics.zip", EntryLocation::ZipMember, "B.TGA");
  Layers[0].Groups[0].Entries[0].Kind = FileKind::Targa;
  // The archive's status line comes first. The extraction finds no such member, so there is
  // nothing to read and the picture then counts as empty.
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); },
                    "No matching file(s) found in pics.zip\n\nERROR: B.TGA is empty.\nAborting.\n");
}

// A file of the member's name already in the scratch directory belongs to
// another part of the run: it is neither replaced nor read as the member.
TEST_F(ArchiveLoadTest, AScratchFileOfTheSameNameIsLeftAlone) {
  Copy("legacy/DEFLATE.ZIP", "pics.zip");
  // The planted file is a picture in its own right, so reading it by mistake would give a size and
  // the run would not end as expected.
  WriteFileBytes(ScratchPath("A.TGA"), TargaBytes(4, 4) + std::string(200, '\0'));
  UseMember("pics.zip", EntryLocation::ZipMember, "A.TGA");
  ExpectRunEndsWith([this] { ReadPictureSize(readers_, 0); }, "\nERROR: A.TGA is empty.\nAborting.\n");
}

}  // namespace
