// Pictures inside ZIP, LZH and ARJ archives through whole runs: the extraction
// lines, name order, the reports of damaged members, and a clean working
// and scratch directory afterwards. Converted pictures are checked with Pillow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/arj_archives.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kArchives = fs::path(TEST_DATA_DIR) / "archives";
const fs::path kPictures = fs::path(TEST_DATA_DIR) / "pictures";
// A run without "/Q" prints these two lines first, so the first line about a picture has index 2
// in the split output.
constexpr const char* kBanner =
    "QOR (Velmo's .TGA Animator)                              Rel 2.1.0  (04/23/94)\n"
    "Copyright (c) the QOR developers. Provided without warranty.\n";

// Keeps three of every four bytes and so leaves alpha out of the comparison: 8 bytes of RGBA give
// 6 of RGB. This lets 24-bit output be compared with a reference whatever alpha Pillow reports for
// either.
std::string RgbOf(const fs::path& path) {
  const std::string rgba = ReadRgbaWithPillow(path).Rgba;
  std::string rgb;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  return rgb;
}

// Subdirectories are listed as well as files, so an empty directory left behind shows too. The
// iterator promises no order, hence the sort, and expected lists must be written in sorted order.
std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    names.push_back(fs::relative(entry.path(), directory).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each run gets its own working directory and its own TMPDIR, so that every
// file the run leaves behind shows.
class ArchiveProgramTest : public testing::Test {
 protected:
  // copy_file throws when the target exists, so a loop that uses the same archive name again has
  // to remove the file first.
  void Put(const std::string& fixture, const std::string& name) { fs::copy_file(kArchives / fixture, work_ / name); }
  // The working directory holds archives and output, while TMPDIR points the program's scratch
  // files at a directory that the test can inspect.
  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(QOR_BINARY, arguments, work_.Path(), {"TMPDIR=" + tmp_.Path().string()});
  }
  // The names must be sorted, as NamesIn returns them. The second check wants the temporary
  // directory completely empty, so a scratch directory that remains fails the test even without
  // files in it.
  void ExpectOnlyFiles(const std::vector<std::string>& names) {
    EXPECT_EQ(NamesIn(work_.Path()), names);
    EXPECT_EQ(NamesIn(tmp_.Path()), std::vector<std::string>{});
  }

  TempDir work_;
  TempDir tmp_;
};

TEST_F(ArchiveProgramTest, ZipMembersLoadInNameOrderWithTheirMethodWord) {
  // PIC3.TGA, then PIC1.TGA; PIC3 is centred in the frame of PIC1 half a pixel off.
  Put("zip_deflated.zip", "PICS.ZIP");
  const ProgramResult run = Run({"PICS.ZIP", "/FT", "/B24"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // MaskElapsed puts # in place of the measured seconds, which differ from run to run; the rest of
  // the output must match to the byte.
  EXPECT_EQ(MaskElapsed(run.Out), std::string(kBanner) +
                                      " (1 of 2) Inflating PIC1.TGA, 100%\n"
                                      "          Reading PIC1.TGA, 100%\n"
                                      "          Saving OUT00000.TGA, 100%\n"
                                      " (2 of 2) Inflating PIC3.TGA, 100%\n"
                                      "          Reading PIC3.TGA, 100%\n"
                                      "          Shifting...\n"
                                      "          Saving OUT00001.TGA, 100%\n"
                                      " (Time: # seconds.)Total time: # seconds.\n");
  // Only the first picture is compared. The second one was shifted to sit in the middle of the
  // frame, so its pixels are not those of a plain conversion.
  EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(kPictures / "tga_t2_24_td_id.ref.png"));
  ExpectOnlyFiles({"OUT00000.TGA", "OUT00001.TGA", "PICS.ZIP"});
}

// One member picked by a mask, by a name without extension, and from an LZH
// archive, each converted and compared with its reference.
TEST_F(ArchiveProgramTest, PickedMembersConvertToTheirReference) {
  // Fixture is the file copied and Archive the name it gets, which ExpectOnlyFiles also looks for.
  // Specification is what the command line asks for, and Line is the expected extraction line.
  struct Case {
    const char* Fixture;
    const char* Archive;
    const char* Specification;
    const char* Line;
    fs::path Reference;
  };
  // The specification need not match the case of the archive or member name: pics.zip:pic4 finds
  // PIC4.TGA in PICS.ZIP. The methods vary between rows so that each extraction word is seen with
  // pixels that came out right.
  const Case cases[] = {
      {"zip_stored.zip", "PICS.ZIP", "PICS.ZIP:*1.TGA", " (1 of 1) Extracting PIC1.TGA, 100%\n",
       kPictures / "tga_t2_24_td_id.ref.png"},
      {"zip_mixed_dirs.zip", "PICS.ZIP", "pics.zip:pic4", " (1 of 1) Inflating PIC4.TGA, 100%\n",
       kArchives / "PIC3.ref.png"},
      {"zip_shrunk.zip", "PICS.ZIP", "PICS.ZIP:PIC3.TGA", " (1 of 1) UnShrinking PIC3.TGA, 100%\n",
       kArchives / "PIC3.ref.png"},
      {"zip_reduced4.zip", "PICS.ZIP", "PICS.ZIP:PIC3.TGA", " (1 of 1) Expanding PIC3.TGA, 100%\n",
       kArchives / "PIC3.ref.png"},
      {"zip_imploded_8k_lit.zip", "PICS.ZIP", "PICS.ZIP:PIC3.TGA", " (1 of 1) Exploding PIC3.TGA, 100%\n",
       kArchives / "PIC3.ref.png"},
      {"lzh_lh5_level2.lzh", "PICS.LZH", "PICS.LZH:PIC3", " (1 of 1) Melting PIC3.TGA, 100%\n",
       kArchives / "PIC3.ref.png"},
      {"lzh_lh0.lzh", "PICS.LZH", "PICS.LZH:pic1.tga", " (1 of 1) Extracting PIC1.TGA, 100%\n",
       kPictures / "tga_t2_24_td_id.ref.png"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Fixture);
    Put(test.Fixture, test.Archive);
    const ProgramResult run = Run({test.Specification, "/FT", "/B24"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Indexes 0 and 1 are the banner. Lines returns the text without its line end, so the newline
    // is added back for the comparison.
    EXPECT_EQ(Lines(run.Out).at(2) + "\n", test.Line);
    EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(test.Reference));
    ExpectOnlyFiles({"OUT00000.TGA", test.Archive});
    // With the output gone, a later round that writes nothing cannot pass on this round's picture.
    fs::remove(work_ / "OUT00000.TGA");
    // Several rows use the name PICS.ZIP, and the next Put would throw if the file were still
    // there.
    fs::remove(work_ / test.Archive);
  }
}

// A bad CRC is reported on a line of its own under the member's line, and
// the member is read as it came out. Quiet mode keeps the extraction lines.
TEST_F(ArchiveProgramTest, BadCrcIsReportedAndTheMemberStillLoads) {
  Put("zip_badcrc.zip", "PICS.ZIP");
  Put("lzh_badcrc.lzh", "PICS.LZH");
  const ProgramResult zip = Run({"PICS.ZIP:PIC1", "/FT", "/B24"});
  ASSERT_EQ(zip.ExitCode, 0) << zip.Err;
  // The CRC report appears twice because the member is extracted twice: first to learn the frame
  // size, without an extraction line, and then to load the picture, where the report is indented
  // under its line. That line stays at 0% instead of reaching 100%.
  EXPECT_EQ(MaskElapsed(zip.Out), std::string(kBanner) +
                                      "CRC error: Is 8848B65B, should be 8848B65A\n"
                                      " (1 of 1) Extracting PIC1.TGA, 0%\n"
                                      "          CRC error: Is 8848B65B, should be 8848B65A\n"
                                      "          Reading PIC1.TGA, 100%\n"
                                      "          Saving OUT00000.TGA, 100%\n"
                                      " (Time: # seconds.)Total time: # seconds.\n");
  // The pixels equal the reference despite the report, so a CRC mismatch alone does not change or
  // discard what was extracted.
  EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(kPictures / "tga_t2_24_td_id.ref.png"));

  const ProgramResult lzh = Run({"PICS.LZH:PIC1", "/FT", "/B24", "/Q"});
  ASSERT_EQ(lzh.ExitCode, 0) << lzh.Err;
  // Quiet mode drops the banner and the reading, saving and time lines, but both CRC reports stay.
  // An LZH CRC has 16 bits and so shows 4 digits.
  EXPECT_EQ(MaskElapsed(lzh.Out),
            "CRC error: Is A531, should be A530\n"
            " (1 of 1) Extracting PIC1.TGA, 0%\n"
            "          CRC error: Is A531, should be A530\n");
  // Both runs write OUT00000.TGA, the second over the first, so a single output file remains
  // beside the two archives.
  ExpectOnlyFiles({"OUT00000.TGA", "PICS.LZH", "PICS.ZIP"});
}

TEST_F(ArchiveProgramTest, MembersThatCannotBeExtractedAreReportedEmpty) {
  struct Case {
    const char* Fixture;
    const char* Specification;
    const char* Report;
  };
  // These members fail for their encryption or their method, not for a broken archive, so the
  // listing succeeds and the run ends only when the member is read.
  const Case cases[] = {
      {"zip_encrypted.zip", "PICS.ZIP:PIC3", "Cannot extract encrypted file\n"},
      {"zip_bzip2.zip", "PICS.ZIP:PIC3", "Unknown compression method used\n"},
      {"lzh_lh6.lzh", "PICS.LZH:PIC3", "Unknown compression method used\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Fixture);
    // The archive name is the first 8 characters, as in PICS.ZIP and PICS.LZH; a new row needs a
    // name of the same length.
    const std::string archive = std::string(test.Specification).substr(0, 8);
    Put(test.Fixture, archive);
    const ProgramResult run = Run({test.Specification, "/FT", "/B24"});
    EXPECT_EQ(run.ExitCode, 1);
    // The reason goes to standard output and the message that ends the run to standard error. The
    // reason appears once, since the run stops at the size reading and never gets to an extraction
    // line.
    EXPECT_EQ(run.Out, std::string(kBanner) + test.Report);
    EXPECT_EQ(run.Err, "\nERROR: PIC3.TGA is empty.\nAborting.\n");
    ExpectOnlyFiles({archive});
    fs::remove(work_ / archive);
  }
}

// The extension decides which kind is expected, and the content is checked when the archive is
// listed. The wording therefore differs from what the loader reports for an archive that goes bad
// after listing.
TEST_F(ArchiveProgramTest, FilesThatAreNoArchiveEndTheRun) {
  Put("not_an_archive.lzh", "PICS.LZH");
  Put("lzh_named.zip", "PICS.ZIP");
  const ProgramResult lzh = Run({"PICS.LZH", "/FT"});
  EXPECT_EQ(lzh.ExitCode, 1);
  EXPECT_EQ(lzh.Err, "Error: Not an LZH file\n");
  const ProgramResult zip = Run({"PICS.ZIP", "/FT"});
  EXPECT_EQ(zip.ExitCode, 1);
  EXPECT_EQ(zip.Err, "Error: Not a ZIP file\n");
  ExpectOnlyFiles({"PICS.LZH", "PICS.ZIP"});
}

// An ARJ archive that arj wrote: PIC2.TGA with method 1, then PIC1.TGA
// stored, so the archive order is not the name order.
class ArjProgramTest : public ArchiveProgramTest {
 protected:
  // Builds the archive anew for each test and keeps its bytes in memory, so that a test can alter
  // a copy at the places recorded in headers_. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    fs::copy_file(kPictures / "tga_t2_24_bu.tga", source_ / "PIC2.TGA");
    fs::copy_file(kPictures / "tga_t2_24_td_id.tga", source_ / "PIC1.TGA");
    std::string error;
    ASSERT_FALSE(MakeArj(source_.Path(), "PICS.ARJ", {"-m1"}, {"PIC2.TGA"}, &error).empty()) << error;
    // The second call names the same archive and so adds PIC1.TGA behind PIC2.TGA. An empty result
    // means failure, with the reason in error.
    archive_ = MakeArj(source_.Path(), "PICS.ARJ", {"-m0"}, {"PIC1.TGA"}, &error);
    ASSERT_FALSE(archive_.empty()) << error;
    headers_ = ArjHeaders(archive_);
    // The tests index headers_ with kPic2 and kPic1, which holds only for a main header followed
    // by these two members.
    ASSERT_EQ(headers_.size(), 3u);
  }
  // Writes over an archive already there, unlike Put, so a loop can change the content without
  // removing the file.
  void PutArchive(const std::string& bytes) { WriteFileBytes(work_ / "PICS.ARJ", bytes); }

  TempDir source_;
  std::string archive_;
  std::vector<ArjHeaderSpot> headers_;  // main header, PIC2.TGA, PIC1.TGA
  static constexpr size_t kPic2 = 1;
  static constexpr size_t kPic1 = 2;
};

TEST_F(ArjProgramTest, MembersLoadInNameOrderWithTheirMethodWord) {
  PutArchive(archive_);
  const ProgramResult run = Run({"PICS.ARJ:*.TGA", "/FT", "/B24"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(MaskElapsed(run.Out), std::string(kBanner) +
                                      " (1 of 2) Extracting PIC1.TGA, 100%\n"
                                      "          Reading PIC1.TGA, 100%\n"
                                      "          Saving OUT00000.TGA, 100%\n"
                                      " (2 of 2) Expanding PIC2.TGA, 100%\n"
                                      "          Reading PIC2.TGA, 100%\n"
                                      "          Saving OUT00001.TGA, 100%\n"
                                      " (Time: # seconds.)Total time: # seconds.\n");
  // PIC1.TGA is the second member in the archive but gives the first output, which shows the
  // sorting by name in the pixels as well as in the lines.
  EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(kPictures / "tga_t2_24_td_id.ref.png"));
  ExpectOnlyFiles({"OUT00000.TGA", "OUT00001.TGA", "PICS.ARJ"});

  // A wildcard picks the archive up, and a name without extension gets .TGA.
  fs::remove(work_ / "OUT00000.TGA");
  // Both outputs have to go, or the file list after the next run would still contain OUT00001.TGA.
  fs::remove(work_ / "OUT00001.TGA");
  // Output numbers start at 0 in each run, so PIC2.TGA, which was OUT00001.TGA above, is now
  // OUT00000.TGA.
  const ProgramResult picked = Run({"pics.arj:pic2", "/FT", "/B24"});
  ASSERT_EQ(picked.ExitCode, 0) << picked.Err;
  EXPECT_EQ(Lines(picked.Out).at(2), " (1 of 1) Expanding PIC2.TGA, 100%");
  EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(kPictures / "tga_t2_24_bu.ref.png"));
  ExpectOnlyFiles({"OUT00000.TGA", "PICS.ARJ"});
}

// A stored member with a flipped byte is reported and read as it came out,
// as ZIP and LZH members are.
TEST_F(ArjProgramTest, BadCrcIsReportedAndTheMemberStillLoads) {
  std::string bytes = archive_;
  // PIC1.TGA is stored, so the bytes in the archive are the picture's own. Flipping one bit
  // changes the CRC without upsetting any decoding, which it could do in a compressed member.
  bytes[headers_[kPic1].DataStart + 40] ^= 0x01;  // a pixel of PIC1.TGA
  PutArchive(bytes);
  const ProgramResult run = Run({"PICS.ARJ:PIC1", "/FT", "/B24", "/Q"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The line count is asserted first because the checks below index the lines. They compare the
  // two CRC reports with each other instead of with fixed digits, so no CRC value has to be
  // written down here.
  ASSERT_EQ(Lines(run.Out).size(), 3u) << run.Out;
  EXPECT_EQ(Lines(run.Out)[1], " (1 of 1) Extracting PIC1.TGA, 0%");
  EXPECT_TRUE(Lines(run.Out)[0].starts_with("CRC error: Is ")) << run.Out;
  EXPECT_EQ(Lines(run.Out)[2], "          " + Lines(run.Out)[0]);
  ExpectOnlyFiles({"OUT00000.TGA", "PICS.ARJ"});
}

// Damage found while listing ends the run before any picture; damage found
// in a member's data ends it as the member is read. Exit code 1 each time.
TEST_F(ArjProgramTest, DamagedArchivesEndTheRun) {
  // PIC2.TGA was packed with method 1, so overwriting the start of its data breaks the decoding.
  // The headers stay valid and the listing still succeeds.
  std::string garbage = archive_;
  for (size_t i = 0; i < 6; ++i) garbage[headers_[kPic2].DataStart + i] = '\xFF';
  std::string garbled = archive_;
  garbled[headers_[kPic2].Basic + kArjFlags] |= 0x01;
  // The header CRC is renewed after the flag is set. Otherwise the listing would stop at the
  // header and the encrypted member would never be reached.
  FixArjHeaderCrc(garbled, headers_[kPic2]);
  std::string unknown = archive_;
  unknown[headers_[kPic2].Basic + kArjMethod] = 9;
  FixArjHeaderCrc(unknown, headers_[kPic2]);
  std::string badHeader = archive_;
  // This time the header CRC is left as it was, so the flipped bit makes it wrong and the listing
  // has to notice.
  badHeader[headers_[kPic2].Basic + headers_[kPic2].BasicSize - 3] ^= 0x01;

  // Out is what follows the banner on standard output, and Err is the whole of standard error.
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Out;
    std::string Err;
  };
  const Case cases[] = {
      // The frame size is read first, without the extraction lines.
      {"data that does not decode", garbage, "", "Bad ARJ file format\n"},
      {"garbled member", garbled, "Cannot extract encrypted file\n", "\nERROR: PIC2.TGA is empty.\nAborting.\n"},
      {"unknown method", unknown, "Unknown compression method used\n", "\nERROR: PIC2.TGA is empty.\nAborting.\n"},
      {"header CRC wrong", badHeader, "", "Error: Bad archive file format\n"},
      {"cut short", archive_.substr(0, headers_[kPic2].DataStart + 10), "", "Error: Bad archive file format\n"},
      {"not an archive", std::string(500, 'x'), "", "Error: Not an ARJ file\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.What);
    PutArchive(test.Bytes);
    // PIC2.TGA is the member that the damage touches. In the header, cut and no-archive cases the
    // run ends in the listing, before the choice of member matters.
    const ProgramResult run = Run({"PICS.ARJ:PIC2", "/FT", "/B24"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, std::string(kBanner) + test.Out);
    EXPECT_EQ(run.Err, test.Err);
    // No output picture and no scratch file may remain, even where the member's data broke off in
    // the middle of decoding.
    ExpectOnlyFiles({"PICS.ARJ"});
  }
}

TEST_F(ArjProgramTest, MultiVolumeArchivesEndTheRun) {
  const std::string noise = ReadFileBytes(fs::path(TEST_DATA_DIR) / "archives/legacy/orig/E.TGA");
  WriteFileBytes(source_ / "E.TGA", noise);
  std::string error;
  // The -v20k switch splits the archive into volumes of 20 KB. With -m0 the member is stored, so
  // its size alone decides whether a second volume is needed.
  ASSERT_FALSE(MakeArj(source_.Path(), "VOL.ARJ", {"-m0", "-v20k"}, {"E.TGA"}, &error).empty()) << error;
  // Only the first volume is copied, and it must be refused for being part of a set, before any
  // member is read.
  fs::copy_file(source_ / "VOL.ARJ", work_ / "VOL.ARJ");
  const ProgramResult run = Run({"VOL.ARJ", "/FT"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "Error: Cannot extract from a multi-volume archive\n");
  ExpectOnlyFiles({"VOL.ARJ"});
}

}  // namespace
