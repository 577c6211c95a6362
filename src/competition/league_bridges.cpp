/*
 * Answers queries about squads, the programme record and knock-out rounds by testing the state
 * each one needs and then reading through the lpo and cpo calls. Player values come from the squad
 * entry or from a career function, depending on the game mode. The round label combines the
 * stage's first byte with the bracket slot of the current match-up. A failed test often gives 0,
 * which a caller can't tell from a stored 0.
 */
#include "competition/league_bridges.h"

#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/mode_blocks.h"
#include "competition/mode_settings.h"
#include "overlays/competition/competition.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_queries.h"
#include "runtime/game_work.h"

namespace {

constexpr u32 kSquadPositions = 32;
constexpr u32 kProgByteA = 268604, kProgByteB = 267699, kCompetitionFlagByte = 35764;

bool online() { return mdbUnavailable() != 0; }

// The squad entry of the player in the team's 32 positions, null when absent.
const u8* squadEntryOf(u32 t, u32 id) {
    // The list position isn't the entry index; lpoSquadOrder maps one to the other.
    for (u32 i = 0; i < kSquadPositions; ++i)
        if (lpoSquadSlotPlayerId(t, i) == id) return lpoSquadEntry(t, lpoSquadOrder(t, i));
    return nullptr;
}

u32 playerValue(u32 t, u32 id, u32 field, bool high12, u32 (*career)(u32)) {
    const u8 m = gwbGameMode();
    if (m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE) {
        const u8* e = squadEntryOf(t, id);
        if (!e) return 0;
        const u16 v = rdU16(e + field);
        // The value sits in the upper 12 bits: 0x1234 gives 0x123.
        return high12 ? v >> 4 : v;
    }
    return m == GAME_MODE_CAREER_LEAGUE ? career(id) : 0;
}

u8 progByte(u32 at) {
    const u8* r = lpoProgramRecord();
    return r ? r[at] : 0;
}
void setProgByte(u32 at, u8 v) {
    if (u8* r = lpoProgramRecord()) r[at] = v;
}

// Some slot of the cup below its slot count carries bit 2 of byte 22.
bool anySlotFlagged(u32 cup, const u8* h) {
    const u32 n = rdU16(h + 6);
    for (u32 i = 0; i < n; ++i)
        if (const u8* s = lpoBracketSlot(cup, i); s && (s[22] & 4)) return true;
    return false;
}

u8 bracketLabel(u32 competition, u8 r) {
    const u8* m = lpoCurrentMatchUp();
    if (!m) return 0;
    const u32 cup = m[1];
    const u8* h = lpoBracketHeader(cup);
    if (!h) return 0;
    const bool flagged = anySlotFlagged(cup, h);
    const u8* x = lpoBracketSlot(cup, rdU16(h + 2) & 0xff);
    if (!x) return 0;
    const bool final = (x[22] & 2) != 0;
    // Each round takes two labels here, the second once bit 0x40 is set. With r 0, a slot byte 0
    // of 2 gives 0 + 4 - 1 - 1 = 2, then 3.
    if (flagged) return final ? 11 : u8(r + 2 * x[0] - ((x[22] & 0x40) ? 0 : 1) - 1);
    // Reached only when no slot is flagged, so a final of competition 10 still answers 11 in a
    // flagged bracket.
    if (competition == 10) {
        if (final) return 5;
        if (lpoEventFlag()) return 6;
    }
    return final ? 6 : u8(r + x[0] - 1);
}

}  // namespace

u32 mdbPlayerValue4(u32 t, u32 id) { return playerValue(t, id, 4, false, lpoPlayerValueA); }
u32 mdbPlayerValue10(u32 t, u32 id) { return playerValue(t, id, 10, true, lpoPlayerValueB); }
u32 mdbPlayerValue8(u32 t, u32 id) { return playerValue(t, id, 8, true, lpoPlayerValueC); }

u32 mdbDynastyQuery(u32 id, u32 a, u32 b) {
    if (gwbGameMode() != GAME_MODE_CAREER_LEAGUE || !mdbGetQuerySwitch() || online()) return 0;
    return lpoPlayerQuery(id, a, b);
}

u32 mdbProgAnswer() {
    if (online() || lpoProgState() != 2) return 0;
    return cpoProgressAnswer();
}

int mdbProgFlag35764() {
    const u8* r = lpoCompetitionRecord();
    if (!r || online() || gwbGameMode() != GAME_MODE_CUP || mdbGetProgSwitch() != 1) return 0;
    return r[kCompetitionFlagByte] == 1 ? 1 : 0;
}

u8 mdbProgByte268604() { return progByte(kProgByteA); }
void mdbSetProgByte268604(u8 v) { setProgByte(kProgByteA, v); }
u8 mdbProgByte267699() { return progByte(kProgByteB); }
void mdbSetProgByte267699(u8 v) { setProgByte(kProgByteB, v); }

int mdbKnockoutRound4Slot() {
    const u8* m = lpoCurrentMatchUp();
    if (!m) return 0;
    const u8* h = lpoBracketHeader(m[1]);
    if (!h || lpoBracketRound() != 4) return 0;
    const u32 n = rdU16(h + 6);
    for (u32 i = 0; i < n; ++i) {
        const u8* s = lpoBracketSlot(m[1], i);
        // A missing slot ends the search here, while anySlotFlagged steps over it.
        if (!s) break;
        if (s[0] == 4) return 1;
    }
    return 0;
}

u8 mdbRoundLabel() {
    if (online()) return 0;
    const u8* s = lpoStageRecord(lpoCurrentStage());
    // All three are required before the switch, so a missing match-up or stage gives 0 even where
    // only the header is read.
    if (!lpoCurrentMatchUp() || !mdbHeader() || !s) return 0;
    const u8 r = s[0];
    const u8 c = mdbCurrentCompetition();
    switch (c) {
    case 0: case 1: case 7: case 44: case 56: case 59: case 60: case 61: case 62: case 63: case 65:
        return r;
    case 2: case 3: case 4: case 5: case 58:
        // This group counts bracket rounds from 0, the next one onwards from the stage's byte. In
        // an unflagged bracket before its final, slot byte 0 of 1 with r 4 gives 0 here and, by
        // the plain sum, 4 there.
        return bracketLabel(c, 0);
    case 8: case 9: case 10: case 45: case 57: case 64: case 66:
        return bracketLabel(c, r);
    default:
        return mdbHeader()[45];
    }
}

u8 mdbSpecialPlayerPos() {
    const u32 t = lpoUserTeamSlot();
    for (u32 i = 0; i < kSquadPositions; ++i)
        if (lpoSquadSlotPlayerId(t, i) == kSpecialPlayerId) return u8(i);
    return 255;
}
