// Every way out of a program passes through here, so that the terminal, the
// scratch directory and an unfinished output file are put right whatever
// ends the run: a normal end, an error, or SIGINT / SIGTERM.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

using EndHook = void (*)();

// Hooks run last-registered first. They must be safe to run twice and, since
// a signal may run them, use only async-signal-safe calls. Any thread may add one.
void AtProcessEnd(EndHook hook);
// A hook that frees memory, which a signal handler may not do: run by
// EndProcess and RunEndHooks, skipped on SIGINT and SIGTERM (whose _exit
// gives every byte back anyway).
void AtOrderlyEnd(EndHook hook);
// The same for a record on the stack of a function that may not return (the
// run ends from deep inside it): `hook` frees what `data` holds. The owner
// drops it before the record goes.
using DataEndHook = void (*)(void* data);
void AtOrderlyEndOf(DataEndHook hook, void* data);
void DropOrderlyEndOf(DataEndHook hook, void* data);
// Catches SIGINT and SIGTERM: runs the hooks and exits with 130 or 143.
void InstallSignalHandlers();
// Makes SIGINT and SIGTERM wait on the calling thread, and gives back the
// mask before; ReleaseEndSignals restores it, and a waiting signal then
// arrives. Threads started in between inherit the held mask.
sigset_t HoldEndSignals();
void ReleaseEndSignals(const sigset_t& previous);
// Starts a thread that never takes SIGINT or SIGTERM, so that their handler
// always runs on the thread that runs the hooks.
std::thread ThreadWithoutEndSignals(std::function<void()> body);
// Runs the hooks, flushes the standard streams and ends the process.
[[noreturn]] void EndProcess(int exitCode);
// For harnesses that run many inputs in one process (the fuzz targets): when
// set, EndProcess hands the exit code to `takeOver` instead, which must not
// return (it throws back to the harness). No hook runs. nullptr restores the
// normal end.
using EndTakeOver = void (*)(int exitCode);
void SetEndTakeOver(EndTakeOver takeOver);
// The same for the calling thread only, before the process-wide one: a
// worker thread hands its end to the thread that runs the hooks.
void SetThreadEndTakeOver(EndTakeOver takeOver);
// Runs the hooks without ending the process (a normal return from main).
void RunEndHooks();
