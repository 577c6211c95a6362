/*
 * Resolves a team id to its name, emblem, kit-number style, stadium, country and formation, and
 * fills the two user teams from other teams. The id's range decides the source: 67-201 have an
 * editable club record, a user team has one at the start of its data block, and other teams are
 * read from the region table or the default tables. The region table can be read only while a
 * database overlay is ready, so its readers have a fallback such as an empty text, kEmblemNone or
 * country 144. Setters skip a team that has no record.
 */
#include "football/teams.h"

#include "console/memory.h"
#include "football/kits.h"
#include "football/players.h"
#include "football/squads.h"
#include "gfx2d/message_files.h"
#include "net/online.h"
#include "overlays/database/database_lang.h"
#include "runtime/overlay.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <initializer_list>

namespace {

bool in(u32 v, u32 lo, u32 hi) { return v >= lo && v <= hi; }
bool isUser(TeamId t) { return t == kUserTeamA || t == kUserTeamB; }

// The index counts: entry i takes message 0x6C0079 + i, so team 359 at index 6 uses 0x6C007F.
constexpr TeamId kSpecialTeams[11] = {351, 352, 353, 354, 355, 356, 359, 360, 361, 362, 366};
// Each pair is a team of 331-349 and the club of 67-201 whose record is used when it is copied.
constexpr u16 kClubPairs[19][2] = {{331, 76},  {332, 98},  {333, 100}, {334, 87},  {335, 71},  {336, 165}, {337, 128},
                                   {338, 180}, {339, 148}, {340, 158}, {341, 162}, {342, 170}, {343, 174}, {344, 182},
                                   {345, 181}, {346, 185}, {347, 173}, {348, 177}, {349, 176}};

const char kEmpty[] = "";

// A region text, checked to lie in console memory.
const char* regionText(const Ptr32<const char>& p) { return p.addr && mem::contains(p.addr) ? p.get() : kEmpty; }

const char* rawName(TeamId t, u32 which) {
    const RegionRecord* r = dbRegionTeamRecord(t);
    if (!r) return kEmpty;
    return regionText(which ? r->shortName : r->name);
}

// Zero-fills the rest of the buffer so that whole buffers can be compared later, and keeps at
// least one terminating zero. src must not lie inside dst, which is cleared before the copy.
void copyBounded(char* dst, u32 size, const char* src) {
    std::memset(dst, 0, size);
    if (src) std::memcpy(dst, src, strnlen(src, size - 1));
}

u8* teamTableEntry(u8* table, TeamId t, u32 width) { return t < kTeamCount ? table + t * width : nullptr; }

}  // namespace

// The table address is fixed, so the area must hold a database overlay, and be ready, before the
// address means anything.
const RegionRecord* dbRegionTeamRecord(TeamId team) {
    const s32 ov = ovlGetAreaOverlay(kDboArea);
    if (team >= kTeamCount || ov < kDboFirstOverlay || ov >= kDboFirstOverlay + kDboOverlays || !ovlIsAreaReady(kDboArea))
        return nullptr;
    return mem::ptr<const RegionRecord>(kDboRegionTableAddr) + team;
}

const EmblemName* dbRegionTable2Entry(EmblemId id) {
    // Team 0 is asked for just to learn whether the overlay is ready.
    if (id >= kDboEmblemNames || !dbRegionTeamRecord(0)) return nullptr;
    return dboEmblemNames() + id;
}

// A non-zero raw selects the region's name over an edited one. A user team then takes its base
// team's name, unless the base is itself a user team, in which case the record's name is used.
const char* dbTeamNameImpl(TeamId t, u32 which, u32 raw) {
    which = which ? 1 : 0;
    if (!raw && in(t, 67, 201)) {
        const ClubTeamRecord* r = dbTeamRecord(t);
        if (r && r->nameEdited) return dbTeamRecordName(r, which);
        return rawName(t, which);
    }
    if (t > 372) return "NULL";
    if (isUser(t)) {
        const TeamId base = dbBaseTeamId(t);
        if (raw && !isUser(base)) return rawName(base, which);
        const ClubTeamRecord* r = dbTeamRecord(t);
        return r ? dbTeamRecordName(r, which) : kEmpty;
    }
    if (which == 0)
        for (u32 i = 0; i < 11; ++i)
            if (kSpecialTeams[i] == t)
                if (const char* m = msgGetText(0x6C0079 + i)) return m;
    return rawName(t, which);
}

const char* dbTeamName(TeamId team, u32 which, u32 raw) { return dbTeamNameImpl(team, which, raw); }

const char* dbTeamRecordName(const ClubTeamRecord* r, u32 which) {
    if (!r) return nullptr;
    return which ? r->shortName : r->name;
}

void dbTeamRecordsTerminateNames(u8* records, u32 count) {
    for (u32 i = 0; records && i < count; ++i) {
        auto* r = reinterpret_cast<ClubTeamRecord*>(records + i * kClubRecordSize);
        r->name[sizeof r->name - 1] = 0;
        r->shortName[sizeof r->shortName - 1] = 0;
    }
}

// Clubs sit in one array from id 67, so team 70 is record 3; a user team's data block begins with
// its record. Other teams give null.
ClubTeamRecord* dbTeamRecord(TeamId t) {
    if (in(t, 67, 201)) {
        u8* recs = dbClubRecords();
        return recs ? reinterpret_cast<ClubTeamRecord*>(recs + (t - 67) * kClubRecordSize) : nullptr;
    }
    if (isUser(t)) return reinterpret_cast<ClubTeamRecord*>(dbUserTeamDataBlock(t));
    return nullptr;
}

void dbSetTeamName(TeamId t, u32 which, const char* text) {
    ClubTeamRecord* r = dbTeamRecord(t);
    if (!r) return;
    if (which) copyBounded(r->shortName, sizeof r->shortName, text);
    else copyBounded(r->name, sizeof r->name, text);
    dbTeamUpdateEditedFlag(t);
}

// Needs the region table loaded: without it the region names read as empty, and a non-empty stored
// name counts as edited. User teams are marked edited regardless.
void dbTeamUpdateEditedFlag(TeamId t) {
    ClubTeamRecord* r = dbTeamRecord(t);
    if (!r) return;
    if (isUser(t)) {
        r->nameEdited = 1;
        return;
    }
    char name[sizeof r->name], shortName[sizeof r->shortName];
    copyBounded(name, sizeof name, rawName(t, 0));
    copyBounded(shortName, sizeof shortName, rawName(t, 1));
    // Bytes after the terminator are compared too, so stored names must be zero-padded the way
    // copyBounded leaves them.
    r->nameEdited = std::memcmp(name, r->name, sizeof name) != 0 || std::memcmp(shortName, r->shortName, sizeof shortName) != 0;
}

void dbSetTeamNameEdited(TeamId t, u8 value) {
    if (ClubTeamRecord* r = dbTeamRecord(t)) r->nameEdited = value;
}

u8* dbUserTeamDataBlock(TeamId t) {
    const UserTeamRecord* u = dbUserTeamRecord(t);
    return u ? u->dataBlock.get() : nullptr;
}

// A user team without its data block gives 0; other teams are their own source.
TeamId dbTeamSourceId(TeamId t) {
    if (!isUser(t)) return t;
    const ClubTeamRecord* r = dbTeamRecord(t);
    return r ? rdU16(r->sourceTeam) : 0;
}

TeamId dbTeamRecordSourceId(TeamId t) {
    const ClubTeamRecord* r = dbTeamRecord(t);
    return r ? rdU16(r->sourceTeam) : 0;
}

void dbSetUserTeamSourceId(TeamId t, TeamId id) {
    if (!isUser(t)) return;
    if (ClubTeamRecord* r = dbTeamRecord(t)) wrU16(r->sourceTeam, id);
}

int dbTeamFlagA(TeamId t) {
    const ClubTeamRecord* r = dbTeamRecord(t);
    return r && r->flagA == 1 ? 1 : 0;
}

EmblemId dbTeamEmblemId(TeamId t) {
    const RegionRecord* rr = dbRegionTeamRecord(t);
    if (t <= 66 || in(t, 202, 241)) return rr ? rr->emblemId : kEmblemNone;
    if (in(t, 67, 201)) {
        const ClubTeamRecord* r = dbTeamRecord(t);
        return r ? rdU32(r->emblemClub) : kEmblemNone;
    }
    // Teams 327-330 have no emblem although their range is inside 311-351.
    if (in(t, 327, 330)) return kEmblemNone;
    // The region offset counts from 144, just past the 0-143 that dbEmblemIdClamp accepts: offset
    // 5 gives 149.
    if (in(t, 242, 279) || in(t, 311, 351) || in(t, 357, 370)) return rr ? EmblemId(rr->emblemOffset + 144) : kEmblemNone;
    if (in(t, 352, 356)) return kEmblemNeutral;
    if (isUser(t)) {
        const ClubTeamRecord* r = dbTeamRecord(t);
        if (!r) return kEmblemNone;
        return rdU32(dbTeamCategory(t) == 3 ? r->emblemClub : r->emblemNational);
    }
    if (in(t, 280, 310)) {
        // Online, teams 281-310 map to emblems 354-383; otherwise they share team 280's emblem.
        if (onlIsOnline() && t >= 281) return t + 73;
        const RegionRecord* r280 = dbRegionTeamRecord(280);
        return r280 ? EmblemId(r280->emblemOffset + 144) : kEmblemNone;
    }
    return kEmblemNone;
}

EmblemId dbTeamEmblemIdClub(TeamId t) { return dbTeamEmblemId(t); }

void dbSetTeamEmblemIdNational(TeamId t, EmblemId id) {
    if (ClubTeamRecord* r = dbTeamRecord(t)) wrU32(r->emblemNational, id);
}

void dbSetTeamEmblemIdClub(TeamId t, EmblemId id) {
    if (ClubTeamRecord* r = dbTeamRecord(t)) wrU32(r->emblemClub, id);
}

EmblemId dbEmblemIdClamp(EmblemId id) {
    if (id < 144) return id;
    return id == 0xffff ? kEmblemNeutral : kEmblemNone;
}

const char* dbEmblemNameText(EmblemId id, u32 which) {
    if (id == 0xffff) id = kEmblemNeutral;
    if (id > 143) return nullptr;
    if (which == 0 && id == kEmblemNeutral)
        if (const char* m = msgGetText(0x6C0077)) return m;
    const EmblemName* e = dbRegionTable2Entry(id);
    if (!e) return nullptr;
    return regionText(which ? e->second : e->name);
}

u8 dbTeamEmblemDesign(TeamId t) {
    const ClubTeamRecord* r = dbTeamRecord(t);
    return r ? r->emblemDesign : 0;
}

void dbSetTeamEmblemDesign(TeamId t, u8 design) {
    if (ClubTeamRecord* r = dbTeamRecord(t)) r->emblemDesign = design < 12 ? design : 0;
}

// Points into the live data, so writes through it take effect at once. A team without a record
// gets its 4-byte default entry for either set.
u8* dbTeamEmblemColours(TeamId t, u32 set) {
    if (ClubTeamRecord* r = dbTeamRecord(t)) return r->emblemColours[set ? 1 : 0];
    return dbTeamEmblemColoursDefault(t);
}

u8* dbTeamEmblemColoursDefault(TeamId t) { return teamTableEntry(dbTeamEmblemColourTable(), t, 4); }

namespace {

// Kit-number style and home stadium share one rule.
u8 teamByte(TeamId t, u32 dflt, u8* table, u8 ClubTeamRecord::*field) {
    // With dflt non-zero the table is read instead of the record, which gives the value before
    // edits.
    if (in(t, 67, 201)) {
        const ClubTeamRecord* r = dbTeamRecord(t);
        return dflt || !r ? table[t] : r->*field;
    }
    if (t <= 370) return table[t];
    if (isUser(t)) {
        // A user team's default is its base team's; a base that is again a user team gives 255,
        // which keeps the recursion to one step.
        const TeamId base = dbBaseTeamId(t);
        if (dflt) return isUser(base) ? 255 : teamByte(base, 1, table, field);
        const ClubTeamRecord* r = dbTeamRecord(t);
        return r ? r->*field : 255;
    }
    return 255;
}

}  // namespace

u8 dbTeamKitNumberStyle(TeamId t, u32 dflt) { return teamByte(t, dflt, dbTeamKitStyleTable(), &ClubTeamRecord::kitNumberStyle); }

u8 dbSideKitNumberStyle(u32 side) { return dbTeamKitNumberStyle(mstSetup()->teamId[side & 1], 0); }

void dbSetTeamKitNumberStyle(TeamId t, u8 value, u32 reset) {
    ClubTeamRecord* r = dbTeamRecord(t);
    if (!r) return;
    if (reset) {
        r->kitNumberStyle = dbTeamKitNumberStyle(t, 1);
        r->kitStyleEdited = 0;
    } else {
        r->kitNumberStyle = value;
        r->kitStyleEdited = 1;
    }
}

u8 dbTeamHomeStadium(TeamId t, u32 dflt) { return teamByte(t, dflt, dbTeamHomeStadiumTable(), &ClubTeamRecord::homeStadium); }

// Has no fallback to the table, so teams without a record read 255.
u8 dbTeamHomeStadiumRaw(TeamId t) {
    const ClubTeamRecord* r = dbTeamRecord(t);
    return r ? r->homeStadium : 255;
}

void dbSetTeamHomeStadium(TeamId t, u8 stadium) {
    ClubTeamRecord* r = dbTeamRecord(t);
    if (!r) return;
    r->homeStadium = stadium;
    r->stadiumEdited = stadium != dbTeamHomeStadium(t, 1);
}

u8 dbTeamClimateZone(TeamId t) { return t < kTeamCount ? dbTeamClimateTable()[t] : 0; }

// A created user team, or one based on a user team, counts as country 6, and the latter test also
// stops the recursion. 144 is the answer when no region record is found.
u16 dbTeamCountry(TeamId t) {
    if (isUser(t)) {
        if (dbUserTeamIsCreated(t)) return 6;
        const TeamId base = dbBaseTeamId(t);
        return isUser(base) ? 6 : dbTeamCountry(base);
    }
    if (t > 372) return 144;
    const RegionRecord* r = dbRegionTeamRecord(t);
    return r ? r->country : 144;
}

// Each table starts at a different team, hence the subtractions: team 210 is entry 8 of the 202
// table.
u8* dbTeamFormationRecord(TeamId t) {
    auto at = [](u8* table, u32 i) { return table ? table + i * kFormationRecordSize : nullptr; };
    if (t <= 201) return at(dbFormationRecords(), t);
    if (in(t, 202, 241)) return at(dbLangFormations202(), t - 202);
    if (in(t, 242, 279)) return at(dbLangFormations242(), t - 242);
    if (isUser(t)) return dbUserTeamRecord(t)->formation;
    return nullptr;
}

// The record holds the team id in bytes 0-1, up to three bytes of the short name in 2-4 and
// formation data from 5. A team without a formation of its own gets id 0xffff and zeros from byte
// 5.
void dbAdjustFormation(u8* record, TeamId t) {
    if (!record) return;
    // The team's own record may be the one being rebuilt: read it first.
    u8 from[kFormationRecordSize];
    const u8* own = dbTeamFormationRecord(t);
    if (own) std::memcpy(from, own, sizeof from);
    std::memset(record, 0, kFormationRecordSize);
    wrU16(record, own ? u16(t) : 0xffff);
    if (const char* s = dbTeamName(t, 1, 1); s && *s) std::memcpy(record + 2, s, strnlen(s, 3));
    if (own) std::memcpy(record + 5, from + 5, kFormationRecordSize - 5);
}

// Direction 0 turns 331 into 76 and a non-zero one turns 76 into 331; an id without a pair comes
// back unchanged.
TeamId dbClubPairId(TeamId t, u32 direction) {
    for (const auto& p : kClubPairs)
        if (p[direction ? 1 : 0] == t) return p[direction ? 0 : 1];
    return t;
}

// ---- user teams

void dbSetUserTeamBase(TeamId t, TeamId base) {
    if (UserTeamRecord* u = dbUserTeamRecord(t)) u->baseTeam = base;
}

u8 dbUserTeamIsCreated(TeamId t) {
    const UserTeamRecord* u = dbUserTeamRecord(t);
    return u ? u->created : 0;
}

void dbSetUserTeamCreated(TeamId t, u8 value) {
    if (UserTeamRecord* u = dbUserTeamRecord(t)) u->created = value;
}

u8 dbUserTeamChant(TeamId t) {
    const UserTeamRecord* u = dbUserTeamRecord(t);
    return u ? u->chant : 0;
}

UserTeamRecord* dbSetUserTeamChant(TeamId t, u8 value) {
    UserTeamRecord* u = dbUserTeamRecord(t);
    if (u) u->chant = value;
    return u;
}

// Fills a user team from another team, returning 0 before anything is written if a needed record
// or the kit set is missing or the source is a user team.
int dbClubRecordCopyToUserTeam(TeamId source, TeamId target) {
    UserTeamRecord* u = dbUserTeamRecord(target);
    ClubTeamRecord* dst = dbTeamRecord(target);
    if (!u || !dst) return 0;
    TeamId s = source;
    // Teams 242-279 have no club record, so theirs is built from region data and default tables.
    const bool fresh = in(source, 242, 279);
    // The record comes from the paired club, but the kits from source itself.
    if (in(source, 331, 349)) s = dbClubPairId(source, 0);
    const ClubTeamRecord* src = fresh ? nullptr : dbTeamRecord(s);
    const u8* srcKits = tkitClubKitSet(source);
    if ((!fresh && !src) || !srcKits || isUser(source)) return 0;

    if (fresh) {
        std::memset(dst, 0, sizeof *dst);
        copyBounded(dst->name, sizeof dst->name, rawName(source, 0));
        copyBounded(dst->shortName, sizeof dst->shortName, rawName(source, 1));
        wrU16(dst->sourceTeam, source);
        const RegionRecord* rr = dbRegionTeamRecord(source);
        const EmblemId e = rr ? EmblemId(rr->emblemOffset + 144) : kEmblemNone;
        wrU32(dst->emblemNational, e);
        wrU32(dst->emblemClub, e);
        const bool designed = rr && (rr->flags & 1);
        const u8* pair = dbTeamEmblemColoursDefault(source);
        // Default colours are used when bit 0 of the region flags is set; otherwise both sets are
        // filled with 0xFF.
        for (auto& c : dst->emblemColours) {
            if (designed && pair) std::memcpy(c, pair, 4);
            else std::memset(c, 0xFF, 4);
        }
        dst->kitNumberStyle = dbTeamKitNumberStyle(source, 1);
        dst->homeStadium = dbTeamHomeStadium(source, 1);
    } else {
        std::memmove(dst, src, sizeof *dst);
    }
    // For source 331, baseTeam keeps 331 while sourceTeam becomes 76.
    u->baseTeam = source;
    wrU16(dst->sourceTeam, s);

    u8* kitsDst = reinterpret_cast<u8*>(dst) + kClubRecordSize;
    std::memset(kitsDst, 0, kClubKitSetSize);
    std::memcpy(kitsDst, srcKits, kClubKitSetSize);
    // Each user team has four design records, 80-83 or 84-87; the links are pointed there and the
    // designs copied, so the target does not share the source club's records.
    const u32 firstDesign = target == kUserTeamA ? 80 : 84;
    for (u32 i = 0; i < 4; ++i) {
        const u8* link = tkitDesignLink(s, s32(i));
        u8* dl = kitsDst + kKitDesignLinksAt + 24 * i;
        dl[3] = u8(firstDesign + i);
        dl[2] = link ? link[2] : 0;
        u8* dd = tkitDesignRecordByIndex(firstDesign + i);
        const u8* sd = link ? tkitDesignRecordByIndex(link[3]) : nullptr;
        if (dd && sd && sd != dd) std::memmove(dd, sd, kKitDesignSize);
        else if (dd && !sd) std::memset(dd, 0, kKitDesignSize);
    }
    if (const u8* f = dbTeamFormationRecord(s)) std::memmove(u->formation, f, kFormationRecordSize);
    u->created = 0;
    // Players get ids by slot, so slot 5 of user team A becomes 0x7065, while an empty slot stays
    // 0.
    const u32 firstPlayer = target == kUserTeamA ? 0x7060 : 0x7080;
    for (u32 i = 0; i < 32; ++i) {
        const u16 p = dbSquadPlayerId(s, i, 1);
        const u8 shirt = dbSquadShirtNumber(s, i, 1);
        const PlayerRecord* rec = dbPlayerRecordOrEmpty(p, 0);
        std::memmove(u->players[i], rec, kPlayerRecordSize);
        u->sourcePlayers[i] = p;
        u->squad[i] = p == 0 ? 0 : u16(firstPlayer + i);
        u->shirtNumbers[i] = shirt;
    }
    return 1;
}

// Direction 0 copies A to B, otherwise B to A. Emblem, design and player ids that belong to the
// source team are then moved to the target's ranges.
int dbUserTeamCopy(u32 direction) {
    const TeamId from = direction ? kUserTeamB : kUserTeamA, to = direction ? kUserTeamA : kUserTeamB;
    UserTeamRecord* src = dbUserTeamRecord(from);
    UserTeamRecord* dst = dbUserTeamRecord(to);
    u8* srcBlock = src->dataBlock.get();
    u8* dstBlock = dst->dataBlock.get();
    if (!srcBlock || !dstBlock) return 0;
    std::memmove(dstBlock, srcBlock, kUserTeamBlockSize);
    // Saved before the whole record is copied, or both teams would end up on one data block.
    const Ptr32<u8> keep = dst->dataBlock;
    std::memmove(dst, src, sizeof *dst);
    dst->dataBlock = keep;

    const EmblemId fromEmblem = from == kUserTeamA ? 444 : 445, toEmblem = to == kUserTeamA ? 444 : 445;
    auto* rec = reinterpret_cast<ClubTeamRecord*>(dstBlock);
    for (u8* e : {rec->emblemNational, rec->emblemClub})
        if (rdU32(e) == fromEmblem) wrU32(e, toEmblem);
    const u32 fromDesign = from == kUserTeamA ? 80 : 84, toDesign = to == kUserTeamA ? 80 : 84;
    for (u32 i = 0; i < 4; ++i) {
        u8* dl = dstBlock + kClubRecordSize + kKitDesignLinksAt + 24 * i;
        // From A to B, design 82 becomes 86; links outside the source's four stay.
        if (dl[3] >= fromDesign && dl[3] < fromDesign + 4) dl[3] = u8(dl[3] - fromDesign + toDesign);
    }
    const u32 fromA = from == kUserTeamA ? 0x7020 : 0x7040, toA = to == kUserTeamA ? 0x7020 : 0x7040;
    const u32 fromB = from == kUserTeamA ? 0x7060 : 0x7080, toB = to == kUserTeamA ? 0x7060 : 0x7080;
    // Two id ranges of 32 are shifted: from A to B, 0x7025 becomes 0x7045 and 0x7065 becomes
    // 0x7085. Other ids, 0 included, are kept.
    for (u16& p : dst->squad) {
        if (p >= fromA && p < fromA + 32) p = u16(p - fromA + toA);
        else if (p >= fromB && p < fromB + 32) p = u16(p - fromB + toB);
    }
    return 1;
}
