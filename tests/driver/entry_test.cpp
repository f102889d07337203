// Whole-program runs of qor: the banner, the help screen and the pre-scan of
// "/Q" and "/M".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/entry.h"
#include "core/job_settings.h"
#include "support/run_program.h"

namespace {

// Checks the finished program from outside and its early argument scan from inside. The run tests
// start the qor binary in an empty temporary directory and compare its output, error text, exit
// code and leftover files with the banner and help texts held here. The pre-scan test calls
// PreScanArguments directly and reads the result from the global JobSettings, which therefore has
// to be put back to its defaults around every case. Both texts are compared byte for byte, so a
// change of wording or spacing in the program has to be made here too.
const std::string kBanner =
    "QOR (Velmo's .TGA Animator)                              Rel 2.1.0  (04/23/94)\n"
    "Copyright (c) the QOR developers. Provided without warranty.\n";

// Off a terminal the nine pages follow one another without prompts: each
// starts with an empty line and each but the last ends with one.
const std::string kHelpPages = R"HELP(
Syntax: QOR (filenames) (options)

Input files can be TGA/GIF/BMP/DIB/PCX/VAN/ANI/IFF/LBM/ILB/RLE/IMG or a
LZH/ZIP/ARJ archive containing such pictures. To specify a particular picture
in an archive: "ARCHIVE.ZIP:PICTURE.TGA".  To specify particular frames
in an animation: "ANIM.FLI:first[,last]".

(Filename options)
  /O(name)      Specify output filename
  /FO[#[,#]]    Always save to the original filename

(Output format options)
  By default, QOR will create a flic (.FLI/.FLC/.FLH/.FLT) animation file,
  Specify a different format with one of these switches:

  /FT (.TGA)    /FB (.BMP)    /FM (.MAP palette)    /FR (MindImage .RLE)
  /FG (.GIF)    /FD (.DIB)    /FC (.COL palette)    /FI (grayscale .TIF)
  /FP (.PCX)                                        /FV (.VAN animation)


(Output resolution options)
  By default, QOR will create output files with the same dimensions as
  as the input pictures.  When creating an animation, it will use the
  dimensions of the first input picture.

  This is sometimes undesirable, as when you've got multiple pictures
  of different sizes, or when you're compositing pictures.

  So, you can override this with one of these switches:

  /R#    specify output resolution:
            (1) 320x200   (4) 320x480   (7) 640x400   (10) 1024x768
            (2) 320x240   (5) 360x480   (8) 800x600   (12) 1280x1024
            (3) 320x400   (6) 640x480

  /R#,#  specify resolution exactly


(Misc. output options)
  /B##   bits per pixel.  Legal values and *defaults*:
           TGA: 8 16 *24* 32     flics: *8*/16/24
           PCX: *8* 24           all others: 8
           BMP/DIB: 8 *24*

(Flic output options)
  /FLX   build a Tempra .FLX file instead of default .FLH (16-bit only)
  /FLC   build .FLC even when the size is 320x200 (8-bit only)
  /P     ping-pong
  /Snnn  specify display speed of animation; default=0
  /TO#   color tolerance
  /TX#   full frame once every # frames

(.GIF output options)
  /IG    interlace .GIF files

(.TGA output options)
  /NC    don't compress .TGA files
  /BU    save .TGA files bottom-up instead of top-down


(Frame averaging options)
   /A[#|A]  average # or all pictures per output frame
   /T[#]    trail # pictures per output frame
   /X[#]    insert # averaged frames between every 2 regular frames
   /WF      weight of first frame (default=1)
   /WI      weight increment (default=0)

(Composition options)
   /L             used to separate image layers
   /CH[R,G,B,A]   insert following picture[s] into specified channel
   /CK#,#,#       chroma-key... make an RGB value turn transparent
   /CI#,#,#       inverse chroma-key
   /CT#           chroma-key tolerance
   /CC#,#,#,#     chroma-key color... specify an RGBa value to replace
                  chroma-keyed pixels with (default=0,0,0,0)
   /ALPHA, /RED,  make a grayscale image from a picture's alpha channel,
   /GREEN, /BLUE  or from one of the color channels.


(Palette options for colormapped output)
   /G           use 64-level greyscale instead of a palette
   /G32         use 32-level greyscale insted of a palette
   /332         use 3/3/2 palette
   /Upalname    use existing .MAP or .COL file for palette
   /M#          max colors
   /NM          don't remap colormapped input
   /PO          force optimal palette for .GIF output
   /C[#]        palette-sCan only 1 frame per # picture files

(Dithering options)
   /DF          dither with Floyd-Steinberg filter
   /DS          dither with Sierra Lite filter
   /DO[#]       ordered dither; digit represents dither strength
   /DR[#]       random noise dither


(Other options that I don't know how to classify)
   /K[#]          use only 1 frame per # picture files
   /I[#]          process a total of # picture files
   /GA#           gamma-correction (try a value between 1.0 and 3.0)
   /INV[R,G,B,A]  invert colors or individual color channel


(Geometrical transformation options)
   /CL#,#[,#,#]   clip from top-left
   /CLP#,#[,#,#]  clip from top-left (after scaling)
   /LOC#,#[,#]    specify where to place image (default is 0,0)
                  The final number specifies time
   /LT            Make /LOC base vertical coords from the top edge
                  instead of the center.
   /LB            Make /LOC base vertical coords from the bottom edge.
   /LL            Make /LOC base horizontal coords from the left edge
                  instead of the center
   /LR            Make /LOC base horizontal coords from the right edge
   /ROT#[,#]      rotation... first number represents angle, second
                  is for time
   /SC[#,#]       rescale pictures to screen res. or specified size
   /SCF[#,#]      fast, but dumb, rescale

See "QOR.DOC" for examples.


(More input)
  Input files can also be .PNG (any color type and depth), .JPG/.JPEG/
  .JFIF (turned upright by their Exif orientation), 1- to 32-bit .BMP/.DIB
  (RLE and color masks too), .TXT/.SIG (the first line, drawn in a font),
  and members of LZH, ZIP and ARJ archives ("PICS.ARJ:*.TGA").
  A .GIF gives its whole screen, with alpha where it is transparent; one
  opaque image that fills its screen stays colormapped (see /NM).
  Animated .GIFs and video clips (.MP4 .M4V .MOV .MKV .WEBM .AVI .MPG .MPEG
  .OGV .FLV .Y4M .APNG) give one picture per frame: "CLIP.MP4:first[,last]".
  Without /S, the frame time of an animated .GIF or clip given first is kept.
  "QOR CLIP.MP4 /R1 /SC /DF" makes an FLI of a clip; with /FA, an animated GIF.

(More options)
  /Q            quiet: no banner, progress or times; errors still shown
  /REP#         show the picture before it # more times
  /TF[2]        font of .TXT/.SIG pictures: small, or 2 for the large one
  /TC#,#,#[,#]  ink of .TXT/.SIG pictures: red, green, blue[, alpha]


(PNG and animated GIF output)
  /FN    save each frame as a .PNG file, compressed at zlib level 6
         /B: 8 (palette) 16 *24* (RGB) 32 (RGB + alpha)
  /FA    save the run as one looping animated GIF, ANIM.GIF or /O name;
         8-bit, each frame shown for /S to 1/100 sec; /HQ /DF by default;
         what a frame leaves as it was is transparent and keeps still
  /PF    with /FA, a palette per frame, kept close to the frame before's
  /LY[#] lossy GIF coding (/FA, /FG): a pixel may take a near color that
         codes shorter, # 0-200 (*0*: exact; /LY alone 80); others ignore it
  /ST    flics keep still where the pictures do, too: unchanged pixels
         keep their colors whatever the dither, so deltas stay small

(Palette and dither)
  /HQ    refine the scanned palette to fit the pictures' colors closely
         and map every pixel to its nearest color: slower, truer colors
  /HQ0   the scanned palette as it is (the default but for /FA)
  /DN    no dither (the default but for /FA)

The manual: "make install" installs /usr/local/share/doc/qor/QOR.DOC
(PREFIX/share/doc/qor/QOR.DOC when given another PREFIX).
)HELP";

// The raw string opens with a line break, so kHelpPages starts with the empty line that separates
// the first page from the banner. The last page ends right after its closing sentence, with no
// empty line behind it.
TEST(QorEntryTest, NoArgumentsShowsBannerAndTheNineHelpPages) {
  TempDir dir;
  ProgramResult result = RunProgram(QOR_BINARY, {}, dir.Path());
  // Equality of the whole text, not a search, also catches a page printed twice, pages out of
  // order, or a prompt that slipped in although the output is captured.
  EXPECT_EQ(result.Out, kBanner + kHelpPages);
  EXPECT_EQ(result.Err, "");
  // A run without arguments counts as a request for help, not as a usage error, so it must report
  // success and leave the error stream empty.
  EXPECT_EQ(result.ExitCode, 0);
  // Help is all the run does: nothing is left in the directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// One command line and the complete standard output it must give. The error text and exit code are
// not part of the record because they are the same for each case: nothing and 0.
struct InfoCase {
  std::vector<std::string> Arguments;
  std::string Out;
};

// Asking for help or the version looks for no picture and writes no file.
TEST(QorEntryTest, HelpAndVersionRequestsAnswerAndEnd) {
  const std::string version = BannerTitleLine() + "\n";
  // The first request on the line decides: "--version --help" gives the version, while "--help
  // --version" gives the help. Letter case does not matter. "/Q" takes the banner off the help
  // pages but does not silence the version, which is the answer itself. PIC.TGA does not exist in
  // the directory, so an attempt to open it before answering would show up as an error.
  const InfoCase cases[] = {
      {{"--help"}, kBanner + kHelpPages},
      {{"-h"}, kBanner + kHelpPages},
      {{"/?"}, kBanner + kHelpPages},
      {{"PIC.TGA", "--HELP"}, kBanner + kHelpPages},
      {{"/Q", "-H"}, kHelpPages},
      {{"--version"}, version},
      {{"/Q", "--version", "--help"}, version},
      {{"PIC.TGA", "--help", "--version"}, kBanner + kHelpPages},
  };
  for (const InfoCase& c : cases) {
    // The joined arguments go into the failure message; without them a failed check in this loop
    // would not tell which case it belongs to.
    std::string trace;
    for (const std::string& argument : c.Arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    // A fresh directory for each case lets the emptiness check at the end speak for this run
    // alone.
    TempDir dir;
    ProgramResult result = RunProgram(QOR_BINARY, c.Arguments, dir.Path());
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

// The release text is 21 characters long: 9 for "Rel 2.1.0", 2 spaces and 10 for the date in
// brackets. In a line of 78 it therefore starts in column 58, and a longer version number has to
// take its room from the padding before it, or the line grows and this test fails.
TEST(QorEntryTest, BannerLineEndsTheReleaseInColumn78) {
  std::string line = BannerTitleLine();
  EXPECT_EQ(line.size(), 78u);
  EXPECT_EQ(line.substr(line.size() - 21), "Rel 2.1.0  (04/23/94)");
}

// Banner tells whether the title is expected. The exit code is left out on purpose: the named
// picture is not there, and how the job ends is no concern of this test.
struct QuietCase {
  std::vector<std::string> Arguments;
  bool Banner;
};

// Whatever the job makes of the picture argument, only the quiet switch
// decides whether the banner appears.
TEST(QorEntryTest, QuietSwitchInAnyCaseSuppressesTheBanner) {
  // "/QUIET" works like "/Q", so letters after the Q do not matter; the pre-scan test below shows
  // the same with "/QX". The switch may also follow the picture, which means the arguments are
  // scanned to the end before the banner is printed.
  const QuietCase cases[] = {
      {{"/Q", "PIC.TGA"}, false},
      {{"PIC.TGA", "/q"}, false},
      {{"/QUIET", "PIC.TGA"}, false},
      {{"PIC.TGA"}, true},
      {{"-Q", "PIC.TGA"}, true},  // the pre-scan knows only the "/" form
  };
  for (const QuietCase& c : cases) {
    TempDir dir;
    ProgramResult result = RunProgram(QOR_BINARY, c.Arguments, dir.Path());
    // Both streams are searched together, so a banner that had merely moved to the error stream
    // would still be found in the quiet cases.
    std::string all = result.Out + result.Err;
    EXPECT_EQ(all.find("QOR (Velmo's .TGA Animator)") != std::string::npos, c.Banner)
        << c.Arguments[0] << " " << c.Arguments.back() << "\n" << all;
    if (c.Banner) {
      EXPECT_EQ(result.Out.substr(0, kBanner.size()), kBanner);
    }
  }
}

// The settings expected after the scan. MaxColors is 16 bits wide and signed, which is why the
// table can hold both -5 and a number that has been cut down to its low bits.
struct PreScanCase {
  std::vector<std::string> Arguments;
  int16_t MaxColors;
  bool Quiet;
};

TEST(PreScanTest, ReadsMaxColorsAndQuietFromTheSlashForm) {
  // Worked numbers: 70000 - 65536 = 4464 is what the low 16 bits keep. In the long case 29 zeros
  // and "12" make 31 characters; only the first 30 count, so the final 2 is lost and the value is
  // 1. A bare "/M" leaves the default of 256, whereas "/MX" stores 0, so a missing number and an
  // unreadable one are different cases.
  const PreScanCase cases[] = {
      {{"/M200"}, 200, false},
      {{"/m16", "/q"}, 16, true},
      {{"/M"}, 256, false},                      // bare: unchanged
      {{"/MX"}, 0, false},                       // no number: 0, silently
      {{"/M12X"}, 0, false},                     // trailing text spoils it
      {{"/M 64"}, 64, false},                    // leading spaces are skipped
      {{"/M$FF"}, 255, false},                   // hexadecimal
      {{"/M-5"}, -5, false},
      {{"/M70000"}, 4464, false},                // low 16 bits
      {{"/M" + std::string(29, '0') + "12"}, 1, false},  // 30 characters count
      {{"-M100", "-Q"}, 256, false},             // "-" form is not pre-scanned
      {{"/M100", "PIC.TGA", "/M50"}, 50, false}, // the last one wins
      {{"/QX", "ANIM.FLC"}, 256, true},
  };
  for (const PreScanCase& c : cases) {
    // The scan leaves alone whatever its arguments do not mention. Without this reset the bare
    // "/M" case would find the 16 and the quiet flag of the case before it instead of 256 and
    // false.
    JobSettings = JobSettingsRecord{};
    PreScanArguments(c.Arguments);
    EXPECT_EQ(JobSettings.MaxColors, c.MaxColors) << c.Arguments[0];
    EXPECT_EQ(JobSettings.Quiet, c.Quiet) << c.Arguments[0];
  }
  // JobSettings outlives the test, so the last case's quiet flag would otherwise reach tests that
  // run later in the same process.
  JobSettings = JobSettingsRecord{};
}

}  // namespace
