// The ARJ reader against archives that Debian's arj writes at test time:
// every method byte for byte, stored names with folders, masks and order,
// and archives damaged in their headers, data and sizes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive/archive.h"
#include "support/arj_archives.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path kOriginals = fs::path(TEST_DATA_DIR) / "archives" / "legacy" / "orig";
constexpr int64_t kStamp = 1704164646;  // 2024-01-02 03:04:06 UTC

// Words from a small vocabulary with noise between them: literals and
// matches at every distance, more than one block of symbols, and a 20000-byte
// stretch repeated 25000 bytes later, near the end of the window.
std::string BigText() {
  std::vector<std::string> words;
  uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  for (int w = 0; w < 300; ++w) {
    std::string word;
    for (uint32_t n = 2 + next() % 11; n > 0; --n) word += static_cast<char>('a' + next() % 26);
    words.push_back(word + ' ');
  }
  std::string text;
  while (text.size() < 300000) {
    text += words[next() % words.size()];
    if (next() % 5 == 0) text += static_cast<char>(next() & 0xFF);
    if (text.size() > 100000 && text.size() < 100040) text += text.substr(text.size() - 25000, 20000);
  }
  return text;
}

struct HookCall {
  uint16_t Method = 0;
  std::string Name;
  uint16_t Status = 0;
  uint32_t Computed = 0;
  uint32_t Stored = 0;
};

class ArjArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.TGA", "B.TGA", "C.TGA", "D.TGA", "E.TGA", "F.TGA", "NOTES.DOC"})
      fs::copy_file(kOriginals / name, source_ / name);
    WriteFileBytes(source_ / "BIG.DAT", BigText());
    WriteFileBytes(source_ / "EMPTY.TGA", "");
    for (const auto& entry : fs::directory_iterator(source_.Path())) Stamp(entry.path());
  }

  static void Stamp(const fs::path& path) {
    const timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  // Makes the archive in the source folder and copies it to the work folder.
  fs::path Make(const std::string& name, const std::vector<std::string>& options,
                const std::vector<std::string>& files) {
    std::string error;
    const std::string bytes = MakeArj(source_.Path(), name, options, files, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return Put(name, bytes);
  }
  fs::path Put(const std::string& name, const std::string& bytes) {
    WriteFileBytes(work_ / name, bytes);
    return work_ / name;
  }

  uint16_t Extract(const fs::path& path, std::string_view masks = "*") {
    calls_.clear();
    Archive archive;
    uint16_t status = OpenArchive(archive, ArchiveKind::Arj, path.string());
    if (status != kArchiveOk) return status;
    SetArchiveHooks(archive, RecordingHooks());
    status = ExtractMembers(archive, masks, out_.Path().string());
    CloseArchive(archive);
    return status;
  }

  uint16_t List(const fs::path& path, std::vector<ArchiveMember>& members, std::string_view masks = "*") {
    Archive archive;
    uint16_t status = OpenArchive(archive, ArchiveKind::Arj, path.string());
    if (status == kArchiveOk) status = ListMembers(archive, masks, members);
    CloseArchive(archive);
    return status;
  }

  ArchiveHooks RecordingHooks() {
    ArchiveHooks hooks;
    hooks.ShowMember = [this](uint16_t method, const std::string& name) { calls_.push_back({method, name}); };
    hooks.Progress = [](uint32_t done, uint32_t total) {
      EXPECT_LE(done, total);
      return true;
    };
    hooks.Error = [this](const ArchiveMember& member, const std::string&, uint16_t status) {
      calls_.back().Status = status;
      calls_.back().Computed = member.ComputedCrc;
      calls_.back().Stored = member.Crc;
      return true;
    };
    return hooks;
  }

  std::vector<std::string> OutNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(out_.Path()))
      names.push_back(fs::relative(entry.path(), out_.Path()).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void ClearOut() {
    for (const auto& entry : fs::directory_iterator(out_.Path())) fs::remove_all(entry.path());
  }

  TempDir source_;
  TempDir work_;
  TempDir out_;
  std::vector<HookCall> calls_;
};

const std::vector<std::string> kMembers = {"A.TGA", "B.TGA", "C.TGA", "D.TGA", "E.TGA",
                                           "F.TGA", "NOTES.DOC", "BIG.DAT", "EMPTY.TGA"};

}  // namespace

// Every method gives back the original bytes and time of every member; the
// method numbers are the archive's own.
TEST_F(ArjArchiveTest, EveryMethodExtractsTheOriginalBytes) {
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE(method);
    ClearOut();
    const fs::path archive = Make("M" + std::to_string(method) + ".ARJ", {"-m" + std::to_string(method)}, kMembers);
    EXPECT_EQ(Extract(archive), kArchiveOk);
    ASSERT_EQ(calls_.size(), kMembers.size());
    size_t withMethod = 0;
    for (size_t i = 0; i < kMembers.size(); ++i) {
      SCOPED_TRACE(kMembers[i]);
      EXPECT_EQ(calls_[i].Name, kMembers[i]);
      // arj stores what it cannot shrink (the noise of E.TGA with method 4,
      // the empty file) as method 0.
      EXPECT_TRUE(calls_[i].Method == method || calls_[i].Method == 0) << calls_[i].Method;
      if (calls_[i].Method == method) ++withMethod;
      EXPECT_EQ(calls_[i].Status, kArchiveOk);
      EXPECT_EQ(ReadFileBytes(out_ / kMembers[i]), ReadFileBytes(source_ / kMembers[i]));
      struct stat info {};
      ASSERT_EQ(stat((out_ / kMembers[i]).c_str(), &info), 0);
      EXPECT_EQ(info.st_mtime, kStamp);
    }
    EXPECT_GE(withMethod, 7u);
  }
}

// Archives made on DOS keep the DOS date and time of the member (date in
// the high word), which are local times.
TEST_F(ArjArchiveTest, DosTimesAreReadAsLocalTimes) {
  std::string bytes = ReadFileBytes(Make("DOS.ARJ", {"-m0"}, {"A.TGA"}));
  const ArjHeaderSpot member = ArjHeaders(bytes)[1];
  bytes[member.Basic + 3] = 0;  // host system: DOS
  const uint32_t stamp = 0x58221883;  // 2024-01-02 03:04:06
  for (int i = 0; i < 4; ++i) bytes[member.Basic + 8 + i] = static_cast<char>(stamp >> (8 * i));
  FixArjHeaderCrc(bytes, member);
  EXPECT_EQ(Extract(Put("DOS.ARJ", bytes)), kArchiveOk);
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 3;
  local.tm_min = 4;
  local.tm_sec = 6;
  local.tm_isdst = -1;
  struct stat info {};
  ASSERT_EQ(stat((out_ / "A.TGA").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, std::mktime(&local));
}

// Folders in stored names are kept in the listing and dropped on extraction.
TEST_F(ArjArchiveTest, MembersLandUnderTheirBareNames) {
  fs::create_directories(source_ / "pics" / "deep");
  fs::copy_file(kOriginals / "A.TGA", source_ / "pics" / "A.TGA");
  fs::copy_file(kOriginals / "B.TGA", source_ / "pics" / "deep" / "B.TGA");
  const fs::path archive = Make("DIRS.ARJ", {"-m1"}, {"pics/A.TGA", "pics/deep/B.TGA", "C.TGA"});
  std::vector<ArchiveMember> members;
  EXPECT_EQ(List(archive, members), kArchiveOk);
  std::vector<std::string> stored;
  for (const ArchiveMember& member : members) stored.push_back(member.StoredName);
  EXPECT_EQ(stored, (std::vector<std::string>{"pics/A.TGA", "pics/deep/B.TGA", "C.TGA"}));
  EXPECT_EQ(Extract(archive), kArchiveOk);
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"A.TGA", "B.TGA", "C.TGA"}));
  EXPECT_EQ(ReadFileBytes(out_ / "B.TGA"), ReadFileBytes(kOriginals / "B.TGA"));

  // With -e arj leaves the folders out itself.
  members.clear();
  EXPECT_EQ(List(Make("BARE.ARJ", {"-e"}, {"pics/deep/B.TGA"}), members), kArchiveOk);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].StoredName, "B.TGA");
}

TEST_F(ArjArchiveTest, MasksPickMembersInArchiveOrder) {
  const fs::path archive = Make("MIXED.ARJ", {"-m2"}, {"NOTES.DOC", "F.TGA", "A.TGA", "C.TGA"});
  struct Case {
    const char* Masks;
    std::vector<std::string> Names;
    std::vector<uint32_t> Positions;
  };
  const Case cases[] = {
      {"*.TGA", {"F.TGA", "A.TGA", "C.TGA"}, {1, 2, 3}},
      {"*.doc c.*", {"NOTES.DOC", "C.TGA"}, {0, 3}},
      {"?.TGA", {"F.TGA", "A.TGA", "C.TGA"}, {1, 2, 3}},
      {"*.GIF", {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Masks);
    std::vector<ArchiveMember> members;
    EXPECT_EQ(List(archive, members, test.Masks), kArchiveOk);
    std::vector<std::string> names;
    std::vector<uint32_t> positions;
    for (const ArchiveMember& member : members) {
      names.push_back(member.Name);
      positions.push_back(member.Position);
    }
    EXPECT_EQ(names, test.Names);
    EXPECT_EQ(positions, test.Positions);
  }
  EXPECT_EQ(Extract(archive, "*.GIF"), kArchiveNoMatch);
  EXPECT_TRUE(OutNames().empty());

  // The loader's way: one member by position and exact name.
  Archive opened;
  ASSERT_EQ(OpenArchive(opened, ArchiveKind::Arj, archive.string()), kArchiveOk);
  EXPECT_EQ(ExtractMemberAt(opened, 2, "C.TGA", out_.Path().string()), kArchiveNoMatch);
  EXPECT_EQ(ExtractMemberAt(opened, 2, "A.TGA", out_.Path().string()), kArchiveOk);
  CloseArchive(opened);
  EXPECT_EQ(OutNames(), std::vector<std::string>{"A.TGA"});
  EXPECT_EQ(ReadFileBytes(out_ / "A.TGA"), ReadFileBytes(kOriginals / "A.TGA"));
}

TEST_F(ArjArchiveTest, OpeningTellsArchivesFromOtherFiles) {
  // A self-extracting archive: arj's extraction program, then the archive.
  Make("SFX", {"-je", "-m1"}, {"A.TGA", "D.TGA"});
  const fs::path sfx = work_ / "SFX";
  ASSERT_GT(fs::file_size(sfx), 10000u);
  EXPECT_EQ(Extract(sfx), kArchiveOk);
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"A.TGA", "D.TGA"}));
  EXPECT_EQ(ReadFileBytes(out_ / "D.TGA"), ReadFileBytes(kOriginals / "D.TGA"));

  const std::string archive = ReadFileBytes(Make("GOOD.ARJ", {"-m1"}, {"A.TGA"}));
  std::string badMain = archive;
  badMain[ArjHeaders(archive)[0].Basic + 12] ^= 1;
  struct Case {
    const char* What;
    std::string Bytes;
    uint16_t Status;
  };
  const Case cases[] = {
      {"text", std::string(300, 'x'), kArchiveNotArj},
      {"empty", "", kArchiveNotArj},
      {"a marker without a valid header", "abc\x60\xEA\x30" + std::string(100, '\0'), kArchiveNotArj},
      {"main header CRC wrong", badMain, kArchiveDamaged},
      {"archive after other bytes", std::string(3000, '\x60') + archive, kArchiveOk},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.What);
    Archive opened;
    EXPECT_EQ(OpenArchive(opened, ArchiveKind::Arj, Put("X.ARJ", test.Bytes).string()), test.Status);
    CloseArchive(opened);
  }
}

// A flipped data byte of a stored member fails its CRC and is kept as it
// came out; a garbled member or an unknown method is reported and the other
// members still come out.
TEST_F(ArjArchiveTest, MemberFailuresAreReportedAndTheRestExtracts) {
  const std::string stored = ReadFileBytes(Make("STORED.ARJ", {"-m0"}, {"A.TGA", "B.TGA", "C.TGA"}));
  std::string flipped = stored;
  flipped[ArjHeaders(stored)[2].DataStart + 100] ^= 0x40;

  std::string unknown = ReadFileBytes(Make("UNKNOWN.ARJ", {"-m1"}, {"A.TGA", "B.TGA", "C.TGA"}));
  const ArjHeaderSpot second = ArjHeaders(unknown)[2];
  unknown[second.Basic + kArjMethod] = 7;
  FixArjHeaderCrc(unknown, second);

  std::string garbled = ReadFileBytes(Make("GARBLED.ARJ", {"-m1"}, {"A.TGA", "C.TGA"}));
  const std::string secret = ReadFileBytes(Make("SECRET.ARJ", {"-m1", "-gsecret"}, {"B.TGA"}));
  // B.TGA garbled between the plain A.TGA and C.TGA.
  const std::vector<ArjHeaderSpot> plain = ArjHeaders(garbled);
  const std::vector<ArjHeaderSpot> hidden = ArjHeaders(secret);
  garbled.insert(plain[2].Offset, secret.substr(hidden[1].Offset, hidden[1].DataStart + hidden[1].CompressedSize -
                                                                       hidden[1].Offset));

  struct Case {
    const char* What;
    std::string Bytes;
    uint16_t Status;
    bool Kept;
  };
  const Case cases[] = {
      {"flipped data byte", flipped, kArchiveBadCrc, true},
      {"unknown method", unknown, kArchiveUnknownMethod, false},
      {"garbled", garbled, kArchiveEncrypted, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.What);
    ClearOut();
    EXPECT_EQ(Extract(Put("X.ARJ", test.Bytes)), kArchiveOk);
    ASSERT_EQ(calls_.size(), 3u);
    EXPECT_EQ(calls_[0].Status, kArchiveOk);
    EXPECT_EQ(calls_[2].Status, kArchiveOk);
    EXPECT_EQ(ReadFileBytes(out_ / "C.TGA"), ReadFileBytes(kOriginals / "C.TGA"));
    EXPECT_EQ(calls_[1].Name, "B.TGA");
    EXPECT_EQ(calls_[1].Status, test.Status);
    EXPECT_EQ(calls_[1].Stored, 0xB5FB281Fu);
    EXPECT_EQ(fs::exists(out_ / "B.TGA"), test.Kept);
  }
  // The bad-CRC member holds the bytes as they were stored.
  ClearOut();
  Extract(Put("X.ARJ", flipped));
  std::string expected = ReadFileBytes(kOriginals / "B.TGA");
  expected[100] ^= 0x40;
  EXPECT_EQ(ReadFileBytes(out_ / "B.TGA"), expected);
  EXPECT_EQ(calls_[1].Computed, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(expected.data()),
                                                                 static_cast<uInt>(expected.size()))));
}

// Headers and sizes that do not hold end the walk or the member as damage,
// and nothing is left behind.
TEST_F(ArjArchiveTest, DamagedArchivesEndWithAStatusAndLeaveNothing) {
  const std::string archive = ReadFileBytes(Make("GOOD.ARJ", {"-m1"}, {"A.TGA", "D.TGA", "NOTES.DOC"}));
  const std::string fast = ReadFileBytes(Make("FAST.ARJ", {"-m4"}, {"D.TGA"}));
  const std::string stored = ReadFileBytes(Make("STORED.ARJ", {"-m0"}, {"D.TGA"}));
  const std::vector<ArjHeaderSpot> headers = ArjHeaders(archive);
  ASSERT_EQ(headers.size(), 4u);
  const ArjHeaderSpot d = headers[2];

  auto patched = [](std::string bytes, const ArjHeaderSpot& header, size_t field, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[header.Basic + field + i] = static_cast<char>(value >> (8 * i));
    FixArjHeaderCrc(bytes, header);
    return bytes;
  };
  std::string badCrc = archive;
  badCrc[d.Basic + d.BasicSize - 4] ^= 1;  // a letter of the name
  std::string badData = archive;
  for (size_t i = 0; i < 8; ++i) badData[d.DataStart + i] = '\xFF';

  // Archives that cannot be listed. Extracting them ends with the damage
  // too; a member before it may have come out whole.
  struct ListCase {
    const char* What;
    std::string Bytes;
  };
  const ListCase listCases[] = {
      {"header CRC wrong", badCrc},
      {"cut inside a header", archive.substr(0, d.Offset + 20)},
      {"cut inside the data", archive.substr(0, d.DataStart + 100)},
      {"end header missing", archive.substr(0, archive.size() - 4)},
      {"data beyond the file", patched(archive, d, kArjCompressedSize, 0x00FFFFFF)},
  };
  for (const ListCase& test : listCases) {
    SCOPED_TRACE(test.What);
    std::vector<ArchiveMember> members;
    EXPECT_EQ(List(Put("X.ARJ", test.Bytes), members), kArchiveDamaged);
    ClearOut();
    EXPECT_EQ(Extract(Put("X.ARJ", test.Bytes), "D.TGA"), kArchiveDamaged);
    for (const std::string& name : OutNames()) EXPECT_EQ(ReadFileBytes(out_ / name), ReadFileBytes(kOriginals / name));
  }

  // Members whose data does not decode to their size.
  const ArjHeaderSpot fastD = ArjHeaders(fast)[1];
  struct MemberCase {
    const char* What;
    std::string Bytes;
  };
  const MemberCase memberCases[] = {
      {"decodes beyond its size", patched(archive, d, kArjOriginalSize, 5000)},
      {"ends before its size", patched(archive, d, kArjOriginalSize, 12000)},
      {"huge size", patched(archive, d, kArjOriginalSize, 0x7FFFFFFF)},
      {"garbage codes", badData},
      {"fast method, beyond its size", patched(fast, fastD, kArjOriginalSize, 5000)},
      {"fast method, before its size", patched(fast, fastD, kArjOriginalSize, 12000)},
      {"stored sizes disagree", patched(stored, ArjHeaders(stored)[1], kArjOriginalSize, 9000)},
  };
  for (const MemberCase& test : memberCases) {
    SCOPED_TRACE(test.What);
    ClearOut();
    EXPECT_EQ(Extract(Put("X.ARJ", test.Bytes), "D.TGA"), kArchiveOk);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_TRUE(calls_[0].Status == kArchiveDamaged ||
                (std::string(test.What) == "huge size" && calls_[0].Status == kArchiveDiskFull))
        << calls_[0].Status;
    EXPECT_TRUE(OutNames().empty());
  }
}

// Every volume of a multi-volume archive is refused: the first by its main
// header, a later one by its first member, which began in the volume before.
TEST_F(ArjArchiveTest, MultiVolumeArchivesAreRefused) {
  Make("VOL.ARJ", {"-m0", "-v20k"}, {"E.TGA"});
  ASSERT_TRUE(fs::exists(source_ / "VOL.A01"));
  fs::copy_file(source_ / "VOL.A01", work_ / "VOL.A01");
  Archive first;
  EXPECT_EQ(OpenArchive(first, ArchiveKind::Arj, (work_ / "VOL.ARJ").string()), kArchiveMultiVolume);
  CloseArchive(first);
  std::vector<ArchiveMember> members;
  EXPECT_EQ(List(work_ / "VOL.A01", members), kArchiveMultiVolume);
  EXPECT_EQ(ArchiveStatusText(kArchiveMultiVolume), "Cannot extract from a multi-volume archive");
  EXPECT_EQ(ArchiveStatusText(kArchiveNotArj), "Not an ARJ file");
}

// Corrupt bytes anywhere in archives of each method: every extraction ends
// with some status and only bare member names are written.
TEST_F(ArjArchiveTest, CorruptArchivesNeverEscape) {
  uint32_t seed = 4321;
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE(method);
    const std::string original =
        ReadFileBytes(Make("C" + std::to_string(method) + ".ARJ", {"-m" + std::to_string(method)}, {"A.TGA", "D.TGA", "F.TGA"}));
    for (int round = 0; round < 60; ++round) {
      std::string bytes = original;
      for (int flips = 0; flips < 3; ++flips) {
        seed = seed * 1103515245 + 12345;
        // Mostly the compressed data, where the headers' CRC does not guard.
        size_t at = (seed >> 8) % bytes.size();
        bytes[at] ^= static_cast<char>(1 + (seed >> 24) % 255);
      }
      ClearOut();
      Extract(Put("X.ARJ", bytes));
      for (const std::string& name : OutNames()) EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
  }
}
