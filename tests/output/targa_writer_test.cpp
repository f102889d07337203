// Targa output: packets, headers, rows, file names, and whole runs whose files
// Pillow reads back.
#include "output/targa_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/file_names.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/targa_packets.h"
#include "support/pillow.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

const fs::path kPictureDir = fs::path(TEST_DATA_DIR) / "pictures";
// Fixtures of this size or less are padded to one byte more, 129, before qor is run on them.
constexpr size_t kEmptyFileSize = 128;

// Encodes one row into a fresh buffer. The encoder appends to what it is given, so starting empty
// makes the result exactly the packets of that row.
Bytes Packets(const std::vector<uint32_t>& pixels, uint32_t bytesPerPixel) {
  Bytes out;
  AppendTargaPackets(pixels, bytesPerPixel, out);
  return out;
}

std::vector<uint32_t> Repeated(uint32_t value, size_t count) { return std::vector<uint32_t>(count, value); }

// Values start at 1 and neighbours always differ, so the encoder finds no run. Counts up to 255
// still fit the single byte that an index pixel takes.
std::vector<uint32_t> Counting(size_t count) {
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = static_cast<uint32_t>(i + 1);
  return pixels;
}

// Builds the expected literal packet for index pixels: a count byte holding the number of pixels
// minus one, then one byte per pixel, so 128 pixels start with 0x7F. It needs 1 to 128 pixels:
// none would wrap the count to 0xFF, and 129 would give 0x80, which marks a run.
Bytes Literal(const std::vector<uint32_t>& pixels) {
  Bytes out{static_cast<uint8_t>(pixels.size() - 1)};
  for (uint32_t pixel : pixels) out.push_back(static_cast<uint8_t>(pixel));
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The top bit of a packet's first byte marks a run and the low seven bits hold the count minus
// one, so a packet covers at most 128 pixels. The 320 zeros split into 128 + 128 + 64, and the
// last packet starts with 0x80 + 63 = 0xBF. Two equal pixels are already enough to end a literal.
TEST(TargaPacketsTest, RowsOfIndicesBecomeThesePackets) {
  const std::vector<uint32_t> first128 = Counting(128);
  struct Case {
    const char* What;
    std::vector<uint32_t> Row;
    Bytes Expected;
  };
  const Case cases[] = {
      {"a, b, b: a literal of a, a run of b", {7, 9, 9}, {0x00, 7, 0x81, 9}},
      {"a, a, b: a run of a, a literal of b", {7, 7, 9}, {0x81, 7, 0x00, 9}},
      {"129 equal pixels: a run of 128 and a literal of 1", Repeated(5, 129), {0xFF, 5, 0x00, 5}},
      {"320 zero pixels: runs of 128, 128, 64", Repeated(0, 320), {0xFF, 0, 0xFF, 0, 0xBF, 0}},
      {"a, b, c, c, d: the pair leaves the literal", {1, 2, 3, 3, 4}, {0x01, 1, 2, 0x81, 3, 0x00, 4}},
      {"128 different pixels: one full literal", first128, Literal(first128)},
      {"130 different pixels: literals of 128 and 2", Counting(130),
       Concat({Literal(first128), Literal({129, 130})})},
      {"a lone pixel", {42}, {0x00, 42}},
      {"an empty row", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Packets(c.Row, 1), c.Expected);
  }
}

// Only the low bytes of each 32-bit value reach the file: 0x44332211 becomes 11 22 at two bytes
// per pixel and 11 22 33 at three. The first two pixels are equal, so each depth shows both a run
// and a literal.
TEST(TargaPacketsTest, PixelsAreWrittenLeastSignificantByteFirst) {
  const std::vector<uint32_t> row{0x44332211, 0x44332211, 0x88776655};
  EXPECT_EQ(Packets(row, 2), (Bytes{0x81, 0x11, 0x22, 0x00, 0x55, 0x66}));
  EXPECT_EQ(Packets(row, 3), (Bytes{0x81, 0x11, 0x22, 0x33, 0x00, 0x55, 0x66, 0x77}));
  EXPECT_EQ(Packets(row, 4), (Bytes{0x81, 0x11, 0x22, 0x33, 0x44, 0x00, 0x55, 0x66, 0x77, 0x88}));
  Bytes stored;
  // The uncompressed form has no count bytes and writes the repeated pixel twice: 3 pixels of 3
  // bytes give 9 bytes.
  AppendTargaPixels(row, 3, stored);
  EXPECT_EQ(stored, (Bytes{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x55, 0x66, 0x77}));
}

TEST(TargaPacketsTest, RowConversionKeepsOnlyTheDrawnColumns) {
  // Blue, green, red, alpha of four pixels; columns 1 and 2 are drawn.
  const Bytes frameRow{0x10, 0x20, 0x30, 0x40, 0xFF, 0x08, 0x80, 0x00, 0x07, 0xF8, 0x0F, 0xFF, 1, 2, 3, 4};
  // The filler value shows whether columns outside the drawn ones are really overwritten with zero
  // and not just left alone.
  std::vector<uint32_t> pixels(4, 0xDEAD);
  // The arguments after the depth are the first and last drawn column, both inclusive. Column 1
  // holds FF 08 80 00, which read lowest byte first gives 0x008008FF.
  ConvertTargaRow(frameRow.data(), 4, 1, 2, pixels);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0x008008FF, 0xFF0FF807, 0}));
  // At three bytes per pixel the source still has four, and alpha is dropped: column 2 goes from
  // 0xFF0FF807 to 0x000FF807.
  ConvertTargaRow(frameRow.data(), 3, 1, 2, pixels);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0x008008FF, 0x000FF807, 0}));
  // 5 bits per channel, red highest; bit 15 stays clear whatever the alpha.
  ConvertTargaRow(frameRow.data(), 2, 1, 2, pixels);
  // Each channel loses its low 3 bits. Column 1 has blue 0xFF >> 3 = 31, green 0x08 >> 3 = 1 and
  // red 0x80 >> 3 = 16, placed at bits 0, 5 and 10, which makes 0x403F.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0, (31u) | (1u << 5) | (16u << 10), 0u | (31u << 5) | (1u << 10), 0}));
  const Bytes indexRow{9, 8, 7, 6};
  // At one byte per pixel the source row holds indices, one byte each, and they pass through
  // unchanged.
  ConvertTargaRow(indexRow.data(), 1, 0, 3, pixels);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{9, 8, 7, 6}));
  // A first column past the last leaves nothing to convert, so the null row must not be read, and
  // the indices left from the call before must still be cleared.
  ConvertTargaRow(nullptr, 1, 1, 0, pixels);  // a row outside the drawn rectangle
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0, 0, 0}));
}

// Only 8-bit output that is not grey carries a colour map, with a length of 0x0100 = 256 entries
// of 24 bits. The image type is 1 for mapped, 2 for true colour and 3 for grey, plus 8 when
// compressed. In the descriptor, 32 means top row first and 8 is the number of alpha bits, so a
// 32-bit top-down file has 40.
TEST(TargaPacketsTest, HeaderFollowsDepthPaletteCompressionAndOrder) {
  struct Case {
    uint32_t BytesPerPixel;
    bool Grey, Compress, BottomUp;
    uint8_t MapType, ImageType, MapLengthLow, MapLengthHigh, EntryBits, Depth, Descriptor;
  };
  const Case cases[] = {
      {1, false, false, false, 1, 1, 0x00, 0x01, 24, 8, 32},
      {1, false, true, true, 1, 9, 0x00, 0x01, 24, 8, 0},
      {1, true, false, false, 0, 3, 0, 0, 0, 8, 32},
      {1, true, true, false, 0, 11, 0, 0, 0, 8, 32},
      {2, false, true, false, 0, 10, 0, 0, 0, 16, 32},
      {3, false, false, true, 0, 2, 0, 0, 0, 24, 0},
      {4, false, true, false, 0, 10, 0, 0, 0, 32, 40},
      {4, false, false, true, 0, 2, 0, 0, 0, 32, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.BytesPerPixel << " bytes, grey " << c.Grey << ", compress "
                                    << c.Compress << ", bottom-up " << c.BottomUp);
    TargaOutputForm form;
    // 320 x 200. The two bytes of the width differ and neither is zero, so a wrong byte order
    // shows in the expected 0x40, 0x01.
    form.Width = 0x0140;
    form.Height = 0x00C8;
    form.BytesPerPixel = c.BytesPerPixel;
    form.Grey = c.Grey;
    form.Compress = c.Compress;
    form.BottomUp = c.BottomUp;
    const std::array<uint8_t, kTargaHeaderSize> expected{
        0, c.MapType, c.ImageType, 0, 0, c.MapLengthLow, c.MapLengthHigh, c.EntryBits, 0, 0, 0, 0,
        0x40, 0x01, 0xC8, 0x00, c.Depth, c.Descriptor};
    EXPECT_EQ(TargaHeaderBytes(form), expected);
  }
}

// ---------------------------------------------------------------------------
// File names.

class StillFileNameTest : public testing::Test {
 protected:
  // Settings and layers are shared by the whole test program, so each test starts from the
  // defaults and clears both again afterwards.
  void SetUp() override { ResetJobSettings(); }
  void TearDown() override {
    ReleaseLayers();
    ResetJobSettings();
  }

  // One layer with one group whose first input is `inputName`, the last
  // picture loaded being `storedName`.
  static void OneGroup(const std::string& inputName, const std::string& storedName) {
    // Replaces all layers, so a second call within a test also drops added layers and changed
    // group fields from before.
    Layers.assign(1, Layer{});
    ChannelGroup& group = Layers[0].Groups[0];
    InputEntry entry;
    entry.FileName = inputName;
    entry.Kind = FileKindOf(inputName);
    group.Entries = {entry};
    group.PictureCount = 1;
    // The stored name is kept apart from the input entry's name because output formats differ in
    // which one they use: below, PCX takes the entry's name while TGA takes the stored one.
    group.CurrentName = storedName;
  }

  // The frame count reaches the name builder through the settings, not as an argument. The picture
  // names are fetched at each call, so a test can change the layers between two calls and see the
  // effect.
  static std::string NameOf(const std::string& extension, uint32_t frame, uint16_t frames) {
    JobSettings.OutputFrameCount = frames;
    return StillFileName(extension, frame, CurrentPictureNames());
  }
};

// Numbered names fill eight characters: up to four letters of the output name, then digits.
// "planet" at frame 11 gives PLAN0011 and "ab" at frame 1 gives AB000001. Without an output name
// the stem is OUT with five digits. A single frame keeps the full output name with no number. The
// file name is put in capitals, but its directory stays as given, and an extension in the output
// name gives way to that of the format.
TEST_F(StillFileNameTest, NumberedNamesFromTheOutputName) {
  OneGroup("planet.tga", "planet.tga");
  struct Case {
    const char* OutputName;
    uint32_t Frame;
    uint16_t Frames;
    const char* Expected;
  };
  const Case cases[] = {
      {"", 0, 12, "OUT00000.TGA"},
      {"", 11, 12, "OUT00011.TGA"},
      {"", 0, 1, "OUT00000.TGA"},  // a Targa never keeps its own name as Targa
      {"planet", 0, 12, "PLAN0000.TGA"},
      {"planet", 11, 12, "PLAN0011.TGA"},
      {"ab", 0, 3, "AB000000.TGA"},
      {"ab", 1, 3, "AB000001.TGA"},
      {"planet.tga", 0, 1, "PLANET.TGA"},
      {"planet.gif", 0, 1, "PLANET.TGA"},
      {"out/planet", 0, 12, "out/PLAN0000.TGA"},
      {"out/planet", 11, 12, "out/PLAN0011.TGA"},
      {"out/planet", 0, 1, "out/PLANET.TGA"},
      // Without the extension dropped first, every frame would be AB.TGA.
      {"ab.tga", 2, 3, "AB000002.TGA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "/O" << c.OutputName << " frame " << c.Frame << " of " << c.Frames);
    JobSettings.OutputName = c.OutputName;
    EXPECT_EQ(NameOf("TGA", c.Frame, c.Frames), c.Expected);
  }
}

// With no output name set, the picture's own name is used and the frame number plays no part, so a
// run of two frames still gives BEACH.TGA and SUN.TGA. The directory of the stored name is kept.
TEST_F(StillFileNameTest, PlainConversionsKeepThePictureName) {
  OneGroup("beach.gif", "pics/beach.gif");
  EXPECT_EQ(NameOf("TGA", 0, 2), "pics/BEACH.TGA");
  OneGroup("sun.gif", "pics/sun.gif");
  EXPECT_EQ(NameOf("TGA", 1, 2), "pics/SUN.TGA");
  // The whole stored name counts, however long.
  OneGroup("a_very_long_picture_name.gif", "pictures/of/a_very_long_picture_name.gif");
  EXPECT_EQ(NameOf("TGA", 0, 1), "pictures/of/A_VERY_LONG_PICTURE_NAME.TGA");
  // The GIF writer takes the file-name part: into the current directory.
  OneGroup("beach.tga", "pics/beach.tga");
  EXPECT_EQ(NameOf("GIF", 0, 1), "BEACH.GIF");
  EXPECT_EQ(NameOf("BMP", 0, 1), "pics/BEACH.BMP");
  // PCX names after the first input, and only for a single frame.
  EXPECT_EQ(NameOf("PCX", 0, 1), "BEACH.PCX");
  // With two frames PCX falls back to numbered names, where TGA would still keep the picture's
  // name.
  EXPECT_EQ(NameOf("PCX", 0, 2), "OUT00000.PCX");
}

// Starts from a setup that keeps the picture's name, then breaks one condition at a time and
// restores it, so each expected OUT00000 has a single cause.
TEST_F(StillFileNameTest, OwnNameOnlyForOnePictureOfOneGroupOfOneLayer) {
  OneGroup("beach.gif", "beach.gif");
  EXPECT_EQ(NameOf("TGA", 0, 1), "BEACH.TGA");
  EXPECT_EQ(NameOf("GIF", 0, 1), "OUT00000.GIF");  // the writer's own kind

  Layers[0].Groups[0].PicturesPerFrame = 2;  // averaging
  EXPECT_EQ(NameOf("TGA", 0, 1), "OUT00000.TGA");
  Layers[0].Groups[0].PicturesPerFrame = 1;

  // This field is the index of the last group, not a count, so 1 means two groups.
  Layers[0].LastGroup = 1;  // a second channel group
  EXPECT_EQ(NameOf("TGA", 0, 1), "OUT00000.TGA");
  Layers[0].LastGroup = 0;

  // The extra layer needs no undoing, as the next OneGroup call replaces all layers.
  Layers.push_back(Layer{});  // a second layer
  EXPECT_EQ(NameOf("TGA", 0, 1), "OUT00000.TGA");

  OneGroup("anim.fli", "anim.fli(frame 1)");  // frames of animations
  EXPECT_EQ(NameOf("TGA", 0, 1), "OUT00000.TGA");
  // The stored name has no frame suffix here, so the input being an animation must be enough to
  // rule out its own name.
  OneGroup("anim.van", "anim.van");
  EXPECT_EQ(NameOf("TGA", 0, 1), "OUT00000.TGA");
}

// The chosen group is the second one of the second layer, and it has only a stored name and no
// inputs. Its directory "fore/" is dropped, and frame 3 of 5 gets no number.
TEST_F(StillFileNameTest, SourceNameOptionTakesTheNamedGroupsPicture) {
  OneGroup("back.tga", "back.tga");
  Layers.push_back(Layer{});
  Layers[1].LastGroup = 1;
  Layers[1].Groups[1].CurrentName = "fore/sun.gif";
  JobSettings.KeepSourceName = true;
  JobSettings.SourceNameLayer = 1;  // 0-based once settled
  JobSettings.SourceNameGroup = 1;
  EXPECT_EQ(NameOf("TGA", 3, 5), "SUN.TGA");
  JobSettings.OutputName = "planet";  // an output name wins
  EXPECT_EQ(NameOf("TGA", 3, 5), "PLAN0003.TGA");
}

// ---------------------------------------------------------------------------
// Writing a frame.

struct PillowPicture {
  std::string Header;  // "<width> <height> <mode>"
  Bytes Rgba;
};

// Size and mode are joined into one string so that a test can check both with a single comparison
// such as "3 2 RGB".
PillowPicture ReadWithPillow(const fs::path& path) {
  const PillowReading reading = ReadRgbaWithPillow(path);
  PillowPicture picture;
  picture.Header = reading.Size + " " + reading.Mode;
  picture.Rgba.assign(reading.Rgba.begin(), reading.Rgba.end());
  return picture;
}

class WriteTargaTest : public testing::Test {
 protected:
  void SetUp() override {
    // The output name has no directory, so the current directory moves into the temporary one and
    // FRAME.TGA lands there. The old directory is remembered for TearDown.
    savedDirectory_ = fs::current_path();
    fs::current_path(directory_.Path());
    ResetJobSettings();
    JobSettings.Quiet = true;
    JobSettings.OutputFormat = OutputFormatCode::Tga;
    // A single frame together with an output name gives the fixed file name FRAME.TGA. Tests that
    // write several times therefore overwrite the file and must read it before the next write.
    JobSettings.OutputFrameCount = 1;
    JobSettings.OutputName = "frame";
    Layers.assign(1, Layer{});
    StartOutputBuffer();
  }
  void TearDown() override {
    // Tests that loop have already freed the frame by now, so freeing has to accept an already
    // freed buffer.
    FreePicture(frame_);
    ReleaseLayers();
    ReleaseOutputBuffer();
    ResetJobSettings();
    JobSettings.Quiet = false;
    // The palette is shared too, and the 8-bit test fills it, so it is cleared for the tests that
    // follow.
    Palette = {};
    fs::current_path(savedDirectory_);
  }

  // A 3 x 2 frame: 4-byte pixels (blue, green, red, alpha) or indices.
  void MakeFrame(uint32_t bytesPerPixel, const Bytes& pixels) {
    JobSettings.OutputWidth = 3;
    JobSettings.OutputHeight = 2;
    // The width is passed in bytes, not pixels: 12 for four-byte pixels and 3 for indices. The
    // caller must supply two full rows, 24 or 6 bytes.
    AllocPicture(frame_, 3 * bytesPerPixel, 2);
    for (uint32_t y = 0; y < 2; ++y)
      std::copy_n(pixels.begin() + y * 3 * bytesPerPixel, 3 * bytesPerPixel, frame_.Rows[y]);
    // Left, top, right and bottom, all inclusive, so this covers the whole frame. A test that
    // wants a smaller rectangle has to set it after this call.
    drawn_ = {0, 0, 2, 1};
  }

  PictureBuffer frame_;
  DrawnRectangle drawn_;
  TempDir directory_;
  fs::path savedDirectory_;
};

TEST_F(WriteTargaTest, BottomUpUncompressedFileHoldsRowsFromTheBottom) {
  MakeFrame(4, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 128, 13, 14, 15, 0, 16, 17, 18, 255});
  JobSettings.BytesPerPixel = 4;
  JobSettings.CompressTga = false;
  JobSettings.BottomUpTga = true;
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  WriteTarga(frame_, drawn_, 0, CurrentPictureNames());
  const std::string file = ReadFileBytes(directory_ / "FRAME.TGA");
  // The header gives type 2, a size of 3 x 2, 32 bits and descriptor 8: eight alpha bits, with the
  // top-down bit clear. The pixels follow without count bytes, and the alpha values 128 and 0 are
  // kept.
  const Bytes expected{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8,
                       10, 11, 12, 128, 13, 14, 15, 0, 16, 17, 18, 255,  // bottom row first
                       1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
  EXPECT_EQ(Bytes(file.begin(), file.end()), expected);
}

TEST_F(WriteTargaTest, OnlyTheDrawnRectangleIsWritten) {
  // The frame is filled with 0x77 throughout, so a pixel wrongly taken from outside the drawn
  // rectangle would show up in the file.
  MakeFrame(4, Bytes(24, 0x77));
  JobSettings.BytesPerPixel = 3;
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  // Only columns 1 and 2 of the bottom row count as drawn.
  drawn_ = {1, 1, 2, 1};
  WriteTarga(frame_, drawn_, 0, CurrentPictureNames());
  const std::string file = ReadFileBytes(directory_ / "FRAME.TGA");
  // Packets stop at the end of a row: the three zeros of the top row are not joined with the zero
  // that starts the next one, though they are equal. Compression and top-down order come from the
  // default settings here.
  const Bytes expected{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 32,
                       0x82, 0, 0, 0,                            // top row: nothing drawn
                       0x00, 0, 0, 0, 0x81, 0x77, 0x77, 0x77};  // one zero pixel, then the drawn two
  EXPECT_EQ(Bytes(file.begin(), file.end()), expected);

  drawn_ = {-1, -1, -1, -1};  // nothing drawn at all
  WriteTarga(frame_, drawn_, 0, CurrentPictureNames());
  const std::string empty = ReadFileBytes(directory_ / "FRAME.TGA");
  // Each row becomes a single run of three zero pixels. The header is skipped because only the
  // drawn rectangle has changed.
  EXPECT_EQ(Bytes(empty.begin() + kTargaHeaderSize, empty.end()), (Bytes{0x82, 0, 0, 0, 0x82, 0, 0, 0}));
}

TEST_F(WriteTargaTest, PillowReadsEveryDepth) {
  // The first two pixels are equal, so compressed files contain a run as well as literals. The
  // alpha values vary, so a lost or fixed alpha shows in the 32-bit cases.
  const Bytes bgra{0x10, 0x20, 0x30, 255, 0x10, 0x20, 0x30, 255, 0xF8, 0x08, 0x80, 64,
                   0x00, 0x00, 0x00, 0,   0xFF, 0xFF, 0xFF, 255, 0x48, 0x50, 0x58, 200};
  struct Case {
    uint32_t BytesPerPixel;
    bool Compress;
    bool BottomUp;
    const char* Mode;
  };
  // Each depth is written once compressed and once not, and once in each row order, which takes
  // two cases per depth instead of four.
  const Case cases[] = {{2, true, false, "RGB"}, {2, false, true, "RGB"},  {3, true, true, "RGB"},
                        {3, false, false, "RGB"}, {4, true, false, "RGBA"}, {4, false, true, "RGBA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.BytesPerPixel << " bytes, compress " << c.Compress << ", bottom-up "
                                    << c.BottomUp);
    // The frame has four bytes per pixel for each output depth. Only the setting below decides how
    // many are written.
    MakeFrame(4, bgra);
    JobSettings.BytesPerPixel = static_cast<uint16_t>(c.BytesPerPixel);
    JobSettings.CompressTga = c.Compress;
    JobSettings.BottomUpTga = c.BottomUp;
    JobSettings.PaletteKind = PaletteKindCode::TrueColour;
    WriteTarga(frame_, drawn_, 0, CurrentPictureNames());
    // MakeFrame allocates anew in the next round, so the buffer is released first.
    FreePicture(frame_);
    const PillowPicture picture = ReadWithPillow(directory_ / "FRAME.TGA");
    EXPECT_EQ(picture.Header, std::string("3 2 ") + c.Mode);
    ASSERT_EQ(picture.Rgba.size(), 24u);
    for (size_t pixel = 0; pixel < 6; ++pixel) {
      const uint8_t* source = bgra.data() + pixel * 4;
      const uint8_t* read = picture.Rgba.data() + pixel * 4;
      for (int channel = 0; channel < 3; ++channel) {
        // 16-bit pixels keep the top 5 bits of each channel.
        const int shift = c.BytesPerPixel == 2 ? 3 : 0;
        // The frame stores blue first and Pillow returns red first, so channel 0 is compared with
        // source byte 2. Rows need no reordering for bottom-up files, as Pillow returns the top
        // row first either way.
        EXPECT_EQ(read[channel] >> shift, source[2 - channel] >> shift) << "pixel " << pixel;
      }
      // Only 32-bit files carry alpha. For the other depths Pillow fills in 255.
      EXPECT_EQ(read[3], c.BytesPerPixel == 4 ? source[3] : 255) << "pixel " << pixel;
    }
  }
}

TEST_F(WriteTargaTest, PillowReadsEightBitsThroughTheColourMapOrAsGrey) {
  // The third channel wraps at 256: entry 200 is 200, 55, 120, since 1400 - 5 * 256 = 120. No
  // entry is a grey, because i never equals 255 - i, so mixing up the mapped and grey forms cannot
  // go unnoticed.
  for (size_t i = 0; i < Palette.size(); ++i)
    Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  const Bytes indices{0, 1, 1, 200, 255, 17};
  for (bool grey : {false, true}) {
    for (bool compress : {true, false}) {
      SCOPED_TRACE(testing::Message() << "grey " << grey << ", compress " << compress);
      MakeFrame(1, indices);
      JobSettings.BytesPerPixel = 1;
      JobSettings.CompressTga = compress;
      // The palette kind alone selects the form. A grey file has no colour map and its indices are
      // the grey levels themselves, so the palette filled above must have no effect on it.
      JobSettings.PaletteKind = grey ? PaletteKindCode::Grey : PaletteKindCode::OptimalPerPicture;
      WriteTarga(frame_, drawn_, 0, CurrentPictureNames());
      FreePicture(frame_);
      const PillowPicture picture = ReadWithPillow(directory_ / "FRAME.TGA");
      EXPECT_EQ(picture.Header, grey ? "3 2 L" : "3 2 P");
      ASSERT_EQ(picture.Rgba.size(), 24u);
      for (size_t pixel = 0; pixel < 6; ++pixel) {
        const uint8_t index = indices[pixel];
        const std::array<uint8_t, 3> want = grey ? std::array<uint8_t, 3>{index, index, index} : Palette[index];
        EXPECT_EQ(Bytes(picture.Rgba.begin() + pixel * 4, picture.Rgba.begin() + pixel * 4 + 3),
                  Bytes(want.begin(), want.end()))
            << "pixel " << pixel;
      }
    }
  }
}

// A row here is 3 bytes long, while true-colour output reads four bytes per pixel, 12 in all. The
// writer has to stop with an error before reading past the row. The exit happens in a child
// process, so the test program itself goes on.
TEST_F(WriteTargaTest, FrameOfIndicesIsNotReadAsTrueColour) {
  MakeFrame(1, {1, 2, 3, 4, 5, 6});
  JobSettings.BytesPerPixel = 3;
  JobSettings.PaletteKind = PaletteKindCode::TrueColour;
  EXPECT_EXIT(WriteTarga(frame_, drawn_, 0, CurrentPictureNames()), testing::ExitedWithCode(1),
              testing::HasSubstr("ERROR: The frame does not match the Targa output's size and depth."));
}

// ---------------------------------------------------------------------------
// Whole runs: every Targa fixture converted, Pillow compares the output with
// the fixture's reference. 16-bit outputs keep 5 bits of each channel.

constexpr const char* kCompareWithReference = R"(
import sys
from PIL import Image
args = sys.argv[1:]
for i in range(0, len(args), 3):
    out, ref, bits = args[i], args[i + 1], int(args[i + 2])
    name = out.rsplit('/', 1)[-1]
    try:
        got = Image.open(out)
    except Exception as e:
        print(name, 'unreadable:', e)
        continue
    want = Image.open(ref)
    if got.size != want.size:
        print(name, 'size', got.size, 'not', want.size)
        continue
    mode = 'RGBA' if bits == 32 else 'RGB'
    shift = 3 if bits == 16 else 0
    g = got.convert(mode).tobytes()
    w = want.convert(mode).tobytes()
    bad = [k for k in range(len(w)) if (g[k] >> shift) != (w[k] >> shift)]
    if bad:
        k = bad[0] // len(mode)
        print(name, 'differs at pixel', (k % got.size[0], k // got.size[0]), 'of', len(bad), 'bytes')
    else:
        print(name, 'OK')
)";

TEST(TargaRunTest, EveryTargaFixtureSurvivesConversion) {
  TempDir directory;
  std::vector<std::string> fixtures;
  for (const fs::directory_entry& file : fs::directory_iterator(kPictureDir))
    if (file.path().extension() == ".tga") fixtures.push_back(file.path().stem().string());
  // Directory order is unspecified, so sorting keeps the order of runs and messages the same
  // everywhere.
  std::sort(fixtures.begin(), fixtures.end());
  // Guards against a missing or emptied fixture directory, with which the loops below would do
  // nothing and the test would still pass.
  ASSERT_GE(fixtures.size(), 16u);

  std::vector<std::string> comparisons;
  for (const std::string& fixture : fixtures) {
    // A picture file of at most 128 bytes counts as empty; the smallest
    // fixtures get trailing bytes, which the reader never reaches.
    std::string bytes = ReadFileBytes(kPictureDir / (fixture + ".tga"));
    if (bytes.size() <= kEmptyFileSize) bytes.resize(kEmptyFileSize + 1, '\0');
    WriteFileBytes(directory / (fixture + ".tga"), bytes);
    for (const char* bits : {"32", "24", "16"}) {
      // The depth is part of the name, so the three outputs of one fixture do not overwrite each
      // other.
      const std::string outputName = fixture + "_" + bits;
      const ProgramResult run = RunProgram(
          QOR_BINARY, {fixture + ".tga", "/FT", std::string("/B") + bits, "/Q", "/O" + outputName},
          directory.Path());
      EXPECT_EQ(run.ExitCode, 0) << fixture << " /B" << bits << ": " << run.Err;
      // The script takes its arguments in threes: output, reference, bits. The output is looked up
      // in capitals because qor writes the file name that way.
      comparisons.push_back((directory / (UpperCase(outputName) + ".TGA")).string());
      comparisons.push_back((kPictureDir / (fixture + ".ref.png")).string());
      comparisons.push_back(bits);
    }
  }
  // The interpreter options go in front last, once all triples are collected. With "-c" Python
  // sees the triples from sys.argv[1] on.
  comparisons.insert(comparisons.begin(), {"-c", kCompareWithReference});
  const ProgramResult check = RunProgram(PYTHON_BINARY, comparisons);
  ASSERT_EQ(check.ExitCode, 0) << check.Err;
  std::istringstream lines(check.Out);
  std::string line;
  size_t checked = 0;
  while (std::getline(lines, line)) {
    ++checked;
    EXPECT_TRUE(line.ends_with(" OK")) << line;
  }
  // The script prints one line for each triple, even for an unreadable file, so the count shows
  // that no comparison was left out.
  EXPECT_EQ(checked, fixtures.size() * 3);
}

TEST(TargaRunTest, NumberedFramesGoIntoTheOutputNamesDirectory) {
  TempDir directory;
  // The output directory is made before the run.
  fs::create_directory(directory / "out");
  for (const char* name : {"a.tga", "b.tga", "c.tga"})
    fs::copy_file(kPictureDir / "tga_t2_24_td_id.tga", directory / name);
  const ProgramResult run = RunProgram(QOR_BINARY, {"*.tga", "/FT", "/Q", "/Oout/planet"}, directory.Path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* name : {"out/PLAN0000.TGA", "out/PLAN0001.TGA", "out/PLAN0002.TGA"})
    EXPECT_TRUE(fs::exists(directory / name)) << name;
  // Three inputs give three frames, numbered from 0, so a fourth file would mean that a picture
  // was written twice.
  EXPECT_FALSE(fs::exists(directory / "out/PLAN0003.TGA"));
}

}  // namespace
