// The banner and the paged help screen.
#include <string>
#include <string_view>

#include "driver/entry.h"
#include "platform/console.h"

namespace {

// Prints a two-row banner and nine pages of option text held as constant string arrays. Each array
// is wrapped in a pointer-and-count record, and one table of these records fixes the display
// order, so the printing loop needs no knowledge of a page's length. On an interactive console the
// loop stops after a page, waits for a key, then clears the screen and draws the banner again
// above the next page. Elsewhere the pages run on in one stream without prompts. The loop draws no
// banner above the first page, so one has to be shown beforehand if it is wanted there.
constexpr std::string_view kTitle = "QOR (Velmo's .TGA Animator)";
constexpr std::string_view kRelease = "Rel 2.1.0  (04/23/94)";
// Counted from 1: the 21 characters of kRelease fill columns 58 to 78. The release text must not
// be longer than this value, because the start position is found by an unsigned subtraction.
constexpr size_t kReleaseEndColumn = 78;  // the release text ends in this column
// Second and last banner row. Another row here would take one from the help pages, whose longest
// ones have none to spare on a 25-row screen.
constexpr std::string_view kRightsNotice = "Copyright (c) the QOR developers. Provided without warranty.";
constexpr std::string_view kContinuePrompt = "press any key to continue";

// Each page fits the screen under the banner when it is shown on its own.
constexpr std::string_view kHelpPage1[] = {
    "Syntax: QOR (filenames) (options)",
    "",
    "Input files can be TGA/GIF/BMP/DIB/PCX/VAN/ANI/IFF/LBM/ILB/RLE/IMG or a",
    "LZH/ZIP/ARJ archive containing such pictures. To specify a particular picture",
    "in an archive: \"ARCHIVE.ZIP:PICTURE.TGA\".  To specify particular frames",
    "in an animation: \"ANIM.FLI:first[,last]\".",
    "",
    "(Filename options)",
    "  /O(name)      Specify output filename",
    "  /FO[#[,#]]    Always save to the original filename",
    "",
    "(Output format options)",
    "  By default, QOR will create a flic (.FLI/.FLC/.FLH/.FLT) animation file,",
    "  Specify a different format with one of these switches:",
    "",
    "  /FT (.TGA)    /FB (.BMP)    /FM (.MAP palette)    /FR (MindImage .RLE)",
    "  /FG (.GIF)    /FD (.DIB)    /FC (.COL palette)    /FI (grayscale .TIF)",
    "  /FP (.PCX)                                        /FV (.VAN animation)",
};
// Takes 21 rows when paged: 2 of banner, an empty one, these 16, another empty one and the prompt.
// That leaves room for four more lines on a 25-row screen.
constexpr std::string_view kHelpPage2[] = {
    "(Output resolution options)",
    "  By default, QOR will create output files with the same dimensions as",
    "  as the input pictures.  When creating an animation, it will use the",
    "  dimensions of the first input picture.",
    "",
    "  This is sometimes undesirable, as when you've got multiple pictures",
    "  of different sizes, or when you're compositing pictures.",
    "",
    "  So, you can override this with one of these switches:",
    "",
    "  /R#    specify output resolution:",
    "            (1) 320x200   (4) 320x480   (7) 640x400   (10) 1024x768",
    "            (2) 320x240   (5) 360x480   (8) 800x600   (12) 1280x1024",
    "            (3) 320x400   (6) 640x480",
    "",
    "  /R#,#  specify resolution exactly",
};
// One of the two longest pages, with 20 lines. Banner, empty rows and prompt add 5, which makes
// exactly 25 rows, so a line added here has to be paid for by removing one or by moving a section
// to another page.
constexpr std::string_view kHelpPage3[] = {
    "(Misc. output options)",
    "  /B##   bits per pixel.  Legal values and *defaults*:",
    "           TGA: 8 16 *24* 32     flics: *8*/16/24",
    "           PCX: *8* 24           all others: 8",
    "           BMP/DIB: 8 *24*",
    "",
    "(Flic output options)",
    "  /FLX   build a Tempra .FLX file instead of default .FLH (16-bit only)",
    "  /FLC   build .FLC even when the size is 320x200 (8-bit only)",
    "  /P     ping-pong",
    "  /Snnn  specify display speed of animation; default=0",
    "  /TO#   color tolerance",
    "  /TX#   full frame once every # frames",
    "",
    "(.GIF output options)",
    "  /IG    interlace .GIF files",
    "",
    "(.TGA output options)",
    "  /NC    don't compress .TGA files",
    "  /BU    save .TGA files bottom-up instead of top-down",
};
constexpr std::string_view kHelpPage4[] = {
    "(Frame averaging options)",
    "   /A[#|A]  average # or all pictures per output frame",
    "   /T[#]    trail # pictures per output frame",
    "   /X[#]    insert # averaged frames between every 2 regular frames",
    "   /WF      weight of first frame (default=1)",
    "   /WI      weight increment (default=0)",
    "",
    "(Composition options)",
    "   /L             used to separate image layers",
    "   /CH[R,G,B,A]   insert following picture[s] into specified channel",
    "   /CK#,#,#       chroma-key... make an RGB value turn transparent",
    "   /CI#,#,#       inverse chroma-key",
    "   /CT#           chroma-key tolerance",
    "   /CC#,#,#,#     chroma-key color... specify an RGBa value to replace",
    "                  chroma-keyed pixels with (default=0,0,0,0)",
    "   /ALPHA, /RED,  make a grayscale image from a picture's alpha channel,",
    "   /GREEN, /BLUE  or from one of the color channels.",
};
// A section can move between pages freely, since nothing refers to a page by its number. Only the
// length of the page that receives it matters.
constexpr std::string_view kHelpPage5[] = {
    "(Palette options for colormapped output)",
    "   /G           use 64-level greyscale instead of a palette",
    "   /G32         use 32-level greyscale insted of a palette",
    "   /332         use 3/3/2 palette",
    "   /Upalname    use existing .MAP or .COL file for palette",
    "   /M#          max colors",
    "   /NM          don't remap colormapped input",
    "   /PO          force optimal palette for .GIF output",
    "   /C[#]        palette-sCan only 1 frame per # picture files",
    "",
    "(Dithering options)",
    "   /DF          dither with Floyd-Steinberg filter",
    "   /DS          dither with Sierra Lite filter",
    "   /DO[#]       ordered dither; digit represents dither strength",
    "   /DR[#]       random noise dither",
};
constexpr std::string_view kHelpPage6[] = {
    "(Other options that I don't know how to classify)",
    "   /K[#]          use only 1 frame per # picture files",
    "   /I[#]          process a total of # picture files",
    "   /GA#           gamma-correction (try a value between 1.0 and 3.0)",
    "   /INV[R,G,B,A]  invert colors or individual color channel",
};
constexpr std::string_view kHelpPage7[] = {
    "(Geometrical transformation options)",
    "   /CL#,#[,#,#]   clip from top-left",
    "   /CLP#,#[,#,#]  clip from top-left (after scaling)",
    "   /LOC#,#[,#]    specify where to place image (default is 0,0)",
    "                  The final number specifies time",
    "   /LT            Make /LOC base vertical coords from the top edge",
    "                  instead of the center.",
    "   /LB            Make /LOC base vertical coords from the bottom edge.",
    "   /LL            Make /LOC base horizontal coords from the left edge",
    "                  instead of the center",
    "   /LR            Make /LOC base horizontal coords from the right edge",
    "   /ROT#[,#]      rotation... first number represents angle, second",
    "                  is for time",
    "   /SC[#,#]       rescale pictures to screen res. or specified size",
    "   /SCF[#,#]      fast, but dumb, rescale",
    "",
    "See \"QOR.DOC\" for examples.",
};
constexpr std::string_view kHelpPage8[] = {
    "(More input)",
    "  Input files can also be .PNG (any color type and depth), .JPG/.JPEG/",
    "  .JFIF (turned upright by their Exif orientation), 1- to 32-bit .BMP/.DIB",
    "  (RLE and color masks too), .TXT/.SIG (the first line, drawn in a font),",
    "  and members of LZH, ZIP and ARJ archives (\"PICS.ARJ:*.TGA\").",
    "  A .GIF gives its whole screen, with alpha where it is transparent; one",
    "  opaque image that fills its screen stays colormapped (see /NM).",
    "  Animated .GIFs and video clips (.MP4 .M4V .MOV .MKV .WEBM .AVI .MPG .MPEG",
    "  .OGV .FLV .Y4M .APNG) give one picture per frame: \"CLIP.MP4:first[,last]\".",
    "  Without /S, the frame time of an animated .GIF or clip given first is kept.",
    "  \"QOR CLIP.MP4 /R1 /SC /DF\" makes an FLI of a clip; with /FA, an animated GIF.",
    "",
    "(More options)",
    "  /Q            quiet: no banner, progress or times; errors still shown",
    "  /REP#         show the picture before it # more times",
    "  /TF[2]        font of .TXT/.SIG pictures: small, or 2 for the large one",
    "  /TC#,#,#[,#]  ink of .TXT/.SIG pictures: red, green, blue[, alpha]",
};
// Also 20 lines, but as the last page it gets no closing empty line and no prompt, and so ends at
// row 23. If a page is ever added after it, it gains both and fills 25 rows exactly. The asterisks
// mark default values, as the third page explains.
constexpr std::string_view kHelpPage9[] = {
    "(PNG and animated GIF output)",
    "  /FN    save each frame as a .PNG file, compressed at zlib level 6",
    "         /B: 8 (palette) 16 *24* (RGB) 32 (RGB + alpha)",
    "  /FA    save the run as one looping animated GIF, ANIM.GIF or /O name;",
    "         8-bit, each frame shown for /S to 1/100 sec; /HQ /DF by default;",
    "         what a frame leaves as it was is transparent and keeps still",
    "  /PF    with /FA, a palette per frame, kept close to the frame before's",
    "  /LY[#] lossy GIF coding (/FA, /FG): a pixel may take a near color that",
    "         codes shorter, # 0-200 (*0*: exact; /LY alone 80); others ignore it",
    "  /ST    flics keep still where the pictures do, too: unchanged pixels",
    "         keep their colors whatever the dither, so deltas stay small",
    "",
    "(Palette and dither)",
    "  /HQ    refine the scanned palette to fit the pictures' colors closely",
    "         and map every pixel to its nearest color: slower, truer colors",
    "  /HQ0   the scanned palette as it is (the default but for /FA)",
    "  /DN    no dither (the default but for /FA)",
    "",
    "The manual: \"make install\" installs /usr/local/share/doc/qor/QOR.DOC",
    "(PREFIX/share/doc/qor/QOR.DOC when given another PREFIX).",
};

// A view of one page that owns nothing. The arrays differ in length and therefore in type, so a
// pointer and a count are what lets them share one table. The pointers stay valid because the
// arrays have static storage.
struct HelpPage {
  const std::string_view* Lines;
  size_t Count;
};

// Taking the array by reference keeps its length in the type, and N is deduced from it: 18 for the
// first page, 5 for the sixth. The count thus follows when lines are added or removed.
template <size_t N>
constexpr HelpPage Page(const std::string_view (&lines)[N]) {
  return {lines, N};
}

// Display order. A new page array is not shown until it is listed here; the page count is then
// derived from the table.
constexpr HelpPage kHelpPages[] = {Page(kHelpPage1), Page(kHelpPage2), Page(kHelpPage3), Page(kHelpPage4),
                                   Page(kHelpPage5), Page(kHelpPage6), Page(kHelpPage7), Page(kHelpPage8),
                                   Page(kHelpPage9)};
constexpr size_t kHelpPageCount = sizeof kHelpPages / sizeof kHelpPages[0];

}  // namespace

// Pads the title with spaces so that the release text ends in its fixed column. The title has 27
// characters and the release text starts after 78 - 21 = 57, so 30 spaces go between them and the
// line is 78 long.
std::string BannerTitleLine() {
  std::string line(kTitle);
  size_t releaseStart = kReleaseEndColumn - kRelease.size();
  // The comparison keeps the unsigned difference from wrapping when the title is longer than 57
  // characters. The release text then follows the title directly and ends further right.
  if (line.size() < releaseStart) line.append(releaseStart - line.size(), ' ');
  line += kRelease;
  return line;
}

// Clearing comes first so that the title lands on the top row, which the row budget of the help
// pages counts on.
void ShowBanner() {
  ConsoleClearScreen();
  ConsoleWriteLine(BannerTitleLine());
  ConsoleWriteLine(kRightsNotice);
}

// Every page starts with an empty line and all but the last end with one.
// Only an interactive console pages: elsewhere nobody could press the key.
void ShowHelp() {
  // Asked once, so the whole help is either paged or streamed.
  bool paging = ConsoleIsInteractive();
  for (size_t page = 0; page < kHelpPageCount; ++page) {
    ConsoleWriteLine();
    for (size_t line = 0; line < kHelpPages[page].Count; ++line) ConsoleWriteLine(kHelpPages[page].Lines[line]);
    // Leaves before the closing empty line and the prompt, so the last page stays on the screen
    // and the function returns without waiting for a key.
    if (page + 1 == kHelpPageCount) break;
    // When the output is not paged, this line and the one that opens the next page leave two empty
    // lines between pages.
    ConsoleWriteLine();
    if (paging) {
      // Written without a line end: on a full page the prompt sits on row 25, and a line end there
      // would scroll the title off a 25-row screen.
      ConsoleWrite(kContinuePrompt);
      // The key's value is not used, so no key skips the remaining pages here.
      ConsoleReadKey();
      // Clears the finished page together with its prompt, so the next page again starts right
      // under the banner.
      ShowBanner();
    }
  }
}
