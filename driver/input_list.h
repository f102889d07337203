// Layers, their channel groups and each group's list of input pictures, and
// how one picture specification of the command line becomes entries: a
// wildcard expanded on disk, an animation expanded into its frames or a
// chosen frame range, the entries of one specification put in name order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layers.h"
#include "input/reader_context.h"
#include "platform/files.h"

// Member-name masks of the picture specification being added, separated by spaces.
extern std::string MemberMask;

// A new layer at index JobSettings.CurrentLayer with its group 0.
void NewLayer();
// Defaults for the group at LastGroup of the current layer.
void NewGroup();

// Adds the entries of one picture specification, in name order, after the
// entries the current group already holds. The picture specification keeps the
// user's spelling; it is matched upper-cased. Animations are counted with
// `readers`, the run's reader context.
void AddInputSpec(std::string_view specification, ReaderContext& readers);
// The entries of one found file: the file, all its frames (frames -1), or
// frames firstFrame to lastFrame (1-based), inserted into the group's
// PendingList in name order.
void AddFileEntries(const FoundFile& file, int32_t firstFrame, int32_t lastFrame, ReaderContext& readers);
// "/REP": n entries that repeat the previous picture.
void AppendRepeats(int32_t count);
FileKind FileKindOf(std::string_view name);
// The sort test: should the new entry go before the existing one?
bool NameBefore(const InputEntry& newEntry, const InputEntry& existing);
