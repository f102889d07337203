/*
 * Runs the composition code on pictures held in memory while the arguments go through the normal
 * reading and settling. AddPicture stores a picture under a name and writes a file of the same
 * size, Settle reads the arguments and builds the tables, and Compose then fetches pixels through
 * LoadTestPicture. The picture map and the load log are shared at file level, so SetUp clears them
 * for each test. Tests that compose several times free the frame between calls, and TearDown frees
 * what is left.
 */
#include "processing/compose_test_support.h"

#include <cstdio>
#include <map>
#include <string>

#include "colour/map_frame.h"
#include "core/console_messages.h"
#include "core/grey_weights.h"
#include "driver/frame_loop.h"
#include "driver/input_list.h"
#include "core/job_settings.h"
#include "input/reader_state.h"
#include "platform/console.h"
#include "platform/process_end.h"
#include "processing/compose.h"

namespace {

std::map<std::string, TestPicture> Pictures;
// Kept outside the fixture because LoadTestPicture is a free function and cannot reach its
// members.
std::vector<std::string> LoadLog;

// Stands in for LoadPicture: the entry's file name picks the picture.
PictureShape LoadTestPicture(uint32_t index, PictureBuffer& buffer) {
  // Relies on the composition having set the current layer and group before it asks for a picture;
  // index counts entries within that group.
  const Layer& layer = Layers[JobSettings.CurrentLayer];
  const std::string& name = layer.Groups[layer.CurrentGroup].Entries.at(index).FileName;
  LoadLog.push_back(name);
  const TestPicture& picture = Pictures.at(name);
  // A picture counts as colour-mapped as soon as it has indices, whatever its Pixels hold.
  const PictureShape shape{picture.Width, picture.Height, !picture.Indices.empty()};
  if (!shape.ColourMapped) {
    FillBuffer(buffer, picture);
    return shape;
  }
  // One byte per pixel here, against four in FillBuffer.
  AllocPicture(buffer, static_cast<uint32_t>(picture.Width), static_cast<uint32_t>(picture.Height));
  for (int32_t y = 0; y < picture.Height; ++y)
    for (int32_t x = 0; x < picture.Width; ++x) buffer.Rows[y][x] = picture.Indices[y * picture.Width + x];
  return shape;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
  return out << "(" << int{pixel.R} << ", " << int{pixel.G} << ", " << int{pixel.B} << ", " << int{pixel.A} << ")";
}

// The size is widened before the multiplication, so the pixel count is not computed in 32 bits.
TestPicture SolidPicture(int32_t width, int32_t height, Rgba colour) {
  TestPicture picture{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, colour), {}};
  return picture;
}

// Coordinates are cut to a byte: column 256 has red 0 again, so positions are unique only up to
// 256 columns and rows.
TestPicture CoordinatePicture(int32_t width, int32_t height, uint8_t blue) {
  TestPicture picture{width, height, {}, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      picture.Pixels.push_back(Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), blue, 255});
  return picture;
}

TestPicture IndexedPicture(int32_t width, int32_t height, uint8_t index) {
  TestPicture picture{width, height, {}, std::vector<uint8_t>(static_cast<size_t>(width) * height, index)};
  return picture;
}

std::string Targa32File(const TestPicture& picture) {
  // Header and ID field take 18 + 120 = 138 bytes, which is above 128 before the first pixel is
  // added.
  constexpr uint8_t kIdLength = 120;
  std::string bytes(18, '\0');
  bytes[0] = static_cast<char>(kIdLength);
  bytes[2] = 2;
  // Sizes are stored low byte first: a width of 300 becomes 44 and 1.
  bytes[12] = static_cast<char>(picture.Width & 0xFF);
  bytes[13] = static_cast<char>(picture.Width >> 8);
  bytes[14] = static_cast<char>(picture.Height & 0xFF);
  bytes[15] = static_cast<char>(picture.Height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // top-left origin, 8 alpha bits
  bytes += std::string(kIdLength, 'i');
  for (const Rgba& p : picture.Pixels)
    bytes += {static_cast<char>(p.B), static_cast<char>(p.G), static_cast<char>(p.R), static_cast<char>(p.A)};
  return bytes;
}

// Allocates the buffer itself, so the caller must release it with FreePicture. The picture needs
// Pixels; one made by IndexedPicture has none.
void FillBuffer(PictureBuffer& buffer, const TestPicture& picture) {
  AllocPicture(buffer, static_cast<uint32_t>(picture.Width) * 4, static_cast<uint32_t>(picture.Height));
  for (int32_t y = 0; y < picture.Height; ++y) {
    for (int32_t x = 0; x < picture.Width; ++x) {
      const Rgba& p = picture.Pixels[y * picture.Width + x];
      uint8_t* pixel = buffer.Rows[y] + 4 * x;
      pixel[0] = p.B;
      pixel[1] = p.G;
      pixel[2] = p.R;
      pixel[3] = p.A;
    }
  }
}

// Undoes the blue, green, red, alpha order of the buffer. Coordinates are not checked.
Rgba PixelAt(const PictureBuffer& buffer, int32_t x, int32_t y) {
  const uint8_t* pixel = buffer.Rows[y] + 4 * x;
  return Rgba{pixel[2], pixel[1], pixel[0], pixel[3]};
}

void ComposeTest::SetUp() {
  ArgumentTest::SetUp();
  // Keeps progress lines out of the test output; ComposeTranscript lifts this for its own run.
  JobSettings.Quiet = true;
  Pictures.clear();
  LoadLog.clear();
}

void ComposeTest::TearDown() {
  // Several tests have already freed the frame by now, so this relies on FreePicture accepting a
  // picture that was released before.
  FreePicture(Composition.Frame);
  for (Layer& layer : Layers) {
    FreePicture(layer.LayerPicture);
    for (ChannelGroup& group : layer.Groups) FreePicture(group.GroupPicture);
  }
  Pictures.clear();
  JobSettings.Quiet = false;
  ArgumentTest::TearDown();
}

void ComposeTest::AddPicture(const std::string& name, const TestPicture& picture) {
  // A second picture under the same name replaces the first.
  Pictures[name] = picture;
  // Files of 128 bytes or less count as empty: padding after the pixels keeps them readable.
  std::string bytes = TargaBytes(static_cast<uint16_t>(picture.Width), static_cast<uint16_t>(picture.Height));
  WriteFile(name, bytes + std::string(128, '\0'));
}

void ComposeTest::Settle(const std::vector<std::string>& arguments) {
  // As a run does: a composition that ends the run gives its pictures back.
  AtOrderlyEnd(ReleaseLayers);
  ReadAndSettle(arguments);
  // The tables come after the arguments because options such as "/GA2" decide what the gamma table
  // holds.
  BuildGreyWeights();
  BuildGammaTables();
}

ComposedFrame ComposeTest::Compose(uint32_t frame) {
  // Loaded() therefore covers the latest frame alone.
  LoadLog.clear();
  return ComposeFrameFrom(Composition, frame, LoadTestPicture, readers_.Palette);
}

const std::vector<std::string>& ComposeTest::Loaded() const { return LoadLog; }

Rgba ComposeTest::At(int32_t x, int32_t y) const { return PixelAt(Composition.Frame, x, y); }

std::string ComposeTest::ComposeTranscript() {
  JobSettings.Quiet = false;
  ResetConsoleMessages();
  std::FILE* out = std::tmpfile();
  ConsoleStartLog(out, stderr);
  LabelOutputFrame(0, 1);
  Compose(0);
  // The console is stopped before the file is read back, so its last line is complete.
  ConsoleStop();
  std::rewind(out);
  std::string transcript;
  // c is an int so that EOF stays distinct from a byte of 255.
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) transcript += static_cast<char>(c);
  std::fclose(out);
  JobSettings.Quiet = true;
  return transcript;
}
