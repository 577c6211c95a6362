/*
 * Keeps the state of a multi-console session in one byte array addressed by the kSd offsets,
 * beside two banks of stage descriptors. A ladder match goes from sessSetLastScore into
 * sessLadderRecordMatch, which finds the stage in a bank, opens the following stages and adds to
 * the history. State and cleared bytes go from 0 to 3 when news and to 1 once acknowledged, and
 * the highlight list names the stages to point out. Pairing results take a separate path through
 * sessRecordPairing. sessDataReset must run before the array is used, because zero is not the
 * resting value of the counts, the opponent or the highlight list.
 */
#include "net/session_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "football/kits.h"
#include "football/match_team_data.h"
#include "football/user_record.h"
#include "net/session_bytes.h"
#include "net/session_records.h"
#include "console/wlan.h"
#include "overlays/game/game_stats.h"
#include "overlays/select1/select1_session.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "screens/setup/setup_flow.h"

namespace {

u8 gData[kSessDataSize];

// One stage as written in the source; putDesc spreads it into the 44-byte descriptor that the rest
// of the code reads. Opponents past `count` hold 0xffff.
struct StageRow {
    u32 title, text;
    s32 w12, w16;
    u32 w20;
    u32 count;
    u16 opponents[4];
};
const StageRow kMainStages[kSessMainStages] = {
    {0x4f94, 0x4f7b, -1, 4, 0x2830028, 3, {197, 196, 198, 0xffff}},
    {0x4f9a, 0x4f7c, 6, 6, 0x2830029, 2, {75, 68, 0xffff, 0xffff}},
    {0x4f9d, 0x4f7d, -1, 6, 0x283002a, 3, {165, 189, 129, 0xffff}},
    {0x4fa7, 0x4f7e, 20, 6, 0x283002b, 3, {182, 178, 168, 0xffff}},
    {0x4fa2, 0x4f7f, 21, 6, 0x283002c, 3, {189, 184, 185, 0xffff}},
    {0x4f9f, 0x4f80, -1, 6, 0x283002d, 3, {169, 94, 165, 0xffff}},
    {0x4fa4, 0x4f81, 29, 6, 0x283002e, 3, {190, 192, 191, 0xffff}},
    {0x4fa3, 0x4f82, 22, 7, 0x283002f, 2, {186, 187, 0xffff, 0xffff}},
    {0x4fa0, 0x4f83, 10, 8, 0x2830030, 3, {173, 175, 174, 0xffff}},
    {0x4f97, 0x4f84, 14, 8, 0x2830031, 3, {120, 113, 116, 0xffff}},
    {0x4f99, 0x4f85, 15, 8, 0x2830036, 3, {141, 128, 138, 0xffff}},
    {0x4f95, 0x4f86, 6, 8, 0x2830032, 3, {83, 72, 67, 0xffff}},
    {0x4f9c, 0x4f87, 26, 8, 0x2830034, 3, {162, 146, 163, 0xffff}},
    {0x4fa5, 0x4f88, 30, 9, 0x2830033, 2, {195, 194, 0xffff, 0xffff}},
    {0x4fa1, 0x4f89, 19, 10, 0x2830035, 3, {181, 179, 180, 0xffff}},
    {0x4f9e, 0x4f8a, 8, 10, 0x2830038, 3, {97, 89, 96, 0xffff}},
    {0x4f96, 0x4f8b, 14, 10, 0x2830039, 3, {124, 119, 115, 0xffff}},
    {0x4f98, 0x4f8c, 9, 10, 0x2830037, 2, {171, 172, 0xffff, 0xffff}},
    {0x4f9b, 0x4f8d, 26, 10, 0x283003a, 3, {160, 158, 148, 0xffff}},
    {0x4f93, 0x4f8e, 6, 10, 0x283003b, 3, {74, 71, 76, 0xffff}},
    {0x4fa6, 0x4f8f, -1, 10, 0x283003c, 4, {172, 71, 76, 148}},
};
u8 gMainBank[kSessMainStages * kSessStageDescSize];
u8 gExtraBank[kSessExtraBankSize];
bool gBanksBuilt = false;

// Opponents widen from 16 to 32 bits without sign, so an empty slot reads back as 0x0000ffff, the
// value callers compare with; a -1 in w12 becomes 0xffffffff.
void putDesc(u8* d, u32 index, const StageRow& r) {
    sbWr32(d, index);
    sbWr32(d + 4, r.title);
    sbWr32(d + 8, r.text);
    sbWr32(d + 12, u32(r.w12));
    sbWr32(d + 16, u32(r.w16));
    sbWr32(d + 20, r.w20);
    sbWr32(d + 24, r.count);
    for (int i = 0; i < 4; ++i) sbWr32(d + 28 + 4 * i, r.opponents[i]);
}

// The extra stages start with three matches each but no clubs; sessDrawExtraTeams or
// sessExtraBankLoad fills them in.
void resetExtraBank() {
    static const u32 kTexts[4][2] = {{0x4f6c, 0x4f6d}, {0x4f70, 0x4f71}, {0x4f78, 0x4f79}, {0x4f74, 0x4f75}};
    for (u32 e = 0; e < 4; ++e)
        putDesc(gExtraBank + kSessStageDescSize * e, e,
                StageRow{kTexts[e][0], kTexts[e][1], -1, 10, 0x283003d + e, 3, {0xffff, 0xffff, 0xffff, 0xffff}});
}

// The flag keeps later calls from wiping drawn or loaded extra clubs, since every descriptor
// lookup passes through here.
void buildBanks() {
    if (gBanksBuilt) return;
    for (u32 n = 0; n < kSessMainStages; ++n) putDesc(gMainBank + kSessStageDescSize * n, n, kMainStages[n]);
    resetExtraBank();
    gBanksBuilt = true;
}

s8 sb(u32 off) { return s8(gData[off]); }
u8* stateOf(u32 n) { return &gData[kSdStates + n]; }
u8* clearedOf(u32 n) { return &gData[kSdCleared + n]; }
s32 countOf(u32 n) { return sbRdS32(gData + kSdCounts + 4 * n); }
void setCount(u32 n, s32 v) { sbWr32(gData + kSdCounts + 4 * n, u32(v)); }
// The low four bits hold the count less one, so a zeroed table still counts as one member.
u32 memberCount() { return (gData[kSdMembers] & 15) + 1u; }
bool extraRunning() { return gData[kSdExtraRunning] != 0; }
// Read as signed and clamped to 0-20, so a byte of 255 (-1) gives stage 0 and cannot index outside
// the main stages.
u32 mainStage() { return std::min<u32>(u32(std::max<s8>(sb(kSdMainStage), 0)), 20); }
u32 extraStage() { return std::min<u32>(u32(std::max<s8>(sb(kSdExtraStage), 0)), 3); }

// Only a closed stage (0) changes, to 3 for newly opened. Its count goes from -1 (not opened) to 0
// (open, not cleared yet), which keeps real counts untouched.
void openStage(u32 n) {
    if (n >= kSessStages || *stateOf(n) != 0) return;
    *stateOf(n) = 3;
    if (countOf(n) == -1) setCount(n, 0);
}

// Club class bytes: the group each club of 67-201 belongs to (1-4), 0 none.
s8 clubClass(u32 club) {
    if (club < u32(kSessClubFirst) || club > u32(kSessClubLast)) return 0;
    // Club 67 gives 469 + 13 = 482, remainder 2, so group 3.
    return s8(1 + (club * 7 + club / 5) % 4);
}

// Write position in the highlight list, where 255 marks an empty entry. It lives outside the
// session data, so both must be cleared together.
u8 gHighlightFill = 0;
void highlightClear() {
    std::memset(gData + kSdHighlight, 255, kSdHighlightSize);
    gHighlightFill = 0;
}
// The list holds 15 entries; later ones are dropped.
void highlightAppend(u32 n) {
    if (gHighlightFill >= kSdHighlightSize) return;
    // Extra stages are stored from 246 up, apart from main stages 0-20 and the empty mark: stage
    // 23 becomes 248.
    gData[kSdHighlight + gHighlightFill++] = u8(n >= 21 ? n - 21 + 246 : n);
}

// These words and hooks lie outside gData, so sessDataReset leaves them as they are.
s32 gExit = 0;
s32 gFlow19Off = 1;
u8 gFlow16Step = 0;
InstAfterHooks gInst{};
u8 gInstStep = 0;

}  // namespace

u8* sessDataPtr() { return gData; }
u8* sessFlagsPtr() { return gData + 16; }
u8* sessPairingEntry() { return gData + kSdWorkPairing; }
u8 sessStateByte() { return gData[kSdState]; }
u8* sessExtraBlock() { return gData + kSdExtraBlock; }
int sessBonusFlag() { return sbRd32(gData + kSdFlagWord) >> 5 & 1; }
u32 sessBonusCount() { return gData[kSdBonusCount]; }
void sessSetFlagA(u32) { gData[kSdFlagA] |= 1 << 3; }
void sessSetFlagB(u32) { gData[kSdFlagB] |= 1 << 6; }
const u8* sessDataFlags() { return gData + kSdFlagA; }
void sessSetDataFlags(u8 first, u8 second) {
    gData[kSdFlagA] = first;
    gData[kSdFlagB] = second;
}
u8 sessDataChangedA() { return gData[kSdFlagA]; }
u8 sessDataChangedB() { return gData[kSdFlagB]; }
void sessSetDataChangedA(u8 value) { gData[kSdFlagA] = value; }
void sessSetDataChangedB(u8 value) { gData[kSdFlagB] = value; }
u8 sessDataOwnId() { return gData[kSdOwnId]; }
// Always ends the text within `size`: a size of 8 takes seven bytes and a zero. Member 8 or above
// gives an empty string, and size 0 writes nothing.
void sessMemberName(u32 member, char* out, u32 size) {
    if (!size) return;
    out[0] = 0;
    if (member >= 8) return;
    const u32 n = std::min<u32>(size - 1, 16);
    std::memcpy(out, gData + kSdMembers + 1 + 32 * member, n);
    out[n] = 0;
}
void sessDataReset() {
    std::memset(gData, 0, sizeof gData);
    gData[kSdOpponent] = 255;
    for (u32 n = 0; n < kSessStages; ++n) setCount(n, -1);
    highlightClear();
    // Dropping the flag forces a rebuild, so extra clubs drawn or loaded for the last session do
    // not carry over.
    gBanksBuilt = false;
    buildBanks();
}

// Builds the result in the work entry, copies it into the pairing table and then clears the
// opponent and side. Both must be set again before the next call, because the lookup and the
// winner depend on them.
void sessRecordPairing() {
    u8* w = gData + kSdWorkPairing;
    const u8 own = gData[kSdOwnId], opp = gData[kSdOpponent];
    const u8 side = gData[kSdState] & 1;
    // The ids are put in side order, not own-first, so both consoles of a pair look for the same
    // entry.
    const u8 id0 = side ? opp : own, id1 = side ? own : opp;
    for (u32 i = 0; i < 7; ++i) {
        const u8* e = gData + kSdPairings + kSdPairingSize * i;
        if (e[4] == id0 && e[5] == id1) w[20] = u8(i);
    }
    // With no matching entry, w[20] still holds the index it had before; the cap keeps that within
    // the seven entries. The 20-byte copy below stops just short of it.
    const u32 index = std::min<u32>(w[20], 6);
    std::memcpy(w, gData + kSdCopy20, 20);
    w[21] = own;
    w[22] = opp;
    sbWr16(w + 24, side);
    u32 g[2] = {}, x[2] = {};
    bool won;
    GameWorkBlock* gw = gwbGet();
    // A forced result counts as 3-0 against the loser: loser 1 seen from side 0 gives 3-0, won,
    // code 7.
    if (gw->forcedResult == 1) {
        const u32 loser = gw->forcedLoser & 1;
        g[loser] = 0;
        g[1 - loser] = 3;
        won = loser != side;
        sbWr32(w + 28, won ? 7 : 4);
    } else {
        const u8* r = reinterpret_cast<const u8*>(gmoMatchResultPtr());
        // Each side's block is 756 bytes. Goals are clamped to 0-255 because the entry keeps them
        // in single bytes; with no result block they stay 0 and the match is a full tie.
        for (int s = 0; s < 2 && r; ++s) {
            g[s] = u32(std::clamp<s32>(s16(sbRd16(r + 756 * s + 8)), 0, 255));
            x[s] = u32(std::clamp<s32>(s16(sbRd16(r + 756 * s + 12)), 0, 255));
        }
        const u32 mine = side ? g[1] : g[0], theirs = side ? g[0] : g[1];
        if (mine != theirs) {
            won = mine > theirs;
            sbWr32(w + 28, won ? 7 : 4);
        } else {
            // Level goals fall to the extra goals and use codes 9 and 6 in place of 7 and 4: at
            // 2-2 with extra goals 4-3, side 0 records 9 and side 1 records 6.
            const u32 xm = side ? x[1] : x[0], xt = side ? x[0] : x[1];
            // A full tie goes to side 0, as the knockout puts that member
            // through: the table and the bracket agree on every console.
            won = xm != xt ? xm > xt : side == 0;
            sbWr32(w + 28, won ? 9 : 6);
        }
    }
    sbWr16(w + 26, won ? 1 : 0);
    w[32] = id0;
    w[33] = id1;
    w[34] = u8(g[0]);
    w[35] = u8(g[1]);
    w[36] = w[37] = 0;
    w[38] = u8(x[0]);
    w[39] = u8(x[1]);
    std::memcpy(gData + kSdPairings + kSdPairingSize * index, w, kSdPairingSize);
    // A loss anywhere, or any result in entry 0, sets bit 3 of the flag word; a win in another
    // entry leaves the word alone.
    if (!won || index == 0) sbWr32(gData + kSdFlagWord, sbRd32(gData + kSdFlagWord) | 8);
    // The counter moves only on a win in entry 0 and only until award 93 is held; the tenth such
    // win grants it.
    if (!urecIsAchieved(93) && won && index == 0) {
        s16* c = urecSessionWinCounter();
        if (++*c == 10) urecAward(93);
    }
    gData[kSdState] &= ~1;
    gData[kSdOpponent] = 255;
    std::memset(gData + kSdSix, 0, 6);
    gData[kSdByte8262] = 0;
}

// Course 0 reads the main bank and any other value the extra bank. The result is null past the
// bank's end, so callers must check it.
const u8* sessStageDesc(s32 course, u32 n) {
    buildBanks();
    if (course == 0) return n < kSessMainStages ? gMainBank + kSessStageDescSize * n : nullptr;
    return n < kSessExtraStages ? gExtraBank + kSessStageDescSize * n : nullptr;
}
u8* sessExtraBank() {
    buildBanks();
    return gExtraBank;
}

// Every descriptor is checked before anything is copied, so a refused bank leaves the present one
// whole.
int sessExtraBankLoad(const u8* bank, u32 size) {
    if (!bank || size != kSessExtraBankSize) return 0;
    // A bank from a peer is taken only when every descriptor stays within its table.
    for (u32 e = 0; e < 4; ++e) {
        const u8* d = bank + kSessStageDescSize * e;
        const u32 count = sbRd32(d + 24);
        if (sbRd32(d) != e || count > 4) return 0;
        for (u32 i = 0; i < count; ++i) {
            const u32 club = sbRd32(d + 28 + 4 * i);
            if (club != 0xffff && (club < u32(kSessClubFirst) || club > u32(kSessClubLast))) return 0;
        }
    }
    // The banks must be built first; otherwise the next descriptor lookup would build them and
    // overwrite the loaded clubs.
    buildBanks();
    std::memcpy(gExtraBank, bank, kSessExtraBankSize);
    return 1;
}

// Side 0 must be the own side, since sessLadderRecordMatch counts a win from its view. Each number
// is kept in one byte.
void sessSetLastScore(u32 g0, u32 g1, u32 e0, u32 e1) {
    gData[kSdLastScore] = u8(g0);
    gData[kSdLastScore + 1] = u8(g1);
    gData[kSdLastScore + 2] = u8(e0);
    gData[kSdLastScore + 3] = u8(e1);
}

// Needs the last score, the match index, the course and the stage index to be set beforehand. The
// score is filed whatever the outcome; the stage work below runs only when the stage's final match
// is won.
void sessLadderRecordMatch() {
    const u32 m = std::min<u32>(sbRd32(gData + kSdMatchIndex), 3);
    const u8* s = gData + kSdLastScore;
    // The scores are grouped by kind, then by match: the extra goals of side 0 (k 2) in match 2
    // land at offset 10.
    for (u32 k = 0; k < 4; ++k) gData[kSdScores + 4 * k + m] = s[k];
    // Goals and extra goals are summed: 1-1 with extra goals 4-3 compares 4 < 5, a win. Equal sums
    // are not a win.
    const bool won = u32(s[1]) + s[3] < u32(s[0]) + s[2];
    sbWr32(gData + kSdWins + 4 * m, won ? 1 : 0);
    const s32 course = sbRdS32(gData + kSdCourse);
    const u32 stage = sbRd32(gData + kSdStageIndex);
    const u8* d = sessStageDesc(course, stage);
    // With three opponents only a win at match index 2 clears the stage; earlier wins are not
    // looked at again.
    if (!d || !won || m + 1 != sbRd32(d + 24)) {
        sbWr32(gData + kSdClearedFlag, 0);
        return;
    }
    sbWr32(gData + kSdClearedFlag, 1);
    // Main and extra stages share the state, cleared and count tables, with extra stage 0 at slot
    // 21.
    const u32 slot = course ? 21 + stage : stage;
    // Clearing a stage again does not mark it as news a second time.
    if (*clearedOf(slot) == 0) *clearedOf(slot) = 3;
    if (course == 0) {
        // A bigger group opens more: three members clearing stage 5 open stages 5 to 8, as far as
        // they are still closed.
        for (u32 n = stage; n <= stage + memberCount() && n < 21; ++n) {
            openStage(n);
            // Boss stages 4, 8, 12 and 16 lead to slots 21 to 24, and only when the boss stage is
            // also the current main stage.
            if (sessIsBossStage(n) && n == mainStage()) openStage(21 + n / 4 - 1);
        }
        sessHistoryAdd(stage, gData + kSdMembers);
    } else {
        openStage(21 + stage);
        sessHistoryAdd(stage + 21, gData + kSdMembers);
    }
    gData[kSdStageFlag] = 1;
}

s32 sessGetClearedFlag() { return sbRdS32(gData + kSdClearedFlag); }
u8* sessCourseState() { return gData + kSdCourse; }

// Unlike sessStageStatesAck, this also opens stages that are marked cleared while their state is
// still 0.
void sessStageStatesAckAll() {
    for (u32 n = 0; n < kSessStages; ++n)
        if (*stateOf(n) == 3 || *clearedOf(n) != 0) {
            *stateOf(n) = 1;
            if (countOf(n) == -1) setCount(n, 0);
        }
    for (u32 n = 0; n < kSessStages; ++n)
        if (*clearedOf(n) == 3) *clearedOf(n) = 1;
    highlightClear();
}

// Turns news (3) into seen (1) for states and cleared bytes alike; closed stages stay closed.
void sessStageStatesAck() {
    for (u32 n = 0; n < kSessStages; ++n) {
        if (*stateOf(n) == 3) {
            *stateOf(n) = 1;
            if (countOf(n) == -1) setCount(n, 0);
        }
        if (*clearedOf(n) == 3) *clearedOf(n) = 1;
    }
    highlightClear();
}

// The reverse of an acknowledgement for the states alone: seen stages count as new again, and the
// cleared bytes stay.
void sessStageStatesRenew() {
    for (u32 n = 0; n < kSessStages; ++n)
        if (*stateOf(n) == 1) *stateOf(n) = 3;
    highlightClear();
}

void sessClearSelection() { highlightClear(); }

// Marks every open stage of the range as new, even one already seen, and lists it. Closed stages
// are skipped; `to` is included, up to stage 20.
void sessHighlightRange(u32 from, u32 to) {
    highlightClear();
    for (u32 n = from; n <= to && n < 21; ++n) {
        if (*stateOf(n) == 0) continue;
        *stateOf(n) = 3;
        highlightAppend(n);
        if (sessIsBossStage(n)) {
            // Boss stage 12 gives 21 + 3 - 1 = 23, its extra stage, which is listed right after it
            // if open.
            const u32 e = 21 + n / 4 - 1;
            if (*stateOf(e) != 0) {
                *stateOf(e) = 3;
                highlightAppend(e);
            }
        }
    }
}

// A nonzero flag acknowledges everything. Otherwise the new, uncleared stages are listed without
// changing their states, and during an extra stage the list stays empty.
void sessHighlightNew(int flag) {
    if (flag) {
        sessStageStatesAck();
        return;
    }
    highlightClear();
    if (extraRunning()) return;
    const u32 from = mainStage();
    // Covers the same span that clearing a stage opens: two members at stage 3 look at stages 3, 4
    // and 5.
    for (u32 n = from; n < from + memberCount() + 1 && n < 21; ++n)
        if (*stateOf(n) == 3 && *clearedOf(n) == 0) highlightAppend(n);
    if (sessIsBossStage(from)) {
        const u32 e = 21 + from / 4 - 1;
        if (*stateOf(e) == 3 && *clearedOf(e) == 0) highlightAppend(e);
    }
}

int sessIsBossStage(u32 n) { return n == 4 || n == 8 || n == 12 || n == 16; }
u8 sessLastStageCleared() { return *clearedOf(20); }
void sessSetLastStageFlag() { gData[kSdLastStageFlag] = *clearedOf(20) ? 1 : 0; }
// The remainder keeps the value in 0-4, the kinds sessPickStageBall switches on: 0 for the main
// course, then 1-4 for extra stages 0-3.
int sessStageKindSource() { return gData[kSdKindSource] % 5; }
void sessStageKindSourceSet() { gData[kSdKindSource] = u8(extraRunning() ? extraStage() + 1 : 0); }

// Uses the kind stored by sessStageKindSourceSet, which therefore has to run after the stage is
// chosen.
void sessPickStageBall() {
    MatchSetup* ms = mstSetup();
    if (!ms) return;
    switch (sessStageKindSource()) {
    case 4: ms->ball = u8(14 + rndInt(3)); break;
    case 3: ms->ball = u8(17 + rndInt(2)); break;
    case 2: ms->ball = u8(rndInt(2) ? 12 : 13); break;
    case 1: ms->ball = u8(rndInt(2) ? 10 : 11); break;
    default:
        ms->ball = 9;
        // An extra stage is at most 3, so only main stage 20 raises the option level.
        if ((extraRunning() ? extraStage() : mainStage()) == 20) mtdSetOptionLevel(mtdOptionLevelValue() + 1);
        break;
    }
}

// Gives each extra stage clubs of its own group, without repeats inside the stage. The draw is
// random on each console, so consoles that must agree need one bank passed on through
// sessExtraBankLoad.
void sessDrawExtraTeams() {
    buildBanks();
    static const s8 kGroups[4] = {1, 2, 4, 3};
    constexpr int kTries = 400;   // random windows before the group is scanned whole
    for (u32 e = 0; e < 4; ++e) {
        u8* d = gExtraBank + kSessStageDescSize * e;
        const u32 count = std::min<u32>(sbRd32(d + 24), 4);
        // Clearing all four slots first leaves those past `count` marked empty.
        for (u32 i = 0; i < 4; ++i) sbWr32(d + 28 + 4 * i, 0xffff);
        for (u32 slot = 0; slot < count; ++slot) {
            auto taken = [&](u32 club) {
                for (u32 j = 0; j < slot; ++j)
                    if (sbRd32(d + 28 + 4 * j) == club) return true;
                return false;
            };
            auto fits = [&](u32 club, bool colours) {
                return clubClass(club) == kGroups[e] && (!colours || tkitUsesDirectColours(TeamId(club))) && !taken(club);
            };
            u32 found = 0xffff;
            for (int t = 0; t < kTries && found == 0xffff; ++t) {
                // A random club and a window of up to 49 more, above or below it: a = 100 and b =
                // 10 scan 100-110 or 90-100. The lowest fitting club in the window is taken.
                const int a = kSessClubFirst + std::rand() % 135, b = std::rand() % 50, c = std::rand() % 2;
                const int lo = c == 0 ? a : std::max(a - b, kSessClubFirst);
                const int hi = c == 0 ? std::min(a + b, kSessClubLast) : a;
                for (int club = lo; club <= hi; ++club)
                    if (fits(u32(club), true)) {
                        found = u32(club);
                        break;
                    }
            }
            // Too few clubs of the group with direct-colour kits: any of the group, then any club.
            for (int pass = 0; pass < 2 && found == 0xffff; ++pass)
                for (int club = kSessClubFirst; club <= kSessClubLast && found == 0xffff; ++club)
                    if (pass == 0 ? fits(u32(club), false) : !taken(u32(club))) found = u32(club);
            // The last pass always finds a club, as at most three of the 135 are taken, so no slot
            // within the count stays empty.
            sbWr32(d + 28 + 4 * slot, found);
        }
    }
}

s32* sessClearCounts() { return reinterpret_cast<s32*>(gData + kSdCounts); }

// Clears the counts and the history but not the stage states, so open stages stay open with a
// count of -1.
void sessHistoryReset() {
    for (u32 n = 0; n < kSessStages; ++n) setCount(n, -1);
    sbWr32(gData + kSdHistoryCount, 0);
    std::memset(gData + kSdHistory, 0, kSessHistoryEntry * kSessHistoryMax);
}

// `first` receives the newest entry, with older ones after it; pass null for the count alone.
s32 sessHistoryCount(const u8** first) {
    if (first) *first = gData + kSdHistory;
    return std::min<s32>(sbRdS32(gData + kSdHistoryCount), s32(kSessHistoryMax));
}

void sessHistoryAdd(u32 stage, const u8* members) {
    u32 count = sbRd32(gData + kSdHistoryCount) % 21;
    u8 e[kSessHistoryEntry] = {};
    const u32 n = members ? (members[0] & 15) + 1u : 1u;
    const MatchSetup* ms = mstSetup();
    const u32 home = ms ? ms->teamId[0] : 0;
    // Packs the stage into bits 0-4, the member count (at most 7) into bits 5-7 and the home team
    // above: stage 20, three members and team 100 give 20 + 96 + 25600 = 25716.
    sbWr32(e, (stage & 31) | (std::min<u32>(n, 7) & 7) << 5 | (home & 0xffff) << 8);
    sbWr32(e + 4, sessPackedDate());
    // An entry has room for four members. Copying 12 of 13 and 31 of 32 bytes leaves the zero from
    // the cleared entry at the end of each string.
    for (u32 m = 0; m < 4 && members && m < n; ++m) {
        std::memcpy(e + 8 + 13 * m, members + 1 + 32 * m, 12);
        std::memcpy(e + 60 + 32 * m, members + 322 + 48 * m, 31);
    }
    u8* h = gData + kSdHistory;
    // The move overlaps itself, hence memmove; it frees entry 0 for the newest and drops the
    // oldest.
    std::memmove(h + kSessHistoryEntry, h, kSessHistoryEntry * (kSessHistoryMax - 1));
    std::memcpy(h, e, kSessHistoryEntry);
    sbWr32(gData + kSdHistoryCount, std::min<u32>(count + 1, kSessHistoryMax));
    // A stage that was not opened yet goes from -1 straight to 1, not to 0.
    if (stage < kSessStages) setCount(stage, countOf(stage) == -1 ? 1 : countOf(stage) + 1);
}

void sessStageCountOpen(u32 n) {
    if (n < kSessStages && countOf(n) == -1) setCount(n, 0);
}

u32 sessMemberCount(const u8** records) {
    if (records) *records = gData + kSdMemberRecords;
    return memberCount();
}

// Finds this console by its MAC in the member table, whose addresses follow eight 32-byte names;
// -1 when it is not listed.
s32 sessOwnMemberIndex() {
    u8 mac[6] = {};
    sceWlanGetEtherAddr(mac);
    for (u32 m = 0; m < memberCount() && m < 8; ++m)
        if (std::memcmp(gData + kSdMembers + 257 + 6 * m, mac, 6) == 0) return s32(m);
    return -1;
}

// Swaps the own record with the first one. The member table keeps its order, so the own index does
// not change and a second call would swap the records back.
void sessOwnMemberFirst() {
    const s32 own = sessOwnMemberIndex();
    if (own <= 0 || own >= 4) return;   // the member records hold four
    u8* r = gData + kSdMemberRecords;
    u8 t[kSdMemberRecordSize];
    std::memcpy(t, r, kSdMemberRecordSize);
    std::memcpy(r, r + kSdMemberRecordSize * u32(own), kSdMemberRecordSize);
    std::memcpy(r + kSdMemberRecordSize * u32(own), t, kSdMemberRecordSize);
}

u8 sessGetStageFlag() { return gData[kSdStageFlag]; }
void sessSetStageFlag(u8 value) { gData[kSdStageFlag] = value; }

u32 sessCurrentStageTeamCount() {
    const u8* d = sessStageDesc(sbRdS32(gData + kSdCourse), sbRd32(gData + kSdStageIndex));
    return d ? std::min<u32>(sbRd32(d + 24), 4) : 0;
}

// 0xffff stands for no opponent: an unknown stage, a match index past 3 or an empty slot.
u32 sessCurrentStageOpponent() {
    const u8* d = sessStageDesc(sbRdS32(gData + kSdCourse), sbRd32(gData + kSdStageIndex));
    const u32 m = sbRd32(gData + kSdMatchIndex);
    return d && m < 4 ? sbRd32(d + 28 + 4 * m) : 0xffff;
}

// Call repeatedly until it returns 1. The first call at step 0 only prepares, and later calls
// retry s1oLadderSetup until it succeeds, which puts the step back to 0 for the next ladder.
int sessLadderStep(const s32* values) {
    const s32 step = sbRdS32(gData + kSdLadderStep);
    if (step == 1) {
        if (s1oLadderSetup(values)) {
            sbWr32(gData + kSdLadderStep, 0);
            return 1;
        }
        return 0;
    }
    if (step == 0) {
        // A first stage that is still closed means a ladder not yet begun, so old counts and
        // history are dropped.
        if (*stateOf(0) == 0) sessHistoryReset();
        sbWr32(gData + kSdLadderStep, 1);
    }
    return 0;
}

// Exit code, start and off words of flows 16 and 19.
void sessSetExitContinue() { gExit = 2; }
void sessSetExitMenu() { gExit = 1; }
void sessSetExit(s32 code) { gExit = code; }
s32 sessGetExit() { return gExit; }
// Unlike the exit code, this word is part of the session data, so sessDataReset returns it to 0.
void sessSetStartWord(s32 value) { sbWr32(gData + kSdStartWord, u32(value)); }
s32 sessGetStartWord() { return sbRdS32(gData + kSdStartWord); }
void sessSetFlow19Off(s32 value) { gFlow19Off = value; }
s32 sessFlow19Off() { return gFlow19Off; }
u8& sessFlow16StepRef() { return gFlow16Step; }
u8 sessFlow16Step() { return gFlow16Step; }

// Replaces the whole set of hooks; the step behind instAfterStepRef is left where it was.
void instSetAfterHooks(const InstAfterHooks& hooks) { gInst = hooks; }
InstAfterHooks& instAfterHooks() { return gInst; }
u8& instAfterStepRef() { return gInstStep; }
