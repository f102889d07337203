#include "driver/frame_feed.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "colour/colour_tree.h"
#include "colour/map_frame.h"
#include "core/layers.h"
#include "platform/process_end.h"

namespace {

// The feed whose thread composes now: an early end of the run stops it
// before anything it uses is released.
std::atomic<FrameFeed*> ActiveFeed{nullptr};

// What the composing thread works on, for the end of the run it may call.
thread_local FrameFeed* tFeed = nullptr;
thread_local FedFrame* tComposing = nullptr;

// The composing thread waits here, its work kept as it is, until the process
// ends: the run's thread ends the run (EndProcess), never this one. A frame
// handed over goes first.
[[noreturn]] void Park(FrameFeed& feed, FedFrame* handed = nullptr) {
  {
    std::lock_guard<std::mutex> lock(feed.Lock);
    if (handed != nullptr) feed.Ready.push_back(std::move(*handed));
    feed.Done = true;
    feed.Parked = true;
  }
  feed.Changed.notify_all();
  for (;;) pause();
}

// An error while composing: the frame goes to the run's thread with its
// console lines and the exit code, which end the run when it is taken.
[[noreturn]] void HandOverEnd(int exitCode) {
  RecordConsoleInto(nullptr);
  FedFrame outside;
  FedFrame& fed = tComposing != nullptr ? *tComposing : outside;
  fed.EndCode = exitCode;
  Park(*tFeed, &fed);
}

// The composed frame as the run's thread takes it over.
void TakeOver(FedFrame& fed, const ComposedFrame& frame) {
  MovePicture(fed.Picture, frame.Picture);
  fed.Drawn = frame.Drawn;
  fed.ColourMapped = frame.ColourMapped;
  fed.Colours = *frame.Colours;
  fed.Names = CurrentPictureNames();
}

// What the composing thread does beyond composing, unless the run's thread
// already waits for the frame.
void WorkAhead(FrameFeed& feed, FedFrame& fed) {
  const bool mapping = feed.Work.MapAlike != nullptr;
  if ((!feed.Work.GroupForScan && !mapping) || fed.ColourMapped) return;
  bool waited;
  {
    std::lock_guard<std::mutex> lock(feed.Lock);
    waited = feed.Waiting;
  }
  if (waited) return;
  if (mapping) {
    MapFrameAlike(*feed.Work.MapAlike, feed.Diffusion, fed.Picture, fed.Drawn);
    fed.IsMapped = true;
    return;
  }
  fed.Grouped.Groups.reserve(feed.GroupsBefore + feed.GroupsBefore / 8);
  GroupFrameRows(feed.Batch, fed.Picture, fed.Drawn, fed.Grouped);
  feed.GroupsBefore = fed.Grouped.Groups.size();
  fed.IsGrouped = true;
  if (!feed.Work.KeepPictures) FreePicture(fed.Picture);
}

void Compose(FrameFeed& feed) {
  tFeed = &feed;
  SetThreadEndTakeOver(HandOverEnd);
  for (const uint32_t index : feed.Order) {
    {
      std::unique_lock<std::mutex> lock(feed.Lock);
      feed.Changed.wait(lock, [&] { return feed.Ready.size() < kFramesAhead || feed.Stopping; });
    }
    if (feed.Stopping) break;
    FedFrame fed;
    fed.Console.AtProgress = [&feed] {
      if (feed.Stopping) Park(feed);
    };
    tComposing = &fed;
    RecordConsoleInto(&fed.Console);
    TakeOver(fed, feed.Compose(index));
    WorkAhead(feed, fed);
    RecordConsoleInto(nullptr);
    tComposing = nullptr;
    {
      std::lock_guard<std::mutex> lock(feed.Lock);
      feed.Ready.push_back(std::move(fed));
    }
    feed.Changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(feed.Lock);
    feed.Done = true;
  }
  feed.Changed.notify_all();
}

// Stops the composing thread: it ends at its next frame or percentage. A
// thread that ended the run or was stopped inside a frame stays parked.
void StopComposer(FrameFeed& feed) {
  if (!feed.Ahead) return;
  feed.Stopping = true;
  {
    std::unique_lock<std::mutex> lock(feed.Lock);
    feed.Changed.notify_all();
    feed.Changed.wait(lock, [&] { return feed.Done; });
  }
  // A parked thread never returns; it goes with the process.
  if (feed.Parked) feed.Composer.detach();
  else feed.Composer.join();
  feed.Ahead = false;
  ActiveFeed = nullptr;
}

void StopActiveFeed() {
  FrameFeed* feed = ActiveFeed;
  if (feed != nullptr) StopComposer(*feed);
}

ComposedFrame CurrentOf(FrameFeed& feed) {
  return {feed.Current.Picture, feed.Current.Drawn, feed.Current.ColourMapped, &feed.Current.Colours};
}

}  // namespace

bool ComposesAhead() {
  const char* threads = std::getenv("QOR_THREADS");
  return threads == nullptr || std::strcmp(threads, "1") != 0;
}

void StartFrameFeed(FrameFeed& feed, ComposedFrameSource compose, std::vector<uint32_t> order, bool ahead,
                    FeedWork work) {
  feed.Compose = std::move(compose);
  feed.Work = work;
  feed.Order = std::move(order);
  feed.Taken = 0;
  feed.Waiting = false;
  feed.GroupsBefore = 0;
  feed.Done = false;
  feed.Parked = false;
  feed.Stopping = false;
  feed.Ahead = ahead && feed.Order.size() > 1;
  if (!feed.Ahead) return;
  // Registered after the run's own release hooks, so it runs before them.
  AtOrderlyEnd(StopActiveFeed);
  ActiveFeed = &feed;
  feed.Composer = ThreadWithoutEndSignals([&feed] { Compose(feed); });
}

ComposedFrame TakeFedFrame(FrameFeed& feed, uint32_t index) {
  FreePicture(feed.Current.Picture);
  const bool expected = feed.Taken < feed.Order.size() && feed.Order[feed.Taken] == index;
  if (feed.Ahead && !expected) StopFrameFeed(feed);
  if (!feed.Ahead) {
    if (expected) ++feed.Taken;
    feed.Current = FedFrame{};
    TakeOver(feed.Current, feed.Compose(index));
    return CurrentOf(feed);
  }
  ++feed.Taken;
  {
    std::unique_lock<std::mutex> lock(feed.Lock);
    feed.Waiting = true;
    feed.Changed.wait(lock, [&] { return !feed.Ready.empty() || feed.Done; });
    feed.Waiting = false;
    if (feed.Ready.empty()) {
      lock.unlock();
      StopFrameFeed(feed);
      return TakeFedFrame(feed, index);
    }
    feed.Current = std::move(feed.Ready.front());
    feed.Ready.pop_front();
  }
  feed.Changed.notify_all();
  ReplayConsoleJournal(feed.Current.Console);
  if (feed.Current.EndCode >= 0) EndProcess(feed.Current.EndCode);
  return CurrentOf(feed);
}

const GroupedFrame* TakenFrameGrouping(const FrameFeed& feed) {
  return feed.Current.IsGrouped ? &feed.Current.Grouped : nullptr;
}

void StopFrameFeed(FrameFeed& feed) {
  StopComposer(feed);
  ReleaseErrorTable(feed.Diffusion);
  for (FedFrame& fed : feed.Ready) FreePicture(fed.Picture);
  feed.Ready.clear();
  feed.Taken = feed.Order.size();
}
