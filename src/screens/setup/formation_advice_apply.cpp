// Formation advice: applying an option set to a copy of the side's data, with
// the engine's advice (first formation, engine loaded) or by the squad rules.
#include "screens/setup/formation_advice.h"

#include "football/formations.h"
#include "football/match_team_data.h"
#include "overlays/formation/formation_advice_entries.h"
#include "overlays/game/game_advice.h"
#include "runtime/file_loader.h"
#include "runtime/overlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEngineOverlay = 37;

enum : u32 {
    kMsgBothEngine = 0x10C0021, kMsgBothSquad = 0x11D0018, kMsgRaise = 0x11D0016, kMsgDrop = 0x11D0017,
    kMsgDepthForward = 0x11D0019, kMsgDepthRoles = 0x11D001A, kMsgAttackRuns = 0x11D001B,
    kMsgCentreWide = 0x11D001C, kMsgCentre = 0x11D002C, kMsgSwitchOn = 0x11D001D, kMsgSwitchOff = 0x11D002D,
    kMsgExchange = 0x11D001E, kMsgRearrangeA = 0x11D001F, kMsgRearrangeB = 0x11D0020, kMsgAdviceA = 0x11D0021,
    kMsgAdviceB = 0x11D0022, kMsgFound = 0x11D0023, kMsgNotFound = 0x11D0024, kMsgOption13 = 0x11D002A,
};

// Both offsets lie past the 53 layout bytes but inside the 82-byte formation. The layout starts
// one byte in, so 76 and 78 are formation bytes 77 and 79.
void shapeBytes(FmaSideData* d, int a, int b) {
    u8* L = fmaCurrentLayout(d);
    L[kLayShapeA] = u8(a);
    L[kLayShapeB] = u8(b);
}

void centreForwards(FmaSideData* c, const u8* o, const u8* levels, u32* msg) {
    if (!o[5]) return;
    fmaCentreForwards(c, levels, 0);
    msg[5] = o[8] || o[9] ? kMsgCentreWide : kMsgCentre;
}

// Only the working copy is written. The side's own data stays as it was until the page confirms,
// which is what makes cancelling possible.
void store(FmaWork* w, FmaSideData* c) {
    std::memcpy(w->copy, &c->formationIndex, kFmaCopySize);
    fmoShowSide(w, c);
}

}  // namespace

// Clears the messages first, so an option without effect reports 0. Option 8 wins over 9 when both
// are set. A locked advice or a formation other than the first goes by the squad rules.
void fmaApply(FmaWork* w, const u8* o, u32* msg) {
    if (!w || !o || !msg) return;
    std::fill(msg, msg + kFmaOptions, 0u);
    if (o[8])
        msg[8] = kMsgRearrangeA;
    else if (o[9])
        msg[9] = kMsgRearrangeB;
    if (fmoAdviceLocked() || w->data.formationIndex != 0)
        fmaApplySquad(w, o, msg);
    else
        fmaApplyMatch(w, o, msg);
}

void fmaApplyMatch(FmaWork* w, const u8* o, u32* msg) {
    // Without the engine's file nothing is stored, and the working copy keeps its earlier
    // contents.
    if (!w || !o || !msg || !fileIsDone(ovlGetFileId(kEngineOverlay))) return;
    FmaSideData c = w->data;
    u8 levels[15];
    frmFill15(levels);
    // Options 0 and 1 together are a case of their own, with one message in slot 0 and none in
    // slot 1.
    if (o[0] && o[1]) {
        msg[0] = kMsgBothEngine;
        levels[0] = levels[1] = 4;
        shapeBytes(&c, 1, 1);
    } else if (o[0]) {
        msg[0] = kMsgRaise;
        levels[0] = 4;
        shapeBytes(&c, 0, 0);
        fmoShape(&c, 1, 0, 0);
    } else if (o[1]) {
        msg[1] = kMsgDrop;
        levels[1] = 4;
        shapeBytes(&c, 2, 2);
        fmoShape(&c, 0, 0, 2);
    }
    const bool rearrange = o[8] || o[9];
    if (rearrange) {
        c.takerCount = 0;
        fmoRearrange(&c, levels, w->side, o[8], 0, 0, o[5]);
    }
    if (o[10] || o[11] || o[12]) {
        TacticalRecord desc{};
        frmInit(&desc, w->side);
        // Built from the changed copy, so the engine's advice sees the raise, drop and
        // rearrangement made above.
        frmLoadOrderAndBody(&desc, c.order, fmaCurrentLayout(&c));
        s32 found = 0;
        if (gmoSquadAdvice(&desc, levels, o[10], o[11], o[12], &found)) {
            const u8* counters = mtdSubCounters(w->side);
            const SideTeamRecord* t = mtdSideTeam(w->side);
            // Capped at the seven pairs there is room for: a counter of 9 gives 7. Without a team
            // record the pairs become 255.
            c.takerCount = u8(std::min<int>(counters ? counters[0] : 0, 7));
            for (int i = 0; i < 7; ++i) {
                c.takerPairs[i][0] = t ? t->subPlans[i][0] : 255;
                c.takerPairs[i][1] = t ? t->subPlans[i][1] : 255;
            }
            std::memcpy(fmaCurrentLayout(&c), desc.curBody, kFmaLayoutSize);
            gmoSquadAdviceCommit(&desc);
            fmoAfterAdvice(&c);
            if (o[10])
                msg[10] = kMsgAdviceA;
            else if (o[11])
                msg[11] = kMsgAdviceB;
        }
        if (o[12]) msg[12] = found ? kMsgFound : kMsgNotFound;
    }
    u8* L = fmaCurrentLayout(&c);
    if (o[6]) {
        fmaLineSwitch(L, 1);
        msg[6] = kMsgSwitchOn;
    } else {
        // The message for switching off appears only if the option had been applied before; the
        // layout is switched off either way.
        if (fmoOptApplied(w->list)[6]) msg[6] = kMsgSwitchOff;
        fmaLineSwitch(L, 0);
    }
    fmoRefresh(&c, 0);
    centreForwards(&c, o, levels, msg);
    // Rearranged a second time, because the advice, the refresh and the centre forwards may have
    // changed what the first pass worked on.
    if (rearrange) fmoRearrange(&c, levels, w->side, o[8], 0, 0, o[5]);
    s32 present[32];
    for (int i = 0; i < 32; ++i) present[i] = c.members[i].fwdA;
    frmRelayout(c.order, present, L);
    fmaOtherOptions(w, &c, o, msg);
    store(w, &c);
}

// Rates the squad, reads from the best-placed members which kinds of forward it has, and turns
// that with options 0-3 into a preset for the layout.
void fmaApplySquad(FmaWork* w, const u8* o, u32* msg) {
    if (!w || !o || !msg) return;
    FmaSideData c = w->data;
    u8 levels[15];
    frmFill15(levels);
    const int k = o[2] ? 0 : o[3] ? 1 : 2;
    FmaRating r[32];
    u8 counted = 0;
    fmaRate(&c, 32, r, &counted);
    std::qsort(r, 32, sizeof *r, fmaCmpTotal);

    bool wide = true, mid = false, sweeper = false;
    int g = 0, f = 0, pattern = 0;
    // Counts members of categories 6-12 in sorted order and stops after five. Categories 10 and 11
    // matter only while fewer than three are counted. With 3, 11, 6, 10 the first isn't counted,
    // so the 10 arrives at a count of 2 and clears wide. A 7 counts as sweeper only if no 5 came
    // before it.
    for (int i = 0; i < 32 && g < 5; ++i) {
        const int cat = r[i].category;
        if (cat == 10 && g < 3) wide = false;
        if (cat == 5 && g < 5) mid = true;
        if (cat == 7 && g < 5 && !mid) sweeper = true;
        if (cat == 11 && g < 3) {
            if (f == 0) pattern = r[i].side1 ? 31 : 35;
            ++f;
        }
        if (cat >= 6 && cat <= 12) ++g;
    }

    int d;
    if (o[0] && o[1]) {
        msg[0] = kMsgBothSquad;
        levels[0] = levels[1] = 4;
        shapeBytes(&c, 2, 1);
        d = 0;
    } else if (o[0]) {
        msg[0] = kMsgRaise;
        levels[0] = 4;
        shapeBytes(&c, 0, 0);
        d = 1;
    } else if (o[1]) {
        msg[1] = kMsgDrop;
        levels[1] = 4;
        shapeBytes(&c, 2, 2);
        d = 2;
    } else {
        shapeBytes(&c, 1, 1);
        d = 3;
    }

    // Indexed by the raise and drop case, then by the depth option. Option 0 with option 3 gives
    // row 1, column 1, which is 7 and 4, so p starts as 7, 0, 4, 0.
    static constexpr u8 kPresets[4][3][2] = {
        {{3, 4}, {0, 0}, {0, 2}}, {{3, 1}, {7, 4}, {5, 2}}, {{2, 3}, {10, 0}, {10, 1}}, {{4, 3}, {0, 1}, {22, 0}}};
    u8 p[4] = {kPresets[d][k][0], 0, kPresets[d][k][1], 0};
    // Comes before the sweeper step: a wide squad turns 7 into 5, which that step leaves alone,
    // while otherwise a sweeper turns 7 into 6.
    if (wide && p[0] == 7) p[0] = 5, p[2] = 2;
    if (sweeper) {
        switch (p[0]) {
        case 4: p[0] = 3; break;
        case 10: p[0] = 9; break;
        case 7: p[0] = 6; break;
        case 0: if (!mid) p[0] = 2; break;
        case 3: if (!mid) p[0] = 5; break;
        default: break;
        }
    }
    // The value 3 needs a 7 that survived both steps and two members of category 11. Leading
    // categories 10, 11, 11 do that, as the 10 keeps wide false.
    if (f > 0 && p[0] != 22) p[3] = f >= 2 && p[0] == 7 ? 3 : pattern == 31 ? 1 : 2;
    if (o[6]) {
        msg[6] = kMsgSwitchOn;
        p[1] = 1;
    } else if (fmoOptApplied(w->list)[6]) {
        msg[6] = kMsgSwitchOff;
    }
    u8* L = fmaCurrentLayout(&c);
    // With options 0-3 all off the current layout is kept and only its line switch is set;
    // otherwise a preset is applied.
    if (d == 3 && k == 2)
        fmaLineSwitch(L, p[1] == 1);
    else
        frmApplyPreset(L, c.ownLayout, p);

    fmoRefresh(&c, 1);
    centreForwards(&c, o, levels, msg);
    fmaOtherOptions(w, &c, o, msg);
    if (o[8] || o[9]) fmoRearrange(&c, levels, w->side, o[8], 1, 0, o[5]);
    store(w, &c);
}

void fmaOtherOptions(FmaWork* w, FmaSideData* d, const u8* o, u32* msg) {
    if (!w || !d || !o || !msg) return;
    // An option that isn't offered leaves the stored value untouched.
    if (fmoOptOffered(w->list, 13)) {
        d->option13 = o[13];
        if (o[13]) msg[13] = kMsgOption13;
    }
    if (o[2]) {
        fmaDepthForward(d, d->formationIndex);
        msg[2] = kMsgDepthForward;
    } else if (o[3]) {
        fmaDepthRoles(d, d->formationIndex);
        msg[3] = kMsgDepthRoles;
    }
    // There is no partner when the screen shows one side. With one, turning option 7 off undoes
    // the exchange, and the message appears only if the exchange succeeded.
    if (FmaWork* other = w->other.get()) {
        if (o[7]) {
            if (fmoExchange(d, &other->data)) msg[7] = kMsgExchange;
        } else {
            fmoExchangeUndo(d);
        }
    }
    if (o[4]) {
        fmaAttackRuns(d);
        msg[4] = kMsgAttackRuns;
    }
}
