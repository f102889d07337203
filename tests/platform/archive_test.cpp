// The archive extractor on small archives made by other programs: every
// method against the original member bytes, the hook calls and statuses of
// the failures, and damaged archives that must end with a status.
#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path kArchives = fs::path(TEST_DATA_DIR) / "archives";
const fs::path kLegacy = kArchives / "legacy";

// One entry for each member shown. Status and the two CRCs stay zero unless the error hook fills
// them in, so an untouched entry reads as success.
struct HookCall {
  uint16_t Method = 0;
  std::string Name;
  uint16_t Status = 0;
  uint32_t Computed = 0;
  uint32_t Stored = 0;
};

// Opens, extracts with hooks that record every member and go on after each
// failure, and closes again.
class ArchiveTest : public ::testing::Test {
 protected:
  // Uses the fixture's own directory, which is kept for the whole test: a second extraction of the
  // same member there meets the file of the first.
  uint16_t Extract(ArchiveKind kind, const fs::path& path, std::string_view masks = "*") {
    return ExtractInto(scratch_.Path(), kind, path, masks);
  }
  // Hooks go in after opening and before extracting. The result is the status of the whole run:
  // since the error hook answers true, a failed member shows up in calls_ and not in the returned
  // value. If opening fails, no hook has been set and calls_ is unchanged.
  uint16_t ExtractInto(const fs::path& directory, ArchiveKind kind, const fs::path& path, std::string_view masks = "*") {
    Archive archive;
    uint16_t status = OpenArchive(archive, kind, path.string());
    if (status != kArchiveOk) return status;
    SetArchiveHooks(archive, RecordingHooks());
    status = ExtractMembers(archive, masks, directory.string());
    CloseArchive(archive);
    return status;
  }

  // The hooks hold a pointer to the fixture and add to its vectors, so a test that loops over
  // cases clears calls_ before each one. progress_ is not cleared by the loops and keeps growing.
  ArchiveHooks RecordingHooks() {
    ArchiveHooks hooks;
    hooks.ShowMember = [this](uint16_t method, const std::string& name) { calls_.push_back({method, name}); };
    hooks.Progress = [this](uint32_t done, uint32_t total) {
      EXPECT_LE(done, total);
      progress_.push_back(done);
      return true;
    };
    // Fills in the entry that ShowMember added last, so it relies on each member being shown
    // before its failure is reported.
    hooks.Error = [this](const ArchiveMember& member, const std::string&, uint16_t status) {
      calls_.back().Status = status;
      calls_.back().Computed = member.ComputedCrc;
      calls_.back().Stored = member.Crc;
      return true;
    };
    return hooks;
  }

  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::vector<std::string> ScratchNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir scratch_;
  std::vector<HookCall> calls_;
  std::vector<uint32_t> progress_;
};

constexpr const char* kStandardMembers[] = {"A.TGA", "B.TGA", "C.TGA", "D.TGA", "F.TGA", "NOTES.DOC"};

// One archive whose members all use one method. Members is in archive order, because it is
// compared with the hook calls index by index.
struct MethodCase {
  const char* Archive;
  ArchiveKind Kind;
  uint16_t Method;  // the method every member reports
  std::vector<std::string> Members;
};

std::vector<std::string> Standard() { return {std::begin(kStandardMembers), std::end(kStandardMembers)}; }

}  // namespace

// Every method extracts every member byte for byte as the original.
TEST_F(ArchiveTest, EveryMethodExtractsTheOriginalBytes) {
  // ZIP methods are the numbers of the format, so REDUCE1 to REDUCE4 report 2 to 5. LZH methods
  // are the digit character of the method name: '5', not 5, for lh5.
  const MethodCase cases[] = {
      {"STORED.ZIP", ArchiveKind::Zip, 0, Standard()},
      {"SHRINK.ZIP", ArchiveKind::Zip, 1, Standard()},
      {"SHRKCLR.ZIP", ArchiveKind::Zip, 1, {"E.TGA"}},
      {"REDUCE1.ZIP", ArchiveKind::Zip, 2, Standard()},
      {"REDUCE2.ZIP", ArchiveKind::Zip, 3, Standard()},
      {"REDUCE3.ZIP", ArchiveKind::Zip, 4, Standard()},
      {"REDUCE4.ZIP", ArchiveKind::Zip, 5, Standard()},
      {"IMP4N.ZIP", ArchiveKind::Zip, 6, Standard()},
      {"IMP4T.ZIP", ArchiveKind::Zip, 6, Standard()},
      {"IMP8N.ZIP", ArchiveKind::Zip, 6, Standard()},
      {"IMP8T.ZIP", ArchiveKind::Zip, 6, Standard()},
      {"DEFLATE.ZIP", ArchiveKind::Zip, 8, Standard()},
      {"INFOZIP.ZIP", ArchiveKind::Zip, 8, Standard()},
      {"STREAM.ZIP", ArchiveKind::Zip, 8, {"A.TGA", "B.TGA", "NOTES.DOC"}},
      {"LH0.LZH", ArchiveKind::Lzh, '0', Standard()},
      {"LH1.LZH", ArchiveKind::Lzh, '1', Standard()},
      {"LH1L1.LZH", ArchiveKind::Lzh, '1', Standard()},
      {"LH1BIG.LZH", ArchiveKind::Lzh, '1', {"E.TGA"}},
      {"LH5.LZH", ArchiveKind::Lzh, '5', Standard()},
      {"LH5L0.LZH", ArchiveKind::Lzh, '5', Standard()},
      {"LH5L2.LZH", ArchiveKind::Lzh, '5', Standard()},
      {"LH5BIG.LZH", ArchiveKind::Lzh, '5', {"E.TGA"}},
  };
  for (const MethodCase& test : cases) {
    SCOPED_TRACE(test.Archive);
    // A new directory for each case, because the archives share member names and an existing file
    // is not replaced: the second case would otherwise fail to create A.TGA.
    TempDir scratch;
    calls_.clear();
    EXPECT_EQ(ExtractInto(scratch.Path(), test.Kind, kLegacy / test.Archive), kArchiveOk);
    // Must stop the test on a mismatch, since the loop below indexes calls_ by the expected
    // members.
    ASSERT_EQ(calls_.size(), test.Members.size());
    for (size_t i = 0; i < test.Members.size(); ++i) {
      EXPECT_EQ(calls_[i].Name, test.Members[i]);
      EXPECT_EQ(calls_[i].Method, test.Method);
      EXPECT_EQ(calls_[i].Status, kArchiveOk);
      // Compares with the separately kept original, so a decoder error is caught even if the CRC
      // check were to miss it.
      EXPECT_EQ(ReadFileBytes(scratch.Path() / test.Members[i]), ReadFileBytes(kLegacy / "orig" / test.Members[i]));
    }
  }
}

// Archives made by other programs: legacy ZIPs of a text, and LZH archives
// made by the DOS programs themselves.
TEST_F(ArchiveTest, ArchivesOfOtherMakersExtractTheirText) {
  // Member is the name as shown and written, with its case kept: one ZIP yields FIRST.TXT and the
  // others first.txt. Expected is a path below the legacy directory.
  struct Case {
    const char* Archive;
    ArchiveKind Kind;
    const char* Member;
    const char* Expected;
  };
  const Case cases[] = {
      {"zip2/shrink.zip", ArchiveKind::Zip, "FIRST.TXT", "zip2/first.txt"},
      {"zip2/reduce.zip", ArchiveKind::Zip, "first.txt", "zip2/first.txt"},
      {"zip2/implode.zip", ArchiveKind::Zip, "first.txt", "zip2/first.txt"},
      {"lhasa/lharc113_lh1.lzh", ArchiveKind::Lzh, "GPL-2", "lhasa/expected/GPL-2"},
      {"lhasa/lharc113_lh0.lzh", ArchiveKind::Lzh, "GPL-2.GZ", "lhasa/expected/GPL-2.GZ"},
      {"lhasa/lha213_lh5.lzh", ArchiveKind::Lzh, "GPL-2", "lhasa/expected/GPL-2"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Archive);
    TempDir scratch;
    calls_.clear();
    EXPECT_EQ(ExtractInto(scratch.Path(), test.Kind, kLegacy / test.Archive), kArchiveOk);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].Name, test.Member);
    EXPECT_EQ(calls_[0].Status, kArchiveOk);
    EXPECT_EQ(ReadFileBytes(scratch.Path() / test.Member), ReadFileBytes(kLegacy / test.Expected));
  }
}

// Failures of one member are reported through the error hook, and the other
// members still come out. Only a member with a bad CRC is kept, as extracted.
TEST_F(ArchiveTest, MemberFailuresAreReportedAndTheRestExtracts) {
  // Stored is the CRC recorded in the archive, 32 bits wide for ZIP and 16 for LZH. Computed
  // counts only for a bad CRC; the other failures are refusals, and their zero is not compared.
  struct Case {
    const char* Archive;
    ArchiveKind Kind;
    const char* Member;
    uint16_t Status;
    uint32_t Computed;
    uint32_t Stored;
    bool Kept;
  };
  // In the two legacy bad-CRC archives the stored value differs from the computed one in the whole
  // low byte, 1F against E0 and 59 against A6. In zip_badcrc.zip a single bit differs, 5B against
  // 5A, so the comparison has to cover every bit.
  const Case cases[] = {
      {"legacy/BADCRC.ZIP", ArchiveKind::Zip, "B.TGA", kArchiveBadCrc, 0xB5FB281F, 0xB5FB28E0, true},
      {"legacy/BADCRC.LZH", ArchiveKind::Lzh, "B.TGA", kArchiveBadCrc, 0xA159, 0xA1A6, true},
      {"zip_badcrc.zip", ArchiveKind::Zip, "PIC1.TGA", kArchiveBadCrc, 0x8848B65B, 0x8848B65A, true},
      {"legacy/CRYPT.ZIP", ArchiveKind::Zip, "B.TGA", kArchiveEncrypted, 0, 0xB5FB281F, false},
      {"legacy/UNSUPP.ZIP", ArchiveKind::Zip, "A.TGA", kArchiveUnknownMethod, 0, 0x9739ABB3, false},
      {"legacy/NEEDVER.ZIP", ArchiveKind::Zip, "A.TGA", kArchiveUnknownMethod, 0, 0x9739ABB3, false},
      {"legacy/UNSUPP.LZH", ArchiveKind::Lzh, "C.TGA", kArchiveUnknownMethod, 0, 0x42D6, false},
      {"lzh_lh7.lzh", ArchiveKind::Lzh, "PIC3.TGA", kArchiveUnknownMethod, 0, 0x433A, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Archive);
    TempDir scratch;
    calls_.clear();
    // The run as a whole succeeds even though a member fails, because the error hook asked to go
    // on.
    EXPECT_EQ(ExtractInto(scratch.Path(), test.Kind, kArchives / test.Archive), kArchiveOk);
    size_t failures = 0;
    for (const HookCall& call : calls_) {
      const bool kept = fs::exists(scratch.Path() / call.Name);
      if (call.Name != test.Member) {
        // Some archives hold further members of an unknown method, so that status is accepted for
        // the neighbours too. Either way a neighbour's file exists exactly when it reported
        // success.
        EXPECT_TRUE(call.Status == kArchiveOk || call.Status == kArchiveUnknownMethod) << call.Name;
        EXPECT_EQ(kept, call.Status == kArchiveOk) << call.Name;
        continue;
      }
      ++failures;
      EXPECT_EQ(call.Status, test.Status);
      EXPECT_EQ(kept, test.Kept);
      EXPECT_EQ(call.Stored, test.Stored);
      if (test.Status == kArchiveBadCrc) {
        EXPECT_EQ(call.Computed, test.Computed);
      }
    }
    // Without this count a case would pass when its failing member was never shown, as the checks
    // above would be skipped.
    EXPECT_EQ(failures, 1u);
  }
  // The bad-CRC member holds the bytes as they came out of the archive.
  TempDir scratch;
  ExtractInto(scratch.Path(), ArchiveKind::Zip, kLegacy / "BADCRC.ZIP");
  EXPECT_EQ(ReadFileBytes(scratch.Path() / "B.TGA"), ReadFileBytes(kLegacy / "orig/B.TGA"));
}

TEST_F(ArchiveTest, OpeningTellsArchivesFromOtherFiles) {
  struct Case {
    const char* File;
    ArchiveKind Kind;
    uint16_t Status;
  };
  // The caller's kind decides and the file name plays no part: lzh_named.zip is refused as a ZIP
  // and opens as an LZH. An LZH may have other data before its first header, as long as the header
  // mark is found near enough to the start.
  const Case cases[] = {
      {"legacy/NOTZIP.ZIP", ArchiveKind::Zip, kArchiveNotZip},
      {"lzh_named.zip", ArchiveKind::Zip, kArchiveNotZip},
      {"legacy/NOTLZH.LZH", ArchiveKind::Lzh, kArchiveNotLzh},
      {"not_an_archive.lzh", ArchiveKind::Lzh, kArchiveNotLzh},
      {"legacy/SFXFAR.LZH", ArchiveKind::Lzh, kArchiveNotLzh},  // its mark lies beyond 2048 bytes
      {"legacy/SFX.LZH", ArchiveKind::Lzh, kArchiveOk},
      {"lzh_sfx_prefix.lzh", ArchiveKind::Lzh, kArchiveOk},
      {"lzh_named.zip", ArchiveKind::Lzh, kArchiveOk},
      {"missing.zip", ArchiveKind::Zip, kArchiveFileNotFound},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.File);
    Archive archive;
    EXPECT_EQ(OpenArchive(archive, test.Kind, (kArchives / test.File).string()), test.Status);
    // Closing runs after failed openings too, so CloseArchive has to accept an archive that never
    // opened.
    CloseArchive(archive);
  }
  // A self-extracting archive lists and extracts like any other.
  EXPECT_EQ(Extract(ArchiveKind::Lzh, kLegacy / "SFX.LZH"), kArchiveOk);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"A.TGA", "B.TGA"}));
  EXPECT_EQ(ReadFileBytes(scratch_.Path() / "B.TGA"), ReadFileBytes(kLegacy / "orig/B.TGA"));
}

// Directory parts, "..", drives and DOS separators in stored names are
// dropped: every member lands in the given directory and nowhere else.
TEST_F(ArchiveTest, MembersLandOnlyInTheDirectoryUnderTheirBareNames) {
  // Stored holds the names as the archive has them, separators included, in archive order. Written
  // holds the bare names, sorted, for the comparison with the directory walk.
  struct Case {
    const char* Archive;
    ArchiveKind Kind;
    std::vector<std::string> Stored;
    std::vector<std::string> Written;
  };
  const Case cases[] = {
      {"legacy/DIRPATH.ZIP", ArchiveKind::Zip, {"PICS/A.TGA", "../UP/B.TGA", "SUB\\C.TGA"}, {"A.TGA", "B.TGA", "C.TGA"}},
      {"legacy/DIRPATH.LZH", ArchiveKind::Lzh, {"PICS\\A.TGA", "..\\UP\\B.TGA"}, {"A.TGA", "B.TGA"}},
      {"legacy/DIRPL1.LZH", ArchiveKind::Lzh, {"PICS/A.TGA", "../UP/B.TGA"}, {"A.TGA", "B.TGA"}},
      {"zip_mixed_dirs.zip", ArchiveKind::Zip, {"PIC2.GIF", "PIC3.TGA", "SUB/PIC4.TGA"},
       {"PIC2.GIF", "PIC3.TGA", "PIC4.TGA"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Archive);
    TempDir outer;
    // Two levels deep on purpose: "../UP/B.TGA" taken literally would land in a/UP, which is still
    // inside the outer directory and so is seen by the walk below.
    const fs::path inner = outer.Path() / "a" / "b";
    fs::create_directories(inner);
    Archive archive;
    ASSERT_EQ(OpenArchive(archive, test.Kind, (kArchives / test.Archive).string()), kArchiveOk);
    std::vector<ArchiveMember> members;
    // Listing leaves the archive usable: the same open archive is extracted next.
    EXPECT_EQ(ListMembers(archive, "*", members), kArchiveOk);
    std::vector<std::string> stored;
    for (const ArchiveMember& member : members) stored.push_back(member.StoredName);
    EXPECT_EQ(stored, test.Stored);
    EXPECT_EQ(ExtractMembers(archive, "*", inner.string()), kArchiveOk);
    CloseArchive(archive);

    // Directories count as entries here, so even an empty SUB or UP created along the way would
    // fail the comparison.
    std::vector<std::string> everything;
    for (const auto& entry : fs::recursive_directory_iterator(outer.Path()))
      everything.push_back(fs::relative(entry.path(), outer.Path()).string());
    std::sort(everything.begin(), everything.end());
    // The two directories made above come first; in sorted order "a" and "a/b" precede everything
    // under "a/b/".
    std::vector<std::string> expected{"a", "a/b"};
    for (const std::string& name : test.Written) expected.push_back("a/b/" + name);
    EXPECT_EQ(everything, expected);
  }
  // Names that end in a separator, a drive or ".." have no bare part and give an empty string,
  // which leaves no file name to write to.
  for (std::string_view stored : {"..", "a/..", "C:", "dir/", "/"}) EXPECT_EQ(BareMemberName(stored), "") << stored;
  EXPECT_EQ(BareMemberName("C:\\PICS\\A.TGA"), "A.TGA");
  EXPECT_EQ(BareMemberName("/etc/passwd"), "passwd");
}

// Masks are separated by one or more spaces, ignore case and are matched against the bare name, so
// "*.TGA" also picks SUB/PIC4.TGA. A member is listed in archive order, whatever the order of the
// masks: "*.gif" comes last in its list and PIC2.GIF still comes first.
TEST_F(ArchiveTest, MasksPickMembersByBareNameInArchiveOrder) {
  struct Case {
    const char* Archive;
    ArchiveKind Kind;
    const char* Masks;
    std::vector<std::string> Names;
    // Zero-based places among all members of the archive, not among the matches: "*.TGA" skips
    // PIC2.GIF at 0 and gives 1 and 2. This is the number that ExtractMemberAt takes.
    std::vector<uint32_t> Positions;
  };
  const Case cases[] = {
      {"zip_mixed_dirs.zip", ArchiveKind::Zip, "*.TGA", {"PIC3.TGA", "PIC4.TGA"}, {1, 2}},
      {"zip_mixed_dirs.zip", ArchiveKind::Zip, "*.tga *.img *.gif", {"PIC2.GIF", "PIC3.TGA", "PIC4.TGA"}, {0, 1, 2}},
      {"zip_mixed_dirs.zip", ArchiveKind::Zip, "pic?.gif", {"PIC2.GIF"}, {0}},
      {"zip_mixed_dirs.zip", ArchiveKind::Zip, "*.PCX", {}, {}},
      {"legacy/MIXED.LZH", ArchiveKind::Lzh, "B.*  C.TGA", {"B.TGA", "C.TGA"}, {1, 2}},
      {"legacy/MIXED.ZIP", ArchiveKind::Zip, "*.DOC", {"NOTES.DOC"}, {0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.Archive) + " " + test.Masks);
    Archive archive;
    ASSERT_EQ(OpenArchive(archive, test.Kind, (kArchives / test.Archive).string()), kArchiveOk);
    std::vector<ArchiveMember> members;
    // A mask without matches is no failure when listing: "*.PCX" gives kArchiveOk and an empty
    // list. Extraction reports kArchiveNoMatch instead, as the end of this test checks.
    EXPECT_EQ(ListMembers(archive, test.Masks, members), kArchiveOk);
    CloseArchive(archive);
    std::vector<std::string> names;
    std::vector<uint32_t> positions;
    for (const ArchiveMember& member : members) {
      names.push_back(member.Name);
      positions.push_back(member.Position);
    }
    EXPECT_EQ(names, test.Names);
    EXPECT_EQ(positions, test.Positions);
  }
  EXPECT_EQ(Extract(ArchiveKind::Zip, kArchives / "zip_stored.zip", "*.BMP"), kArchiveNoMatch);
  EXPECT_TRUE(ScratchNames().empty());
}

// The loader's way in: one member by position and exact name. A name that
// looks like a mask is never taken as one.
TEST_F(ArchiveTest, OneMemberIsExtractedByPositionAndExactName) {
  struct Case {
    uint32_t Position;
    const char* Name;
    uint16_t Status;
    std::vector<std::string> Written;
  };
  // Position and name must both agree. Position 4 holds D.TGA, so C.TGA fails there although the
  // archive has one, "d.tga" fails because case counts here, unlike in masks, and the right name
  // at position 9 is not searched for elsewhere.
  const Case cases[] = {
      {4, "D.TGA", kArchiveOk, {"D.TGA"}},
      {4, "C.TGA", kArchiveNoMatch, {}},
      {4, "*.TGA", kArchiveNoMatch, {}},
      {4, "d.tga", kArchiveNoMatch, {}},
      {9, "D.TGA", kArchiveNoMatch, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TempDir scratch;
    calls_.clear();
    Archive archive;
    ASSERT_EQ(OpenArchive(archive, ArchiveKind::Zip, (kLegacy / "MIXED.ZIP").string()), kArchiveOk);
    SetArchiveHooks(archive, RecordingHooks());
    EXPECT_EQ(ExtractMemberAt(archive, test.Position, test.Name, scratch.Path().string()), test.Status);
    CloseArchive(archive);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(scratch.Path())) written.push_back(entry.path().filename());
    // At most one file can be expected, so the names need no sorting here.
    EXPECT_EQ(written, test.Written);
  }
  // D.TGA is imploded with the 8K window: the loader gets the original bytes.
  Archive archive;
  // No hooks are set on this archive: extraction has to work without them.
  ASSERT_EQ(OpenArchive(archive, ArchiveKind::Zip, (kLegacy / "MIXED.ZIP").string()), kArchiveOk);
  EXPECT_EQ(ExtractMemberAt(archive, 4, "D.TGA", scratch_.Path().string()), kArchiveOk);
  CloseArchive(archive);
  EXPECT_EQ(ReadFileBytes(scratch_.Path() / "D.TGA"), ReadFileBytes(kLegacy / "orig/D.TGA"));
}

// A file of the member's name already in the directory is someone else's:
// it is neither replaced nor deleted.
TEST_F(ArchiveTest, AnExistingFileIsNeverReplaced) {
  WriteFileBytes(scratch_.Path() / "A.TGA", "mine");
  // The mask matches a member, so the run itself is Ok; the refusal to create the file reaches
  // only the error hook.
  EXPECT_EQ(Extract(ArchiveKind::Zip, kLegacy / "DEFLATE.ZIP", "A.TGA"), kArchiveOk);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].Status, kArchiveCannotCreate);
  EXPECT_EQ(ReadFileBytes(scratch_.Path() / "A.TGA"), "mine");
}

TEST_F(ArchiveTest, ProgressComesInBlocksAndCanStop) {
  EXPECT_EQ(Extract(ArchiveKind::Zip, kLegacy / "IMP8T.ZIP", "D.TGA"), kArchiveOk);
  // Progress is cumulative and comes at each 8192 bytes and once more at the end: D.TGA has 9234
  // bytes, so the second call covers the last 1042.
  EXPECT_EQ(progress_, (std::vector<uint32_t>{8192, 9234}));

  TempDir scratch;
  Archive archive;
  ASSERT_EQ(OpenArchive(archive, ArchiveKind::Zip, (kLegacy / "DEFLATE.ZIP").string()), kArchiveOk);
  ArchiveHooks hooks = RecordingHooks();
  // False from Progress asks to stop. Error answers false as well, so neither hook asks the
  // extractor to go on to the next member, and the run must end with kArchiveStopped rather than
  // kArchiveOk.
  hooks.Progress = [](uint32_t, uint32_t) { return false; };
  hooks.Error = [](const ArchiveMember&, const std::string&, uint16_t) { return false; };
  SetArchiveHooks(archive, hooks);
  EXPECT_EQ(ExtractMembers(archive, "*", scratch.Path().string()), kArchiveStopped);
  CloseArchive(archive);
  EXPECT_TRUE(fs::is_empty(scratch.Path()));  // the member it stopped in is deleted
}

namespace {

// Overwrites four bytes in place, lowest byte first as ZIP stores its numbers: 5000 is 0x1388 and
// becomes 88 13 00 00. The string keeps its length, so all other offsets stay valid; at + 4 must
// not pass its end.
void PutLong(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Offset of the central directory entry of the first member.
size_t FirstCentralEntry(const std::string& zip) { return zip.find(std::string("PK\1\2", 4)); }

}  // namespace

// Sizes and offsets that disagree with the data end as a damaged archive:
// nothing is written beyond the declared size, and nothing is left behind.
TEST_F(ArchiveTest, DamagedArchivesEndWithAStatusAndLeaveNothing) {
  struct Case {
    const char* What;
    const char* Archive;
    size_t Field;     // offset in the first central entry
    uint32_t Value;
  };
  // Offsets in a ZIP central directory entry: the compressed size, the uncompressed size and the
  // place of the member's local header, each a 32-bit number.
  constexpr size_t kCompressed = 20, kSize = 24, kLocalOffset = 42;
  // Each case changes one number and leaves the data alone. The smaller and larger sizes make the
  // decoder produce too much or too little, the offsets point past the end or to a place where no
  // header begins, and a stored member is wrong as soon as its two sizes differ. 0x7FFFFFFF is
  // repeated for several methods because each has its own decoder.
  const Case cases[] = {
      {"inflates beyond its size", "DEFLATE.ZIP", kSize, 100},
      {"ends before its size", "DEFLATE.ZIP", kSize, 5000},
      {"huge size", "DEFLATE.ZIP", kSize, 0x7FFFFFFF},
      {"data beyond the file", "DEFLATE.ZIP", kCompressed, 0x00FFFFFF},
      {"header beyond the file", "DEFLATE.ZIP", kLocalOffset, 0x00FFFFFF},
      {"header not at its offset", "DEFLATE.ZIP", kLocalOffset, 7},
      {"stored sizes disagree", "STORED.ZIP", kSize, 401},
      {"shrunk, huge size", "SHRINK.ZIP", kSize, 0x7FFFFFFF},
      {"reduced, huge size", "REDUCE3.ZIP", kSize, 0x7FFFFFFF},
      {"imploded, huge size", "IMP8T.ZIP", kSize, 0x7FFFFFFF},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.What);
    std::string zip = ReadFileBytes(kLegacy / test.Archive);
    // Only the central entry changes; the local header in front of the data keeps its old values.
    PutLong(zip, FirstCentralEntry(zip) + test.Field, test.Value);
    // The damaged copy lives apart from scratch_, which must stay empty through all the cases: a
    // file left by one would show in the check of the next.
    TempDir work;
    WriteFileBytes(work.Path() / "X.ZIP", zip);
    calls_.clear();
    // A.TGA is the first member, the one whose central entry was patched; the mask keeps the
    // intact members out of the result.
    EXPECT_EQ(ExtractInto(scratch_.Path(), ArchiveKind::Zip, work.Path() / "X.ZIP", "A.TGA"), kArchiveOk);
    ASSERT_EQ(calls_.size(), 1u);
    // A size beyond the free space is refused before anything is written.
    EXPECT_TRUE(calls_[0].Status == kArchiveDamaged ||
                (test.Value == 0x7FFFFFFF && calls_[0].Status == kArchiveDiskFull));
    EXPECT_TRUE(ScratchNames().empty());
  }
}

// A member declaring 100 bytes whose data inflates to 8 MB stops at its size,
// at once, as a damaged archive.
TEST_F(ArchiveTest, AZipBombEndsAsDamagedAtItsDeclaredSize) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Extract(ArchiveKind::Zip, kArchives / "zip_bomb.zip"), kArchiveOk);
  // The time limit tells a decoder that stops at 100 bytes from one that inflates everything and
  // compares the sizes afterwards. Both would report a damaged archive.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].Status, kArchiveDamaged);
  EXPECT_TRUE(ScratchNames().empty());
}

// Corrupt bytes anywhere in an archive of each method: every extraction ends
// with some status, and only bare member names are ever written.
TEST_F(ArchiveTest, CorruptArchivesNeverEscapeOrHang) {
  const std::pair<const char*, ArchiveKind> archives[] = {
      {"MIXED.ZIP", ArchiveKind::Zip},   {"REDUCE1.ZIP", ArchiveKind::Zip}, {"REDUCE4.ZIP", ArchiveKind::Zip},
      {"IMP4N.ZIP", ArchiveKind::Zip},   {"IMP8T.ZIP", ArchiveKind::Zip},   {"SHRINK.ZIP", ArchiveKind::Zip},
      {"MIXED.LZH", ArchiveKind::Lzh},   {"LH1.LZH", ArchiveKind::Lzh},     {"LH5L2.LZH", ArchiveKind::Lzh},
  };
  // A fixed start makes every run damage the same bytes, so a failure can be repeated. The seed
  // carries on from round to round and archive to archive, so adding an archive or a round changes
  // the damage of those after it.
  uint32_t seed = 12345;
  for (const auto& [name, kind] : archives) {
    SCOPED_TRACE(name);
    const std::string original = ReadFileBytes(kLegacy / name);
    for (int round = 0; round < 40; ++round) {
      std::string bytes = original;
      for (int flips = 0; flips < 3; ++flips) {
        // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The middle bits
        // choose the byte and the top eight the change. The mask runs from 1 to 255 and is never
        // 0, so each flip really alters its byte: the first seed is 3554416254, its top byte is
        // 211 and the mask 212.
        seed = seed * 1103515245 + 12345;
        bytes[(seed >> 8) % bytes.size()] ^= static_cast<char>(1 + (seed >> 24) % 255);
      }
      TempDir work;
      // The output directory sits beside the archive inside work, so a member that climbs one
      // level out of it is still found by the walk.
      fs::create_directory(work.Path() / "out");
      WriteFileBytes(work.Path() / "X", bytes);
      // The status is ignored on purpose, as any will do for corrupt input. A decoder that never
      // ends would show as a test that does not finish.
      ExtractInto(work.Path() / "out", kind, work.Path() / "X");
      for (const auto& entry : fs::recursive_directory_iterator(work.Path())) {
        const fs::path relative = fs::relative(entry.path(), work.Path());
        // Allowed are the archive, the output directory and files directly in it. Something like
        // out/SUB/A.TGA has out/SUB as its parent and fails.
        EXPECT_TRUE(relative == "X" || relative == "out" || relative.parent_path() == "out") << relative;
      }
    }
  }
}

// Codes outside the table get a text with their decimal number. 19964 checks that the whole value
// is looked up: it is 10000 above a known code and must not borrow its text.
TEST(ArchiveStatusTextTest, TextsOfTheCodes) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "Ok"},
      {2, "File not found"},
      {101, "Disk is full"},
      {162, "General failure"},
      {9906, "No matching files in protocol transmit"},
      {9961, "Cannot extract, file is encrypted"},
      {9964, "Bad archive file format"},
      {9966, "Not a ZIP file"},
      {7, "Unknown error code 7"},
      {19964, "Unknown error code 19964"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ArchiveStatusText(code), text) << code;
}
