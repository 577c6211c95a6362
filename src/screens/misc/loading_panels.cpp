/*
 * Loads the resources the loading panels share and switches panels through two tables. The page
 * table runs one panel at a time, while the slot table keeps a mask and can run several. In both,
 * a poll result of 1 makes the panel leave. ldpSetLoadStep has to be called until it gives 1;
 * after that the panels get their layout from ldpSetValue. Skip and stop requests are bits in the
 * slot state, which the panels take while polling.
 */
#include "screens/misc/loading_panels.h"

#include "competition/career_record.h"
#include "competition/competition_catalogue.h"
#include "football/name_text_lists.h"
#include "football/stage_emblems.h"
#include "gfx2d/text_language.h"
#include "menu/menu_resources.h"
#include "menu/mode_support.h"
#include "menu/ui_colour.h"
#include "overlays/enter/enter_panels.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "screens/misc/loading_panel_pages.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

// The overlay's panels by number, as plain function pointers.
template <int N> void enoEnter(int v) { enoPanelEnter(N, v); }
// Slots pass their bit to the poll and pages pass nothing, hence two wrappers round the same call.
template <int N> int enoPoll(u32) { return enoPanelPoll(N); }
template <int N> int enoPollPage() { return enoPanelPoll(N); }
template <int N> void enoLeave() { enoPanelLeave(N); }
template <int N> void enoCmd(int v) { enoPageCommand(N, v); }
template <int N> void enoFrame() { enoPageFrame(N); }

// Indexed by page, which is not the overlay's panel number throughout: page 10 runs panel 11 and
// page 11 runs panel 12, yet their command and frame calls take the page number. Pages 0 and 12
// are empty, so selecting them shows nothing.
LdpPage kPages[kLdpPages] = {
    {},
    {ldpInfoEnter, ldpInfoPoll, ldpInfoLeave, ldpInfoSetOpacity, ldpInfoFront},
    {enoEnter<2>, enoPollPage<2>, enoLeave<2>, nullptr, nullptr},
    {enoEnter<3>, enoPollPage<3>, enoLeave<3>, nullptr, nullptr},
    {enoEnter<4>, enoPollPage<4>, enoLeave<4>, nullptr, nullptr},
    {ldpSquadEnter, ldpSquadPoll, ldpSquadLeave, nullptr, nullptr},
    {ldpSquadEnter1, ldpSquadPoll, ldpSquadLeave, nullptr, nullptr},
    {ldpFormEnter, ldpFormPoll, ldpFormLeave, ldpFormSetOpacity, ldpFormFront},
    {ldpFormEnter1, ldpFormPoll, ldpFormLeave, ldpFormSetOpacity, ldpFormFront},
    {enoEnter<9>, enoPollPage<9>, enoLeave<9>, enoCmd<9>, enoFrame<9>},
    {enoEnter<11>, enoPollPage<11>, enoLeave<11>, enoCmd<10>, enoFrame<10>},
    {enoEnter<12>, enoPollPage<12>, enoLeave<12>, enoCmd<11>, enoFrame<11>},
    {},
};

int pollIgnoringBit(int (*poll)(), u32) { return poll(); }
int infoPoll(u32 b) { return pollIgnoringBit(ldpInfoPoll, b); }
int squadPoll(u32 b) { return pollIgnoringBit(ldpSquadPoll, b); }
int formPoll(u32 b) { return pollIgnoringBit(ldpFormPoll, b); }

// Indexed by slot, and here the overlay panels carry the slot's own number. Slot 13 is the match
// info panel again.
LdpPanelEntry kSlots[kLdpSlots + 1] = {
    {},
    {ldpInfoEnter, infoPoll, ldpInfoLeave},
    {enoEnter<2>, enoPoll<2>, enoLeave<2>},
    {enoEnter<3>, enoPoll<3>, enoLeave<3>},
    {enoEnter<4>, enoPoll<4>, enoLeave<4>},
    {ldpSquadEnter, squadPoll, ldpSquadLeave},
    {ldpSquadEnter1, squadPoll, ldpSquadLeave},
    {ldpFormEnter, formPoll, ldpFormLeave},
    {ldpFormEnter1, formPoll, ldpFormLeave},
    {enoEnter<9>, enoPoll<9>, enoLeave<9>},
    {enoEnter<10>, enoPoll<10>, enoLeave<10>},
    {enoEnter<11>, enoPoll<11>, enoLeave<11>},
    {enoEnter<12>, enoPoll<12>, enoLeave<12>},
    {ldpInfoEnter, infoPoll, ldpInfoLeave},
    {enoEnter<14>, enoPoll<14>, enoLeave<14>},
    {enoEnter<15>, enoPoll<15>, enoLeave<15>},
    {enoEnter<16>, enoPoll<16>, enoLeave<16>},
};
// Slots that exclude each other: the two sides of a pair share their poll and leave functions, so
// leaving one side would also end the other.
constexpr int kPairs[2][2] = {{5, 6}, {7, 8}};

// When fn is set, its result is used in place of value.
struct Source {
    u32 type, value;
    int (*fn)();
    u8 flag;
};
// One layout for each set kind, 0-18.
constexpr u32 kLayouts[kLdpSetKinds] = {0x1012b, 0x1012d, 0x1015a, 0x1012e, 0x1012f, 0x10130, 0x10131,
                                        0x10132, 0x10133, 0x10159, 0x1015b, 0x1015c, 0x1015d, 0x1015e,
                                        0x10160, 0x1015f, 0x1014c, 0x10162, 0x10161};

// The source list of a kind, into out; the count.
int sourcesOf(int kind, Source* out) {
    if (kind == 18) {
        out[0] = {MN_RES_MSGFILE, 8, nullptr, 1};
        out[1] = {MN_RES_TEXFILE, 0, ldpSetTextureSlot, 15};
        out[2] = {MN_RES_TEXFILE, 0x4b, nullptr, 15};
        out[3] = {MN_RES_LAYOUT, kLayouts[18], nullptr, 15};
        out[4] = {MN_RES_FONT, 0x18, nullptr, 15};
        return 5;
    }
    const bool k16 = kind == 16;
    out[0] = {MN_RES_MSGFILE, 8, nullptr, 1};
    out[1] = {MN_RES_TEXFILE, k16 ? 0x4au : 0x49u, nullptr, u8(k16 ? 1 : 15)};
    out[2] = {MN_RES_LAYOUT, kLayouts[kind], nullptr, 15};
    out[3] = {MN_RES_FONT, k16 ? 0x21u : 0x18u, nullptr, 15};
    return 4;
}

LdpPanelSet gSetRecord;
// Null while no set is started, otherwise the address of gSetRecord.
LdpPanelSet* gSet = nullptr;

struct Pages {
    int current, pending, argument;
    MnRenderPair* pair;
    u32 word;
} P{};

struct Slots {
    // Bit n is set while slot n is active.
    u32 mask;
    int value;
    MnRenderPair* pair;
    u32 flags;
} S{};

// The set's lists live on the current heap.
void* heapAlloc(u32 size) { return memAlloc(memGetCurrentHeap(), size ? size : 4); }
void heapFree(void* p) {
    if (p) memFree(p);
}

void leaveSlot(int slot) {
    const u32 bit = 1u << slot;
    if (kSlots[slot].leave) kSlots[slot].leave();
    S.mask &= ~bit;
}

}  // namespace

LdpPage* ldpPageTable() { return kPages; }
LdpPanelEntry* ldpSlotTable() { return kSlots; }

// Values up to 0 pass unchanged, 1-30 give 1, and above that 30 is taken off: 31 gives 1, 100
// gives 70.
int ldpHoldLimit(int v) {
    if (v <= 0) return v;
    return v < 31 ? 1 : v - 30;
}

// Does nothing while a set exists; ldpSetFree has to come first. Kind 0 takes the kind from the
// match setup. The later choices win: special flag B gives 18, flag A gives 16 over that, and
// competitions 44 and 45 give 17 if 15 was asked for.
void ldpSetStart(int kind) {
    if (gSet) return;
    int k = kind == 0 ? mstSetup()->panelSetKind : kind;
    if (mmsGetSpecialFlagB()) k = 18;
    if (k < 0 || k >= kLdpSetKinds) return;   // no such panel set
    gSetRecord = LdpPanelSet{};
    gSet = &gSetRecord;
    gSet->kind = mmsGetSpecialFlagA() ? 16 : k;
    if (kind == 15 && (mdbCurrentCompetition() == 44 || mdbCurrentCompetition() == 45)) gSet->kind = 17;
    // Runs the first load step at once, so the list is built and its loading started before this
    // returns.
    ldpSetLoadStep();
}

void ldpSetStartForMode() {
    mnLoadStagePick();
    ldpSetStart(mnLoadStageGet());
}

// Turns the kind's sources into the resource list, replacing an earlier list. If the allocation
// fails the count is 0, which keeps the loops over the list empty.
void ldpSetBuild() {
    if (!gSet) return;
    Source src[5];
    const int n = sourcesOf(gSet->kind, src);
    heapFree(gSet->list);
    gSet->list = static_cast<LdpResEntry*>(heapAlloc(u32(n * sizeof(LdpResEntry))));
    if (!gSet->list) {
        gSet->count = 0;
        return;
    }
    for (int i = 0; i < n; ++i) gSet->list[i] = LdpResEntry{src[i].type, src[i].fn ? u32(src[i].fn()) : src[i].value, src[i].flag, {}};
    gSet->count = n;
    gSet->textureFile = langTexFileId(int(gSet->list[1].value));
}

// Gives 0 while the resources are still loading and 1 when the set is ready or none is started.
// Just state 1 waits; the other states run on within the same call, ending at -1, from where each
// further call gives 1.
int ldpSetLoadStep() {
    if (!gSet) return 1;
    const MnResEntry* res = reinterpret_cast<const MnResEntry*>(gSet->list);
    for (;;) {
        switch (gSet->state) {
        case 0:
            ldpSetBuild();
            mnResListStart(reinterpret_cast<const MnResEntry*>(gSet->list), gSet->count);
            gSet->state = 1;
            // ldpSetBuild has replaced the list, so the pointer taken at the top is out of date.
            res = reinterpret_cast<const MnResEntry*>(gSet->list);
            continue;
        case 1:
            if (!mnResListPoll(res, gSet->count)) return 0;
            gSet->state = 3;
            continue;
        case 3: {
            int n = 0;
            // The layout entries are counted first to size the array, then their values are copied
            // in list order, which is the order ldpSetValue numbers them in.
            for (int i = 0; i < gSet->count; ++i) n += gSet->list[i].type == MN_RES_LAYOUT;
            heapFree(gSet->layouts);
            gSet->layouts = static_cast<u32*>(heapAlloc(u32(n * 4)));
            gSet->layoutCount = 0;
            if (gSet->layouts) {
                std::memset(gSet->layouts, 0, size_t(n) * 4);
                for (int i = 0; i < gSet->count; ++i)
                    if (gSet->list[i].type == MN_RES_LAYOUT) gSet->layouts[gSet->layoutCount++] = gSet->list[i].value;
            }
            gSet->state = 4;
            continue;
        }
        case 4:
            mnUiColorGet(1, gSet->colour);
            gSet->state = 5;
            continue;
        case 5:
            ntxEnsureListB();
            ntxEnsureListA();
            gSet->state = -1;
            continue;
        default: gSet->state = -1; return 1;
        }
    }
}

// Gives 0 for an index out of range and while the layouts are not yet collected.
u32 ldpSetValue(int n) {
    if (!gSet || !gSet->layouts || n < 0 || n >= gSet->layoutCount) return 0;
    return gSet->layouts[n];
}

void ldpSetFree() {
    if (!gSet) return;
    // The release reads the list, so it has to come before the list is freed.
    if (gSet->list) mnResListRelease(reinterpret_cast<const MnResEntry*>(gSet->list), gSet->count);
    heapFree(gSet->list);
    heapFree(gSet->layouts);
    gSetRecord = LdpPanelSet{};
    gSet = nullptr;
}

const LdpPanelSet* ldpSetCurrent() { return gSet; }

// Stands in for a finished load: state -1 counts as loaded, and as list stays null, ldpSetFree has
// no resources to release.
void ldpSetLoadedForTest(int kind, u32 layout) {
    ldpSetFree();
    gSetRecord = LdpPanelSet{};
    gSetRecord.state = -1;
    gSetRecord.kind = kind;
    gSetRecord.layouts = static_cast<u32*>(heapAlloc(4));
    gSetRecord.layouts[0] = layout;
    gSetRecord.layoutCount = 1;
    gSet = &gSetRecord;
}

// Special flag A decides first, then the stage's entry in kTableA. A 0 there, or a stage outside
// 0-17, leaves the choice to the career event or the competition: stage 9 with competition 33
// outside career mode gives i = 3 and so 66.
int ldpSetTextureSlot() {
    static constexpr u8 kTableA[18] = {46, 51, 50, 43, 71, 52, 49, 47, 68, 0, 0, 0, 56, 57, 54, 54, 0, 0};
    static constexpr u8 kTableB[8] = {65, 64, 67, 66, 45, 36, 37, 38};
    const int stage = mnLoadStageGet();
    const int s = stage >= 0 && stage < 18 ? kTableA[stage] : 0;
    if (mmsGetSpecialFlagA()) return 39;
    if (s) return s;
    int i = 0;
    if (gwbGameMode() == GAME_MODE_CAREER) {
        const u8 e = mdaCurrentEvent();
        i = e == 1 || e == 2 ? 1 : e == 6 || e == 10 || e == 11 ? 2 : 0;
    } else {
        switch (mdbCurrentCompetition()) {
        case 1: i = 4; break;
        case 2: i = 5; break;
        case 3: i = 6; break;
        case 4: i = 7; break;
        case 33: i = 3; break;
        case 32: case 34: case 35: i = 2; break;
        case 29: i = 1; break;
        default: i = 0; break;
        }
    }
    return kTableB[i];
}

void ldpPagesReset() { P = Pages{}; }

// open 0 closes the page if it is the current one, open 1 changes to it; asking for the page
// already current does nothing.
int ldpPageSelect(int page, int open) {
    if (page < 0 || page >= kLdpPages) return 0;
    // In a derby the match info page gives way to page 12, whose entry is empty.
    if (page == 1 && mnIsDerby() == 1) page = 12;
    int r = 0;
    if (open == 0) {
        if (page == P.current) {
            if (kPages[page].leave) kPages[page].leave();
            P.current = 0;
            P.argument = 0;
        }
    } else if (open == 1 && page != P.current) {
        // The old page leaves before the new one enters. The two formation pages share one record,
        // so a leave that came later would wipe the panel just entered.
        if (kPages[P.current].leave) kPages[P.current].leave();
        P.current = 0;
        P.pending = page;
        if (kPages[page].enter) kPages[page].enter(P.argument);
        P.current = page;
        // pending names the page while its enter function runs; during that time current is 0.
        P.pending = 0;
        P.argument = 0;
    }
    return r;
}

void ldpPagePoll() {
    const LdpPage& p = kPages[P.current];
    if (p.poll && p.poll() == 1) {
        if (p.leave) p.leave();
        P.current = 0;
    }
}
void ldpPageCmd(int value) {
    if (kPages[P.current].command) kPages[P.current].command(value);
}
void ldpPageFrame() {
    if (kPages[P.current].frame) kPages[P.current].frame();
}
int ldpPageCurrent() { return P.current; }

// With no page open this reads the empty entry 0, so nothing is called.
void ldpPagesEnd() {
    if (kPages[P.current].leave) kPages[P.current].leave();
    P.current = P.pending = 0;
    if (P.pair) {
        mnRenderPairFree(P.pair);
        P.pair = nullptr;
    }
}

void ldpPagesEndAll() {
    ldpPagesEnd();
    ldpSetFree();
    marDestroyBssHeap();
}

void ldpSlotsInit() {
    S.mask = 0;
    S.value = 0;
    S.flags = 0;
    S.pair = mnRenderPairCreate(65536.0f, 0.0f);
    if (S.pair) mnRenderPairSetLayer(S.pair, 3);
    mtdCompEmblemSetRegister();
}

// Kept for the next slot that is entered; ldpSlotSet clears it after each change.
void ldpSetEnterValue(int v) { S.value = v; }

// Any value of on other than 1 switches the slot off. A call that would change nothing returns
// early and keeps the stored enter value.
void ldpSlotSet(int slot, int on) {
    if (slot < 0 || slot > kLdpSlots) return;
    const u32 bit = 1u << slot;
    const bool active = S.mask & bit;
    if ((on == 1 && active) || (on != 1 && !active)) return;
    if (on == 1) {
        for (const auto& pair : kPairs) {
            // The other slot of the pair, or 0 if the slot has none: switching on 8 while 7 is
            // active leaves 7 first.
            const int partner = pair[0] == slot ? pair[1] : pair[1] == slot ? pair[0] : 0;
            if (partner && (S.mask & 1u << partner)) leaveSlot(partner);
        }
        if (slot != 0 && kSlots[slot].enter) {
            kSlots[slot].enter(S.value);
            // The bit is set after enter returns, so during enter the slot still counts as
            // inactive.
            S.mask |= bit;
        }
    } else if (slot != 0) leaveSlot(slot);
    S.value = 0;
}

void ldpSlotSetChecked(int slot, int on) {
    if (slot >= 0 && slot <= kLdpSlots) ldpSlotSet(slot, on);
}

void ldpSlotsPoll() {
    for (int slot = 1; slot <= kLdpSlots; ++slot) {
        const u32 bit = 1u << slot;
        if (!(S.mask & bit) || !kSlots[slot].poll) continue;
        // The bit is tested again because the poll itself may have switched the slot off, and
        // leave must not run twice.
        if (kSlots[slot].poll(bit) == 1 && (S.mask & bit)) leaveSlot(slot);
    }
}

int ldpSlotsAnyActive() { return S.mask ? 1 : 0; }
u32 ldpSlotsMask() { return S.mask; }

void ldpSlotsTerm() {
    mtdCompEmblemSetRelease();
    mtdCompEmblemSetFree();
    // Active panels leave first, while the set and the render pair still exist.
    for (int slot = 1; slot <= kLdpSlots; ++slot)
        if (S.mask & 1u << slot) leaveSlot(slot);
    if (S.pair) {
        mnRenderPairFree(S.pair);
        S.pair = nullptr;
    }
    ldpSetFree();
    marDestroyBssHeap();
}

// Taking the skip clears it, so one request ends one panel.
int ldpSkipTake() {
    if (!(S.flags & kLdpSkip)) return 0;
    S.flags &= ~kLdpSkip;
    return 1;
}

// Reports a skip as well as a stop but clears just the stop. A pending skip is therefore reported
// on every call until ldpSkipTake removes it.
int ldpFlagTake() {
    if (!(S.flags & (kLdpSkip | kLdpStop))) return 0;
    S.flags &= ~kLdpStop;
    return 1;
}

// Bits other than skip and stop are dropped, and requests add up until they are taken.
void ldpRequest(u32 flags) { S.flags |= flags & (kLdpSkip | kLdpStop); }
