// Picture specifications becoming entries: wildcards, frame ranges, the
// extension filter, name order, repeats and the kinds of files.
#include "driver/input_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "driver/argument_test_support.h"
#include "input/gif_test_files.h"
#include "input/video_clips.h"
#include "input/video_reader.h"
#include "core/job_settings.h"

namespace {

using Names = std::vector<std::string>;

// Turns picture specifications into the entry list and checks which files are picked up, in what
// order, and as what kind. The tests write small files into the fixture's directory, call Read
// with a command line, and look at the first group of the first layer through EntryNames, which
// shows an animation frame as "name:frame". Frame numbers count from 1 in a specification but from
// 0 in an entry, so "ANIM.FLI:5" is expected as "anim.fli:4". Input that must stop the program
// goes through ExpectEndsWith together with its exact message.
class InputListTest : public ArgumentTest {};

TEST_F(InputListTest, SpecificationWithoutExtensionLooksForATarga) {
  WritePictures({"pic.tga", "pic.gif", "frames/f1.tga"});
  // The second path leaves the working directory and comes back in, so it has a directory part to
  // keep. Both are typed in capitals, yet the entries carry the spelling found on disk. The
  // pic.gif beside pic.tga must not be taken for "PIC".
  Read({"PIC", "../" + directory_.Path().filename().string() + "/FRAMES/F1"});
  EXPECT_EQ(EntryNames(), (Names{"pic.tga", "f1.tga"}));
  const ChannelGroup& group = Layers[0].Groups[0];
  EXPECT_EQ(group.EntryList[0].Directory, "");
  EXPECT_EQ(group.EntryList[1].Directory, "../" + directory_.Path().filename().string() + "/frames/");
  EXPECT_EQ(group.EntryList[0].Location, EntryLocation::PlainFile);
  EXPECT_EQ(group.PictureCount, 2u);
}

// An absolute path begins with "/" like a switch: it is a picture
// specification when its directory exists, and "/O" with a path stays the
// output name.
TEST_F(InputListTest, AbsolutePathsAreSpecificationsNotSwitches) {
  WritePictures({"frames/f1.tga", "frames/f2.tga"});
  const std::string absolute = (directory_.Path() / "frames").string() + "/f*.tga";
  // The slash inside "/Oout/planet" must not turn the switch into a path: everything after the O
  // is the output name.
  Read({absolute, "/Oout/planet"});
  EXPECT_EQ(EntryNames(), (Names{"f1.tga", "f2.tga"}));
  EXPECT_EQ(JobSettings.OutputName, "out/planet");
}

TEST_F(InputListTest, EntriesOfOneSpecificationGoInNameOrderAfterEarlierOnes) {
  // The capital in Frame0002.tga tests that order ignores case; by character codes it would come
  // before all the lower-case frames.
  WritePictures({"frame0010.tga", "Frame0002.tga", "frame0100.tga", "frame0001.tga", "b.tga"});
  Read({"b.tga", "fr*"});
  EXPECT_EQ(EntryNames(), (Names{"b.tga", "frame0001.tga", "Frame0002.tga", "frame0010.tga", "frame0100.tga"}));
  Read({"/-", "fr*", "b.tga"});
  EXPECT_EQ(EntryNames(), (Names{"frame0100.tga", "frame0010.tga", "Frame0002.tga", "frame0001.tga", "b.tga"}));
}

TEST_F(InputListTest, OnlyPictureArchiveAndAnimationExtensionsArePickedUp) {
  WritePictures({"a.tga", "b.gif", "c.pcx", "d.lbm", "e.iff", "f.ilb", "g.rle", "h.img", "i.dib", "j.bmp", "k.txt",
                 "l.sig", "n.jpeg"});
  WriteFile("notes.doc", "text");
  WriteFile("m.flx", FlicBytes(1));
  Read({"*.*"});
  // notes.doc is dropped by its extension. The flic shows ":0" even with a single frame, since
  // animation entries always carry a frame number here. The leading letters fix the order, so the
  // list of kinds below lines up with these names.
  EXPECT_EQ(EntryNames(), (Names{"a.tga", "b.gif", "c.pcx", "d.lbm", "e.iff", "f.ilb", "g.rle", "h.img", "i.dib",
                                 "j.bmp", "k.txt", "l.sig", "m.flx:0", "n.jpeg"}));
  std::vector<FileKind> kinds;
  for (const InputEntry& entry : Layers[0].Groups[0].EntryList) kinds.push_back(entry.Kind);
  EXPECT_EQ(kinds, (std::vector<FileKind>{FileKind::Targa, FileKind::Gif, FileKind::Pcx, FileKind::Ilbm,
                                          FileKind::Ilbm, FileKind::Ilbm, FileKind::MindImage, FileKind::Img,
                                          FileKind::Dib, FileKind::Bmp, FileKind::Text, FileKind::Text,
                                          FileKind::Flic, FileKind::Jpeg}));
}

// An unknown extension such as .webp, or none at all, falls back to Targa, so FileKindOf gives an
// answer for any of these names instead of failing.
TEST_F(InputListTest, FileKindFollowsTheExtension) {
  EXPECT_EQ(FileKindOf("x.TGA"), FileKind::Targa);
  EXPECT_EQ(FileKindOf("x.webp"), FileKind::Targa);
  EXPECT_EQ(FileKindOf("x.jpg"), FileKind::Jpeg);
  EXPECT_EQ(FileKindOf("x.JPEG"), FileKind::Jpeg);
  EXPECT_EQ(FileKindOf("x.jfif"), FileKind::Jpeg);
  EXPECT_EQ(FileKindOf("x"), FileKind::Targa);
  EXPECT_EQ(FileKindOf("x.flh"), FileKind::Flic);
  EXPECT_EQ(FileKindOf("x.FLZ"), FileKind::Flic);
  EXPECT_EQ(FileKindOf("x.van"), FileKind::Van);
  EXPECT_EQ(FileKindOf("x.ANI"), FileKind::Ani);
  EXPECT_EQ(FileKindOf("x.sig"), FileKind::Text);
}

// Clip extensions count whole, four letters too; the other kinds keep their
// three letters ("x.flvx" is still a flic, "x.web" still no clip).
TEST_F(InputListTest, ClipsAreKnownByTheirWholeExtension) {
  // Only the last part of a path counts: "dir.mp4/x.APNG" is a clip because of its own extension,
  // while "dir.mp4/x" below has none and falls back to Targa. Likewise the last extension decides
  // for "x.mp4.tga".
  for (const char* name : {"x.mp4", "x.M4V", "x.mov", "x.mkv", "x.webm", "x.AVI", "x.mpg", "x.MPEG", "x.ogv", "x.flv",
                           "x.y4m", "x.apng", "dir.mp4/x.APNG"}) {
    EXPECT_EQ(FileKindOf(name), FileKind::Video) << name;
  }
  EXPECT_EQ(FileKindOf("x.flvx"), FileKind::Flic);
  EXPECT_EQ(FileKindOf("x.web"), FileKind::Targa);
  EXPECT_EQ(FileKindOf("x.webmx"), FileKind::Targa);
  EXPECT_EQ(FileKindOf("x.mp4.tga"), FileKind::Targa);
  EXPECT_EQ(FileKindOf("dir.mp4/x"), FileKind::Targa);
}

TEST_F(InputListTest, AnimationsExpandIntoFramesOrAChosenRange) {
  WriteFile("anim.fli", FlicBytes(7));
  WriteFile("walk.ani", AniBytes(3, 20, 10));
  WriteFile("clip.van", VanBytes(4, 2, 5));
  Read({"ANIM.FLI"});
  EXPECT_EQ(EntryNames(), (Names{"anim.fli:0", "anim.fli:1", "anim.fli:2", "anim.fli:3", "anim.fli:4", "anim.fli:5",
                                 "anim.fli:6"}));
  Read({"ANIM.FLI:5"});
  EXPECT_EQ(EntryNames(), (Names{"anim.fli:4"}));
  // 3,6 includes both ends: frames 2 to 5 counted from 0, four pictures in all.
  Read({"ANIM.FLI:3,6"});
  EXPECT_EQ(EntryNames(), (Names{"anim.fli:2", "anim.fli:3", "anim.fli:4", "anim.fli:5"}));
  EXPECT_EQ(Layers[0].Groups[0].PictureCount, 4u);
  // A range that runs backwards selects nothing; it is neither turned round nor reported.
  Read({"ANIM.FLI:6,3"});
  EXPECT_EQ(EntryNames(), Names{});
  Read({"walk.ani", "clip.van:2"});
  EXPECT_EQ(EntryNames(), (Names{"walk.ani:0", "walk.ani:1", "walk.ani:2", "clip.van:1"}));
  Read({"clip.van"});
  EXPECT_EQ(EntryNames().size(), 5u);
}

// Every clip extension takes a frame range. The library knows a clip by its
// content, so one Matroska clip of 5 frames serves under every name.
TEST_F(InputListTest, ClipsExpandIntoFramesOrAChosenRange) {
  MakeClip(directory_ / "clip.mkv", {"-c:v", "ffv1"}, kTestPattern, "0.2");
  const std::string clip = ReadFileBytes(directory_ / "clip.mkv");
  for (const std::string extension :
       {"mp4", "m4v", "mov", "mkv", "webm", "avi", "mpg", "mpeg", "ogv", "flv", "y4m", "apng"}) {
    SCOPED_TRACE(extension);
    const std::string name = "x." + extension;
    WriteFile(name, clip);
    std::string upper = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Three specifications of the same 5-frame clip: the range gives frames 1 and 2, the single
    // number gives 4, and the bare name gives 0 to 4. That makes eight entries, with repeated
    // frames kept.
    Read({upper + ":2,3", upper + ":5", name});
    EXPECT_EQ(EntryNames(), (Names{name + ":1", name + ":2", name + ":4", name + ":0", name + ":1", name + ":2",
                                   name + ":3", name + ":4"}));
    EXPECT_EQ(Layers[0].Groups[0].EntryList[0].Kind, FileKind::Video);
    ForgetVideoDecoder(readers_.Video);
  }
}

// Images of one pixel each, each delayed by 5/100 s.
std::string AnimatedGif(int images) {
  GifBytes file = GifHeader(2, 2);
  for (int i = 0; i < images; ++i) file = GifConcat({file, GifControl(1, 5), GifImageDescriptor(1, 1), LiteralGifData({1})});
  // 0x3B is the trailer byte that closes a GIF file; it comes once, after the last image.
  file.push_back(0x3B);
  return GifString(file);
}

TEST_F(InputListTest, GifsOfSeveralImagesExpandIntoFrames) {
  WriteFile("anim.gif", AnimatedGif(3));
  WriteFile("still.gif", AnimatedGif(1));
  // These 300 bytes are no GIF at all. The listing still makes one plain entry of them and leaves
  // the complaint to the reader.
  WriteFile("odd.gif", std::string(300, 'x'));
  Read({"ANIM.GIF", "still.gif", "odd.gif"});
  EXPECT_EQ(EntryNames(), (Names{"anim.gif:0", "anim.gif:1", "anim.gif:2", "still.gif", "odd.gif"}));
  const std::vector<InputEntry>& entries = Layers[0].Groups[0].EntryList;
  EXPECT_EQ(entries[0].Kind, FileKind::GifFrame);
  EXPECT_EQ(entries[3].Kind, FileKind::Gif);
  EXPECT_EQ(entries[4].Kind, FileKind::Gif);  // the reader will say what is wrong with it
  // A still GIF accepts ":1" and stays a plain Gif entry without a frame number. Asking for frame
  // 3 of anim.gif a second time lists it a second time.
  Read({"anim.gif:2,3", "STILL.GIF:1", "anim.gif:3"});
  EXPECT_EQ(EntryNames(), (Names{"anim.gif:1", "anim.gif:2", "still.gif", "anim.gif:2"}));
  EXPECT_EQ(Layers[0].Groups[0].EntryList[2].Kind, FileKind::Gif);
}

TEST_F(InputListTest, GifFramePastTheLastEndsTheRun) {
  WriteFile("anim.gif", AnimatedGif(3));
  WriteFile("still.gif", AnimatedGif(1));
  ExpectEndsWith({"anim.gif:2,4"}, ErrorReport("anim.gif has 3 frames; frame 4 asked."));
  // The first number is checked against the frame count before the backward range could count as
  // empty, so 9,1 ends the run with a message about frame 9.
  ExpectEndsWith({"anim.gif:9,1"}, ErrorReport("anim.gif has 3 frames; frame 9 asked."));
  ExpectEndsWith({"still.gif:2"}, ErrorReport("still.gif has 1 frame; frame 2 asked."));
}

TEST_F(InputListTest, AnimationChainsStayTogetherInNameOrder) {
  WriteFile("b.fli", FlicBytes(2));
  WriteFile("a.fli", FlicBytes(2));
  WritePictures({"ab.tga"});
  Read({"*.fli"});
  EXPECT_EQ(EntryNames(), (Names{"a.fli:0", "a.fli:1", "b.fli:0", "b.fli:1"}));
  // "/-" turns round the order of the files, not of the frames inside each one; otherwise every
  // animation would play backwards.
  Read({"/-", "*.fli:1,2"});
  EXPECT_EQ(EntryNames(), (Names{"b.fli:0", "b.fli:1", "a.fli:0", "a.fli:1"}));
}

TEST_F(InputListTest, BrokenAnimationHeadersGiveNoFramesOrAnEmptyFile) {
  // A header that claims no frames is no error: the file just adds no entries, whatever bytes
  // follow it.
  WriteFile("flat.van", VanBytes(0, 0, 0) + std::string(500, '\0'));
  WriteFile("zero.fli", FlicBytes(0));
  Read({"flat.van", "zero.fli"});
  EXPECT_EQ(EntryNames(), Names{});
  // 20 bytes are fewer than a flic header takes, so the frame count cannot be trusted and the run
  // ends. A file of no bytes gets a message of its own.
  WriteFile("tiny.fli", std::string(20, '\0'));
  ExpectEndsWith({"tiny.fli"}, ErrorReport("tiny.fli ends early: File truncated?"));
  WriteFile("none.fli", "");
  ExpectEndsWith({"none.fli"}, ErrorReport("none.fli is empty."));
}

TEST_F(InputListTest, RepeatsFollowAPictureOnly) {
  WritePictures({"a.tga", "b.tga"});
  // The first /REP3 has no picture before it and is ignored. /REP2 adds two repeats of a.tga, and
  // counts of -1 and 0 add nothing after b.tga. Repeats count as pictures, so the total is 1 + 2 +
  // 1 = 4.
  Read({"/REP3", "a.tga", "/REP2", "b.tga", "/REP-1", "/REP0"});
  EXPECT_EQ(EntryNames(), (Names{"a.tga", "(repeat)", "(repeat)", "b.tga"}));
  EXPECT_EQ(Layers[0].Groups[0].PictureCount, 4u);
}

}  // namespace
