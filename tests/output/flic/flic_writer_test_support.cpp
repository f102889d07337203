/*
 * Builds palettes and test pictures, and drives WriteFlic in-process on them. RunFlicWriter sends
 * the console to a memory stream, copies the FlicRun into the global JobSettings, and feeds the
 * frames through a callback. Once the writer returns, it collects the console text, resets the
 * globals and parses the file found in the directory. Because console and settings are
 * process-wide state, runs have to follow one another, not overlap.
 */
#include "output/flic/flic_writer_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "colour/palette.h"
#include "core/console_messages.h"
#include "core/job_settings.h"
#include "core/output_buffer.h"
#include "output/flic/flic_writer.h"
#include "platform/console.h"
#include "platform/scratch.h"
#include "support/run_program.h"

void SetSixBitSafePalette() {
  for (size_t i = 0; i < Palette.size(); ++i) {
    // Red repeats every 64 entries, but green has dropped by 64 by then, so all 256 colours
    // differ: entry 1 is {4, 252, 36}, entry 65 is {4, 188, 36}.
    Palette[i] = {static_cast<uint8_t>(i * 4 % 256), static_cast<uint8_t>((255 - i) & 0xFC),
                  static_cast<uint8_t>(i * 36 % 256 & 0xFC)};
  }
}

// Runs of 3 pixels, each of its own value: whole-picture runs halve a row
// while its words hardly ever repeat.
TestFrame BandedFrame(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed) {
  TestFrame frame(width * bytesPerPixel, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // With seed 1, the pixel at x = 7, y = 4 gets 17 + 1 + 10 = 28, and its further bytes 68 and
      // 108; sums past 255 wrap.
      const uint8_t value = static_cast<uint8_t>(seed * 17 + y / 3 + x / 3 * 5);
      for (uint32_t b = 0; b < bytesPerPixel; ++b)
        frame.Row(y)[x * bytesPerPixel + b] = static_cast<uint8_t>(value + b * 40);
    }
  }
  // 15-bit words keep bit 15 clear.
  if (bytesPerPixel == 2)
    for (size_t i = 1; i < frame.Bytes.size(); i += 2) frame.Bytes[i] &= 0x7F;
  return frame;
}

TestFrame NoiseFrame(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed) {
  TestFrame frame(width * bytesPerPixel, height);
  // The standard fixes mt19937's sequence, so a seed gives the same picture on every platform.
  std::mt19937 random(seed);
  for (uint8_t& byte : frame.Bytes) byte = static_cast<uint8_t>(random());
  if (bytesPerPixel == 2)
    for (size_t i = 1; i < frame.Bytes.size(); i += 2) frame.Bytes[i] &= 0x7F;
  return frame;
}

FlicOutcome RunFlicWriter(const FlicRun& run, const std::filesystem::path& directory,
                          const std::function<void(uint32_t index, const PictureBuffer& frame)>& onFrame) {
  char* consoleData = nullptr;
  size_t consoleSize = 0;
  std::FILE* console = open_memstream(&consoleData, &consoleSize);
  ConsoleStartLog(console, console);
  ResetConsoleMessages();
  SetClockForTest(1000);
  ResetJobSettings();
  CreateScratchDirectory();

  JobSettingsRecord& settings = JobSettings;
  settings.Quiet = run.Quiet;
  settings.OutputWidth = static_cast<int16_t>(run.Width);
  settings.OutputHeight = static_cast<int16_t>(run.Height);
  settings.BytesPerPixel = static_cast<uint16_t>(run.BytesPerPixel);
  settings.RawFrameSize = run.Width * run.Height * run.BytesPerPixel;
  settings.FlcOutput = run.Flc;
  settings.FlxOutput = run.Flx;
  settings.Speed = run.Speed;
  settings.ColourTolerance = run.Tolerance;
  settings.FullFrameInterval = run.FullFrameInterval;
  settings.OutputFrameCount = static_cast<uint16_t>(run.Frames.size());
  settings.OutputName = (directory / run.OutputName).string();

  StartOutputBuffer();
  FlicOutcome outcome;
  WriteFlic([&](uint32_t index, PictureBuffer& frame) {
    // Runs before AllocPicture, so the hook sees the buffer as the writer passed it in.
    if (onFrame) onFrame(index, frame);
    // at() throws if the writer asks for a frame beyond those the test supplied.
    const TestFrame& source = run.Frames.at(index);
    AllocPicture(frame, source.Picture.BytesPerRow, source.Picture.RowCount);
    for (uint32_t y = 0; y < source.Picture.RowCount; ++y)
      std::memcpy(frame.Rows[y], source.Row(y), source.Picture.BytesPerRow);
  });

  ConsoleStop();
  // open_memstream settles consoleData and consoleSize only on a flush or close, so the text is
  // read after this; the buffer is then ours to free.
  std::fclose(console);
  outcome.Console.assign(consoleData, consoleSize);
  std::free(consoleData);
  RemoveScratchDirectory();
  ResetConsoleMessages();
  ResetJobSettings();
  JobSettings.Quiet = false;

  // The directory must start out empty: iteration order is unspecified and the last entry visited
  // becomes Path.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    outcome.Path = entry.path().string();
    ++outcome.FilesWritten;
  }
  outcome.Bytes = ReadFileBytes(outcome.Path);
  outcome.LayoutError = ReadFlicFile(outcome.Bytes, outcome.File);
  return outcome;
}
