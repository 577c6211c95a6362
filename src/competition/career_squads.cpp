/*
 * Reads and fills the team slots of block A. A slot holds a team id, an optional name, a formation
 * record, 32 player entries and an order table that maps squad positions to entries. Lookups by
 * team id first search for the slot, then go position, order index, entry. Filling a slot writes
 * the order table and the entries together, so that position and entry index agree afterwards.
 */
#include "competition/career_squads.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/career_squad_entries.h"
#include "competition/mode_blocks.h"
#include "football/database.h"
#include "football/squads.h"
#include "football/teams.h"
#include "overlays/career/career.h"
#include "overlays/database/database_lang.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

u8 slotOfTeam(u32 teamId, u32 slots) {
    for (u32 a = 0; a < slots; ++a)
        if (mdaTeamSlotTeamId(a) == teamId) return u8(a);
    return 255;
}

}  // namespace

// Compares base team ids, so a slot is found even when its own id differs from its base team's.
// Unused slots (0xffff) are skipped before the database is asked.
u8 mdaSlotOfBaseTeam(u16 teamId) {
    for (u32 a = 0; a < kModeTeamSlots; ++a) {
        const u16 id = mdaTeamSlotTeamId(a);
        if (id != 0xffff && dbBaseTeamId(TeamId(id)) == teamId) return u8(a);
    }
    return 255;
}

namespace {
constexpr u32 kNameAt = 3, kNameBytes = 49, kHistoryAt = 440, kCounterAt = 56;
char gName[kNameBytes + 1];   // the override, always ended, whatever the card holds
}

// An override is copied into the one shared buffer, so the returned text lasts only until the next
// call that finds an override. Byte 49 is set to zero because the slot's 49 bytes need not contain
// an end mark.
const char* mdaTeamName(u32 slot) {
    const u8* t = mdaTeamSlot(slot);
    if (!t || rdU16(t) == 0xffff) return nullptr;
    if (t[kNameAt] != 0) {
        std::memcpy(gName, t + kNameAt, kNameBytes);
        gName[kNameBytes] = 0;
        return gName;
    }
    return dbTeamName(TeamId(rdU16(t)), 0, 0);
}

void mdaSetUserMark(u32 slot, u8 v) {
    if (u8* t = mdaTeamSlot(slot)) t[2] = v;
}
u8 mdaUserMark(u32 slot) { return mdaTeamSlotUserMark(slot); }
int mdaIsUserClub(u32 slot) {
    const u8 m = mdaTeamSlotUserMark(slot);
    return m >= 1 && m <= 32 ? 1 : 0;
}

u32 mdaCountTeamsOfKind() {
    if (gwbGameMode() == 9) return 0;
    u32 n = 0;
    for (u32 a = 0; a <= 130; ++a) n += u32(mdaIsUserClub(a));
    return n;
}

u8* mdaTeamHistory(u32 slot) {
    u8* t = mdaTeamSlot(slot);
    return t ? t + kHistoryAt : nullptr;
}

// Copies from the top down so that no value is overwritten before it has moved: bytes 39 to 42
// holding a, b, c, d become a, a, b, c. Byte 39 keeps its value for the caller to replace.
void mdaShiftTeamHistory(u32 slot) {
    if (u8* h = mdaTeamHistory(slot)) {
        h[42] = h[41];
        h[41] = h[40];
        h[40] = h[39];
    }
}

u8 mdaSlotCounter(u32 slot) {
    const u8* t = mdaTeamSlot(slot);
    return t ? t[kCounterAt] : 0;
}
void mdaBumpSlotCounter(u32 slot) {
    // The counter is one byte and wraps from 255 to 0.
    if (u8* t = mdaTeamSlot(slot)) t[kCounterAt]++;
}
void mdaClearSlotCounters() {
    for (u32 a = 0; a < kModeTeamSlots; ++a)
        if (u8* t = mdaTeamSlot(a)) t[kCounterAt] = 0;
}

u8 mdaSquadOrderIndex(u32 slot, u32 n) {
    const u8* t = mdaTeamSlot(slot);
    return t && n < kSquadSize ? t[kSquadOrderAt + n] : 255;
}

u32 mdaSquadOrder(u32 slot, u32 n) { return mdaSquadOrderIndex(slot, n); }

u32 mdaSideTeamSlot(int side) {
    const u8* c = mdaCompanion();
    return c ? c[kCompanionSide0Slot + (side & 1)] : 255;
}

void mdaTeamSlotPair(u8 out[2]) {
    for (int side = 0; side < 2; ++side) out[side] = u8(mdaSideTeamSlot(side));
}

u8* mdaSquadEntry(u32 slot, u32 i) {
    u8* t = mdaTeamSlot(slot);
    return t && i < kSquadSize ? t + kSquadEntriesAt + 24 * i : nullptr;
}

u16 mdaSquadPlayerIdOf(u32 slot, u32 pos) {
    const u8* e = mdaSquadEntry(slot, mdaSquadOrderIndex(slot, pos));
    return e ? rdU16(e) : 0;
}

u16 mdaSquadPlayerId(u32 teamId, u32 pos) { return mdaSquadPlayerIdOf(slotOfTeam(teamId, kModeTeamSlots), pos); }

u8 mdaSquadShirtOfTeam(u32 teamId, u32 pos) {
    // The limit of 179 keeps slots 179 and above out of the search, unlike mdaSquadPlayerId, which
    // searches all slots.
    const u8 slot = slotOfTeam(teamId, 179);
    const u8* e = mdaSquadEntry(slot, mdaSquadOrderIndex(slot, pos));
    return e ? e[3] : 0;
}

namespace {

constexpr u32 kStartersAt = 1254, kFormationAt = 76, kFormationBytes = 364, kFilledWordAt = 52;
constexpr u16 kEditedUserTeam = 371;

bool in(u32 v, u32 lo, u32 hi) { return v >= lo && v <= hi; }

}  // namespace

// The team id chooses the source: 0xffff writes an empty entry, 202 to 241 ask the career overlay,
// the rest the database. Ids 311 to 326, and 202 to 241 while the mode is inactive, leave the
// entry untouched.
void mdaFillSquadEntry(u16 teamId, u32 slot, u32 pos) {
    u8* e = mdaSquadEntry(slot, pos);
    if (!e || in(teamId, 311, 326)) return;
    u16 id = 0;
    u8 shirt = 0;
    if (teamId == 0xffff) {
        // an empty place
    } else if (in(teamId, 202, 241)) {
        if (!mdaIsActive()) return;
        id = u16(faoSquadPlayerId(teamId, pos));
        shirt = u8(faoSquadShirt(teamId, pos));
    } else {
        id = dbSquadPlayerId(TeamId(teamId), pos, 1);
        shirt = dbSquadShirtNumber(TeamId(teamId), pos, 1);
    }
    wrU16(e, id);
    e[3] = shirt;
    // Sets the low four bits to 2 and keeps the high four: 0xA7 becomes 0xA2.
    e[16] = u8((e[16] & 0xf0) | 2);
}

void mdaFillTeamSlot(u16 teamId, u32 slot) {
    u8* t = mdaTeamSlot(slot);
    if (!t) return;
    wrU16(t, teamId);
    const RegionRecord* region = dbRegionTeamRecord(TeamId(teamId));
    const bool wholeSquad = region && (region->flags & 0x02);   // byte 14 bit 1
    for (u32 pos = 0; pos < kSquadSize; ++pos) {
        t[kSquadOrderAt + pos] = u8(pos);
        if (pos < 11) t[kStartersAt + pos] = u8(pos);
        // Without the region flag only positions 0 to 22 are filled. The other nine get id 0,
        // which marks them empty, while their remaining bytes keep their old contents.
        if (wholeSquad || pos < 23) mdaFillSquadEntry(teamId, slot, pos);
        else wrU16(mdaSquadEntry(slot, pos), 0);
    }
    if (const u8* f = dbTeamFormationRecord(TeamId(teamId))) std::memcpy(t + kFormationAt, f, kFormationBytes);
    if (in(teamId, 202, 241) || in(teamId, 311, 326)) dbAdjustFormation(t + kFormationAt, TeamId(teamId));
    // Must follow the copy and the adjustment, since it overwrites the first two bytes of the
    // formation record with the team's own id.
    wrU16(t + kFormationAt, teamId);
    // Slot bytes 82 to 113 lie inside the formation record (offset 6 on), so this numbering from 0
    // to 31 has to come after the record is copied.
    if (teamId == kEditedUserTeam && mdaSeasonFlag() != 1)
        for (u32 i = 0; i < 32; ++i) t[82 + i] = u8(i);
    wrU32(t + kFilledWordAt, 0);
}

u16 mdaUserTeamPlayerId(u32 teamId, u32 pos, u32 source) {
    if (source != 0 || teamId < 311 || teamId > 316) return 0;
    // The mask turns the id into a slot: 311 + 124 = 435, and 435 - 256 = 179. The range test
    // above keeps the result within 179 to 184.
    const u8* e = mdaSquadEntry((teamId + 124) & 0xff, pos);   // 311 and 312 reach slots 179 and 180
    return e ? rdU16(e) : 0;
}
