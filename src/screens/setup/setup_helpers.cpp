/*
 * Answers small questions for the set-up screens, hands out their shared network buffers and keeps
 * a list widget's display state. Team and region queries read bit 0 of the database's region
 * records. The network accessors return pointers into one record that the first call creates. The
 * list widget functions hold no state of their own: they work on the caller's widget and accept
 * null.
 */
#include "screens/setup/setup_helpers.h"

#include "console/memory.h"
#include "console/wlan.h"
#include "football/database.h"
#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/match_team_data.h"
#include "football/teams.h"
#include "overlays/database/database_lang.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr u8 kListedIds[7] = {2, 5, 14, 15, 35, 34, 36};
constexpr TeamId kUserTeamA = 371, kUserTeamB = 372, kTeams = 373;

bool userTeam(TeamId t) { return t == kUserTeamA || t == kUserTeamB; }

// In both pairs index 0 is the peer's and index 1 the own side's. The accessors return bare
// pointers, so callers must keep to the size constants themselves.
struct NetBuffers {
    u8 shared[kMstNetSharedSize];
    u8 side[2][kMstNetSideSize];
    u8 team[2][kMstNetTeamRecSize];
};
NetBuffers* gNet = nullptr;
NetBuffers* net() {
    if (!gNet) gNet = mem::staticRecord<NetBuffers>();
    return gNet;
}

// A team without a region record reads as 0, the same as a clear bit.
int flagOf(TeamId t) {
    const RegionRecord* r = dbRegionTeamRecord(t);
    return r ? r->flags & 1 : 0;
}

}  // namespace

// A user team answers for its base team; a base that is a user team again has none.
int mstTeamFlagBit(u16 team) {
    TeamId t = team;
    if (userTeam(t)) {
        t = dbBaseTeamId(t);
        if (userTeam(t)) return 0;
    }
    return flagOf(t);
}

// Codes 0-143 are compared with emblemId and codes 144-353 with emblemOffset + 144, so code 150
// looks for offset 6. The first matching team decides, and no match gives 0.
int mstRegionTeamFlagBit(int code) {
    if (code < 0 || code > 353) return 0;
    for (TeamId t = 0; t < kTeams; ++t) {
        const RegionRecord* r = dbRegionTeamRecord(t);
        if (!r) continue;
        if (code < 144 ? r->emblemId == code : r->emblemOffset + 144 == code) return r->flags & 1;
    }
    return 0;
}

int mstIsListedId(int value) {
    return std::find(std::begin(kListedIds), std::end(kListedIds), value) != std::end(kListedIds) ? 1 : 0;
}

int mstWlanSwitchOn() { return sceWlanGetSwitchState() == 1 ? 1 : 0; }
int mstReturnZero() { return 0; }
int mstStadiumByte0(int n) { return n >= 0 && n < int(kStadiumRecords) ? cndStadiumClimate(n) : 0; }
int mstKitUsesDirectColours(u16 team) { return tkitUsesDirectColours(team); }

u8* mstNetShared() { return net()->shared; }
u8* mstNetSideDataPeer() { return net()->side[0]; }
u8* mstNetSideDataOwn() { return net()->side[1]; }
u8* mstNetTeamRecPeer() { return net()->team[0]; }
u8* mstNetTeamRecOwn() { return net()->team[1]; }

int mstLangSlotsSetUp() {
    mtdTeamTablesSetDestinations();
    return dbLangDataLoad(kTableFile);
}

void mstBootHookA() {}
void mstBootHookB() {}
void mstNullHookC() {}
void mstNullHookD() {}

void mstListWidgetSetShown(ListWidget* w, int on) {
    if (!w) return;
    w->shown = on ? 1 : 0;
    if (on) w->flags |= 0x10;
    else w->flags &= ~0x10u;
}

void mstListWidgetSetOrder(ListWidget* w, int order) {
    if (w) w->order = s16(order);
}

// Nothing to place when every item fits.
void mstListWidgetUpdateBar(ListWidget* w, const f32* rect, f32 offset) {
    if (!w || !rect || w->itemCount <= w->visibleCount || w->itemCount <= 0) return;
    std::copy(rect, rect + 4, w->barRect);
    // With 5 of 20 items visible the share is 0.25; it scales rect[2] when vertical is set and
    // rect[3] otherwise.
    const f32 share = f32(w->visibleCount) / f32(w->itemCount);
    w->barSize[0] = w->vertical ? rect[2] * share : rect[2];
    w->barSize[1] = w->vertical ? rect[3] : rect[3] * share;
    // The span is the travel over the hidden items: 15 hidden at step 10 give 150, so a position
    // 75 past the offset gives 0.5. A zero step gives 0 instead of dividing by zero.
    const f32 span = w->step * f32(w->itemCount - w->visibleCount);
    w->barPos = span != 0.0f ? (w->position - offset) / span : 0.0f;
}

ListWidget* mstListWidgetCopyFlags(const ListWidget* src, ListWidget* dst) {
    if (!src || !dst) return nullptr;
    dst->flags = src->flags;
    dst->flags2 = src->flags2;
    dst->flags3 = src->flags3;
    return dst;
}

f32 mstListWidgetMeasureA(const ListWidget* w) { return w ? w->measureA : 0.0f; }
s32 mstListWidgetValue(const ListWidget* w) { return w ? w->value : 0; }
f32 mstListWidgetMeasureB(const ListWidget* w) { return w ? w->measureB : 0.0f; }
int mstIsNonZeroAt(const s32* p) { return p && *p != 0 ? 1 : 0; }
