/*
 * Finds the record behind a 16-bit player id and reads or changes names, shirt names, name calls,
 * flags and abilities through it. dbPlayerRecord is the centre: the id's range picks the table,
 * but game mode and loaded overlays decide whether that table can be used, so the same id can give
 * null at another time. Empty names go through the alias tables by category and then to fixed
 * fallbacks. Converted names share one text buffer, so a result must be used or copied before the
 * next conversion.
 */
#include "football/players.h"

#include "competition/career_tables.h"
#include "competition/career_match.h"
#include "competition/career_record.h"
#include "competition/league_bridges.h"
#include "console/memory.h"
#include "football/name_alias.h"
#include "football/squads.h"
#include "gfx2d/text_convert.h"
#include "overlays/career/career.h"
#include "overlays/competition/competition.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/select/select.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

// Both ends of each range belong to it: the edited range 0x8000-0x80B7 holds 184 ids.
constexpr u32 kModeFirst = 6000, kModeLast = 6919;
constexpr u32 kProgFirst = 0x7000, kProgLast = 0x701F;
constexpr u32 kUserFirst = 0x7020, kUserLast = 0x709F;
constexpr u32 kEditedFirst = 0x8000, kEditedLast = 0x80B7;
constexpr u32 kExtraFirst = 40960, kExtraLast = 41938;
constexpr u32 kSpecialPlayer = 36867;

struct Fallbacks {
    PlayerRecord empty;
    char emptyShirt[16];
    u8 noCall[2];
    u8 noFlags[4];
    char text[kNameTextSize];
};
Fallbacks* gFall = nullptr;

// Filled again whenever console memory was wiped under it.
Fallbacks* fall() {
    if (!gFall) gFall = mem::staticRecord<Fallbacks>();
    if (gFall->emptyShirt[0] != ' ') {
        // The empty record's name field holds an 8-bit text.
        std::memcpy(gFall->empty.name, "MI TOU ROKU", 11);
        std::memcpy(gFall->empty.shirtName, "R A N D O M", 11);
        wrU16(gFall->empty.nameCall, 0xffff);
        // This space doubles as the mark that the record is filled, and with the zero after it
        // forms the one-space shirt name.
        gFall->emptyShirt[0] = ' ';
        wrU16(gFall->noCall, 0xffff);
    }
    return gFall;
}

bool edited(u32 id) { return id >= kEditedFirst && id <= kEditedLast; }
// Names are 16-bit characters, so both bytes must be 0: a Latin letter has one zero byte of its
// own.
bool nameEmpty(const u8* name) { return !name || (name[0] == 0 && name[1] == 0); }

PlayerRecord* recordAt(u8* table, u32 index) {
    return table ? reinterpret_cast<PlayerRecord*>(table + index * kPlayerRecordSize) : nullptr;
}

PlayerRecord* userTeamPlayer(u32 id) {
    // Even runs belong to team A and odd runs to team B. Id 0x7045 gives k 37, team B, player 5;
    // 0x7065 gives k 69, team A, player 5, the same record as 0x7025.
    const u32 k = id - kUserFirst;               // 0-127: four runs of 32
    const TeamId team = (k / 32) % 2 == 0 ? kUserTeamA : kUserTeamB;
    return reinterpret_cast<PlayerRecord*>(dbUserTeamRecord(team)->players[k % 32]);
}

// The overlay's functions may be called only while it is the one loaded in its area.
bool progResident() { return ovlGetAreaOverlay(kLpoArea) == kLpoOverlay; }

// The name part of a player with the alias rules; `chars` says how many 16-bit
// characters the returned field holds.
const u8* namePart(u32 id, u32 category, u32 source, u32* chars) {
    *chars = kPlayerNameChars;
    const u8* fb = fall()->empty.name;
    const PlayerRecord* r = dbPlayerRecord(id, source);
    if (!r) return fb;
    // Category 4 asks for the stored name as it is, even when empty, so it returns before the
    // alias rules.
    if (category == 4) return r->name;
    const u8* q = r->name;
    if (id != 0 && !edited(id) && nameEmpty(q)) {
        // An alias field has its own length, so the character count changes with the pointer, and
        // falling back has to restore it.
        q = dbNameAliasName(u16(id), category);
        *chars = kAliasNameChars;
        if (!q) {
            *chars = kPlayerNameChars;
            return fb;
        }
    }
    if (id == 0 || nameEmpty(q)) {
        *chars = kPlayerNameChars;
        return fb;
    }
    return q;
}

const char* toText(const u8* name, u32 chars) {
    char* out = fall()->text;
    return cnvUcs2ToUtf8N(name, chars, out, kNameTextSize);
}

}  // namespace

const PlayerRecord* dbEmptyPlayerRecord() { return &fall()->empty; }

PlayerRecord* dbPlayerRecord(u32 id, u32 source) {
    // Higher bits are dropped, so callers may pass ids with extra data above the low 16 bits.
    id &= 0xffff;
    // Source 1 selects the default tables for base and edited players; the other ranges ignore it.
    if (id < kBasePlayers) return recordAt(source == 1 ? dbLangBasePlayersDefault() : dbBasePlayers(), id);
    const u8 mode = gwbGameMode();
    // In career mode this range belongs to the career overlay, so it must be tested before the
    // general case for the same ids below.
    if (mode == GAME_MODE_CAREER && id >= kModeFirst && id <= kModeLast)
        return dbCareerActive() ? static_cast<PlayerRecord*>(faoModePlayerRecord(id)) : nullptr;
    // The career player's id is a variable, not a fixed range, so it is compared before the ranges
    // that could also contain it.
    if (mode == GAME_MODE_CAREER && mdaCareerPlayerFlag() == 1 && id == mdaCareerPlayerId())
        return static_cast<PlayerRecord*>(dbCareerActive() ? faoCareerPlayerRecord() : mdaCareerPlayerRecordLocal());
    // This id is in none of the ranges, so outside competition mode it ends at the null below.
    if (id == kSpecialPlayer && mode == GAME_MODE_COMPETITION) return static_cast<PlayerRecord*>(mdbSpecialPlayerRecord());
    if (id >= kModeFirst && id <= kModeLast) {
        if (dbProgState() == 1) return static_cast<PlayerRecord*>(cmoModePlayerRecord(id));
        if (dbMainMenuMode() && ovlGetAreaOverlay(kSloArea) == kSloOverlay)
            return static_cast<PlayerRecord*>(sloPlayerRecord(id));
        return nullptr;
    }
    if (id >= kProgFirst && id <= kProgLast) {
        if (mode == GAME_MODE_CAREER) return static_cast<PlayerRecord*>(mdaCareerPlayerRecord(id));
        return progResident() ? static_cast<PlayerRecord*>(lpoModePlayerRecord(id)) : nullptr;
    }
    if (id >= kUserFirst && id <= kUserLast) return userTeamPlayer(id);
    if (edited(id)) return recordAt(source == 1 ? dbLangEditedPlayersDefault() : dbEditedPlayers(), id - kEditedFirst);
    if (id >= kExtraFirst && id <= kExtraLast) return recordAt(dbLangExtraPlayers(), id - kExtraFirst);
    return nullptr;
}

// Does not return null: base record 0 stands in for a missing player, then the built-in empty
// record. Both are shared, so writing through the result can change what other ids show.
PlayerRecord* dbPlayerRecordOrEmpty(u32 id, u32 source) {
    if (PlayerRecord* r = dbPlayerRecord(id, source)) return r;
    if (PlayerRecord* r0 = recordAt(dbBasePlayers(), 0)) return r0;
    return const_cast<PlayerRecord*>(dbEmptyPlayerRecord());
}

PlayerRecord* dbEditedPlayerRecord(u32 index) { return dbPlayerRecord(kEditedFirst + index, 0); }

// Parts 0 to 3 are the name, shirt name, name call and flags. They give a fallback rather than
// null, which lets the name call readers use the result unchecked; other parts give null.
const u8* dbPlayerPart(u32 id, u32 part, u32 category, u32 source) {
    Fallbacks* f = fall();
    u32 chars = 0;
    switch (part) {
    case 0: return namePart(id, category, source, &chars);
    case 1: {
        const PlayerRecord* r = dbPlayerRecord(id, source);
        if (!r) return reinterpret_cast<const u8*>(f->emptyShirt);
        const char* q = r->shirtName;
        // The alias replaces an empty shirt name only; id 0, edited players and category 4 keep
        // what is stored.
        if (category != 4 && id != 0 && !edited(id) && q[0] == 0) {
            q = dbNameAliasShirtName(u16(id), category);
            if (!q) return reinterpret_cast<const u8*>(f->emptyShirt);
        }
        return reinterpret_cast<const u8*>(q);
    }
    case 2: {
        const PlayerRecord* r = dbPlayerRecord(id, source);
        return r ? r->nameCall : f->noCall;
    }
    case 3: {
        const PlayerRecord* r = dbPlayerRecord(id, source);
        return r ? &r->flags : f->noFlags;
    }
    default: return nullptr;
    }
}

const u8* dbPlayerNameRecord(u32 id, u32 category) {
    u32 chars = 0;
    const u8* fb = fall()->empty.name;
    id &= 0xffff;
    if (id == 0) return fb;
    // Edited players and the first 32 user team ids use their own record or the fallback, with no
    // alias lookup.
    if (edited(id) || (id >= kUserFirst && id < kUserFirst + 32)) {
        const PlayerRecord* r = dbPlayerRecord(id, 0);
        return r && !nameEmpty(r->name) ? r->name : fb;
    }
    // Category 4 becomes 0 here, so the alias rules apply. The character count is dropped, and the
    // caller cannot tell an alias field from a full name field.
    return namePart(id, category == 4 ? 0 : category, 0, &chars);
}

const char* dbPlayerNameText(u32 id, u32 category) {
    u32 chars = kPlayerNameChars;
    id &= 0xffff;
    const u8* name;
    if (id == 0) {
        name = fall()->empty.name;
    } else if (edited(id) || (id >= kUserFirst && id < kUserFirst + 32)) {
        // This branch converts even for category 4, unlike the raw return for other ids below.
        name = dbPlayerNameRecord(id, category);
    } else {
        name = namePart(id, category, 0, &chars);
        // Raw: the stored 16-bit part itself, unconverted.
        if (category == 4) return reinterpret_cast<const char*>(name);
    }
    return toText(name, chars);
}

// Unlike dbPlayerNameText, category 4 returns the raw 16-bit name for edited and user team players
// as well.
const char* dbPlayerNameVariantText(u32 id, u32 category) {
    u32 chars = 0;
    const u8* name = namePart(id, category, 0, &chars);
    if (category == 4) return reinterpret_cast<const char*>(name);
    return toText(name, chars);
}

const char* dbPlayerNameTextForTeam(u32 id, TeamId team) { return dbPlayerNameVariantText(id, dbTeamCategory(team)); }

const char* dbSquadPlayerNameText(TeamId team, u32 slot, u32 source) {
    return dbPlayerNameTextForTeam(dbSquadPlayerId(team, slot, source), team);
}

const char* dbPlayerNameTextSrc1(u32 id, u32 category) {
    u32 chars = 0;
    if (!dbPlayerRecord(id, 1)) return nullptr;
    // The part first: it sets how many characters the field holds.
    const u8* name = namePart(id, category, 1, &chars);
    return toText(name, chars);
}

int dbSetPlayerName(u32 id, const char* utf8) {
    PlayerRecord* r = dbPlayerRecord(id, 0);
    if (!r || !utf8) return 0;
    // Clearing the whole field first keeps the tail of a longer old name from showing behind a
    // shorter one.
    std::memset(r->name, 0, sizeof r->name);
    cnvUtf8ToUcs2At(utf8, r->name, kPlayerNameChars);
    return 1;
}

const char* dbPlayerShirtNameCat(u32 id, u32 category) {
    return reinterpret_cast<const char*>(dbPlayerPart(id, 1, category, 0));
}

const char* dbPlayerShirtNameForTeam(u32 id, TeamId team) { return dbPlayerShirtNameCat(id, dbTeamCategory(team)); }

const char* dbPlayerShirtNameSrc1(u32 id, u32 category) {
    return reinterpret_cast<const char*>(dbPlayerPart(id, 1, category, 1));
}

int dbSetPlayerShirtName(u32 id, const char* text) {
    PlayerRecord* r = dbPlayerRecord(id, 0);
    if (!r || !text) return 0;
    std::memset(r->shirtName, 0, sizeof r->shirtName);
    // Copies at most one byte less than the field, so the cleared last byte ends the text.
    std::memcpy(r->shirtName, text, strnlen(text, sizeof r->shirtName - 1));
    return 1;
}

// Reads source 1, while the forms below read source 0. The category does not affect this part, and
// a player without a record gives 0xffff.
u16 dbPlayerNameCall(u32 id, u32 category) { return rdU16(dbPlayerPart(id, 2, category, 1)); }
u16 dbPlayerNameCallCat(u32 id, u32 category) { return rdU16(dbPlayerPart(id, 2, category == 4 ? 0 : category, 0)); }
u16 dbPlayerNameCallForTeam(u32 id, TeamId team) { return dbPlayerNameCallCat(id, dbTeamCategory(team)); }
u16 dbSquadPlayerNameCall(TeamId team, u32 slot, u32 source) {
    return dbPlayerNameCallForTeam(dbSquadPlayerId(team, slot, source), team);
}
const u8* dbPlayerNameCallPart(u32 id, u32 category) { return dbPlayerPart(id, 2, category, 0); }

u8 dbPlayerFlags(u32 id) {
    const PlayerRecord* r = dbPlayerRecord(id, 0);
    return r ? r->flags : 0;
}

int dbPlayerFlagBit(u32 id, u32 flag) {
    id &= 0xffff;
    // Mode and extra players report 0 for every flag, whatever their records hold.
    if (flag > 2 || (id >= kModeFirst && id <= kModeLast) || (id >= kExtraFirst && id <= kExtraLast)) return 0;
    return dbPlayerFlags(id) >> flag & 1;
}

int dbSquadPlayerFlagBit(TeamId team, u32 slot, u32 source, u32 flag) {
    return dbPlayerFlagBit(dbSquadPlayerId(team, slot, source), flag);
}

void dbSetPlayerFlagBit(u32 id, u32 value, u32 flag) {
    PlayerRecord* r = dbPlayerRecord(id, 0);
    if (!r || flag > 2) return;
    r->flags = value ? u8(r->flags | 1u << flag) : u8(r->flags & ~(1u << flag));
}

u8 dbPlayerAliasKey(u32 id) {
    const PlayerRecord* r = dbPlayerRecord(id, 0);
    return r ? r->aliasKey : 0;
}

// Tests run from cheap to costly: id 0 is empty, ids up to 4980 are taken as present without a
// lookup, and edited players are empty when their name is.
int dbPlayerIsEmpty(u32 id) {
    id &= 0xffff;
    if (id == 0) return 1;
    if (id <= 4980) return 0;
    if (edited(id)) {
        const PlayerRecord* r = dbPlayerRecord(id, 0);
        return !r || nameEmpty(r->name) ? 1 : 0;
    }
    const u8 mode = gwbGameMode();
    if (dbCareerActive()) {
        // An index of 255 means that the career does not hold this player.
        if (id >= kProgFirst && id <= kProgLast) return mdaCareerPlayerIndex(id) == 255 ? 1 : 0;
        if (id >= kModeFirst && id <= 0x6FFF) return 0;
    } else if (dbProgState() == 2 && id >= kProgFirst && id <= kProgLast) {
        return (lpoModePlayerSlot(id) & 0xff) == 255 ? 1 : 0;
    }
    if (id >= kModeFirst && id <= 0x6FFF)
        return mode == GAME_MODE_LEAGUE || mode == GAME_MODE_COMPETITION ? 0 : 1;
    // Compares addresses, not text: the name part is the fallback itself when neither the record
    // nor an alias has a name. Category 3 keeps the alias lookup in play, which 4 would skip.
    return dbPlayerPart(id, 0, 3, 0) == fall()->empty.name ? 1 : 0;
}

PlayerAbilities* dbPlayerAbilities(u32 id) {
    id &= 0xffff;
    // Outside career mode a player owned by the league programme takes the block from its overlay,
    // ahead of the database record. If state is 2 but that overlay is not loaded, the search goes
    // on below.
    if (!dbCareerMode()) {
        const int state = dbProgState();
        if (state && lpoOwnsPlayer(id)) {
            if (state == 2 && ovlGetAreaOverlay(kLcoArea) == kLcoOverlay)
                return static_cast<PlayerAbilities*>(lcoPlayerRecord(id));
            if (state == 1)
                return static_cast<PlayerAbilities*>(id == kSpecialPlayer ? cmoSpecialPlayerAbilities()
                                                                          : cmoPlayerAbilities(id));
        }
    }
    // Id 0x6000 skips the lookup and shares the abilities of record 0, as do ids without a record.
    if (id != 0x6000)
        if (PlayerRecord* r = dbPlayerRecord(id, 0)) return &r->abilities;
    return &dbPlayerRecordOrEmpty(0, 0)->abilities;
}

PlayerAbilities* dbPlayerAbilitiesSrc1(u32 id) {
    if (PlayerRecord* r = dbPlayerRecord(id, 1)) return &r->abilities;
    return &dbPlayerRecordOrEmpty(0, 0)->abilities;
}

u32 dbPlayerAbility9(u32 id) {
    // A programme's player that its league overlay does not hold has no block.
    const PlayerAbilities* a = dbPlayerAbilities(id);
    // The low 9 bits of the 16-bit value at byte 60, so 0 to 511.
    return a ? rdU16(a->bytes + 60) & 0x1ff : 0;
}

// Reads one-bit fields, mostly the top bit of a byte: field 3 is bit 7 of byte 19, field 16 is bit
// 2 of byte 30. A null block or a field above 22 gives 0.
int dbPlayerBitField(const PlayerAbilities* a, u32 field) {
    if (!a || field > 22) return 0;
    const u8* b = a->bytes;
    if (field <= 11) return b[16 + field] >> 7;
    if (field == 12) return b[15] >> 7;
    if (field == 13) return b[14] >> 7;
    if (field <= 21) return b[30] >> (field - 14) & 1;
    return b[32] >> 7;
}

// Fields 0 to 25 are the low 7 bits of a byte, and in bytes 14 to 27 the top bit belongs to
// dbPlayerBitField, so a writer must preserve it. The last three are 3-bit values: a byte 29 of
// 0x2A gives 2 for field 26 and 5 for field 27.
u32 dbPlayerBitField2(const PlayerAbilities* a, u32 field) {
    if (!a || field > 28) return 0;
    const u8* b = a->bytes;
    if (field <= 20) return b[2 + field] & 0x7f;
    if (field <= 24) return b[24 + field - 21] & 0x7f;
    if (field == 25) return b[23] & 0x7f;
    if (field == 26) return b[29] & 7;
    if (field == 27) return b[29] >> 3 & 7;
    return b[28] >> 3 & 7;
}

// An id outside the user teams is its own source and comes back unchanged; the others use the same
// split into runs of 32 as userTeamPlayer.
u32 dbUserTeamPlayerSourceId(u32 id) {
    if (id < kUserFirst || id > kUserLast) return id;
    const u32 k = id - kUserFirst;
    const TeamId team = (k / 32) % 2 == 0 ? kUserTeamA : kUserTeamB;
    return dbUserTeamRecord(team)->sourcePlayers[k % 32];
}
