// Frames composed ahead. While the run's thread maps, dithers and writes
// frame i, a second thread reads and composes the frames after it, in the
// order the pass will ask for them, at most kFramesAhead in hand. What the
// composition writes on the console is kept with its frame and written when
// the run's thread takes that frame, so the transcript is that of one thread;
// an error while composing ends the run there too, when its frame is taken.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "colour/error_table.h"
#include "colour/scan_batch.h"
#include "core/frame_source.h"
#include "core/picture_buffer.h"
#include "platform/console_journal.h"

struct ColourRun;  // colour/colour_run.h

inline constexpr size_t kFramesAhead = 2;

// One composed frame, handed from the composing thread to the run's thread.
struct FedFrame {
  PictureBuffer Picture;
  DrawnRectangle Drawn;
  bool ColourMapped = false;
  InputColours Colours{};  // the palette its indices use, as the composition left it
  FrameNames Names;
  ConsoleJournal Console;  // what composing it wrote
  int EndCode = -1;        // >= 0: composing it ended the run with this exit code
  // For the scanning pass: its pixels grouped as the scan adds them (a
  // true-colour frame composed ahead), and then Picture is released unless
  // the scan still reads it.
  bool IsGrouped = false;
  GroupedFrame Grouped;
  bool IsMapped = false;   // mapped ahead (MapFrameAlike): Picture holds the output form
};

// What the composing thread does to each frame beyond composing it.
// Grouping and mapping go to whichever thread is free: a frame the run's
// thread already waits for is handed over as it is, and that thread groups
// or maps it itself.
struct FeedWork {
  bool GroupForScan = false;     // group true-colour frames for the scan
  bool KeepPictures = true;      // ... and keep their pictures too
  ColourRun* MapAlike = nullptr;  // map true-colour frames with this run's palette (MapsFramesAlike)
};

struct FrameFeed {
  ComposedFrameSource Compose;
  FeedWork Work;
  ScanBatch Batch;              // the composing thread's grouping table
  ErrorTables Diffusion;        // ... and its error-diffusion tables
  std::vector<uint32_t> Order;  // the frames the pass takes, in order
  size_t Taken = 0;             // how many of them the run's thread took
  bool Ahead = false;           // a composing thread runs
  std::thread Composer;
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<FedFrame> Ready;   // composed and not yet taken
  std::atomic<bool> Stopping{false};
  bool Waiting = false;         // the run's thread waits for the next frame
  size_t GroupsBefore = 0;      // groups of the last frame grouped ahead: room for the next
  bool Done = false;            // the composing thread has nothing more to do
  bool Parked = false;          // ... and waits for the process to end
  FedFrame Current;             // the frame the run's thread works on
};

// Whether frames are composed on a thread of their own: yes, unless the
// environment sets QOR_THREADS=1.
bool ComposesAhead();
// Starts a pass that takes the frames of `order` in turn from `compose`.
// With `ahead`, a second thread composes them (the composition's state then
// belongs to it until StopFrameFeed).
void StartFrameFeed(FrameFeed& feed, ComposedFrameSource compose, std::vector<uint32_t> order, bool ahead,
                    FeedWork work = {});
// The grouping of the frame taken last, when the composing thread made it.
const GroupedFrame* TakenFrameGrouping(const FrameFeed& feed);
// Frame `index`, which lasts until the next call. A frame asked out of the
// expected order is composed here, after the composing thread stopped.
ComposedFrame TakeFedFrame(FrameFeed& feed, uint32_t index);
// Ends the pass: the composing thread stops, what it composed is released.
void StopFrameFeed(FrameFeed& feed);
