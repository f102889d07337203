/*
 * Checks ReadFlicFrame against two kinds of input: flic files on disk, whose frames are compared
 * with PNG references read through Pillow, and small files put together byte by byte for one rule
 * or one error. Built files go through FlicFile and ReadBytes into a temporary directory, so both
 * kinds end in ReadFrame, which opens the file, decodes one frame and closes it. Tests then
 * compare the rows, the palette, or the number of frames the cache had to decode. The cache and
 * palette last from read to read within one test, and several tests depend on that. The input
 * buffer must be started before the first read and released after the last.
 */
#include "input/flic_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/input_buffer.h"
#include "core/job_settings.h"
#include "core/picture_buffer.h"
#include "input/flic_frame_cache.h"
#include "input/picture_loader.h"
#include "input/reader_state.h"
#include "core/flic_format.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFlicDir = fs::path(TEST_DATA_DIR) / "flic";

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Low byte first, and bits above 16 are dropped: Word(0x8044) gives 0x44, 0x80.
Bytes Word(uint32_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

Bytes Dword(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// Data excludes the chunk header. With Size unset, FlicFile writes the true length, header
// included.
struct TestChunk {
  uint16_t Type;
  Bytes Data;
  std::optional<uint32_t> Size;  // the size field when it is to lie
};

struct TestFrame {
  TestFrame(std::vector<TestChunk> chunks, uint16_t magic = kFrameMagic, std::optional<uint32_t> size = std::nullopt)
      : Chunks(std::move(chunks)), Magic(magic), Size(size) {}
  std::vector<TestChunk> Chunks;
  uint16_t Magic;
  std::optional<uint32_t> Size;  // the size field when it is to lie
};

// A flic file built from the format's layout: header, then the frames.
Bytes FlicFile(uint16_t width, uint16_t height, uint16_t depth, const std::vector<TestFrame>& frames) {
  // Depth 8 gets the FLC type and other depths the FLH type, so the 12-bit broken case also goes
  // out as FLH.
  FlicHeader header;
  header.Type = depth == 8 ? kFlicTypeFlc : kFlicTypeFlh;
  header.Frames = static_cast<uint16_t>(frames.size());
  header.Width = width;
  header.Height = height;
  header.Depth = depth;
  // The frames are appended straight after the header, so this offset has to agree with
  // kFlicHeaderSize.
  header.FirstFrameOffset = kFlicDefaultFirstFrame;
  Bytes file(kFlicHeaderSize);
  StoreFlicHeader(header, std::span<uint8_t, kFlicHeaderSize>(file.data(), kFlicHeaderSize));
  for (const TestFrame& frame : frames) {
    Bytes chunks;
    for (const TestChunk& chunk : frame.Chunks) {
      // Sizes count their own header: a COPY chunk with 8 data bytes gets size 14, and a frame
      // holding just that chunk gets 30. A lying size changes only this field, not the bytes that
      // follow.
      Append(chunks, Dword(chunk.Size.value_or(static_cast<uint32_t>(chunk.Data.size() + kChunkHeaderSize))));
      Append(chunks, Word(chunk.Type));
      Append(chunks, chunk.Data);
    }
    Append(file, Dword(frame.Size.value_or(static_cast<uint32_t>(chunks.size() + kFrameHeaderSize))));
    Append(file, Word(frame.Magic));
    Append(file, Word(static_cast<uint32_t>(frame.Chunks.size())));
    // Fills the frame header up to 16 bytes: 4 for the size, 2 for the magic, 2 for the chunk
    // count and these 8.
    Append(file, Bytes(8, 0));
    Append(file, chunks);
  }
  return file;
}

// A COPY chunk of rows all of one byte.
TestChunk FlatCopy(uint32_t rowBytes, uint32_t rows, uint8_t value) {
  return {COPY, Bytes(size_t{rowBytes} * rows, value), std::nullopt};
}

class FlicReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    JobSettings.Quiet = true;
    StartInputBuffer();
  }
  void TearDown() override {
    // A test whose reads all happened in a death test's child process, or that made none, still
    // has no rows here.
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    ReleaseInputBuffer();
    ForgetFlicFrame(cache_);
  }

  // Reads one frame; returns the number of frames it decoded.
  uint64_t ReadFrame(const fs::path& path, uint32_t frame) {
    // Each read gets a new picture, so the one from the read before must be given back first.
    if (buffer_.Rows != nullptr) FreePicture(buffer_);
    // FramesDecoded keeps counting over the whole test, so the cost of one read is the difference.
    const uint64_t before = cache_.FramesDecoded;
    EXPECT_TRUE(OpenInputFile(path.string())) << path;
    // Only the file name is passed, without its directory. Messages therefore say T.FLC, and two
    // files of one name look alike by this argument.
    read_ = ReadFlicFrame(path.filename().string(), frame, buffer_, cache_, palette_);
    CloseInputFile();
    return cache_.FramesDecoded - before;
  }
  // Every call overwrites the same T.FLC. The frame number counts from 0, so a test of a delta
  // chunk puts a full picture in frame 0 and asks for frame 1.
  uint64_t ReadBytes(const Bytes& file, uint32_t frame) {
    WriteFileBytes(dir_ / "T.FLC", std::string(file.begin(), file.end()));
    return ReadFrame(dir_ / "T.FLC", frame);
  }
  // Copies the row as decoded. For packed layouts take it before Rgb, which widens the buffer in
  // place.
  Bytes Row(uint32_t y) const { return Bytes(buffer_.Rows[y], buffer_.Rows[y] + buffer_.BytesPerRow); }

  // The frame as red, green, blue bytes, top row first, widened as the loader does.
  std::string Rgb() {
    std::string rgb;
    // Works on buffer_ itself, so call Rgb only once per read. Afterwards a pixel takes 4 bytes,
    // and pixel 3 starts at byte 12.
    if (read_.Layout != kLayoutIndexed) {
      ExpandPackedPixels(buffer_, read_.Layout, static_cast<uint32_t>(read_.Width),
                         static_cast<uint32_t>(read_.Height));
    }
    for (uint32_t y = 0; y < buffer_.RowCount; ++y) {
      for (int32_t x = 0; x < read_.Width; ++x) {
        // Palette entries and widened pixels both hold blue, green, red, alpha, so one reversed
        // pick of bytes 2, 1, 0 serves both.
        const uint8_t* bgra = read_.Layout == kLayoutIndexed ? palette_[buffer_.Rows[y][x]].data()
                                                             : buffer_.Rows[y] + 4 * x;
        rgb += {static_cast<char>(bgra[2]), static_cast<char>(bgra[1]), static_cast<char>(bgra[0])};
      }
    }
    return rgb;
  }

  TempDir dir_;
  PictureBuffer buffer_;
  PictureRead read_;
  FlicFrameCache cache_;
  InputColours palette_{};
};

std::string RgbOfRgba(const std::string& rgba) {
  std::string rgb;
  // Copies three bytes of every four and drops alpha. A tail shorter than a whole pixel is
  // ignored.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  return rgb;
}

// ---------------------------------------------------------------------------
// The fixtures: every variant and every chunk type, checked frame by frame
// against references decoded by Pillow.

struct FlicFixture {
  const char* Name;
  const char* Extension;
  uint32_t Frames;  // without the ring frame
  int32_t Width;
  int32_t Height;
  PixelLayoutCode Layout;
};

class FlicFixtureTest : public FlicReaderTest, public testing::WithParamInterface<FlicFixture> {
 protected:
  // The RGB reference of frame f (0-based); the ring frame returns to frame 0.
  std::string Reference(uint32_t frame) {
    const FlicFixture& fixture = GetParam();
    // Reference files count from 1. With 5 frames, frame 0 uses .f01.png, frame 4 uses .f05.png,
    // and frame 5, the ring frame, uses .f01.png again.
    const uint32_t shown = frame == fixture.Frames ? 1 : frame + 1;
    auto found = references_.find(shown);
    if (found != references_.end()) return found->second;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".f%02u.png", shown);
    const std::string rgb = RgbOfRgba(ReadRgbaWithPillow(kFlicDir / (std::string(fixture.Name) + suffix)).Rgba);
    references_[shown] = rgb;
    return rgb;
  }
  fs::path File() const { return kFlicDir / (std::string(GetParam().Name) + "." + GetParam().Extension); }

  // Keyed by the 1-based number, so the ring frame finds the text stored for frame 0 and Pillow
  // need not run again.
  std::map<uint32_t, std::string> references_;
};

TEST_P(FlicFixtureTest, RisingFramesDecodeOnceEachAndMatchTheReferences) {
  const FlicFixture& fixture = GetParam();
  // The bound is inclusive so that the ring frame is read too. One decode per step shows that each
  // read continues from the cached frame before it.
  for (uint32_t frame = 0; frame <= fixture.Frames; ++frame) {
    EXPECT_EQ(ReadFrame(File(), frame), 1u) << "frame " << frame;
    EXPECT_EQ(read_.Width, fixture.Width);
    EXPECT_EQ(read_.Height, fixture.Height);
    EXPECT_EQ(read_.Layout, fixture.Layout);
    EXPECT_TRUE(Rgb() == Reference(frame)) << fixture.Name << " frame " << frame;
  }
}

TEST_P(FlicFixtureTest, FallingFramesStartAgainFromTheFirst) {
  const FlicFixture& fixture = GetParam();
  // Runs from the last real frame down to 0, without the ring frame. A delta cannot be undone, so
  // going back means starting over: frame 4 costs 5 decodes, frame 0 costs 1.
  for (uint32_t frame = fixture.Frames; frame-- > 0;) {
    EXPECT_EQ(ReadFrame(File(), frame), frame + 1u) << "frame " << frame;
    EXPECT_TRUE(Rgb() == Reference(frame)) << fixture.Name << " frame " << frame;
  }
}

// The fixture name also becomes the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FlicFixtureTest,
    testing::Values(FlicFixture{"fli_320x200", "fli", 5, 320, 200, kLayoutIndexed},
                    FlicFixture{"flc_64x48", "flc", 5, 64, 48, kLayoutIndexed},
                    FlicFixture{"flc_odd_301x9", "flc", 4, 301, 9, kLayoutIndexed},
                    FlicFixture{"flc_one_frame", "flc", 1, 16, 8, kLayoutIndexed},
                    FlicFixture{"flc_reader_extras", "flc", 4, 40, 10, kLayoutIndexed},
                    FlicFixture{"flx_64x48", "flx", 4, 64, 48, kLayoutPacked15},
                    FlicFixture{"flx_wide_300x6", "flx", 3, 300, 6, kLayoutPacked15},
                    FlicFixture{"flx_copy_32x8", "flx", 3, 32, 8, kLayoutPacked15},
                    FlicFixture{"flh_64x48", "flh", 4, 64, 48, kLayoutPacked15},
                    FlicFixture{"flh_wide_300x5", "flh", 3, 300, 5, kLayoutPacked15},
                    FlicFixture{"flt_64x48", "flt", 4, 64, 48, kLayoutBgr},
                    FlicFixture{"flt_wide_300x4", "flt", 3, 300, 4, kLayoutBgr}),
    [](const testing::TestParamInfo<FlicFixture>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The frame cache.

TEST_F(FlicReaderTest, CacheBringsBackThePaletteItsFrameWasDecodedWith) {
  const fs::path file = kFlicDir / "flc_64x48.flc";
  ReadFrame(file, 0);
  const auto palette = palette_;
  // The single decode below proves frame 0 came from the cache. The palette can then match only if
  // the reader restores the cached one, as frame 1 of this file shows the same colours as frame 0.
  for (auto& entry : palette_) entry = {1, 2, 3, 255};  // another layer's picture
  EXPECT_EQ(ReadFrame(file, 1), 1u);
  EXPECT_EQ(palette_, palette);
}

TEST_F(FlicReaderTest, CacheTellsFilesOfOneNameInTwoDirectoriesApart) {
  fs::create_directory(dir_ / "a");
  fs::create_directory(dir_ / "b");
  fs::copy_file(kFlicDir / "flc_64x48.flc", dir_ / "a" / "ANIM.FLC");
  fs::copy_file(kFlicDir / "flx_64x48.flx", dir_ / "b" / "ANIM.FLC");
  EXPECT_EQ(ReadFrame(dir_ / "a" / "ANIM.FLC", 0), 1u);
  // Two decodes mean the second file was started from its own frame 0. A cache that went by name
  // alone would continue from the first file and count 1.
  EXPECT_EQ(ReadFrame(dir_ / "b" / "ANIM.FLC", 1), 2u);
  EXPECT_EQ(read_.Layout, kLayoutPacked15);
}

// ---------------------------------------------------------------------------
// Colour chunks.

TEST_F(FlicReaderTest, Colour64ScalesByFourAndKeepsTheEntriesItDoesNotSet) {
  // A filler value that no packet below produces, so untouched entries can be told from set ones.
  for (auto& entry : palette_) entry = {7, 7, 7, 7};
  Bytes colours = Word(1);
  // The triples are red, green, blue, while the palette stores blue first: 63, 0, 1 times four
  // becomes 4, 0, 252 in entry 1, and 10, 20, 30 becomes 120, 80, 40 in entry 2.
  Append(colours, {1, 2, 63, 0, 1, 10, 20, 30});  // skip 1, set 2
  ReadBytes(FlicFile(2, 1, 8, {{{{COLOR_64, colours, std::nullopt}, FlatCopy(2, 1, 1)}}}), 0);
  EXPECT_EQ(palette_[0], (std::array<uint8_t, 4>{7, 7, 7, 7}));
  EXPECT_EQ(palette_[1], (std::array<uint8_t, 4>{4, 0, 252, 255}));
  EXPECT_EQ(palette_[2], (std::array<uint8_t, 4>{120, 80, 40, 255}));
  EXPECT_EQ(palette_[3], (std::array<uint8_t, 4>{7, 7, 7, 7}));
  EXPECT_EQ(read_.Layout, kLayoutIndexed);
}

TEST_F(FlicReaderTest, Colour256ClearsTheEntriesItDoesNotSetAndDropsThosePast255) {
  for (auto& entry : palette_) entry = {7, 7, 7, 7};
  Bytes colours = Word(2);
  Append(colours, {0, 1, 200, 100, 50});
  // The skip counts on from entry 1, where the first packet ended: 1 + 253 = 254. Three colours
  // then fall on 254, 255 and 256, and the last is dropped.
  Append(colours, {253, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3});  // entries 254, 255 and one past the end
  ReadBytes(FlicFile(2, 1, 8, {{{{COLOR_256, colours, std::nullopt}, FlatCopy(2, 1, 0)}}}), 0);
  EXPECT_EQ(palette_[0], (std::array<uint8_t, 4>{50, 100, 200, 255}));
  EXPECT_EQ(palette_[1], (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(palette_[253], (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(palette_[254], (std::array<uint8_t, 4>{1, 1, 1, 255}));
  EXPECT_EQ(palette_[255], (std::array<uint8_t, 4>{2, 2, 2, 255}));
}

// ---------------------------------------------------------------------------
// Packets: counts above 255, the odd last byte, and packets that reach past
// their row or picture (dropped, the rest of the picture intact).

TEST_F(FlicReaderTest, WordDeltaCountsAreWholeWords) {
  // 300 packets in one row of 1200 bytes: each skips 2 bytes and sets one word.
  Bytes delta = Word(1);
  // 300 does not fit in a byte; a reader that took only the low byte would see 44 packets.
  Append(delta, Word(300));
  for (int p = 0; p < 300; ++p) Append(delta, {2, 1, 9, 9});
  ReadBytes(FlicFile(1200, 1, 8, {{{FlatCopy(1200, 1, 0)}}, {{{WORD_DELTA, delta, std::nullopt}}}}), 1);
  Bytes expected(1200, 0);
  // Packet p skips bytes 4p and 4p + 1 and sets the next two. The last one, p = 299, sets bytes
  // 1198 and 1199, the end of the row.
  for (size_t p = 0; p < 300; ++p) expected[4 * p + 2] = expected[4 * p + 3] = 9;
  EXPECT_EQ(Row(0), expected);
}

TEST_F(FlicReaderTest, WordDeltaSetsTheLastByteOfAnOddRow) {
  Bytes delta = Word(2);
  // Top bits 10 mark a word whose low byte goes into the row's last byte. A row of 3 bytes has one
  // whole word, so the packet sets bytes 0 and 1 and this sets byte 2.
  Append(delta, Word(0x8000 | 0x44));  // last byte of row 0, then its packets
  Append(delta, Word(1));
  Append(delta, {0, 1, 5, 6});
  // As a signed number this is -1, a skip of one row. Skipped rows do not count towards the 2 rows
  // announced at the start.
  Append(delta, Word(0xFFFF));  // skip row 1
  Append(delta, Word(1));
  // A negative count repeats one word, here once. After the skip of 2 it would cover bytes 2 and 3
  // of a 3-byte row, so byte 2 keeps its 1.
  Append(delta, {2, 0xFF, 8, 8});  // one word past the row's whole words: dropped
  ReadBytes(FlicFile(3, 3, 8, {{{FlatCopy(3, 3, 1)}}, {{{WORD_DELTA, delta, std::nullopt}}}}), 1);
  EXPECT_EQ(Row(0), (Bytes{5, 6, 0x44}));
  EXPECT_EQ(Row(1), (Bytes{1, 1, 1}));
  EXPECT_EQ(Row(2), (Bytes{1, 1, 1}));
}

// Chunk is the whole second frame of a 4 x 2 picture; Row0 and Row1 are the bytes expected after
// it.
struct ClipCase {
  const char* Name;
  uint16_t Depth;
  TestChunk Chunk;
  Bytes Row0;
  Bytes Row1;
};

class FlicClipTest : public FlicReaderTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(FlicClipTest, PacketsPastTheirRowOrPictureAreDropped) {
  const ClipCase& c = GetParam();
  const uint32_t rowBytes = 4u * (c.Depth / 8u);
  // Frame 0 fills the picture with 1, so a 1 in the expected rows stands for a byte the chunk left
  // alone.
  ReadBytes(FlicFile(4, 2, c.Depth, {{{FlatCopy(rowBytes, 2, 1)}}, {{c.Chunk}}}), 1);
  EXPECT_EQ(Row(0), c.Row0);
  EXPECT_EQ(Row(1), c.Row1);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) Append(all, part);
  return all;
}

// The sign of a count means opposite things: in BYTE_RUN 6 is a run and 0xFE (-2) is two literals,
// while in PIXEL_DELTA 0xFB (-5) is a run. LINE_DELTA starts with its first row and row count,
// PIXEL_DELTA with the row count alone. In PixelDeltaPastRow the skip covers 6 bytes, so one of
// the five pixels fits into the row of 8. The word 0x8000 is a skip of 32768 rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlicClipTest,
    testing::Values(
        // row 0: a run of 6 bytes in a row of 4; row 1: literals 7, 8
        ClipCase{"ByteRunPastRow", 8, {BYTE_RUN, {1, 6, 3, 1, 0xFE, 7, 8}, std::nullopt}, {3, 3, 3, 3}, {7, 8, 1, 1}},
        // rows 1 and 2 changed: row 2 lies past the picture
        ClipCase{"LineDeltaPastPicture", 8,
                 {LINE_DELTA, Concat({Word(1), Word(2), {1, 3, 1, 9}, {1, 0, 2, 5, 5}}), std::nullopt},
                 {1, 1, 1, 1}, {1, 1, 1, 9}},
        // skip 3 bytes, then 3 bytes of which one fits
        ClipCase{"LineDeltaPastRow", 8,
                 {LINE_DELTA, Concat({Word(0), Word(1), {1, 3, 3, 4, 5, 6}}), std::nullopt},
                 {1, 1, 1, 4}, {1, 1, 1, 1}},
        // 16-bit pixels: skip 3 pixels, repeat one pixel 5 times
        ClipCase{"PixelDeltaPastRow", 16,
                 {PIXEL_DELTA, Concat({Word(1), Word(1), {3, 0xFB, 2, 3}}), std::nullopt},
                 {1, 1, 1, 1, 1, 1, 2, 3}, {1, 1, 1, 1, 1, 1, 1, 1}},
        // a row skip far past the picture
        ClipCase{"PixelDeltaRowsPastPicture", 16,
                 {PIXEL_DELTA, Concat({Word(1), Word(0x8000), Word(1), {0, 1, 2, 3}}), std::nullopt},
                 {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Broken files end the run with a clear message.

struct BrokenCase {
  const char* Name;
  Bytes File;
  // A regular expression searched for in stderr, so $ and ? are escaped to stand for themselves.
  const char* Message;
};

class FlicBrokenTest : public FlicReaderTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(FlicBrokenTest, EndsTheRun) {
  // The read runs in a child process, so its exit leaves the test program running and this
  // object's members unchanged.
  EXPECT_EXIT(ReadBytes(GetParam().File, 0), testing::ExitedWithCode(1), GetParam().Message);
}

// Drop must not exceed the file's size, as the subtraction is unsigned.
Bytes Truncated(Bytes file, size_t drop) {
  file.resize(file.size() - drop);
  return file;
}

// Each file breaks one rule. Frame sizes stay true where only a chunk size lies: ChunkPastFrame
// claims 200 bytes inside a frame of 30. ChunkDataEndsEarly has true sizes but 7 bytes of pixels
// where 4 x 2 needs 8, and FrameEndsEarly loses the file's last byte while its sizes still count
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlicBrokenTest,
    testing::Values(
        BrokenCase{"Depth12", FlicFile(4, 2, 12, {{{FlatCopy(6, 2, 0)}}}),
                   "ERROR: T.FLC has a depth of 12 bits, not 8, 16 or 24."},
        BrokenCase{"WidthZero", FlicFile(0, 2, 8, {{{FlatCopy(0, 2, 0)}}}),
                   "ERROR: T.FLC has a width or height of 0."},
        BrokenCase{"BadMagic", FlicFile(4, 2, 8, {{{FlatCopy(4, 2, 0)}, 0xF1FB}}),
                   "\nERROR: Magic Number for frame header is not \\$f1fa\n       Magic Number is F1FB\n"},
        BrokenCase{"FrameSizeBelow16", FlicFile(4, 2, 8, {{{FlatCopy(4, 2, 0)}, kFrameMagic, 8}}),
                   "ERROR: T.FLC frame 1: its size is below 16 bytes."},
        BrokenCase{"ChunkSizeBelow6", FlicFile(4, 2, 8, {{{{COPY, Bytes(8, 0), 3}}}}),
                   "ERROR: T.FLC frame 1: a chunk size is below 6 bytes."},
        BrokenCase{"ChunkPastFrame", FlicFile(4, 2, 8, {{{{COPY, Bytes(8, 0), 200}}}}),
                   "ERROR: T.FLC frame 1: a chunk reaches past its frame."},
        BrokenCase{"ChunkDataEndsEarly", FlicFile(4, 2, 8, {{{{COPY, Bytes(7, 0), std::nullopt}}}}),
                   "ERROR: T.FLC frame 1: a chunk ends inside its data."},
        BrokenCase{"FrameEndsEarly", Truncated(FlicFile(4, 2, 8, {{{FlatCopy(4, 2, 0)}}}), 1),
                   "ERROR: T.FLC ends early: File truncated\\?"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.Name); });

// The counterpart of the BadMagic case: this second value must decode like kFrameMagic.
TEST_F(FlicReaderTest, AlternateMagicIsAccepted) {
  ReadBytes(FlicFile(2, 1, 8, {{{FlatCopy(2, 1, 4)}, kFrameMagicAlternate}}), 0);
  EXPECT_EQ(Row(0), (Bytes{4, 4}));
}

}  // namespace
