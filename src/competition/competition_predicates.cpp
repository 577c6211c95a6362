/*
 * Answers yes-or-no and small-code questions about the current competition from the game mode, the
 * competition id and the league overlay's live records. Two classifications are used side by side:
 * fixed id sets, and the kind that the catalogue gives. The mode and block B's availability are
 * usually tested first, so that a question asked in the wrong setting gets a neutral answer. That
 * answer is 0, kMatchKindNone or 255 depending on the return value, so callers must compare codes
 * and not just test for non-zero.
 */
#include "competition/competition_predicates.h"

#include "competition/competition_catalogue.h"
#include "competition/mode_blocks.h"
#include "net/online.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <array>

namespace {

constexpr u32 kTeamSlots = 110;

template <size_t N>
bool in(u32 id, const std::array<u8, N>& set) {
    // The sets hold bytes, so a large id must not be narrowed: 258 would become 2 and match the
    // cup set. Such ids are searched as 255 and then refused by the range test.
    return std::find(set.begin(), set.end(), u8(id < 256 ? id : 255)) != set.end() && id < 256;
}

// The cup, league and group sets share no id, and some ids, such as 30 and 34, are in none of
// them.
constexpr std::array<u8, 24> kCupSet = {2, 3, 4, 5, 8, 9, 10, 12, 14, 17, 19, 21,
                                        23, 25, 27, 29, 33, 38, 39, 45, 57, 58, 64, 66};
constexpr std::array<u8, 12> kLeagueSet = {11, 13, 15, 18, 20, 22, 24, 26, 28, 32, 52, 54};
constexpr std::array<u8, 17> kGroupSet = {7, 16, 36, 37, 40, 41, 44, 47, 50, 51, 56, 59, 60, 61, 62, 63, 65};
// Overlaps the other sets: 16 is also in the group set, the rest are also in the cup set.
constexpr std::array<u8, 9> kDomesticCupSet = {12, 14, 16, 17, 19, 21, 23, 25, 27};

bool modeOf124() {
    const u8 m = gwbGameMode();
    return m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE || m == GAME_MODE_CAREER_LEAGUE;
}
bool modeOf12414() { return modeOf124() || gwbGameMode() == GAME_MODE_COMPETITION; }

const u8* currentStage() { return lpoStageRecord(lpoCurrentStage()); }

// Byte 0 is the current round counted from 0 and byte 4 the number of rounds: with 38 rounds this
// holds at round 37.
bool atLastRound() {
    const u8* s = currentStage();
    return s && s[4] == u8(s[0] + 1);
}
bool notStarted() {
    const u8* s = currentStage();
    return s && s[0] == 0;
}

// The team is the entrant of byte 5 or 6 of a bracket slot.
bool entrantOf(const u8* slot, u32 teamSlot) {
    return lpoCupEntrantSlot(slot[5]) == teamSlot || lpoCupEntrantSlot(slot[6]) == teamSlot;
}

}  // namespace

int mdbInCupSet(u32 id) { return in(id, kCupSet) ? 1 : 0; }
int mdbInLeagueSet(u32 id) { return in(id, kLeagueSet) ? 1 : 0; }
int mdbInGroupSet(u32 id) { return in(id, kGroupSet) ? 1 : 0; }
int mdbInDomesticCupSet(u32 id) { return in(id, kDomesticCupSet) ? 1 : 0; }

int mdbIsLeagueContext() {
    if (mdbUnavailable()) return 0;
    const u8 m = gwbGameMode();
    if (m == GAME_MODE_CAREER_LEAGUE) return 1;
    // Training has no league of its own, so a flag in the companion data decides; without that
    // data the answer is 0.
    if (m == GAME_MODE_TRAINING) {
        const u8* c = mdbCompanion();
        return c && (rdU32(c + kModeBCompanionFlagsOffset) & kModeBCompanionLeagueContext) ? 1 : 0;
    }
    return 0;
}

int mdbIsLeagueClass2() {
    if (!mdbIsLeagueContext()) return 0;
    const u8 c = mdbCurrentCompetition();
    return c == 30 || c == 34 ? 1 : 0;
}

// A 0 can mean either that there is no league context or that the competition has no class here.
// Class 2 covers the same ids as mdbIsLeagueClass2.
u8 mdbLeagueClass() {
    if (!mdbIsLeagueContext()) return 0;
    switch (mdbCurrentCompetition()) {
    case 28: case 29: case 32: case 33: return 3;
    case 30: case 34: return 2;
    case 31: case 35: return 1;
    case 38: return 4;
    default: return 0;
    }
}

int mdbLeagueFlag14() {
    const u8* h = mdbHeader();
    return h && mdbIsLeagueContext() && (h[14] & 0x10) ? 1 : 0;
}

// Kind 5 is treated as kind 0. Kinds without a case, among them the catalogue's absent and unknown
// values, become kMatchKindNone.
u8 mdbMatchKindOf(u8 kind) {
    switch (kind) {
    case 0: case 5: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 6: return 6;
    default: return kMatchKindNone;
    }
}

u8 mdbEventMatchKind() {
    if (!modeOf124() || mdbUnavailable()) return kMatchKindNone;
    return mdbMatchKindOf(mdbCompetitionKind(mdbCurrentCompetition()));
}

// Gives the catalogue's kind unmapped, so 5 stays 5 here where mdbEventMatchKind would give 0.
u8 mdbCurrentKind() {
    if (!modeOf124()) return kMatchKindNone;
    return mdbCompetitionKind(mdbCurrentCompetition());
}

// Has three answers: 1 for a cup, 0 for the other known kinds and kMatchKindNone for the rest.
// Compare it with 0 or 1.
u8 mdbIsCupCompetition(u32 id) {
    switch (mdbCompetitionKind(id)) {
    case 1: return 1;
    case 0: case 2: case 3: case 5: case 6: return 0;
    default: return kMatchKindNone;
    }
}

// Career league mode goes by the id, training by the companion flag alone, whatever competition is
// current.
int mdbSpecialCompetition() {
    if (onlIsOnline() || mdbUnavailable()) return 0;
    if (gwbGameMode() == GAME_MODE_CAREER_LEAGUE) {
        const u8 c = mdbCurrentCompetition();
        return c == 30 || c == 34 ? 1 : 0;
    }
    return gwbGameMode() == GAME_MODE_TRAINING ? mdbIsLeagueContext() : 0;
}

u8 mdbEventKindFlag() {
    if (!modeOf12414() || mdbUnavailable()) return kMatchKindNone;
    return mdbIsCupCompetition(mdbCurrentCompetition());
}

u8 mdbCompetitionClassB(u32 id) {
    switch (id) {
    case 12: case 14: case 16: case 17: case 19: case 21: case 23: case 25: case 27: case 29: case 33: case 46:
        return 1;
    case 36: case 37: case 38: return 2;
    case 39: return 3;
    // Competition 44 depends on the companion data: a set bit 0x10 in byte 39 gives 0, while a
    // clear bit or no data gives 1.
    case 44: {
        const u8* c = mdbCompanion();
        return c && (c[39] & 0x10) ? 0 : 1;
    }
    default: return 0;
    }
}

u32 mdbCupQuery() {
    if (!modeOf12414() || mdbUnavailable()) return 0;
    if (mdbCompetitionKind(mdbCurrentCompetition()) != 1) return 0;
    return lpoCupFlag();
}

// Goes by the cup id set and not by the kind, and unlike mdbCupQuery it doesn't look at the game
// mode.
u32 mdbEventStageCheck() {
    if (mdbUnavailable() || !mdbInCupSet(mdbCurrentCompetition())) return 0;
    return lpoEventFlag();
}

int mdbStageAtLastRound() { return !mdbUnavailable() && mdbInLeagueSet(mdbCurrentCompetition()) && atLastRound(); }
int mdbGroupAtLastRound() { return !mdbUnavailable() && mdbInGroupSet(mdbCurrentCompetition()) && atLastRound(); }
int mdbStageNotStarted() { return !mdbUnavailable() && mdbInLeagueSet(mdbCurrentCompetition()) && notStarted(); }
int mdbGroupNotStarted() { return !mdbUnavailable() && mdbInGroupSet(mdbCurrentCompetition()) && notStarted(); }

// Byte 1 of the current match-up names the bracket, and the low byte of the header's halfword 2
// picks the slot whose two entrants are checked.
int mdbCupTieDecided() {
    if (mdbUnavailable() || !mdbInCupSet(mdbCurrentCompetition())) return 0;
    const u8* m = lpoCurrentMatchUp();
    if (!m) return 0;
    const u8 c = m[1];
    const u8* h = lpoBracketHeader(c);
    if (!h) return 0;
    const u8* x = lpoBracketSlot(c, rdU16(h + 2) & 0xff);
    if (!x) return 0;
    const u32 a = lpoCupEntrantSlot(x[5]);
    const u32 b = lpoCupEntrantSlot(x[6]);
    const u32 ua = lpoTeamSlotUsed(a);
    const u32 ub = lpoTeamSlotUsed(b);
    if (h[16] == 1) return 1;
    // State 1 has already answered yes. In state 2 the whole bracket is searched for a slot with
    // bit 0 of byte 22 set that holds either entrant; an entrant whose team slot is unused can't
    // match.
    if (h[16] == 2) {
        const u32 count = rdU16(h + 6);
        for (u32 i = 0; i < count; ++i) {
            const u8* y = lpoBracketSlot(c, i);
            if (!y || !(y[22] & 1)) continue;
            if ((ua && entrantOf(y, a)) || (ub && entrantOf(y, b))) return 1;
        }
    }
    return 0;
}

int mdbOnlyOneEntry() {
    if (mdbUnavailable()) return 0;
    const u8 m = gwbGameMode();
    // This comes before the count, so a domestic cup in cup mode gives 1 however many slots are
    // marked.
    if (m == GAME_MODE_CUP && mdbInDomesticCupSet(mdbCurrentCompetition())) return 1;
    if (m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE) {
        u32 marked = 0;
        // Slots whose mark is exactly 1 are counted: one such slot gives 1, none or two give 0.
        for (u32 t = 0; t < kTeamSlots; ++t) marked += lpoTeamSlotMarked(t) == 1 ? 1 : 0;
        return marked == 1 ? 1 : 0;
    }
    return m == GAME_MODE_CAREER_LEAGUE || m == GAME_MODE_COMPETITION ? 1 : 0;
}

// Gives 0 or 1 for the team's side in its first match found in the round. The result is 255 when
// the competition is a cup or of no known kind, the round is past the stage's end or the team has
// no match in it.
u8 mdbTeamSideInRound(u32 t, u32 c, u32 r) {
    if (mdbUnavailable()) return 255;
    const u8* p = lpoCompetitionRecord();
    if (!p || mdbIsCupCompetition(c) != 0) return 255;
    const u32 s = lpoTeamStageIndex(c, t);
    if (s >= kLpoStageCount) return 255;
    const u8* e = p + kLpoStageEntriesOffset + kLpoStageEntryBytes * s;
    const u32 rounds = e[3];
    const u32 matches = e[4];
    if (r >= rounds) return 255;
    for (u32 m = 0; m < matches; ++m) {
        if (lpoTeamSlotOfIndex(lpoFixtureTeam(r, m, 0, s)) == t) return 0;
        if (lpoTeamSlotOfIndex(lpoFixtureTeam(r, m, 1, s)) == t) return 1;
    }
    return 255;
}

u8 mdbTeamSideInCurrent(u32 t, u32 r) { return mdbTeamSideInRound(t, mdbCurrentCompetition(), r); }

// Walks the bracket in its stored order, over as many entries as the low byte of the header's
// halfword 10 says, and stops at the first slot that holds the team and has bit 0 of byte 22 set.
int mdbTeamInDecidedTie(u32 t) {
    const u8* m = lpoCurrentMatchUp();
    if (!m || mdbIsCupCompetition(mdbCurrentCompetition()) != 1) return 0;
    const u8 c = m[1];
    const u8* h = lpoBracketHeader(c);
    if (!h) return 0;
    const u32 n = rdU16(h + 10) & 0xff;
    for (u32 i = 0; i < n; ++i) {
        const u8* y = lpoBracketSlot(c, lpoBracketOrder(c, i));
        if (y && entrantOf(y, t) && (y[22] & 1)) return 1;
    }
    return 0;
}
