// The career's work overlay (overlay 16, area 5): it holds block A over
// areas 5-7 and writes block A's four pointer words when it starts.
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"
#include "competition/match_snapshot.h"
#include "console/log.h"
#include "overlays/career/career.h"
#include "overlays/game/game_shootout.h"
#include "console/memory.h"
#include "overlays/common/standin.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

constexpr s32 kWorkOverlay = 16, kWorkArea = 5;
constexpr u32 kBlockAt = 0x5500;       // block A's fixed place in the area
constexpr u32 kCompanionAt = 0x5300;   // the companion record below it

struct WorkState {
    u32 starts;
    u32 afterMatch;
    u32 ownState;      // 0 none, 1 sent to be played, 2 its result in
    u32 fullMatches;   // own league matches sent since the overlay started
    u8 goals[2];
    u8 cup;            // the match sent is a cup leg
    u8 shootout[2];    // its shoot-out's tallies
    u32 cupMatches;    // own cup legs sent since the overlay started
};

WorkState* work(const char* entry);

void dwoInit() {
    const u32 base = ovlAreaFixedBase(kWorkArea);
    const u32 block = base + kBlockAt;
    const u32 words[4] = {block, base + kCompanionAt, block + kCompRecordOffset, block + kCupBracketOffset};
    for (u32 w = 0; w < 4; ++w) wrU32(mem::ptr(base + kModeBlockAPointersOffset + 8 * w), words[w]);
    std::memset(mem::ptr(base + kCompanionAt), 0, 64);
}

}  // namespace

void faoAfterMatchA() {
    WorkState* w = work("faoAfterMatchA");
    if (!w) return;
    w->afterMatch++;
    const u8* snap = mdaSnapshot();
    if (!snap) return;
    logf("career: match stored %u-%u", rdU16(snap), rdU16(snap + 2));
    if (w->ownState != 1) return;
    for (u32 side = 0; side < 2; ++side) w->goals[side] = u8(rdU16(snap + 2 * side) > 255 ? 255 : rdU16(snap + 2 * side));
    // The engine keeps a shoot-out's tallies until its next match.
    const bool series = gmoShootoutWinner() >= 0;
    for (u32 side = 0; side < 2; ++side) w->shootout[side] = series ? u8(gmoShootoutTally(side)) : 0;
    if (series) logf("career: shoot-out stored %u-%u", w->shootout[0], w->shootout[1]);
    w->ownState = 2;
}

void faoOwnMatchSent(u32 cup) {
    if (WorkState* w = work("faoOwnMatchSent")) {
        w->ownState = 1;
        w->cup = cup ? 1 : 0;
        w->shootout[0] = w->shootout[1] = 0;
        if (cup) w->cupMatches++;
        else w->fullMatches++;
    }
}

u32 faoOwnMatchTake(u8* goals, u8* cup, u8* shootout) {
    WorkState* w = work("faoOwnMatchTake");
    if (!w) return 0;
    const u32 state = w->ownState;
    if (state == 2 && goals) {
        goals[0] = w->goals[0];
        goals[1] = w->goals[1];
    }
    if (state == 2 && shootout) {
        shootout[0] = w->shootout[0];
        shootout[1] = w->shootout[1];
    }
    if (cup) *cup = w->cup;
    w->ownState = 0;
    return state;
}

u32 faoFullMatches() {
    WorkState* w = work("faoFullMatches");
    return w ? w->fullMatches : 0;
}

u32 faoCupMatches() {
    WorkState* w = work("faoCupMatches");
    return w ? w->cupMatches : 0;
}
void faoAfterMatchB() {
    if (WorkState* w = work("faoAfterMatchB")) w->afterMatch++;
}
void faoAfterMatchC() {
    if (WorkState* w = work("faoAfterMatchC")) w->afterMatch++;
}
u32 faoAfterMatchCount() {
    WorkState* w = work("faoAfterMatchCount");
    return w ? w->afterMatch : 0;
}

namespace {

const StandInFn kWorkFns[] = {STI_FN(dwoInit), STI_FN(faoAfterMatchA), STI_FN(faoAfterMatchB), STI_FN(faoAfterMatchC),
                              STI_FN(faoAfterMatchCount), STI_FN(faoOwnMatchSent), STI_FN(faoOwnMatchTake),
                              STI_FN(faoFullMatches), STI_FN(faoCupMatches)};
const u8 kWorkInits[] = {0};
WorkState* work(const char* entry) { return stiState<WorkState>(kWorkArea, kWorkFns, entry); }

}  // namespace

extern const StandIn kCareerWorkStandIn{"darozazedu_work", kWorkOverlay, kWorkArea, kWorkFns, std::size(kWorkFns), kWorkInits, 1,
                                        sizeof(WorkState), 0, nullptr};
