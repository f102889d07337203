// Frames that keep still where the pictures do: a sprite moving over a still,
// dithered background makes animated GIF frames of its old and new places
// only, the rest of each rectangle transparent; a flic with /ST leaves its
// still half alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// A 96 x 64 background of many colours, which every dither spreads noise
// over, and a 16 x 16 square moving 20 pixels right and down per frame.
constexpr const char* kMakeSpriteFrames = R"(
from PIL import Image
W, H = 96, 64
for i in range(3):
    im = Image.new('RGB', (W, H))
    px = im.load()
    for y in range(H):
        for x in range(W):
            px[x, y] = ((x * 37 + y * 11) % 251, (x * 5 + y * 29) % 241, (x * y) % 239)
    for y in range(16):
        for x in range(16):
            px[4 + 20 * i + x, 2 + 20 * i + y] = (250, 250, 40)
    im.save('s%d.tga' % i)
)";

// Arguments: the GIF, 1 when every unchanged pixel must be transparent.
// Decodes each frame's codes itself to see the transparent index; prints
// one line per finding, "ok" when all is as meant.
constexpr const char* kCheckSprite = R"(
import sys
from PIL import Image, ImageSequence
data = open(sys.argv[1], 'rb').read()
def lzw(codes, size):
    clear, end = 1 << size, (1 << size) + 1
    width, table, prev, out, bits, held = size + 1, None, None, [], 0, 0
    for byte in codes:
        bits |= byte << held
        held += 8
        while held >= width:
            code, bits, held = bits & ((1 << width) - 1), bits >> width, held - width
            if code == clear:
                table, width, prev = [[i] for i in range(clear)] + [None, None], size + 1, None
                continue
            if code == end: return out
            entry = table[code] if code < len(table) else prev + [prev[0]]
            if prev is not None: table.append(prev + [entry[0]])
            out += entry
            prev = entry
            if len(table) == 1 << width and width < 12: width += 1
    return out
at, frames, transparent = 13 + (768 if data[10] & 0x80 else 0), [], None
while data[at] != 0x3B:
    if data[at] == 0x21:
        if data[at + 1] == 0xF9: transparent = data[at + 6] if data[at + 3] & 1 else None
        at += 2
        while data[at]: at += data[at] + 1
        at += 1
        continue
    d = data[at + 1:at + 10]
    rect = tuple(d[i] | d[i + 1] << 8 for i in (0, 2, 4, 6))
    at += 10 + (3 << ((d[8] & 7) + 1) if d[8] & 0x80 else 0)
    size, at, codes = data[at], at + 1, b''
    while data[at]:
        codes += data[at + 1:at + 1 + data[at]]
        at += data[at] + 1
    at += 1
    pixels = lzw(codes, size)
    if d[8] & 0x40:  # interlaced: rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then 1, 3, ...
        order = [y for first, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(first, rect[3], step)]
        rows = [pixels[n * rect[2]:(n + 1) * rect[2]] for n in range(rect[3])]
        pixels = [0] * len(pixels)
        for n, y in enumerate(order): pixels[y * rect[2]:(y + 1) * rect[2]] = rows[n]
    frames.append((rect, transparent, pixels))
strict = sys.argv[2] == '1'
bad = []
for i in (1, 2):
    rect, transparent, pixels = frames[i]
    old, new = (4 + 20 * (i - 1), 2 + 20 * (i - 1)), (4 + 20 * i, 2 + 20 * i)
    want = (old[0], old[1], 36, 36)
    if rect != want: bad.append('frame %d rect %s, not %s' % (i, rect, want))
    if transparent is None:
        bad.append('frame %d has no transparent index' % i)
        continue
    # A moved pixel may by chance show the colour it showed before.
    clear_moved = kept_opaque = 0
    for y in range(rect[3]):
        for x in range(rect[2]):
            X, Y = rect[0] + x, rect[1] + y
            moved = any(p[0] <= X < p[0] + 16 and p[1] <= Y < p[1] + 16 for p in (old, new))
            clear = pixels[y * rect[2] + x] == transparent
            if moved and clear: clear_moved += 1
            if not moved and not clear: kept_opaque += 1
    if clear_moved > 16: bad.append('frame %d: %d moved pixels transparent' % (i, clear_moved))
    if kept_opaque > (0 if strict else rect[2] * rect[3] // 10):
        bad.append('frame %d: %d unchanged pixels opaque' % (i, kept_opaque))
shown = [f.convert('RGB') for f in ImageSequence.Iterator(Image.open(sys.argv[1]))]
sprite = shown[2].crop((44, 42, 60, 58)).getdata()
mean = [sum(p[c] for p in sprite) / 256 for c in range(3)]
if max(abs(m - w) for m, w in zip(mean, (250, 250, 40))) > 32: bad.append('sprite shows %s' % mean)
print('\n'.join(bad[:5]) or 'ok')
)";

// With one palette every unchanged pixel is transparent. With a palette per
// frame the revealed background may bring a colour into the table in place
// of one that few pixels showed, and those few pixels change too.
TEST(StableFramesRunTest, MovingSpriteChangesItsOldAndNewPlacesOnly) {
  TempDir directory;
  ASSERT_EQ(RunProgram(PYTHON_BINARY, {"-c", kMakeSpriteFrames}, directory.Path()).ExitCode, 0);
  struct Case {
    std::vector<std::string> Extra;
    bool Strict;
  };
  const Case cases[] = {{{"/DF", "/PO"}, true}, {{"/DR", "/PO"}, true}, {{"/PO", "/IG"}, true},
                        {{"/DF", "/PF"}, false}, {{"/DS", "/IG", "/PF"}, false}, {{"/DO", "/PF", "/HQ0"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Extra[0] << (c.Extra.size() > 1 ? c.Extra[1] : ""));
    std::vector<std::string> arguments{"s*.tga", "/FA", "/OSPRITE"};
    arguments.insert(arguments.end(), c.Extra.begin(), c.Extra.end());
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const ProgramResult check = RunProgram(
        PYTHON_BINARY, {"-c", kCheckSprite, (directory / "SPRITE.GIF").string(), c.Strict ? "1" : "0"},
        directory.Path());
    ASSERT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(check.Out, "ok\n");
  }
}

// Arguments: the name stem of the flic's frames as Targa stills, the box of
// the still half. Prints the frame count and whether that half keeps still.
constexpr const char* kStillHalf = R"(
import glob, sys
from PIL import Image
frames = [Image.open(f).convert('RGB') for f in sorted(glob.glob(sys.argv[1] + '*.TGA'))]
box = tuple(int(v) for v in sys.argv[2].split(','))
half = [f.crop(box).tobytes() for f in frames]
print('%d frames, %s' % (len(frames), 'still' if len(set(half)) == 1 else 'moving'))
)";

// Argument: "bottom" or "left", the half that is the same in every picture;
// the other half changes in every frame.
constexpr const char* kMakeHalfFrames = R"(
import sys
from PIL import Image
W, H = 96, 64
for i in range(4):
    im = Image.new('RGB', (W, H))
    px = im.load()
    for y in range(H):
        for x in range(W):
            still = y >= H // 2 if sys.argv[1] == 'bottom' else x < W // 2
            t = 0 if still else 60 * i
            px[x, y] = ((x * 13 + y * 7 + t) % 256, (x * y + t) % 256, (x * 5 + y * y) % 256)
    im.save('h%d.tga' % i)
)";

// Without /ST error diffusion carries the changing top half's error into the
// still bottom half; with /ST the still half keeps every index, so the
// deltas never touch it. The flic's frames are read back by qor, as the
// animated GIF tests do theirs.
TEST(StableFramesRunTest, FlicDeltasLeaveAStillHalfAlone) {
  struct Case {
    const char* Half;
    std::vector<std::string> Extra;
    const char* Want;
  };
  const Case cases[] = {
      {"bottom", {"/DF"}, "4 frames, moving\n"},
      {"bottom", {"/DF", "/ST"}, "4 frames, still\n"},
      {"bottom", {"/DS", "/ST"}, "4 frames, still\n"},
      {"bottom", {"/DR", "/ST"}, "4 frames, still\n"},
      {"left", {"/DF", "/ST"}, "4 frames, still\n"},
      {"left", {"/DS", "/ST", "/HQ"}, "4 frames, still\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Half << " " << c.Extra[0] << (c.Extra.size() > 1 ? c.Extra[1] : ""));
    TempDir directory;
    ASSERT_EQ(RunProgram(PYTHON_BINARY, {"-c", kMakeHalfFrames, c.Half}, directory.Path()).ExitCode, 0);
    std::vector<std::string> arguments{"h*.tga", "/FLC", "/OHALF"};
    arguments.insert(arguments.end(), c.Extra.begin(), c.Extra.end());
    const ProgramResult run = RunProgram(QOR_BINARY, arguments, directory.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const ProgramResult back = RunProgram(QOR_BINARY, {"HALF.FLC", "/FT", "/B24", "/OBACK"}, directory.Path());
    ASSERT_EQ(back.ExitCode, 0) << back.Err;
    const std::string box = std::string(c.Half) == "bottom" ? "0,32,96,64" : "0,0,48,64";
    const ProgramResult check =
        RunProgram(PYTHON_BINARY, {"-c", kStillHalf, (directory / "BACK").string(), box}, directory.Path());
    ASSERT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(check.Out, c.Want);
  }
}

}  // namespace
