/*
 * Guards and frames the work of a still writer: the check belongs before the file is opened, and
 * the two line calls go around the writing of the pixels.
 */
#include "output/still_output.h"

#include "core/console_messages.h"
#include "core/fatal_error.h"
#include "platform/console.h"

void CheckStillFrame(const PictureBuffer& frame, uint32_t width, uint32_t height, uint32_t frameBytesPerPixel,
                     std::string_view format) {
  // Larger frames pass; width 320 at 4 bytes needs at least 1280 bytes per row.
  if (frame.RowCount < height || frame.BytesPerRow < width * frameBytesPerPixel || frame.Rows == nullptr)
    FatalError("The frame does not match the " + std::string(format) + " output's size and depth.");
}

void BeginSavingLine(const std::string& name) {
  BeginStatusLine(WhenQuiet::Shown);
  ConsoleWrite(" Saving " + name + ", ");
  ProgressStart(WhenQuiet::Shown);
}

void EndSavingLine() { ProgressDone(WhenQuiet::Shown); }
