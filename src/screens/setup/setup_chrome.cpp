/*
 * Answers questions about how a set-up screen should look and what stage the match is at, from the
 * game mode, the flow mode and the competition state. The guide presets and picture numbers come
 * from fixed tables and switches, and the match flags are built up bit by bit from stage
 * predicates. Nothing is stored between calls, so an answer holds only until the modes change and
 * must be asked for again after that.
 */
#include "screens/setup/setup_chrome.h"

#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/mode_blocks.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "football/match_rules.h"
#include "match/match_users.h"
#include "menu/button_guide.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_services.h"

namespace {

// The block fills the upper 16 bits and the entry the lower: msg(108, 35) is 0x6c0023. An entry
// above 65535 would spill into the block.
constexpr u32 msg(u32 block, u32 entry) { return block << 16 | entry; }
struct Pair {
    s8 button;
    u32 id;
};
struct Preset {
    u8 count;
    Pair pairs[4];
};
const Pair kEnter{5, msg(108, 35)}, kBack{6, msg(108, 41)};
// The position in this list is the preset number, so a row may not be removed or moved. Empty rows
// such as 10-14 hold the places of later presets and answer a count of 0, not -1.
const Preset kPresets[kMstGuidePresets] = {
    {1, {kEnter}},
    {1, {kBack}},
    {2, {kEnter, kBack}},
    {3, {kEnter, kBack, {11, msg(108, 58)}}},
    {3, {kEnter, kBack, {13, msg(108, 48)}}},
    {4, {kEnter, kBack, {11, msg(1, 22)}, {13, msg(108, 48)}}},
    {3, {kEnter, kBack, {11, msg(5, 32)}}},
    {3, {kEnter, kBack, {11, msg(5, 32)}}},
    {2, {kEnter, kBack}},
    {3, {kEnter, kBack, {12, msg(108, 56)}}},
    {}, {}, {}, {}, {},
    {4, {{11, msg(2, 219)}, kEnter, kBack, {13, msg(108, 48)}}},
    {2, {kBack, {13, msg(108, 48)}}},
    {3, {{11, msg(502, 32)}, kEnter, {10, msg(502, 31)}}},
    {3, {{11, msg(502, 32)}, kBack, {10, msg(502, 31)}}},
    {3, {kEnter, kBack, {12, msg(108, 58)}}},
    {3, {{11, msg(502, 32)}, {10, msg(502, 31)}, {12, msg(107, 15)}}},
    {2, {kEnter, kBack}},
    {1, {{11, msg(2, 229)}}},
    {1, {{11, msg(2, 230)}}},
    {},
    {1, {{5, msg(49, 2)}}},
    {1, {{5, msg(108, 120)}}},
    {1, {{11, msg(45, 86)}}},
    {1, {{6, msg(45, 108)}}},
    {1, {{12, msg(108, 75)}}},
    {1, {{5, msg(7, 66)}}},
    {3, {{13, msg(108, 48)}, {11, msg(50, 2)}, {12, msg(7, 66)}}},
    {3, {{13, msg(108, 48)}, {11, msg(50, 2)}, {12, msg(50, 4)}}},
    {3, {{13, msg(108, 48)}, {11, msg(50, 3)}, {12, msg(7, 66)}}},
    {3, {{13, msg(108, 48)}, {11, msg(50, 3)}, {12, msg(50, 4)}}},
    {3, {{0, msg(108, 179)}, {1, msg(108, 179)}, {12, msg(108, 75)}}},
    {1, {{12, msg(108, 75)}}},
    {1, {{11, msg(1, 47)}}},
    {1, {{6, msg(108, 272)}}},
    {},
    {},
};

bool onlineFlow() { return flowGetMode(0) == 17 || flowGetMode(0) == 18; }
bool inModes(u8 mode, std::initializer_list<u8> set) {
    for (u8 m : set)
        if (m == mode) return true;
    return false;
}

}  // namespace

// Pairs that are left out close up, so the count can be below the preset's own: preset 19 gives 2
// outside a network session and 3 in one. A null out only counts; otherwise it needs room for up
// to four entries.
int mstGuidePresetPairs(int preset, MnBtnGuideEntry* out) {
    if (preset < 0 || preset >= kMstGuidePresets) return -1;
    const Preset& p = kPresets[preset];
    int n = 0;
    for (int i = 0; i < p.count; ++i) {
        if ((preset == 6 || preset == 7) && i == 2 && onlineFlow()) continue;
        if (preset == 19 && i == 2 && !sysIsNetSession()) continue;
        if (!p.pairs[i].id) continue;
        if (out) out[n] = MnBtnGuideEntry{p.pairs[i].button, p.pairs[i].id};
        ++n;
    }
    return n;
}

int mstHeaderStyle() {
    // A network session outranks the game mode and the flow mode.
    if (sysIsNetSession()) return 5;
    const s32 flow = flowGetMode(0);
    switch (gwbGameMode()) {
    case 0: case 5: case 12: return flow == 4 ? 6 : 0;
    case 1: case 2: return flow == 7 ? 4 : 6;
    case 4: return flow == 7 ? 3 : 6;
    case 13: return flow == 8 ? 3 : 6;
    case 14: return flow == 4 ? 6 : 8;
    case 7: return flow == 4 ? 6 : 0;
    default: return 6;
    }
}

// Steps by one and wraps at the ends: with 0 to 3, forward from 3 gives 0 and back from 0 gives 3.
// When max is 1 the cursor stops at the ends instead. The forward bits are tested first, so they
// win when both directions are set.
int mstCursorStep(u32 bits, int value, int min, int max) {
    if (bits & (0x80 | 0x20)) {
        if (value < max) return value + 1;
        return max == 1 ? value : min;
    }
    if (bits & (0x40 | 0x10)) {
        if (value > min) return value - 1;
        return max == 1 ? value : max;
    }
    return value;
}

int mstIsBlockBMode() { return inModes(gwbGameMode(), {1, 2, 4, 14}) ? 1 : 0; }

int mstBackPicId() {
    switch (mstBackKind()) {
    case 1: case 2: return 20594;
    case 3: case 8: return 20563;
    case 4: return 20595;
    case 6: return 20230;
    case 9: return 20300;
    case 10: return 20301;
    default: return 0;
    }
}

int mstTitleTexSlot(int variant) {
    static constexpr int kSlots[4] = {282, 284, 286, 288};
    return variant >= 0 && variant < 4 ? kSlots[variant] : -1;
}

// Adds its bits to what out already holds, so the caller must set that word beforehand; out may be
// null when only the answer is wanted.
int mstMatchEndFlags(u32* out) {
    u32 f = 0;
    const u8 mode = gwbGameMode();
    if (inModes(mode, {1, 2, 4})) {
        if (mdbStageAtLastRound()) f |= 0x80000;
        // 0x280000 includes 0x80000, so this sets the last-round bit along with 0x200000.
        if (mdbPresentationClass() && mdbEventStageCheck()) f |= 0x280000;
        if (mdbCurrentCompetition() == 66 && mdbEventStageCheck()) f |= 0x80000;
    } else if (mode == GAME_MODE_CAREER) {
        if (mdaStageAtLastRound()) f |= 0x80000;
        // A stage or event not started, or an event at its last round, keeps the stage check from
        // being asked. The 0x80000 from the line above can still stand beside 0x40000.
        if (mdaStageNotStarted() || mdaEventNotStarted() || mdaEventAtLastRound()) f |= 0x40000;
        else if (mdaEventStageCheck()) f |= 0x280000;
    } else if (mode == GAME_MODE_COMPETITION) {
        if (mdbStageNotStarted() || mdbGroupNotStarted() || mdbCupTieDecided()) f = 0x40000;
        else if (mdbEventStageCheck()) f = 0x280000;
    }
    // The sides with a user.
    bool userSide[2] = {false, false};
    // Sides of 2 and above are passed over, as they would index beyond the array.
    for (int u = 0; u < kMatchUsers; ++u)
        if (const MatchUser* m = mchUser(u); m && m->side < 2) userSide[m->side] = true;
    // 0x20000 is set unless a side with a user has a field A of 0 or 1. With no user on either
    // side it is set too. A 0x40000 or 0x80000 from above, or a derby, skips the test.
    if (inModes(mode, {1, 2, 4, 13, 14}) && !(f & (0x40000 | 0x80000)) && !mrlHasDerby()) {
        bool open = false;
        for (int side = 0; side < 2; ++side)
            if (userSide[side] && (mrlSideFieldA(side) == 0 || mrlSideFieldA(side) == 1)) open = true;
        if (!open) f |= 0x20000;
    }
    if (out) *out |= f;
    return f & 0x20000 ? 0 : 1;
}

int mstStageKind() {
    if (gwbGameMode() == GAME_MODE_CAREER) {
        const u8 k = mdaEventKindOfCurrent();
        // Career event kinds 1 and 2 come out swapped, as stage kinds 2 and 1.
        return k == 1 ? 2 : k == 2 ? 1 : 0;
    }
    // Outside the career the competition is looked up only while overlay 17 is in area 5;
    // otherwise the kind is 0.
    if (ovlGetAreaOverlay(5) != 17) return 0;
    switch (mdbCompetitionKind(mdbCurrentCompetition())) {
    case 1: return gwbGameMode() == GAME_MODE_CUP ? 3 : 2;
    case 2: case 6: return 1;
    default: return 0;
    }
}

// The league programme's round ratio is not read here: a stage past its
// first rounds counts as early unless the match kind says otherwise.
int mstEarlyStage() {
    switch (gwbGameMode()) {
    case GAME_MODE_CUP:
    case GAME_MODE_CAREER_LEAGUE: return 1;
    case GAME_MODE_LEAGUE: return 0;
    // The career answers 0 only when the event is not 6 and its match kind is 1.
    case GAME_MODE_CAREER: return mdaCurrentEvent() == 6 || mdaEventMatchKind() != 1 ? 1 : 0;
    default: return 1;
    }
}
