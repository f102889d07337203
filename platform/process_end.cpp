#include "platform/process_end.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// A handful of modules register one hook each (console, scratch directory,
// output file); a fixed table keeps the signal path free of allocation.
constexpr int kMaxEndHooks = 16;

struct EndHookSlot {
  EndHook Hook = nullptr;
  DataEndHook DataHook = nullptr;  // with Data, instead of Hook
  void* Data = nullptr;
  bool SignalSafe = true;
  volatile sig_atomic_t HasRun = 0;
};

EndHookSlot gEndHooks[kMaxEndHooks];
volatile sig_atomic_t gEndHookCount = 0;

EndTakeOver gEndTakeOver = nullptr;
// A thread that is not the run's own hands its end to the run's thread.
thread_local EndTakeOver tThreadEndTakeOver = nullptr;
// Hooks may be added from any thread; the signal path only reads the table.
std::mutex gAddHookLock;

constexpr int kExitOnInterrupt = 130;  // 128 + SIGINT
constexpr int kExitOnTerminate = 143;  // 128 + SIGTERM

void RunHooks(bool onSignal) {
  for (int i = gEndHookCount - 1; i >= 0; --i) {
    if (onSignal && !gEndHooks[i].SignalSafe) continue;
    // Marked before the call, so a signal arriving during a hook does not
    // run it a second time.
    if (gEndHooks[i].HasRun) continue;
    gEndHooks[i].HasRun = 1;
    if (gEndHooks[i].Hook != nullptr) gEndHooks[i].Hook();
    else if (gEndHooks[i].DataHook != nullptr) gEndHooks[i].DataHook(gEndHooks[i].Data);
  }
}

// A dropped slot is taken again, so that records made and dropped run after
// run do not fill the table.
EndHookSlot& FreeSlot() {
  for (int i = 0; i < gEndHookCount; ++i) {
    if (gEndHooks[i].Hook == nullptr && gEndHooks[i].DataHook == nullptr) return gEndHooks[i];
  }
  if (gEndHookCount == kMaxEndHooks) {
    std::fputs("Too many end-of-process hooks.\n", stderr);
    std::abort();
  }
  gEndHookCount = gEndHookCount + 1;
  return gEndHooks[gEndHookCount - 1];
}

void AddHook(EndHook hook, bool signalSafe) {
  std::lock_guard<std::mutex> lock(gAddHookLock);
  for (int i = 0; i < gEndHookCount; ++i) {
    if (gEndHooks[i].Hook == hook) return;
  }
  EndHookSlot& slot = FreeSlot();
  slot.HasRun = 1;  // not run while it is being filled in
  slot.SignalSafe = signalSafe;
  slot.Hook = hook;
  slot.HasRun = 0;
}

void OnEndSignal(int signal) {
  RunHooks(true);
  _exit(signal == SIGINT ? kExitOnInterrupt : kExitOnTerminate);
}

}  // namespace

void AtProcessEnd(EndHook hook) { AddHook(hook, true); }

void AtOrderlyEnd(EndHook hook) { AddHook(hook, false); }

void AtOrderlyEndOf(DataEndHook hook, void* data) {
  std::lock_guard<std::mutex> lock(gAddHookLock);
  for (int i = 0; i < gEndHookCount; ++i) {
    if (gEndHooks[i].DataHook == hook && gEndHooks[i].Data == data) return;
  }
  EndHookSlot& slot = FreeSlot();
  slot.HasRun = 1;
  slot.SignalSafe = false;
  slot.Data = data;
  slot.DataHook = hook;
  slot.HasRun = 0;
}

void DropOrderlyEndOf(DataEndHook hook, void* data) {
  std::lock_guard<std::mutex> lock(gAddHookLock);
  for (int i = 0; i < gEndHookCount; ++i) {
    if (gEndHooks[i].DataHook != hook || gEndHooks[i].Data != data) continue;
    gEndHooks[i].HasRun = 1;
    gEndHooks[i].DataHook = nullptr;
    gEndHooks[i].Data = nullptr;
  }
}

void RunEndHooks() { RunHooks(false); }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // One ending at a time: the other signal waits until this one has exited.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

sigset_t HoldEndSignals() {
  sigset_t endSignals;
  sigset_t previous;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals, &previous);
  return previous;
}

void ReleaseEndSignals(const sigset_t& previous) { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

std::thread ThreadWithoutEndSignals(std::function<void()> body) {
  // The new thread inherits the mask it is started with.
  const sigset_t previous = HoldEndSignals();
  std::thread thread(std::move(body));
  ReleaseEndSignals(previous);
  return thread;
}

void SetEndTakeOver(EndTakeOver takeOver) { gEndTakeOver = takeOver; }

void SetThreadEndTakeOver(EndTakeOver takeOver) { tThreadEndTakeOver = takeOver; }

void EndProcess(int exitCode) {
  if (tThreadEndTakeOver != nullptr) tThreadEndTakeOver(exitCode);
  if (gEndTakeOver != nullptr) gEndTakeOver(exitCode);
  RunEndHooks();
  std::fflush(stdout);
  std::fflush(stderr);
  // exit, not _exit: static destructors and the sanitizers' leak check run.
  std::exit(exitCode);
}
