// Whole runs: one fixture picture (33 x 17, 223 colours) converted to every
// output format, each file checked against the fixture's reference: Pillow
// reads the GIF, BMP, DIB, PCX, TIFF and Targa files; the MindImage RLE and
// VAN files are decoded by the script from their layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictureDir = fs::path(TEST_DATA_DIR) / "pictures";
constexpr const char* kFixture = "gif87a_33x17_256";

// Arguments: the reference, then pairs of output file and check kind.
//  exact: RGB equal; rgb15: RGB equal in the top 5 bits; grey: the sum of
//  the grey weights of the reference (products of 32-bit floats with 0.30,
//  0.59 and 0.11, each rounded half to even); rle: the levels equal the grey of the TIFF named next, shifted
//  right by 2; van: 6-bit palette colours equal the reference shifted by 2;
//  rle-read and van-read: the Targa named next (the file read back by qor)
//  shows each level or 6-bit colour times 4.
constexpr const char* kCheck = R"(
import sys
from PIL import Image
ref = Image.open(sys.argv[1]).convert('RGB')
W, H = ref.size
want = list(ref.getdata())
import struct
def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]
def weight(v, w):
    return round(f32(v * f32(w)))
def grey(p):
    return weight(p[0], 0.30) + weight(p[1], 0.59) + weight(p[2], 0.11)
def rle_levels(path):
    text = open(path, 'rb').read().split(b'\n')
    data = b''.join(text[1:])
    w, h = 512 // (data[0] - 33), 512 // (data[1] - 33)
    levels, history, at = [], [], 2
    while len(levels) < w * h:
        c = data[at]; at += 1
        if c < ord('a'):
            pair = (c - 33, data[at] - 32); at += 1
        else:
            pair = history[-(c - 96)]
        history = (history + [pair])[-30:]
        levels += [pair[0]] * pair[1]
    if at != len(data) - 1:
        return None
    return (w, h), levels
def van_pixels(path):
    data = open(path, 'rb').read()
    w = int.from_bytes(data[24:28], 'little'); h = int.from_bytes(data[28:32], 'little')
    if data[:8] != b'VANIMPC\0' or len(data) != 1024 + w * h:
        return None
    pal = data[256:1024]
    return (w, h), [tuple(pal[3 * i:3 * i + 3]) for i in data[1024:]]
args = sys.argv[2:]
i = 0
while i < len(args):
    path, kind = args[i], args[i + 1]
    i += 2
    name = path.rsplit('/', 1)[-1]
    try:
        if kind == 'rle-read':
            back = Image.open(args[i]).convert('RGB'); i += 1
            decoded = rle_levels(path)
            ok = decoded is not None and decoded[0] == back.size and \
                list(back.getdata()) == [(4 * v,) * 3 for v in decoded[1]]
        elif kind == 'van-read':
            back = Image.open(args[i]).convert('RGB'); i += 1
            decoded = van_pixels(path)
            ok = decoded is not None and decoded[0] == back.size and \
                list(back.getdata()) == [tuple(4 * c for c in p) for p in decoded[1]]
        elif kind == 'rle':
            tif = Image.open(args[i]); i += 1
            decoded = rle_levels(path)
            ok = decoded is not None and decoded[0] == tif.size and \
                decoded[1] == [g >> 2 for g in tif.getdata()] and tif.size == (64, 64)
        elif kind == 'van':
            decoded = van_pixels(path)
            ok = decoded is not None and decoded[0] == (W, H) and \
                decoded[1] == [tuple(c >> 2 for c in p) for p in want]
        else:
            got = Image.open(path)
            if got.size != (W, H):
                print(name, 'size', got.size); continue
            if kind == 'grey':
                ok = got.mode == 'L' and list(got.getdata()) == [grey(p) for p in want]
            else:
                g = list(got.convert('RGB').getdata())
                shift = 3 if kind == 'rgb15' else 0
                ok = [tuple(c >> shift for c in p) for p in g] == [tuple(c >> shift for c in p) for p in want]
    except Exception as e:
        print(name, 'unreadable:', e); continue
    print(name, 'OK' if ok else 'differs')
)";

struct Conversion {
  std::vector<std::string> Options;
  std::string File;   // the output file
  std::string Check;  // the script's check kind
};

TEST(StillFormatsRunTest, OnePictureConvertsToEveryFormat) {
  TempDir directory;
  fs::copy_file(kPictureDir / (std::string(kFixture) + ".gif"), directory / "pic.gif");
  const std::vector<Conversion> conversions = {
      {{"/FG", "/OG8"}, "G8.GIF", "exact"},
      {{"/FG", "/IG", "/OGI"}, "GI.GIF", "exact"},
      {{"/FB", "/OB24"}, "B24.BMP", "exact"},
      {{"/FB", "/B16", "/OB16"}, "B16.BMP", "rgb15"},
      {{"/FB", "/B8", "/OB8"}, "B8.BMP", "exact"},
      {{"/FD", "/OD24"}, "D24.DIB", "exact"},
      {{"/FP", "/OP8"}, "P8.PCX", "exact"},
      {{"/FP", "/B24", "/OP24"}, "P24.PCX", "exact"},
      {{"/FT", "/OT24"}, "T24.TGA", "exact"},
      {{"/FI", "/OTIF"}, "TIF.TIF", "grey"},
      {{"/FI", "/R64,64", "/OT64"}, "T64.TIF", ""},
      {{"/FR", "/ORLE"}, "RLE.RLE", "rle"},
      {{"/FV", "/OVAN"}, "VAN.VAN", "van"},
  };
  std::vector<std::string> checks{"-c", kCheck, (kPictureDir / (std::string(kFixture) + ".ref.png")).string()};
  for (const Conversion& conversion : conversions) {
    std::vector<std::string> arguments{"pic.gif", "/Q"};
    arguments.insert(arguments.end(), conversion.Options.begin(), conversion.Options.end());
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    EXPECT_EQ(run.ExitCode, 0) << conversion.File << ": " << run.Err;
    EXPECT_TRUE(fs::exists(directory / conversion.File)) << conversion.File;
    if (conversion.Check.empty()) continue;
    checks.push_back((directory / conversion.File).string());
    checks.push_back(conversion.Check);
    if (conversion.Check == "rle") checks.push_back((directory / "T64.TIF").string());
  }
  const ProgramResult check = RunProgram(PYTHON_BINARY, checks);
  ASSERT_EQ(check.ExitCode, 0) << check.Err;
  std::istringstream lines(check.Out);
  size_t checked = 0;
  for (std::string line; std::getline(lines, line); ++checked) EXPECT_TRUE(line.ends_with(" OK")) << line;
  EXPECT_EQ(checked, conversions.size() - 1);
}

// The MindImage RLE and VAN files qor writes read back as what was written.
TEST(StillFormatsRunTest, RleAndVanFilesReadBackAsWritten) {
  TempDir directory;
  fs::copy_file(kPictureDir / (std::string(kFixture) + ".gif"), directory / "pic.gif");
  const std::vector<std::vector<std::string>> runs = {
      {"pic.gif", "/Q", "/FR", "/ORLE"},     {"RLE.RLE", "/Q", "/FT", "/B24", "/ORBACK"},
      {"pic.gif", "/Q", "/FV", "/OVAN"},     {"VAN.VAN", "/Q", "/FT", "/B24", "/OVBACK"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << arguments[0] << ": " << run.Err;
  }
  const ProgramResult check = RunProgram(
      PYTHON_BINARY, {"-c", kCheck, (kPictureDir / (std::string(kFixture) + ".ref.png")).string(),
                      (directory / "RLE.RLE").string(), "rle-read", (directory / "RBACK.TGA").string(),
                      (directory / "VAN.VAN").string(), "van-read", (directory / "VBACK.TGA").string()});
  EXPECT_EQ(check.Out, "RLE.RLE OK\nVAN.VAN OK\n") << check.Err;
}

// Two pictures of different colours: without "/PO" each GIF holds a palette
// made for its own picture, with it both hold the one palette of the run;
// either way every pixel keeps its colour.
TEST(StillFormatsRunTest, EachGifHasItsOwnPaletteUnlessOneIsAskedFor) {
  TempDir directory;
  // A picture file of at most 128 bytes counts as empty: trailing bytes,
  // which the readers never reach, make these small ones count.
  const std::pair<const char*, const char*> copies[] = {{"gif87a_7x5.gif", "a.gif"}, {"tga_t10_24_cross.tga", "b.tga"}};
  for (const auto& [fixture, name] : copies) {
    std::string bytes = ReadFileBytes(kPictureDir / fixture);
    bytes.resize(std::max<size_t>(bytes.size(), 129), '\0');
    WriteFileBytes(directory / name, bytes);
  }
  constexpr const char* kComparePictures = R"(
import sys
from PIL import Image
for out, ref in ((sys.argv[1], sys.argv[3]), (sys.argv[2], sys.argv[4])):
    same = list(Image.open(out).convert('RGB').getdata()) == list(Image.open(ref).convert('RGB').getdata())
    print(out.rsplit('/', 1)[-1], 'OK' if same else 'differs')
)";
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "/PO" : "a palette per picture");
    std::vector<std::string> arguments{"a.gif", "b.tga", "/Q", "/FG", "/OPICT"};
    if (shared) arguments.push_back("/PO");
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string first = ReadFileBytes(directory / "PICT0000.GIF");
    const std::string second = ReadFileBytes(directory / "PICT0001.GIF");
    ASSERT_GT(first.size(), 781u);
    ASSERT_GT(second.size(), 781u);
    EXPECT_EQ(first.substr(13, 768) == second.substr(13, 768), shared);
    const ProgramResult check =
        RunProgram(PYTHON_BINARY, {"-c", kComparePictures, (directory / "PICT0000.GIF").string(),
                                   (directory / "PICT0001.GIF").string(), (kPictureDir / "gif87a_7x5.ref.png").string(),
                                   (kPictureDir / "tga_t10_24_cross.ref.png").string()});
    EXPECT_EQ(check.Out, "PICT0000.GIF OK\nPICT0001.GIF OK\n") << check.Err;
  }
}

// The still writers but Targa show their " Saving " line also in quiet runs;
// the VAN writer shows nothing then.
TEST(StillFormatsRunTest, QuietRunsShowTheSavingLines) {
  TempDir directory;
  fs::copy_file(kPictureDir / (std::string(kFixture) + ".gif"), directory / "pic.gif");
  const std::map<std::string, std::string> transcripts = {
      {"/FG", " (1 of 1) Saving OUT00000.GIF, 100%\n"},
      {"/FB", " (1 of 1) Saving PIC.BMP, 100%\n"},
      {"/FD", " (1 of 1) Saving PIC.DIB, 100%\n"},
      {"/FP", " (1 of 1) Saving PIC.PCX, 100%\n"},
      {"/FR", " (1 of 1) Saving PIC.RLE, 100%\n"},
      {"/FI", " (1 of 1) Saving PIC.TIF, 100%\n"},
      {"/FT", ""},
      {"/FV", ""},
  };
  for (const auto& [format, transcript] : transcripts) {
    const ProgramResult run = RunProgram(QOR_BINARY, {"pic.gif", "/Q", format}, directory.Path());
    EXPECT_EQ(run.ExitCode, 0) << format << ": " << run.Err;
    EXPECT_EQ(run.Out, transcript) << format;
  }
}

}  // namespace
