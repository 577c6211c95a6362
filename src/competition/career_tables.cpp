/*
 * Answers lookups in two kinds of data: fixed region and group lists built in code, and the career
 * player records held in block A. Player lookups turn an id into a record index, then into an
 * address, and mdaCareerPlayerRecord rearranges that record into the database's layout in a buffer
 * of its own. Failed lookups give 0xffff for teams, 255 for indexes and null for records.
 */
#include "competition/career_tables.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/mode_blocks.h"
#include "football/database.h"
#include "football/players.h"
#include "football/teams.h"
#include "overlays/database/database_lang.h"
#include "runtime/game_work.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kAliasFirst = 28768, kAliasEnd = 28832;
constexpr u32 kAliasIdsAt = 4404, kAliasBaseIdsAt = 4340;
// A record at index 32 to 36 is therefore never found by id, even when its id matches.
constexpr u32 kSearched = 32;   // records 32-36 are reached by index only

struct Region {
    std::vector<u16> teams;
};

// Both ends are included. The upper end must stay below 65535, or the 16-bit counter would wrap
// and the loop would not end.
std::vector<u16> run(u16 from, u16 to) {
    std::vector<u16> v;
    for (u16 t = from; t <= to; ++t) v.push_back(t);
    return v;
}

std::vector<u16> cat(std::vector<u16> a, const std::vector<u16>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built on the first call and kept. The lists differ in length (32, 14, 6, 10 and 17 teams), so
// callers must check the index against the list's own size.
const std::array<std::vector<u16>, 5>& regions() {
    static const std::array<std::vector<u16>, 5> r = {run(0, 31), cat(run(32, 39), run(223, 228)),
                                                      cat(run(40, 43), run(229, 230)), cat(run(44, 51), run(231, 232)),
                                                      cat(run(52, 59), run(233, 241))};
    return r;
}

struct GroupCell {
    u8 size;
    std::vector<u16> teams;   // groups one after another
};

// Groups follow each other in one flat list, so place p of group g is at g * size + p. Region 1 in
// format 1 has groups of 3, and index 3, team 35, opens its second group. Formats count from 1.
const GroupCell& groupCell(u8 region, u8 format) {
    static const GroupCell kNone{0, {}};
    static const std::vector<u16> kRegion0 = {19, 6,  4,  9,  26, 8,  14, 15, 27, 3, 29, 21, 20, 13, 10, 22,
                                              18, 17, 5,  28, 30, 12, 1,  11, 2,  23, 16, 7, 24, 25, 31, 0};
    static const GroupCell kCells[5][2] = {
        {{8, kRegion0}, {8, kRegion0}},
        {{3, {36, 33, 34, 35, 39, 37, 38, 228, 32, 225, 224, 223}}, {2, {36, 33, 34, 35, 39, 37, 38, 32}}},
        {{2, {42, 43, 40, 41, 229, 230}}, {4, {40, 41, 42, 43}}},
        {{3, {44, 45, 42, 47, 49, 43, 51, 46, 48, 50, 231, 232}}, {2, {44, 45, 47, 49, 51, 46, 48, 50}}},
        {{4, {54, 52, 57, 56, 234, 235, 58, 53, 237, 238, 233, 55, 236, 240, 241, 239}}, {2, {54, 52, 57, 56, 59, 53, 55, 58}}},
    };
    if (region > 4 || format < 1 || format > 2) return kNone;
    return kCells[region][format - 1];
}

// The answer is a squad position, not an entry index, because the id is read through the slot's
// order table.
u8 squadPosition(u8 slot) {
    if (!mdaBlock()) return 255;
    const u16 own = mdaCareerPlayerId();
    for (u32 i = 0; i < kSquadSize; ++i)
        if (mdaTeamSlot(slot) && mdaSquadPlayerIdOf(slot, i) == own) return u8(i);
    return 255;
}

std::array<std::array<u8, kPlayerRecordSize>, kCareerPlayers> gBuffers{};

}  // namespace

u16 mdaRegionTeam(u8 region, u8 index) {
    if (region > 4 || index >= regions()[region].size()) return 0xffff;
    return regions()[region][index];
}

u16 mdaGroupTeam(u8 region, u8 format, u8 index) {
    const GroupCell& c = groupCell(region, format);
    return index < c.teams.size() ? c.teams[index] : 0xffff;
}

u8 mdaGroupSize(u8 region, u8 format) { return groupCell(region, format).size; }

u16 mdaRegionField8(u16 teamId) {
    const RegionRecord* r = dbRegionTeamRecord(TeamId(teamId));
    return r ? r->country : 0;
}

// Looks only at slots 131 to 178 and compares the country field of each team's region record. The
// first match wins, and a null slot ends the search.
u8 mdaSlotOfRegionTeam(u16 x) {
    for (u32 i = 0; i < 48; ++i) {
        const u8* t = mdaTeamSlot(131 + i);
        if (!t) break;
        const u16 id = rdU16(t);
        if (id == 255) continue;
        const RegionRecord* r = dbRegionTeamRecord(TeamId(id));
        if (r && r->country == x) return u8(131 + i);
    }
    return 255;
}

u32 mdaCareerPlayerIfActive(u32 value) {
    return gwbGameMode() == GAME_MODE_CAREER && mdaCareerPlayerFlag() == 1 ? value : 0;
}

u8 mdaCareerSquadPosSide1() { return squadPosition(mdaMatchSlot1()); }
u8 mdaCareerSquadPosSide2() { return squadPosition(mdaMatchSlot2()); }

// The 37 records of 128 bytes run from 779,024 up to 783,760, where another record of block A
// begins.
u8* mdaCareerPlayerPtr(u8 n) { return n < kCareerPlayers ? mdaAt(kCareerPlayersOffset + kCareerPlayerBytes * n) : nullptr; }

u8 mdaCareerPlayerIndex(u32 id) {
    if (!mdaBlock()) return 255;
    // Ids 28768 to 28831 are aliases. They are looked up in the user team's list at 4404 and
    // swapped for the id at the same place in the list at 4340. An alias not listed stays as it is
    // and goes on to the search.
    if (id >= kAliasFirst && id < kAliasEnd) {
        const u8* u = reinterpret_cast<const u8*>(dbUserTeamRecordAlias(TeamId(mdaMatchTeam1())));
        if (!u) return 255;
        for (u32 i = 0; i < 32; ++i)
            if (rdU16(u + kAliasIdsAt + 2 * i) == id) {
                id = rdU16(u + kAliasBaseIdsAt + 2 * i);
                break;
            }
    }
    for (u32 n = 0; n < kSearched; ++n)
        if (rdU16(mdaCareerPlayerPtr(u8(n)) + 126) == id) return u8(n);
    return 255;
}

u8* mdaCareerPlayerById(u32 id) {
    const u8 n = mdaCareerPlayerIndex(id);
    return n == 255 ? nullptr : mdaCareerPlayerPtr(n);
}

void* mdaCareerPlayerRecord(u32 id) {
    const u8 n = mdaCareerPlayerIndex(id);
    const u8* rec = n == 255 ? nullptr : mdaCareerPlayerPtr(n);
    if (!rec) return nullptr;
    // One buffer per record index, so records of different players can be held together. A second
    // call for the same player rebuilds the same buffer, and changes made in it do not reach block
    // A.
    u8* b = gBuffers[n].data();
    std::memset(b, 0, kPlayerRecordSize);
    // The pieces fill the 124 bytes without a gap: 0 to 31, 32 to 47, the id half at 48, two fixed
    // bytes at 50 and 51, then 72 bytes from 52. The source's last four bytes, with the id used
    // for searching, are left out.
    std::memcpy(b, rec + 76, 32);
    std::memcpy(b + 32, rec + 108, 16);
    wrU16(b + 48, u16(rdU32(rec)));
    b[50] = 255;
    b[51] = 0;
    std::memcpy(b + 52, rec + 4, 72);
    return b;
}
