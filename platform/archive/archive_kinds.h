// What the ZIP, LZH and ARJ readers offer the common extraction code: opening,
// a walk over the members in archive order with a way to decode the current
// one, and whether a member can be extracted at all.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/archive/archive.h"
#include "platform/archive/member_io.h"

// Writes the current member's data to the output; Ok, kArchiveDamaged or a
// file error (the output's own failures are in its Status).
using MemberDecoder = std::function<uint16_t(MemberOutput& output)>;
// Called for each member in archive order; a status other than Ok ends the
// walk with it.
using MemberVisit = std::function<uint16_t(const ArchiveMember& member, const MemberDecoder& decode)>;
// Ends a walk early without an error.
inline constexpr uint16_t kWalkFinished = 0xFFFF;

uint16_t OpenZip(Archive& archive);
uint16_t WalkZipMembers(Archive& archive, const MemberVisit& visit);
// kArchiveUnknownMethod, kArchiveEncrypted, or Ok.
uint16_t ZipMemberSupport(const ArchiveMember& member);

uint16_t OpenLzh(Archive& archive);
uint16_t WalkLzhMembers(Archive& archive, const MemberVisit& visit);
uint16_t LzhMemberSupport(const ArchiveMember& member);

uint16_t OpenArj(Archive& archive);
uint16_t WalkArjMembers(Archive& archive, const MemberVisit& visit);
// kArchiveUnknownMethod, kArchiveEncrypted (a garbled member), or Ok.
uint16_t ArjMemberSupport(const ArchiveMember& member);
