// Layers, their channel groups and each group's list of input pictures: the
// records the argument reader fills and every stage of a frame reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/frame_source.h"
#include "core/picture_buffer.h"

// How an input picture is read, from the extension of its name.
enum class FileKind : uint8_t {
  Targa = 0,      // "TGA" and every extension not listed
  Gif = 1,
  Pcx = 3,
  Ilbm = 4,       // "LBM", "IFF", "ILB"
  MindImage = 5,  // "RLE"
  Img = 6,
  Dib = 7,
  Bmp = 8,
  Flic = 9,       // any extension beginning with "FL"
  Van = 10,
  Ani = 11,
  Text = 12,      // "TXT", "SIG"
  Repeat = 13,    // made only by "/REP": the previous picture again
  Png = 14,
  Jpeg = 15,      // "JPG", "JPE" (.JPEG), "JFI" (.JFIF)
  GifFrame = 16,  // made only by the input list: a frame of a GIF of more than one image
  Video = 17,     // a frame of a video clip ("MP4", "MKV", "WEBM" ... matched whole)
};

enum class EntryLocation : uint8_t {
  LzhMember = 0,
  ZipMember = 1,
  PlainFile = 2,
  ArjMember = 3,
};

// One picture source.
struct InputEntry {
  std::string Directory;    // as typed, ending in "/" when not empty
  std::string FileName;     // the file found on disk (the archive for a member)
  EntryLocation Location = EntryLocation::PlainFile;
  FileKind Kind = FileKind::Targa;
  std::string MemberName;   // archive members only: the bare name
  uint32_t MemberPosition = 0;  // archive members only: index in archive order
  uint32_t Frame = 0;       // 0-based frame inside an animation
};

struct PlacementKey {
  float X = 0.0f;     // percent
  float Y = 0.0f;
  float Time = 0.0f;  // percent of the animation
};

struct RotationKey {
  float Angle = 0.0f;
  float Time = 0.0f;
};

enum class ChannelCode : uint8_t { All = 0, Red = 1, Green = 2, Blue = 3, Alpha = 4 };

struct ChannelGroup {
  ChannelCode Channel = ChannelCode::All;
  uint32_t PictureCount = 0;     // entries; after scheduling, the number kept
  uint32_t GroupFrames = 0;      // output frames the group yields
  uint8_t TextFont = 0;          // TXT/SIG pictures: 0 small, 1 large
  std::array<uint8_t, 4> TextColour{0, 0, 0, 255};  // blue, green, red, alpha
  float FirstWeight = 1.0f;
  float WeightIncrement = 0.0f;
  PictureBuffer GroupPicture;
  std::vector<InputEntry> Entries;      // the kept entries, in order
  std::vector<InputEntry> PendingList;  // entries of the picture specification being added
  std::vector<InputEntry> EntryList;    // every entry while the arguments are read
  std::string CurrentName;              // display name of the picture last loaded
  ChannelCode GreyFromChannel = ChannelCode::All;  // All = off
  bool InvertRed = false;
  bool InvertGreen = false;
  bool InvertBlue = false;
  bool InvertAlpha = false;
  bool Average = false;
  bool Trail = false;
  bool Insert = false;
  uint32_t InsertSteps = 1;       // frames per pair of pictures in insert mode
  uint32_t PicturesPerFrame = 1;  // 0 means all
  float Gamma = 1.0f;
  std::array<uint8_t, 256> GammaTable{};
  bool ChromaKey = false;
  bool ChromaKeyFromPicture = false;
  bool InverseKey = false;
  bool AlphaKey = false;
  std::array<uint8_t, 4> KeyReplacement{0, 0, 0, 0};  // blue, green, red, alpha
  uint16_t ChromaTolerance = 1;
  uint16_t KeyBlue = 0;   // the key colour starts at black
  uint16_t KeyGreen = 0;
  uint16_t KeyRed = 0;
};

inline constexpr uint16_t kMaxChannelGroups = 4;
inline constexpr uint16_t kMaxLayers = 100;

// Placement base of "/LT", "/LB", "/LL", "/LR".
inline constexpr uint8_t kPlaceUnset = 0;
inline constexpr uint8_t kPlaceTopLeft = 1;
inline constexpr uint8_t kPlaceCentre = 2;
inline constexpr uint8_t kPlaceBottomRight = 3;

struct Layer {
  uint32_t PictureFrames = 0;  // the largest GroupFrames of the layer's groups
  uint32_t FrameCount = 0;     // PictureFrames, or 2n - 2 with ping-pong
  std::array<ChannelGroup, kMaxChannelGroups> Groups;
  uint16_t LastGroup = 0;      // the group options and pictures go to
  uint16_t CurrentGroup = 0;   // the group being processed
  uint8_t LocVertical = kPlaceUnset;
  uint8_t LocHorizontal = kPlaceUnset;
  std::vector<PlacementKey> LocKeys;  // sorted by time while reading
  std::vector<RotationKey> RotKeys;
  uint16_t LocKeyCount = 0;
  std::vector<PlacementKey> LocTable;  // made when the layer is closed
  uint16_t RotKeyCount = 0;
  std::vector<RotationKey> RotTable;
  PictureBuffer LayerPicture;
  bool PingPong = false;
  uint8_t ScaleMode = 0;  // 0 none, 1 smooth, 2 fast
  int16_t ClipLeft = 0;
  int16_t ClipTop = 0;
  int16_t ClipWidth = -1;   // -1: to the picture's edge
  int16_t ClipHeight = -1;
  int16_t AfterClipLeft = 0;
  int16_t AfterClipTop = 0;
  int16_t AfterClipWidth = -1;
  int16_t AfterClipHeight = -1;
  int32_t ScaleWidth = 0;   // -1 after "/SC" without a size: the output size
  int32_t ScaleHeight = 0;
};

// The layer table; index JobSettings.CurrentLayer is the current layer.
extern std::vector<Layer> Layers;
Layer& CurrentLayerRecord();
// The group that options and pictures go to while reading.
ChannelGroup& LastGroupRecord();
// The names of the pictures the groups hold now.
FrameNames CurrentPictureNames();
// Releases every layer (and with it every group and entry).
void ReleaseLayers();
