// Pictures inside ZIP and LZH archives through whole runs: the extraction
// lines, name order, the reports of damaged members, and a clean working
// and scratch directory afterwards. Converted pictures are checked with Pillow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kArchives = fs::path(TEST_DATA_DIR) / "archives";
const fs::path kPictures = fs::path(TEST_DATA_DIR) / "pictures";
// These two lines open the standard output of a run without /Q, so the first line about a picture
// is at index 2.
constexpr const char* kBanner =
    "QOR (Velmo's .TGA Animator)                              Rel 2.1.0  (04/23/94)\n"
    "Copyright (c) the QOR developers. Provided without warranty.\n";

// Drops every fourth byte, the alpha, so that a 24-bit output can be compared with a reference on
// colour alone. The result holds no width or height, only the pixels in order.
std::string RgbOf(const fs::path& path) {
  const std::string rgba = ReadRgbaWithPillow(path).Rgba;
  std::string rgb;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  return rgb;
}

// Directory iteration has no fixed order, so the names are sorted, and the lists they are compared
// with must be written in sorted order too. Subdirectories are walked and appear as entries
// themselves.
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
  // copy_file fails when the target exists, so a test that puts several fixtures under one name
  // has to remove each before the next.
  void Put(const std::string& fixture, const std::string& name) { fs::copy_file(kArchives / fixture, work_ / name); }
  // The program starts in work_, so archives and outputs go by bare names, and TMPDIR points its
  // temporary files at tmp_.
  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(QOR_BINARY, arguments, work_.Path(), {"TMPDIR=" + tmp_.Path().string()});
  }
  // Names must list everything in the working directory, including the archives put there; the
  // scratch directory must be empty, so extracted members have to be gone by the end of the run.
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
  // MaskElapsed puts # in place of the measured seconds, which differ from run to run.
  EXPECT_EQ(MaskElapsed(run.Out), std::string(kBanner) +
                                      " (1 of 2) Inflating PIC1.TGA, 100%\n"
                                      "          Reading PIC1.TGA, 100%\n"
                                      "          Saving OUT00000.TGA, 100%\n"
                                      " (2 of 2) Inflating PIC3.TGA, 100%\n"
                                      "          Reading PIC3.TGA, 100%\n"
                                      "          Shifting...\n"
                                      "          Saving OUT00001.TGA, 100%\n"
                                      " (Time: # seconds.)Total time: # seconds.\n");
  // Only the first output is compared with a reference: the second was shifted by half a pixel, so
  // its pixels need not equal those of the source picture.
  EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(kPictures / "tga_t2_24_td_id.ref.png"));
  ExpectOnlyFiles({"OUT00000.TGA", "OUT00001.TGA", "PICS.ZIP"});
}

// One member picked by a mask, by a name without extension, and from an LZH
// archive, each converted and compared with its reference.
TEST_F(ArchiveProgramTest, PickedMembersConvertToTheirReference) {
  // Line is the full extraction line expected for the member, and Reference the picture its
  // converted output must equal.
  struct Case {
    const char* Fixture;
    const char* Archive;
    const char* Specification;
    const char* Line;
    fs::path Reference;
  };
  // Each row pairs a storage method with the word shown for it. The specifications also cover a
  // wildcard, a missing extension and lower case, and the report still gives the member's full
  // upper-case name.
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
    // Index 2 skips the two banner lines. Lines splits the output, so the line end is put back
    // before comparing.
    EXPECT_EQ(Lines(run.Out).at(2) + "\n", test.Line);
    EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(test.Reference));
    ExpectOnlyFiles({"OUT00000.TGA", test.Archive});
    // Both files go before the next case: the archive so that Put can copy under the same name,
    // the output so that a stale picture cannot pass for a new one.
    fs::remove(work_ / "OUT00000.TGA");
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
  // The CRC report appears twice, once ahead of the picture's line and once indented beneath it,
  // and the percentage stays at 0 although reading goes on to the end.
  EXPECT_EQ(MaskElapsed(zip.Out), std::string(kBanner) +
                                      "CRC error: Is 8848B65B, should be 8848B65A\n"
                                      " (1 of 1) Extracting PIC1.TGA, 0%\n"
                                      "          CRC error: Is 8848B65B, should be 8848B65A\n"
                                      "          Reading PIC1.TGA, 100%\n"
                                      "          Saving OUT00000.TGA, 100%\n"
                                      " (Time: # seconds.)Total time: # seconds.\n");
  // The pixels still match the reference, so the mismatch lies in the recorded CRC and not in the
  // extracted data.
  EXPECT_EQ(RgbOf(work_ / "OUT00000.TGA"), RgbOf(kPictures / "tga_t2_24_td_id.ref.png"));

  // With /Q the banner and the reading, saving and time lines disappear, while the extraction line
  // and both CRC reports stay. An LZH CRC has four digits where ZIP has eight.
  const ProgramResult lzh = Run({"PICS.LZH:PIC1", "/FT", "/B24", "/Q"});
  ASSERT_EQ(lzh.ExitCode, 0) << lzh.Err;
  EXPECT_EQ(MaskElapsed(lzh.Out),
            "CRC error: Is A531, should be A530\n"
            " (1 of 1) Extracting PIC1.TGA, 0%\n"
            "          CRC error: Is A531, should be A530\n");
  // Both runs write OUT00000.TGA, so one output is left beside the two archives.
  ExpectOnlyFiles({"OUT00000.TGA", "PICS.LZH", "PICS.ZIP"});
}

// The reason goes to standard output and the empty-member error to standard error, with exit code
// 1. No numbered picture line appears, so the run ends before it gets to loading a picture.
TEST_F(ArchiveProgramTest, MembersThatCannotBeExtractedAreReportedEmpty) {
  struct Case {
    const char* Fixture;
    const char* Specification;
    const char* Report;
  };
  const Case cases[] = {
      {"zip_encrypted.zip", "PICS.ZIP:PIC3", "Cannot extract encrypted file\n"},
      {"zip_bzip2.zip", "PICS.ZIP:PIC3", "Unknown compression method used\n"},
      {"lzh_lh6.lzh", "PICS.LZH:PIC3", "Unknown compression method used\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Fixture);
    // Both archive names used here are eight characters long, so this cuts "PICS.ZIP:PIC3" to
    // "PICS.ZIP". A row with a longer or shorter archive name would need another way to split.
    const std::string archive = std::string(test.Specification).substr(0, 8);
    Put(test.Fixture, archive);
    const ProgramResult run = Run({test.Specification, "/FT", "/B24"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, std::string(kBanner) + test.Report);
    EXPECT_EQ(run.Err, "\nERROR: PIC3.TGA is empty.\nAborting.\n");
    ExpectOnlyFiles({archive});
    fs::remove(work_ / archive);
  }
}

// The extension chooses which kind of archive is expected, and the content then has to agree. The
// run ends with code 1, and both files must still be there with nothing added.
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

}  // namespace
