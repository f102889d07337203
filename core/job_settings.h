// The one process-wide settings record of a run. The option reader fills it
// from the arguments and settles it after the last one; from then on only the
// palette preparation and the output size settlement change it.
#pragma once

#include <array>
#include <cstdint>
#include <string>


// How the output palette is made, settled against the output format and
// depth once every option has been read.
enum class PaletteKindCode : uint8_t {
  TrueColour = 0,         // no palette: 15-bit or 24-bit pixels are packed
  Optimal = 1,            // octree over the frames of the whole run
  FromFile = 2,           // "/U": the colours of a MAP or COL file
  Grey = 3,               // the grey switches, MindImage RLE output
  Fixed332 = 4,           // "/332"
  OptimalPerPicture = 5,  // an octree per still picture
};

// What the run writes.
enum class OutputFormatCode : uint8_t {
  Col = 0,   // "/FC" COL palette file
  Flic = 1,  // default, "/FF"
  Van = 3,   // "/FV"
  Map = 4,   // "/FM" MAP palette file
  Gif = 5,   // "/FG", one per frame
  Pcx = 6,   // "/FP"
  Rle = 7,   // "/FR" MindImage RLE
  Tga = 8,   // "/FT"
  Dib = 9,   // "/FD"
  Bmp = 10,  // "/FB"
  Tiff = 11, // "/FI" greyscale TIFF
  Png = 12,  // "/FN"
  AnimatedGif = 13,  // "/FA", one file for the run
};

enum class DitherKindCode : uint8_t {
  FloydSteinberg = 0,
  SierraLite = 1,
  Ordered = 2,
  RandomNoise = 3,
  NoDither = 4,
};

struct JobSettingsRecord {
  bool Quiet = false;        // "/Q": no banner, labels, percentages or timing texts
  int16_t MaxColors = 256;   // "/M"

  OutputFormatCode OutputFormat = OutputFormatCode::Flic;
  std::string OutputName;              // "/O", as typed (the writers upper-case its file part)
  std::string ResolutionText = "0";    // "/R"; "0" takes the size of the first picture
  int16_t OutputWidth = 0;             // settled after the arguments
  int16_t OutputHeight = 0;
  uint16_t BytesPerPixel = 0;          // "/B"; 0 until given or settled
  uint32_t RawFrameSize = 0;           // OutputWidth x OutputHeight x BytesPerPixel
  bool FlxOutput = false;              // "/FLX"
  bool FlcOutput = false;              // "/FLC"
  uint16_t Speed = 0;                  // "/S"
  bool SpeedGiven = false;             // "/S" with a value: no speed is taken from the pictures
  uint32_t ColourTolerance = 0;        // "/TO": the square of the number
  int32_t FullFrameInterval = 0;       // "/TX"
  bool InterlaceGif = false;           // "/IG"
  bool StableFrames = false;           // "/ST"; settled on for an animated GIF
  uint16_t LossyLevel = 0;             // "/LY": lossy LZW in GIF output, 0 to 200; 0 exact
  bool CompressTga = true;             // "/NC" clears it
  bool BottomUpTga = false;            // "/BU"
  std::array<uint8_t, 4> BackgroundColour{0, 0, 0, 0};  // "/BC": blue, green, red, alpha
  float FrameStep = 1.0f;              // "/K"; "/I" replaces it per group
  int16_t PictureLimit = -1;           // "/I"; -1 none
  uint16_t ScanStep = 1;               // "/C": palette scan of every n-th frame
  bool SortAscending = true;           // "/+", "/-"
  bool KeepSourceName = false;         // "/FO"
  uint16_t SourceNameLayer = 1;        // "/FO": 1-based while reading, 0-based after
  uint16_t SourceNameGroup = 1;

  PaletteKindCode PaletteKind = PaletteKindCode::Optimal;
  int16_t GreyLevels = 0;              // "/G128" ... "/G2"; "/G" gives -1, settled later
  uint8_t GreyShift = 0;               // 8 - log2(GreyLevels)
  bool RemapColourMapped = true;       // "/NM" clears it
  bool SharedPaletteForStills = false; // "/PO"
  DitherKindCode DitherKind = DitherKindCode::NoDither;
  bool DitherGiven = false;            // any dither switch, "/DN" too
  bool PalettePerFrame = false;        // "/PF": an animated GIF's frames get palettes of their own
  bool PlainPaletteAsked = false;      // "/HQ0": no refined palette, not even for an animated GIF
  bool RefinedPalette = false;         // "/HQ": the scan gathers the colours and the palette is refined
  int16_t OrderedStrength = -1;        // "/DO" right shift 3 to 9; -1 until settled
  uint16_t NoiseAmplitude = 8;         // "/DR"
  uint32_t NoiseSpan = 16;             // twice NoiseAmplitude, the range of one draw
  uint32_t NoiseSeed = 0;              // taken from the clock once the arguments are read

  uint16_t OutputFrameCount = 0;       // the largest frame count of all layers
  uint16_t CurrentLayer = 0;           // "/L" while reading; the layer being composed later
};

extern JobSettingsRecord JobSettings;

// Every field but Quiet and MaxColors (set by the pre-scan) back to its default.
void ResetJobSettings();
