// Archive members as files for the readers: the member an input entry names
// is extracted into the run's scratch directory, read like a plain file and
// deleted again. The console lines of the extraction live here.
#pragma once

#include <cstdint>
#include <string>

#include "core/layers.h"
#include "platform/archive/archive.h"

enum class ArchiveNoise { Loud, Quiet };

// Extracts exactly the member the entry names (by its position and bare
// name) and returns the path of the extracted file; empty when the
// extraction reported a problem and went on without writing it. Failures that end the
// run end it here, with exit code 1.
std::string ExtractEntryMember(const InputEntry& entry, ArchiveNoise noise);
// Deletes the extracted file; errors are ignored.
void RemoveExtractedMember(const std::string& path);

ArchiveKind ArchiveKindOf(const InputEntry& entry);
// "Inflating", "Melting", "Expanding", ...; empty for a method without a word.
std::string ArchiveMethodWord(ArchiveKind kind, uint16_t method);
// The error hook's report for a status, or empty when there is none.
std::string ArchiveErrorReport(ArchiveKind kind, const ArchiveMember& member, uint16_t status);
// The line for the extraction's final status, or empty for none.
std::string ArchiveStatusLine(ArchiveKind kind, uint16_t status, const std::string& path);
