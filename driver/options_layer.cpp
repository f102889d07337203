// Options that change the current layer: placement and rotation keys, the
// placement base, clips, scaling, ping-pong, and "/L" itself.
#include <algorithm>
#include <cstdint>

#include "driver/input_list.h"
#include "core/job_settings.h"
#include "driver/option_numbers.h"
#include "driver/option_reader.h"
#include "driver/options.h"

namespace {

constexpr size_t kLayerSwitch = 3;  // "/CL", "/SC"
constexpr size_t kKeySwitch = 4;    // "/LOC", "/ROT", "/CLP", "/SCF"

// Keys stay sorted by time; a key at the time of an existing one replaces it.
template <typename Key>
void InsertKey(std::vector<Key>& keys, const Key& key) {
  auto position = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.Time >= key.Time; });
  if (position != keys.end() && position->Time == key.Time) {
    *position = key;
  } else {
    keys.insert(position, key);
  }
}

float OptionalReal(const Argument& argument, const std::vector<std::string_view>& fields, size_t index) {
  if (index >= fields.size() || fields[index].empty()) return 0.0f;
  return static_cast<float>(StrictReal(argument, fields[index]));
}

// Up to four numbers x, y, w, h; an empty field leaves its setting as it
// was. When a fourth separator follows, the text after it is h and the text
// between the third and the fourth separator is not used.
void ReadClip(const Argument& argument, size_t switchLength, int16_t& left, int16_t& top, int16_t& width,
              int16_t& height) {
  std::string_view value = ValueText(argument, switchLength);
  if (value.empty()) IllegalParameter(argument);
  std::vector<std::string_view> fields = SplitFields(value, 5);
  if (fields.size() == 5) fields.erase(fields.begin() + 3);
  int16_t* targets[] = {&left, &top, &width, &height};
  for (size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].empty()) *targets[i] = LowWordSigned(StrictInteger(argument, fields[i]));
}

}  // namespace

void ApplyPlacementKey(const Argument& argument) {
  std::string_view value = ValueText(argument, kKeySwitch);
  if (value.empty()) IllegalParameter(argument);
  std::vector<std::string_view> fields = SplitFields(value, 3);
  PlacementKey key{OptionalReal(argument, fields, 0), OptionalReal(argument, fields, 1),
                   OptionalReal(argument, fields, 2)};
  Layer& layer = CurrentLayerRecord();
  InsertKey(layer.LocKeys, key);
  layer.LocKeyCount = static_cast<uint16_t>(layer.LocKeys.size());
}

void ApplyRotationKey(const Argument& argument) {
  std::string_view value = ValueText(argument, kKeySwitch);
  if (value.empty()) IllegalParameter(argument);
  std::vector<std::string_view> fields = SplitFields(value, 2);
  if (fields[0].empty()) IllegalParameter(argument);
  RotationKey key{static_cast<float>(StrictReal(argument, fields[0])), OptionalReal(argument, fields, 1)};
  Layer& layer = CurrentLayerRecord();
  InsertKey(layer.RotKeys, key);
  layer.RotKeyCount = static_cast<uint16_t>(layer.RotKeys.size());
}

void ApplyPlacementBase(const Argument& argument) {
  Layer& layer = CurrentLayerRecord();
  switch (argument.Text[2]) {
    case 'T': layer.LocVertical = kPlaceTopLeft; break;
    case 'B': layer.LocVertical = kPlaceBottomRight; break;
    case 'L': layer.LocHorizontal = kPlaceTopLeft; break;
    case 'R': layer.LocHorizontal = kPlaceBottomRight; break;
  }
}

void ApplyNextLayer(const Argument&) {
  EndLayer();
  ++JobSettings.CurrentLayer;
  NewLayer();
}

void ApplyClip(const Argument& argument) {
  Layer& layer = CurrentLayerRecord();
  ReadClip(argument, kLayerSwitch, layer.ClipLeft, layer.ClipTop, layer.ClipWidth, layer.ClipHeight);
}

void ApplyAfterClip(const Argument& argument) {
  Layer& layer = CurrentLayerRecord();
  ReadClip(argument, kKeySwitch, layer.AfterClipLeft, layer.AfterClipTop, layer.AfterClipWidth,
           layer.AfterClipHeight);
}

// "/SC" smooth, "/SCF" fast; without a size the layer is scaled to the
// output size.
void ApplyScale(const Argument& argument) {
  Layer& layer = CurrentLayerRecord();
  bool fast = argument.Text.size() >= kKeySwitch && argument.Text[kLayerSwitch] == 'F';
  layer.ScaleMode = fast ? 2 : 1;
  std::string_view value = ValueText(argument, fast ? kKeySwitch : kLayerSwitch);
  if (value.empty()) {
    layer.ScaleWidth = -1;
    layer.ScaleHeight = -1;
    return;
  }
  std::vector<std::string_view> fields = SplitFields(value, 2);
  if (fields.size() < 2) IllegalParameter(argument);
  layer.ScaleWidth = StrictInteger(argument, fields[0]);
  layer.ScaleHeight = StrictInteger(argument, fields[1]);
}

void ApplyPingPong(const Argument&) { CurrentLayerRecord().PingPong = true; }
