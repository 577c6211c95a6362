// Point awards: the point account, the popup that shows the points being
// added, and the trophy and award of a won competition.
#include "football/unlock_fields.h"

#include "competition/career_record.h"
#include "competition/competition_catalogue.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "menu/message_window.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by award number: award 52 is worth 2500. No entry exceeds 10000, so one award can lift a
// total still below the cap to 109998 at most, which clampTotal then cuts.
constexpr s16 kPoints[kPointAwards] = {
    8000, 5000, 3000, 2000, 5000, 10000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 1500, 1500, 1500, 1500,
    7000, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 4000, 5000, 1500, 3000, 2000, 10000, 10000, 5000, 2000, 1600,
    1000, 1000, 1000, 1000, 1500, 1500, 1500, 1500, 1200, 1200, 1200, 1200, 1000, 1000, 1000, 1000, 2500, 1500,
    4000, 2500, 1500, 1000, 1000, 1000, 1000, 500,  500,  2500, 1500, 1500, 1500, 1000, 1000, 0};

constexpr u32 kTitleTable[30] = {0x2d0017, 0x2d001a, 0x2d0072, 0x2d003a, 0x2d003b, 0x2d003c, 0x2d0023, 0, 0, 0,
                                 0,        0,        0,        0x2d0024, 0x2d0025, 0x2d0026, 0x2d0038, 0x2d0027,
                                 0x2d0028, 0,        0,        0,        0,        0,        0,        0,
                                 0x2d0024, 0x2d0024, 0x2d0070, 0x2d0071};
constexpr u32 kTitles32[8] = {0x2580024, 0x2580025, 0x2620062, 0x2620063, 0x2580026, 0x2580027, 0x2580028, 0x2580029};
constexpr u32 kTitles40[10] = {0x258005f, 0x2620017, 0x2620018, 0x2620019, 0x258005f, 0x2620017, 0x2620018, 0x2620019, 0, 0};
constexpr u32 kTitles48[5] = {0x258005f, 0x2620017, 0x2620018, 0x2620019, 0};
constexpr u32 kUnitMsg = 0x2d0002;
constexpr u32 kTotalLabelMsg = 0x2d0016;
constexpr u32 kPrefixMsg = 0x2d0044;
constexpr u32 kPointsWord = 72;
constexpr u32 kPopupWord = 80;
constexpr u32 kMarksWord = 56;
constexpr u32 kLineSize = 512;

struct Reward {
    u8 competition;
    u32 bit;
    u8 award;
};
// Competitions 11 and 13, 12 and 14, and 38 and 64 share a bit and an award, so winning the second
// of a pair finds the award marked and adds no points. Keep competition numbers distinct: with a
// repeated one, the later row would win in rewardOf.
constexpr Reward kRewards[] = {
    {2, 0x4, 15},        {3, 0x8, 16},          {4, 0x10, 17},        {9, 0x1, 13},          {10, 0x2, 14},
    {11, 0x40, 6},       {13, 0x40, 6},         {12, 0x80000, 19},    {14, 0x80000, 19},     {15, 0x400, 10},
    {17, 0x100000, 23},  {18, 0x80, 7},         {19, 0x200000, 20},   {20, 0x1000, 12},      {21, 0x2000000, 25},
    {24, 0x100, 8},      {25, 0x400000, 21},    {26, 0x800, 11},      {27, 0x1000000, 24},   {28, 0x8000, 0},
    {29, 0x10000, 2},    {32, 0x2000, 1},       {33, 0x4000, 3},      {38, 0x40000, 5},      {64, 0x40000, 5},
    {39, 0x20000, 4},    {45, 0x4000000, 26},   {57, 0x8000000, 27},  {58, 0x10000000, 30},  {66, 0x20000000, 31}};
// Equal to kPointAwards, so unlAwardAchievement fails its range check and finishes at once without
// touching the record.
constexpr u8 kNoAward = 70;

// state is 0 when idle and 1 while the window is up, counter is the number of frames since it
// opened, and window holds an address that window() turns back into a pointer.
struct Popup {
    s8 state;
    s16 counter;
    s32 before;
    u32 window;
    char lines[8][kLineSize];
};
Popup gPopup{};
// 0 while the reward still has to be given, 1 once it has been and only the final return of
// unlRewardStep is left.
s8 gRewardStep = 0;

// The record is a plain byte array, so words are copied rather than read through a cast pointer,
// which could break alignment and aliasing rules.
u32 word(const u8* u, u32 at) {
    u32 v;
    std::memcpy(&v, u + at, 4);
    return v;
}
void setWord(u8* u, u32 at, u32 v) { std::memcpy(u + at, &v, 4); }

const char* text(u32 id) {
    const char* t = id ? msgGetText(id) : nullptr;
    return t ? t : "";
}

// out must already be terminated and kLineSize bytes long; text that does not fit is cut, and null
// adds nothing.
void append(char* out, const char* add) {
    const size_t n = std::strlen(out);
    std::snprintf(out + n, kLineSize - n, "%s", add ? add : "");
}

const char* league(u32 k) { return dbLeagueNameImpl(k, 1); }

void prefixed(char* out, const char* name) {
    append(out, text(kPrefixMsg));
    append(out, " ");
    append(out, name);
}

u8 titleKind() { return mdaCareerPlayerFlag() == 1 ? 1 : 2; }

// Ranges of award numbers map onto ranges of league names by a fixed offset: awards 6-12 use
// leagues 0-6, 13-17 use 23-27 and 19-25 use 16-22. The tests run in ascending order, so each
// branch relies on the earlier ones having taken the lower numbers.
void buildTitle(u32 n, char* out) {
    out[0] = 0;
    if (n <= 1) prefixed(out, mdbCompetitionName(mdbCurrentCompetition()));
    else if (n <= 3) append(out, text(kTitleTable[n]));
    else if (n <= 5) prefixed(out, league(n + 29));
    else if (n <= 12) prefixed(out, league(n - 6));
    else if (n <= 17) prefixed(out, league(n + 10));
    else if (n == 18) append(out, text(kTitleTable[18]));
    else if (n <= 25) prefixed(out, league(n - 3));
    else if (n <= 29) append(out, text(kTitleTable[n]));
    else if (n == 30) prefixed(out, league(35));
    else if (n == 31) prefixed(out, league(36));
    else if (n <= 39) append(out, text(kTitles32[n - 32]));
    else if (n <= 51) {
        // Awards 40-51 join a heading that depends on the career player flag with a tail from a
        // table; 48-51 also get a middle part. Award 49 takes kTitles48[1].
        const u8 kind = titleKind();
        if (kind == 2) append(out, league(23));
        else if (kind == 1) append(out, text(n <= 47 ? 0x2620065 : 0x190065));
        if (n <= 47) {
            if (kind == 1 || kind == 2) {
                append(out, " ");
                append(out, text(kTitles40[n - 40]));
            }
        } else {
            append(out, " ");
            append(out, text(0x19002a));
            append(out, " ");
            append(out, text(kTitles48[n - 48]));
        }
    } else if (n == 52) append(out, text(0x2d0086));
    else if (n == 53) append(out, text(0x2d0087));
    else if (n == 54) prefixed(out, league(34));
    else if (n == 55) prefixed(out, league(33));
    else if (n <= 59) append(out, text(0x2580026 + (n - 56)));
    else if (n <= 68) {
        // Nine awards form three groups of three, the group choosing the heading and k the tail.
        // Award 67 gives k = 7 % 3 = 1 and the heading of league 33.
        static constexpr u32 kTail[3] = {0x2620016, 0x1900ae, 0x1900ad};
        const u32 k = (n - 60) % 3;
        if (n <= 62) append(out, text(0x2640028));
        else append(out, league(n <= 65 ? 34 : 33));
        append(out, " ");
        append(out, text(kTail[k]));
    }
    // award 69 has no title of its own: its line stays empty and its own 0
    // points are shown.
}

MnMsgWinWork* window() { return mem::ptr<MnMsgWinWork>(gPopup.window); }

// Must follow every addition: 95000 plus 10000 is stored as 105000 first and becomes 99999 here.
void clampTotal(u8* u) {
    if (s32(word(u, kPointsWord)) >= 100000) setWord(u, kPointsWord, u32(kPointCap));
}

// Marks are a bit set from byte 56. Award 52 is bit 20 of the word at byte 60; all 70 fit in three
// words, ending below the point total at byte 72.
void mark(u8* u, u32 n) {
    const u32 at = kMarksWord + n / 32 * 4;
    setWord(u, at, word(u, at) | 1u << (n % 32));
}

// Trophy word and award of what was just won: 0 award 70 when nothing.
void rewardOf(u32* wordAt, u32* bit, u8* award, bool* immediate) {
    *immediate = false;
    *bit = 0;
    *award = kNoAward;
    const u8 mode = gwbGet() ? gwbGet()->gameMode : 0;
    if (mode == GAME_MODE_CAREER) {
        *wordAt = 52;
        // Other events leave bit 0 and award 70, so nothing is marked or paid.
        switch (mdaCurrentEvent()) {
        case 0: *bit = 0x1, *award = 52; break;
        case 2: *bit = 0x2, *award = 53; break;
        case 15: *bit = 0x4, *award = 54; break;
        case 16: *bit = 0x8, *award = 55; break;
        default: break;
        }
        return;
    }
    *wordAt = 44;
    const u8 c = mdbCurrentCompetition();
    // The award stays 70 here, so these competitions bring a trophy bit without points or a popup.
    if (c == 5 || c == 6 || c == 8) {
        *bit = 0x20;
        *immediate = true;
        return;
    }
    for (const Reward& r : kRewards)
        if (r.competition == c) *bit = r.bit, *award = r.award;
}

}  // namespace

s16 unlAwardPointsOf(u32 award) { return award < kPointAwards ? kPoints[award] : 0; }

int unlAwardMarked(u32 n) {
    const u8* u = dbUserDataRecord();
    return u && n < kPointAwards ? int((word(u, kMarksWord + n / 32 * 4) >> (n % 32)) & 1) : 0;
}

s32 unlPointTotal() {
    const u8* u = dbUserDataRecord();
    return u ? s32(word(u, kPointsWord)) : 0;
}

// The first call pays and marks the award, then opens the popup; later calls only run its timer.
// While a popup is up, n, x and y no longer choose anything, so a second award has to wait until
// this returns 1.
int unlAwardAchievement(u32 n, f32 x, f32 y) {
    u8* u = dbUserDataRecord();
    if (!u || n >= kPointAwards) return 1;
    if (gPopup.state == 0) {
        // Award 18 is exempt from the mark check and can be earned repeatedly.
        if (n != 18 && unlAwardMarked(n)) return 1;
        // At the cap the award is refused before it is marked, so it stays unmarked.
        if (s32(word(u, kPointsWord)) >= kPointCap) return 1;
        gPopup.before = s32(word(u, kPointsWord));
        setWord(u, kPointsWord, u32(gPopup.before + kPoints[n]));
        mark(u, n);
        // With this word at 0 the points and the mark still count, but no popup is built.
        if (word(u, kPopupWord) == 0) {
            clampTotal(u);
            return 1;
        }
        for (auto& l : gPopup.lines) l[0] = 0;
        buildTitle(n, gPopup.lines[0]);
        std::snprintf(gPopup.lines[1], kLineSize, "%+d %s", kPoints[n], text(kUnitMsg));
        std::snprintf(gPopup.lines[6], kLineSize, "%s", text(kTotalLabelMsg));
        // The old total is shown first; the timer below replaces it with the new one.
        std::snprintf(gPopup.lines[7], kLineSize, "%d %s", gPopup.before, text(kUnitMsg));
        clampTotal(u);
        MnMsgWinWork* w = mnMsgWinCreate(38);
        // The points are already stored, so a failed window costs only the display.
        if (!w) return 1;
        gPopup.window = mem::addrOf(w);
        const bool narrow = cfgGet(1) == 5;
        const f32 width = narrow ? 300.0f : 420.0f;
        // The pair 0.1, 0.1 asks for the default place, which puts the window evenly around x = 0:
        // -150 with width 300, or -210 with width 420.
        const bool fixed = x != 0.1f || y != 0.1f;
        const f32 rect[4] = {fixed ? x : (narrow ? -150.0f : -210.0f), fixed ? y : -80.0f, width, 448.0f};
        mnMsgWinSetRect(w, rect);
        mnMsgWinSetPlace(w, 9);
        MnMsgWinData d{};
        for (int i = 0; i < 8; ++i) d.lines[i] = {1, gPopup.lines[i], 0};
        mnMsgWinSetData(w, &d);
        for (int i = 0; i < 8; ++i) mnMsgWinSetLineFlags(w, i, i == 1 || i == 7 ? 0x12 : i == 3 || i == 5 ? 2 : 0);
        mnMsgWinOpen(w);
        gPopup.state = 1;
        logf("unlocks: award %u, %+d points", n, kPoints[n]);
        return 0;
    }
    // Times are counted in calls, so this needs one call per frame. At 30 the total changes when
    // the counter reaches 60 and the window closes at 120.
    const s16 fps = cfgGetRateFlag() ? 25 : 30;
    if (gPopup.counter == 2 * fps) {
        std::snprintf(gPopup.lines[7], kLineSize, "%d %s", s32(word(u, kPointsWord)), text(kUnitMsg));
        if (MnMsgWinWork* w = window()) mnMsgWinSetLine(w, 1, 7, gPopup.lines[7]);
    }
    if (gPopup.counter == 4 * fps) {
        if (MnMsgWinWork* w = window()) mnMsgWinDelete(w);
        // Back to idle, so that the next award can start.
        gPopup.state = 0;
        gPopup.counter = 0;
        gPopup.window = 0;
        return 1;
    }
    ++gPopup.counter;
    if (MnMsgWinWork* w = window()) mnMsgWinUpdate(w);
    return 0;
}

namespace {

// Competitions 5, 6 and 8 give their trophy bit at once and no award.
bool takeImmediate(u8* u, u32* at, u32* bit, u8* award) {
    bool immediate;
    rewardOf(at, bit, award, &immediate);
    // The step guard keeps the bit from being written again on later calls, and moving to 1 lets
    // unlRewardStep finish without running an award.
    if (immediate && gRewardStep == 0) {
        setWord(u, *at, word(u, *at) | *bit);
        gRewardStep = 1;
    }
    return immediate;
}

}  // namespace

// Call until it returns 1. An ordinary reward spends its calls in step 0 until the award finishes,
// then needs one more call to report the end; an immediate one ends in the same call.
int unlRewardStep() {
    const u8 mode = gwbGet() ? gwbGet()->gameMode : 0;
    if (mode == GAME_MODE_CAREER && mdaCareerPlayerFlag() == 1) return 1;
    u8* u = dbUserDataRecord();
    if (!u) return 1;
    u32 at, bit;
    u8 award;
    takeImmediate(u, &at, &bit, &award);
    if (gRewardStep == 0) {
        if (unlAwardAchievement(award, 0.1f, 0.1f) == 1) {
            // The trophy bit is set even when the award paid nothing because it was marked before
            // or the total was at the cap.
            if (award != kNoAward) setWord(u, at, word(u, at) | bit);
            ++gRewardStep;
        }
        return 0;
    }
    if (gRewardStep == 1) {
        // Reset so that the next won competition starts from step 0.
        gRewardStep = 0;
        return 1;
    }
    return 0;
}

// Tells whether a popup is still due, but it also stores the trophy bit of an immediate
// competition through takeImmediate.
int unlRewardIsDone() {
    u8* u = dbUserDataRecord();
    if (!u) return 1;
    u32 at, bit;
    u8 award;
    if (takeImmediate(u, &at, &bit, &award)) return 1;
    if (award == kNoAward || unlAwardMarked(award) || s32(word(u, kPointsWord)) >= kPointCap) return 1;
    return 0;
}

void unlPopupSetLayer(int layer) {
    if (MnMsgWinWork* w = window()) mnMsgWinSetLayer(w, layer);
}

int unlPopupShowing() { return gPopup.state; }
// The texts stay readable after the popup closes, until another popup is built or the state is
// reset.
const char* unlPopupLine(int line) { return line >= 0 && line < 8 ? gPopup.lines[line] : ""; }

// Points, marks and trophy bits live in the user data record and are not affected.
void unlResetTransient() {
    gPopup = Popup{};
    gRewardStep = 0;
}
