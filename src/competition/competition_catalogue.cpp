/*
 * Describes each competition by a constant row and derives names, leagues, classes, months and
 * picture ids from it. The current competition's id lives in byte 2 of block B's header, with its
 * presentation class beside it in byte 3, and most questions about "now" start from that id. Some
 * rows leave their league or class open, to be settled from a variant number or from the
 * programme's phase. The picture and presentation choices depend on the game mode first and on the
 * competition second.
 */
#include "competition/competition_catalogue.h"

#include "competition/mode_blocks.h"
#include "football/teams.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/transition_picture.h"

#include <initializer_list>

namespace {

// Name source: a league number (36 or less) names through the database's
// league names, a larger value is a message id. kVariant marks the rows whose
// data league comes from variant table A (kVariantB: table B). kPhase marks a
// presentation class taken from the programme's phase kind.
constexpr u32 kVariant = 0x100, kVariantB = 0x101;
constexpr u8 kPhase = 0xff;

// The name and league fields hold plain numbers or markers: league markers start at 0x100, clear
// of the real league numbers up to 36.
struct Row {
    u8 kind;
    u8 group;
    u32 name;
    u32 league;
    u8 presClass;
};

// Packs block and entry into one id: text(102, 8) is 6684680. With a block of 1 or more the result
// is above 36, so it cannot be mistaken for a league number.
constexpr u32 text(u32 block, u32 entry) { return block * 65536u + entry; }

// The place in the table is the competition id, and the functions below test these ids as literal
// numbers. A row inserted in the middle would shift every later id away from those tests.
constexpr Row kRows[kCompetitionCount] = {
    {2, 0, 23, 23, 0},  {2, 1, 24, 24, 0},  {1, 2, 25, 25, 0},  {1, 3, 26, 26, 0},  {1, 4, 27, 27, 0},
    {1, 5, 28, 28, 0},  {3, 5, 28, 28, 0},  {2, 5, 28, 28, 0},  {1, 5, 28, 28, 0},  {1, 0, 23, 23, 0},
    {1, 1, 24, 24, 0},  {0, 8, 0, 0, 0},    {1, 8, 16, 16, 0},  {0, 8, 0, 0, 0},    {1, 8, 16, 16, 0},
    {0, 9, 4, 4, 1},    {2, 9, 20, 20, 0},  {1, 9, 20, 20, 0},  {0, 10, 1, 1, 2},   {1, 10, 17, 17, 0},
    {0, 11, 6, 6, 3},   {1, 11, 22, 22, 0}, {0, 12, 3, 3, 4},   {1, 12, 19, 19, 0}, {0, 13, 2, 2, 5},
    {1, 13, 18, 18, 0}, {0, 14, 5, 5, 6},   {1, 14, 21, 21, 0},
    {0, 15, text(102, 8), kVariant, kPhase},   {1, 15, 32, kVariantB, kPhase},
    {0, 15, text(102, 117), kVariant, kPhase}, {5, 15, text(102, 119), kVariant, kPhase},
    {0, 15, text(102, 111), kVariant, kPhase}, {1, 15, 31, 31, kPhase},
    {0, 15, text(102, 118), kVariant, kPhase}, {5, 15, text(102, 120), kVariant, kPhase},
    {2, 15, 34, 34, 0}, {2, 15, 34, 34, 7}, {1, 15, 34, 34, 7}, {1, 15, 33, 33, 0},
    {2, 16, text(102, 137), 23, 0}, {2, 16, text(102, 138), 23, 0}, {1, 16, text(25, 217), 23, 0},
    {1, 16, text(25, 218), 23, 0},  {2, 16, 23, 23, 0},             {1, 16, 23, 23, 0},
    {0, 16, text(102, 139), 23, 0}, {2, 17, text(102, 138), 23, 0}, {1, 17, text(25, 217), 23, 0},
    {1, 17, text(25, 218), 23, 0},  {2, 17, text(102, 156), 23, 0}, {2, 17, text(25, 233), 23, 0},
    {0, 17, text(102, 157), 23, 0}, {1, 17, text(25, 218), 23, 0},  {0, 17, text(102, 158), 23, 0},
    {1, 17, text(25, 218), 23, 0},  {2, 17, 23, 23, 0},             {1, 17, 23, 23, 0},
    {1, 18, 35, 35, 0}, {6, 1, 24, 24, 0}, {6, 2, 25, 25, 0}, {6, 3, 26, 26, 0}, {6, 4, 27, 27, 0},
    {2, 6, 28, 28, 7},  {1, 6, 28, 28, 7}, {2, 7, 36, 36, 8}, {1, 7, 36, 36, 8},
};

constexpr u32 kVariantA[5] = {11, 12, 13, 2, 5};
constexpr u32 kVariantBTable[5] = {20, 17, 22, 18, 21};
constexpr u32 kLastLeagueNumber = 36;

// An id past the table falls back to row 0, so names and leagues always have a row to read.
// Functions that must tell an unknown id apart test the range themselves.
const Row& row(u32 id) { return kRows[id < kCompetitionCount ? id : 0]; }

// A variant of 5 or more counts as 0, and an ordinary league number passes through unchanged. With
// variant 3, competition 28 gives league 2 and competition 29 gives league 18.
u32 variantLeague(u32 league, u32 v) {
    if (v >= 5) v = 0;
    if (league == kVariant) return kVariantA[v];
    if (league == kVariantB) return kVariantBTable[v];
    return league;
}

// Yields the classes that rows 15, 18, 20, 24 and 26 carry as constants. Class 4, found on row 22,
// has no phase kind here, and an unknown kind gives 0.
u8 phaseClass(u32 id) {
    switch (lpoPhaseKind(id)) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 4: return 6;
    default: return 0;
    }
}

bool in(u32 v, std::initializer_list<u32> set) {
    for (u32 s : set)
        if (v == s) return true;
    return false;
}

// An absent companion reads as no flags set, so the special match tests simply fail.
u32 companionFlags() {
    const u8* c = mdbCompanion();
    return c ? rdU32(c + kModeBCompanionFlagsOffset) : 0;
}

// Month from round r of a season with half-length h: August to December,
// then January to June.
u8 seasonMonth(u32 r, u32 h) {
    // The half-length is a divisor, so 0 is answered before any arithmetic.
    if (h == 0) return 1;
    // With h = 19, round 0 gives 8, round 18 gives 90 / 19 + 8 = 12, and round 19 gives 13, which
    // wraps to 1. Round 20 takes the other branch and gives 1, and round 38 gives 6.
    u32 month = h < r ? (r - h) * 5 / h + 1 : r * 5 / h + 8;
    if (month > 12) month -= 12;
    return u8(month);
}

// Goes through one level of indirection: the byte at refByte is a stage number, and the programme
// turns that number into the record.
const u8* stage(u32 refByte) {
    const u8* refs = mdbStageRefs();
    if (!refs) return nullptr;
    return lpoStageRecord(refs[refByte]);
}

// The round indexes a month list that belongs to the competition: round 2 of competition 40 is
// month 6. A round past the end of its list gives 1, so each bound must match its array's length.
u8 tournamentMonth(u32 id, u32 r) {
    switch (id) {
    case 40: {
        static constexpr u8 m[6] = {2, 3, 6, 9, 10, 11};
        return r < 6 ? m[r] : 1;
    }
    case 41:
    case 47: {
        static constexpr u8 m[6] = {2, 3, 3, 6, 6, 8};
        return r < 6 ? m[r] : 1;
    }
    case 50: {
        static constexpr u8 m[6] = {9, 10, 3, 6, 9, 10};
        return r < 6 ? m[r] : 1;
    }
    case 52: {
        static constexpr u8 m[18] = {9, 9, 11, 11, 3, 6, 6, 9, 10, 10, 11, 3, 3, 6, 6, 9, 10, 10};
        return r < 18 ? m[r] : 1;
    }
    case 54: {
        static constexpr u8 m[10] = {2, 3, 3, 6, 6, 8, 9, 9, 10, 10};
        return r < 10 ? m[r] : 1;
    }
    default: return 1;
    }
}

}  // namespace

u8 mdbCurrentCompetition() {
    const u8* h = mdbHeader();
    return h ? h[2] : 0;
}

u8 mdbCurrentCompetitionOr0() {
    if (mdbUnavailable()) return 0;
    return mdbCurrentCompetition();
}

// Rows marked kPhase are worked out at the time of the call, so their class can change as the
// programme's phase does.
u8 mdbCompetitionClass(u32 id) {
    if (id >= kCompetitionCount) return 0;
    return kRows[id].presClass == kPhase ? phaseClass(id) : kRows[id].presClass;
}

void mdbSetCurrentCompetition(u8 id) {
    u8* h = mdbHeader();
    if (!h) return;
    // The id has to be stored before the last line, because mdbIsCompetition36to38 reads it back
    // from the header. The class in byte 3 is the one that holds at this moment.
    h[2] = id;
    h[3] = mdbCompetitionClass(id);
    if (gwbGameMode() == GAME_MODE_CAREER_LEAGUE) mmsSetSpecialFlagA(mdbIsCompetition36to38() ? 3 : 0);
}

int mdbIsCompetition36to38() {
    if (!mdbHeader()) return 0;
    const u8 c = mdbCurrentCompetition();
    return c >= 36 && c <= 38 ? 1 : 0;
}

// Tells two failures apart: no block B at all, and an id outside the table.
u8 mdbCompetitionKind(u32 id) {
    if (mdbUnavailable()) return kCompetitionKindAbsent;
    return id < kCompetitionCount ? kRows[id].kind : kCompetitionKindUnknown;
}

u8 mdbCompetitionGroup() {
    // 19 is the "no group" answer, since the table's groups run from 0 to 18.
    if (mdbUnavailable() || !mdbHeader()) return 19;
    const u8 c = mdbCurrentCompetition();
    return c < kCompetitionCount ? kRows[c].group : 19;
}

// Renumbers kinds 1, 2 and 6 as 0, 1 and 2. Any other kind gives 4.
u8 mdbSecondCompetitionClass() {
    switch (mdbCompetitionKind(mdbSecondCompetition())) {
    case 1: return 0;
    case 2: return 1;
    case 6: return 2;
    default: return 4;
    }
}

const char* mdbCompetitionName(u32 id) {
    const u32 name = row(id).name;
    if (name <= kLastLeagueNumber) return dbLeagueName(name);
    // A missing message gives an empty string, so this branch does not return null.
    const char* t = msgGetText(name);
    return t ? t : "";
}

u32 mdbCompetitionLeague(u32 id, u32 variant) { return variantLeague(row(id).league, variant); }

u8 mdbCompetitionNameEdited(u32 id, u32 variant) {
    if (id >= kCompetitionCount) return 0;
    const Row& r = kRows[id];
    // 37 stands for "named by a message" and lies just past the last league number.
    u32 base = r.name <= kLastLeagueNumber ? r.name : 37;
    // These six ids are named by messages yet still have a league behind them, so they take it
    // from table A: id 28 with variant 2 asks about league 13. The other message-named rows answer
    // 0.
    if (in(id, {28, 30, 31, 32, 34, 35})) base = variantLeague(kVariant, variant);
    else if (base == 37) return 0;
    return u8(dbLeagueNameEdited(base, 1) & 0xff);
}

// The first group of tests gives fixed months. The rest derive the month from a stage's round and
// half-length (bytes 0 and 3), from the calendar date, or from a round list. Ids in none of the
// lists, and missing data, give 1.
u8 mdbCompetitionMonth() {
    lpoCalendarTouch();
    if (mdbUnavailable() || !mdbHeader()) return 1;
    const u32 c = mdbCurrentCompetition();
    if (in(c, {0, 1, 9, 10, 44, 45, 56, 57, 59})) return 6;
    if (in(c, {3, 61})) return 7;
    if (in(c, {2, 4, 5, 6, 7, 8, 58, 60, 62, 63, 64, 65, 66})) return 8;
    if (in(c, {42, 48})) return 10;
    if (in(c, {43, 46, 49, 51, 53, 55})) return 11;
    if (in(c, {11, 13, 15, 18, 20, 22, 24, 26})) {
        const u8* s = stage(10685);
        return s ? seasonMonth(s[0], s[3]) : 1;
    }
    if (in(c, {12, 14, 16, 17, 21, 23, 25, 27})) {
        // Cup rounds count from 1 while seasonMonth counts from 0. With a half-length of 4, round
        // 1 becomes 0 and gives 8, and round 5 becomes 4 and gives 13, wrapped to 1.
        const u8* s = stage(10684);
        // A cup still at round 0 counts as at its first round.
        return s ? seasonMonth(s[0] >= 1 ? s[0] - 1u : 0u, s[3]) : 1;
    }
    if (in(c, {28, 29, 30, 32, 33, 34, 36, 37, 38, 39})) return lcoMonthOfDate(lpoCalendarDate());
    if (in(c, {40, 41, 47, 50, 52, 54})) {
        const u8* s = stage(10685);
        return s ? tournamentMonth(c, s[0]) : 1;
    }
    return 1;
}

// The game mode decides how the id is used: mode 2 ignores the argument and looks at the current
// competition, while modes 1 and 4 test the id they are given.
u8 mdbCommentaryClass(u32 id) {
    switch (gwbGameMode()) {
    case 0: case 5: case 7: case 8: return 0;
    case 1:
        if (id == 15 || id == 26) return 4;
        if (id == 18 || id == 20 || id == 22) return 5;
        if (id == 24) return 3;
        return 2;
    case 2: {
        const u8 c = mdbCurrentCompetition();
        return c == 63 || c == 64 ? 3 : 2;
    }
    case 4:
        if (in(id, {28, 30, 31, 32, 34, 35})) {
            // Makes the same split as mode 1 does by id: phase kind 3 matches id 24, kinds 1 and 2
            // match ids 18 and 20, and kinds 0 and 4 match ids 15 and 26.
            switch (lpoPhaseKind(id)) {
            case 3: return 3;
            case 2: case 1: return 5;
            default: return 4;
            }
        }
        if (id == 29 || id == 33) return 2;
        if (id >= 36 && id <= 38) return 3;
        return 2;
    default: return 2;
    }
}

u8 mdbTeamCategoryClass(u32 team) {
    const u8* r = reinterpret_cast<const u8*>(dbRegionTeamRecord(TeamId(team)));
    // The category is the top four bits of the halfword at offset 14, so 0x3105 gives 3. A team
    // without a region record counts as category 0 and ends in the default answer, 5.
    const u32 cat = r ? u32(rdU16(r + 14) >> 12) : 0;
    switch (cat) {
    case 1: return 1;
    case 2: return team == 54 ? 4 : 0;
    case 3: return 3;
    case 5: return 2;
    default: return 5;
    }
}

u8 mdbUserTeamCategoryClass() {
    if (gwbGameMode() != GAME_MODE_COMPETITION || !mdbBlock()) return 5;
    return mdbTeamCategoryClass(lpoUserTeamId());
}

// Gives -1 when no picture fits. Within a mode the order of tests matters, because the special
// match flag is looked at before the ordinary choice by competition.
s32 mdbCompetitionPicture() {
    const u8 mode = gwbGameMode();
    const u32 f = companionFlags();
    const u32 c = mdbCurrentCompetition();
    switch (mode) {
    case 16: case 17: return 20328;
    case GAME_MODE_CAREER_LEAGUE:
        if (f & kModeBCompanionSpecialMatch) return mstTransPicId();
        if (c >= 36 && c <= 38) return in(lcoCompetitionId(), {28, 84, 0, 128}) ? 20000 : 20473;
        return 20473;
    case GAME_MODE_LEAGUE:
        if (f & kModeBCompanionSpecialMatch) {
            // In a special match these four ids keep fixed pictures, and only the remaining
            // competitions use the transition picture.
            if (c == 63 || c == 64) return 20000;
            if (c == 65 || c == 66) return 20302;
            return mstTransPicId();
        }
        if (c == 58) return 20145;
        if (c == 65 || c == 66) return 20302;
        if (c == 63 || c == 64) {
            const u32 l = lcoCompetitionId();
            // Competitions 63 and 64 depend on the league overlay's own id: 80 needs sub-kind 10
            // and 78 needs sub-kind 11 to get 20000, and otherwise both get 20002.
            if (l == 80) return lcoMatchSubKind() == 10 ? 20000 : 20002;
            if (l == 78) return lcoMatchSubKind() == 11 ? 20000 : 20002;
            return 20000;
        }
        if (c >= 5 && c <= 8) return 20143;
        if (c == 4 || c == 62) return 20115;
        if (c == 3 || c == 61) return 20113;
        if (c == 2 || c == 60) return 20111;
        if (c == 1 || c == 10 || c == 59) return 20117;
        if (c == 0 || c == 9) return 20141;
        return -1;
    case GAME_MODE_CUP: {
        const u8* comp = mdbCompanion();
        // In a cup the flag alone is not enough: companion byte 7 must also be 0, or the choice
        // falls through to the competition's own picture.
        if ((f & kModeBCompanionSpecialMatch) && comp && comp[7] == 0) return mstTransPicId();
        if (c >= 11 && c <= 14) return 20422;
        if (c >= 15 && c <= 17) return 20423;
        if (c == 18 || c == 19) return 20418;
        if (c == 20 || c == 21) return 20428;
        if (c == 24 || c == 25) return 20419;
        if (c == 26 || c == 27) return 20421;
        return -1;
    }
    default: return -1;
    }
}

// The mode comes from the argument, but the competition is still the current one in block B, so
// asking about another mode combines the two.
s32 mdbCompetitionPresId(u32 m) {
    const u32 c = mdbCurrentCompetition();
    switch (m) {
    case 16: case 17: return 186;
    case GAME_MODE_CAREER_LEAGUE:
        if (companionFlags() & kModeBCompanionSpecialMatch) {
            static constexpr s32 kIds[4] = {292, 294, 296, 298};
            // The low four bits are read as a signed number: 2 picks 296, while 15 becomes -1 and
            // 8 becomes -8. Negative values and those from 4 up give -1 instead of indexing past
            // the four ids.
            s32 k = s32(unlGetField85() & 0xf);
            if (k & 0x8) k -= 16;
            return k >= 0 && k < 4 ? kIds[k] : -1;
        }
        if (c >= 36 && c <= 38) return in(lcoCompetitionId(), {28, 84, 0, 128}) ? 2 : 221;
        return 221;
    case GAME_MODE_LEAGUE:
        if (c == 58) return 28;
        if (c == 63 || c == 64) {
            const u32 l = lcoCompetitionId();
            if (l == 80) return lcoMatchSubKind() == 10 ? 2 : 1;
            if (l == 78) return lcoMatchSubKind() == 11 ? 2 : 1;
            return 2;
        }
        if (c >= 5 && c <= 8) return 27;
        if (c == 65 || c == 66) return 149;
        if (c == 4 || c == 62) return 22;
        if (c == 3 || c == 61) return 21;
        if (c == 2 || c == 60) return 20;
        if (c == 1 || c == 10 || c == 59) return 24;
        if (c == 0 || c == 9) return 26;
        return -1;
    case GAME_MODE_CUP:
        if (c >= 11 && c <= 14) return 205;
        if (c >= 15 && c <= 17) return 206;
        if (c == 18 || c == 19) return 201;
        if (c == 20 || c == 21) return 213;
        if (c == 22 || c == 23) return 203;
        if (c == 24 || c == 25) return 202;
        if (c == 26 || c == 27) return 204;
        return -1;
    default: return -1;
    }
}

// Looks at the mode alone, so it needs nothing from block B. Modes without an entry give -1.
s32 mdbModePresId(u32 m) {
    switch (m) {
    case 1: return 200;
    case 2: return 23;
    case 4: return 222;
    case 16: case 17: return 187;
    default: return -1;
    }
}
