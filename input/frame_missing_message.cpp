/*
 * Builds the message text, using the singular for a count of exactly 1.
 */
#include "input/frame_missing_message.h"

std::string FrameMissingMessage(const std::string& name, uint32_t frames, uint32_t asked) {
  return name + " has " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + "; frame " +
         std::to_string(asked) + " asked.";
}
