// Turns a closed channel group's list into the table of pictures that frames
// are composed from: "/K" and "/I" thin the list, "/A", "/T" and "/X" decide
// how many output frames the kept pictures make.
#pragma once

#include "driver/input_list.h"

// Schedules `group` of `layer`: keeps its pictures in `Entries`, empties its
// list, sets its GroupFrames and raises the layer's PictureFrames.
void ScheduleGroup(Layer& layer, ChannelGroup& group);

inline constexpr uint32_t kMaxOutputFrames = 65535;
// "No more than 65535 output frames allowed."
[[noreturn]] void TooManyOutputFrames();
