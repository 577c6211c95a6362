/*
 * Backs the formation screen's advice page: the option list, row list and choice window that the
 * page works on, and the session step that opens, runs and closes it. The records lie inside the
 * sides' work blocks and are reached through casts that give null when the overlay is not
 * resident, so the entries then do nothing or return a fixed answer. Opening copies the match's
 * squad and tactics into a FmaWork, and the page changes only that copy. On closing, a changed
 * side is written back to the match, or asked of the host when this console follows one.
 */
#include "overlays/formation/formation_advice_entries.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/formations.h"
#include "football/match_team_data.h"
#include "football/players.h"
#include "gfx2d/message_files.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/squad_management.h"
#include "net/match_sync_events.h"
#include "overlays/common/standin.h"
#include "overlays/formation/formation.h"
#include "overlays/game/game.h"
#include "runtime/pad.h"
#include "screens/setup/formation_advice.h"

#include <cstring>

namespace {

// Laid over the raw bytes of FmaWork::list. An option has three separate flags: offered says it
// may be switched, values says it is switched on now, and applied keeps the values as they were
// when the side was last changed.
struct OptList {
    u8 values[kFmaOptions];
    u8 offered[kFmaOptions];
    u8 applied[kFmaOptions];
    u8 mode;           // 0 list, 1 and 2 preview
    u8 side;
    u8 hidden;
    u8 previewShown, previewScene;
    u8 formationByte, option13;
    u8 row;            // the row whose detail shows
    u8 spare[2];
};
static_assert(sizeof(OptList) <= sizeof(FmaWork::list));

// Laid over FmaWork::widget, whose size it must match exactly. With rows at 0 the list ignores the
// pad.
struct ListWidget {
    u8 rows, cursor, shown, busy;
    u32 message;
    u8 slotChoice;
    u8 spare[7];
};
static_assert(sizeof(ListWidget) == sizeof(FmaWork::widget));

// Laid over FmaWork::window. While open is 0, fmoWinStep ignores the pad and the time does not
// run.
struct Window {
    u8 open, kind, choice, side;
    u32 text;
    u16 time;
    u8 spare[6];
};
static_assert(sizeof(Window) == sizeof(FmaWork::window));

// The screen's advice settings and the page it runs, past side 0's work record.
struct Shared {
    // Kept here and not only in the window, because fmoWinChoice is given no window to read it
    // from.
    u8 lastChoice;
    u8 flowKind, locked, exchangeCheck, exchangeOffered;
    u8 pageOpen, variant, sideChanged;
    u8 rearm;          // the opening button must be let go before the page opens again
};
// The record sits between the end of FmaWork and the line-up data at 2398. Growing FmaWork past
// 2304 bytes, or this record past 94, would overlap a neighbour, which the assertion below stops
// at build time.
constexpr u32 kSharedAt = 2304;
static_assert(sizeof(FmaWork) <= kSharedAt && kSharedAt + sizeof(Shared) <= kFmoLineupOffset);

bool resident(const char* entry) {
    const StandIn* s = stiForOverlay(kFmoOverlay);
    return s && stiLive(kFmoArea, s->fns, entry) != nullptr;
}

// Always taken from side 0's block, even when the screen edits side 1, so both sides see the same
// settings and page state.
Shared* shared(const char* entry) {
    if (!resident(entry)) return nullptr;
    u8* w = static_cast<u8*>(fmoSideWork(0));
    return w ? reinterpret_cast<Shared*>(w + kSharedAt) : nullptr;
}

// A setting of the screen's, or `none` outside it.
int setting(const char* entry, u8 Shared::*field, int none) {
    const Shared* s = shared(entry);
    return s ? s->*field : none;
}

OptList* listOf(u8* list, const char* entry) { return list && resident(entry) ? reinterpret_cast<OptList*>(list) : nullptr; }
ListWidget* widgetOf(u8* w, const char* entry) { return w && resident(entry) ? reinterpret_cast<ListWidget*>(w) : nullptr; }
Window* windowOf(u8* w, const char* entry) { return w && resident(entry) ? reinterpret_cast<Window*>(w) : nullptr; }

// Stands in where no list is live, so that readers get an array of options switched off and not a
// null pointer.
const u8 kNoOptions[kFmaOptions] = {};

u8* currentLayout(FmaSideData* d) { return fmaCurrentLayout(d); }

FmaWork* workOf(int side) { return static_cast<FmaWork*>(fmoSideWork(u32(side))); }

// Puts every option on offer and switched off, and returns to the first row in list mode. The
// applied options, the side and the preview fields keep their values.
void resetList(OptList* l) {
    std::memset(l->values, 0, sizeof l->values);
    std::memset(l->offered, 1, sizeof l->offered);
    l->mode = 0;
    l->hidden = 0;
    l->row = 0;
}

}  // namespace

// ---- the rules' side

u8* fmoOptValues(u8* list) {
    OptList* l = listOf(list, "fmoOptValues");
    return l ? l->values : const_cast<u8*>(kNoOptions);
}

const u8* fmoOptApplied(u8* list) {
    OptList* l = listOf(list, "fmoOptApplied");
    return l ? l->applied : kNoOptions;
}

// An option outside the range counts as not offered.
int fmoOptOffered(u8* list, int option) {
    OptList* l = listOf(list, "fmoOptOffered");
    return l && option >= 0 && option < int(kFmaOptions) ? l->offered[option] : 0;
}

// Outside the screen the answer is 1, so advice counts as locked when there are no settings to
// read.
int fmoAdviceLocked() { return setting("fmoAdviceLocked", &Shared::locked, 1); }

// Copies a member's 72 ability bytes out and returns 1, or returns 0 and leaves the buffer
// untouched. An empty slot below squadCount passes the range test but is refused for its zero
// abilities address.
int fmoSquadPlayer(FmaSideData* d, int member, int, u8* out72) {
    if (!d || !out72 || member < 0 || member >= 32 || member >= d->squadCount || !resident("fmoSquadPlayer")) return 0;
    const u32 at = d->members[member].abilities;
    if (!at || !mem::contains(at, 72)) return 0;
    std::memcpy(out72, mem::ptr(at), 72);
    return 1;
}

// The line is re-laid from its own codes.
void fmoShape(FmaSideData* d, int, int, int) {
    if (!d || !resident("fmoShape")) return;
    // The rebuild works on the current layout itself, so the codes it reads come from a copy taken
    // beforehand.
    u8 body[kFmaLayoutSize];
    std::memcpy(body, currentLayout(d), sizeof body);
    frmRebuildCoords(currentLayout(d), body);
}

// Lines that lost players are re-laid around the ones present.
void fmoRearrange(FmaSideData* d, const u8*, int, int, int, int, int) {
    if (!d || !resident("fmoRearrange")) return;
    // The member flags are widened to the 32-bit array frmRelayout takes; fmoAdviceFillSide sets
    // fwdA to 1 for an occupied slot and leaves it 0 for an empty one.
    s32 present[32];
    for (int i = 0; i < 32; ++i) present[i] = d->members[i].fwdA;
    frmRelayout(d->order, present, currentLayout(d));
}

int fmoExchange(FmaSideData*, FmaSideData*) { return 0; }   // the screen shows one side: nobody to exchange with
void fmoExchangeUndo(FmaSideData*) {}
void fmoRefresh(FmaSideData*, int) {}
void fmoAfterAdvice(FmaSideData*) {}
void fmoShowSide(FmaWork*, FmaSideData*) {}

// ---- the page's side

void fmoOptSet(u8* list, const u8* options) {
    // Null options switch everything off.
    if (OptList* l = listOf(list, "fmoOptSet")) std::memcpy(l->values, options ? options : kNoOptions, kFmaOptions);
}

void fmoFlagClear(u8* list, int option, int value) {
    OptList* l = listOf(list, "fmoFlagClear");
    if (!l || option < 0 || option >= int(kFmaOptions)) return;
    // The value is cleared whatever the new offer is, so a withdrawn option cannot stay switched
    // on and a newly offered one starts off.
    l->offered[option] = u8(value);
    l->values[option] = 0;
}

void fmoOptSetMode(u8* list, int side, int mode) {
    if (OptList* l = listOf(list, "fmoOptSetMode")) l->side = u8(side), l->mode = u8(mode);
}

// CIRCLE leaves, START applies, SQUARE turns the view, TRIANGLE switches the
// option of the row shown.
int fmoOptStep(u8* list, int pad) {
    OptList* l = listOf(list, "fmoOptStep");
    if (!l) return 0;
    // The tests run in order, so CIRCLE wins over START when both are pressed in one frame. The
    // answers are 1 leave, 2 apply, 6 view turned, 4 option switched and 0 for nothing.
    const u32 p = padGetPressed(pad);
    if (p & PAD_CIRCLE) return 1;
    if (p & PAD_START) return 2;
    if (p & PAD_SQUARE) {
        // Cycles 0, 1, 2 and back to 0: the list, then the two previews.
        l->mode = u8((l->mode + 1) % 3);
        return 6;
    }
    if ((p & PAD_TRIANGLE) && l->row < kFmaOptions && l->offered[l->row]) {
        l->values[l->row] ^= 1;
        return 4;
    }
    return 0;
}

// CIRCLE leaves, START applies the options set, SELECT asks for the proposal;
// UP and DOWN pick a row and TRIANGLE switches its option.
int fmoOptStepB(u8* list, int pad, int) {
    // Unlike fmoOptStep, this answers 3 on a frame that neither leaves, applies nor asks, whether
    // or not a row or option changed.
    OptList* l = listOf(list, "fmoOptStepB");
    if (!l) return 3;
    const u32 p = padGetPressed(pad);
    if (p & PAD_CIRCLE) return 1;
    if (p & PAD_START) return 2;
    if (p & PAD_SELECT) return 6;
    if (p & PAD_DOWN) l->row = u8((l->row + 1) % kFmaOptions);
    // Adding the count less one steps back without going below zero: row 0 wraps to the last row.
    if (p & PAD_UP) l->row = u8((l->row + kFmaOptions - 1) % kFmaOptions);
    // Tested after the row has moved, so DOWN and TRIANGLE in the same frame switch the new row's
    // option.
    if ((p & PAD_TRIANGLE) && l->offered[l->row]) l->values[l->row] ^= 1;
    return 3;
}

int fmoOptMode(u8* list) {
    OptList* l = listOf(list, "fmoOptMode");
    return l ? l->mode : 0;
}

void fmoOptModeStep(u8*, int) {}

// The texts go to the log only. A message id of 0 marks an option without text and is skipped.
void fmoOptMessages(u8* list, int, const u32* messages) {
    if (!listOf(list, "fmoOptMessages") || !messages) return;
    for (u32 i = 0; i < kFmaOptions; ++i) {
        if (!messages[i]) continue;
        const char* text = msgGetText(messages[i]);
        logf("formation: advice %u: %s", unsigned(i), text ? text : "(no text)");
    }
}

void fmoOptPreview(u8* list, FmaSideData*, FmaSideData*, const u8*) {
    if (OptList* l = listOf(list, "fmoOptPreview")) l->previewShown = 1;
}

void fmoOptFrame(u8*, FmaSideData*, FmaSideData*, const u8*, int) {}

void fmoOptReset(u8* list) {
    if (OptList* l = listOf(list, "fmoOptReset")) resetList(l);
}

void fmoOptGive(u8* list, int formationByte, int option13) {
    if (OptList* l = listOf(list, "fmoOptGive")) l->formationByte = u8(formationByte), l->option13 = u8(option13);
}

void fmoOptHide(u8* list) {
    if (OptList* l = listOf(list, "fmoOptHide")) l->hidden = 1, l->previewShown = 0;
}

void fmoPreviewShow(u8* list, int shown, int scene) {
    if (OptList* l = listOf(list, "fmoPreviewShow")) l->previewShown = u8(shown), l->previewScene = u8(scene);
}

void fmoListSetUp(u8* widget, int rows) {
    // The whole record is replaced, so the cursor returns to the first row and an earlier message
    // is forgotten.
    if (ListWidget* w = widgetOf(widget, "fmoListSetUp")) *w = ListWidget{u8(rows), 0, 1, 0, 0, 0, {}};
}

int fmoListBusy(u8* widget) {
    ListWidget* w = widgetOf(widget, "fmoListBusy");
    return w ? w->busy : 0;
}

int fmoListStep(u8* widget, int pad) {
    ListWidget* w = widgetOf(widget, "fmoListStep");
    // An empty list stops here, since the wrapping below divides by the row count.
    if (!w || !w->rows) return 0;
    const u32 p = padGetPressed(pad);
    // With 5 rows, DOWN on row 4 gives 5 % 5 = 0, and UP on row 0 gives (0 + 4) % 5 = 4.
    if (p & PAD_DOWN) w->cursor = u8((w->cursor + 1) % w->rows);
    else if (p & PAD_UP) w->cursor = u8((w->cursor + w->rows - 1) % w->rows);
    else return 0;
    return 3;
}

void fmoListShow(u8* widget, u32 message) {
    // Message 0 hides the list.
    if (ListWidget* w = widgetOf(widget, "fmoListShow")) w->shown = message != 0, w->message = message;
}

void fmoListRelease(FmaWork* work) {
    if (!work) return;
    if (ListWidget* w = widgetOf(work->widget, "fmoListRelease")) w->shown = 0, w->rows = 0;
    if (OptList* l = listOf(work->list, "fmoListRelease")) l->hidden = 1, l->previewShown = 0;
}

int fmoCursorKind(u8* widget) {
    ListWidget* w = widgetOf(widget, "fmoCursorKind");
    return w ? w->cursor : 0;
}

void fmoItemSetValue(u8* list, int row) {
    if (OptList* l = listOf(list, "fmoItemSetValue")) l->row = u8(row);
}

int fmoExchangeCheck() { return setting("fmoExchangeCheck", &Shared::exchangeCheck, 0); }
int fmoExchangeOffered() { return setting("fmoExchangeOffered", &Shared::exchangeOffered, 0); }
int fmoFlowKind() { return setting("fmoFlowKind", &Shared::flowKind, 0); }

// Marks the side as changed, which fmoAdviceSessionStep reads when the page closes to decide
// whether the copy leaves the page at all.
void fmoSideChanged(FmaWork* w) {
    Shared* s = shared("fmoSideChanged");
    if (!s || !w) return;
    s->sideChanged = 1;
    OptList* l = reinterpret_cast<OptList*>(w->list);
    std::memcpy(l->applied, l->values, kFmaOptions);
}

void fmoWinOpen(u8* window, int kind, int, int side, u32 text) {
    if (Window* w = windowOf(window, "fmoWinOpen")) *w = Window{1, u8(kind), 0, u8(side), text, 0, {}};
}

void fmoWinSetTime(u8* window, int frames) {
    // A time of 0 means no limit, and negative frames count as 0.
    if (Window* w = windowOf(window, "fmoWinSetTime")) w->time = u16(frames > 0 ? frames : 0);
}

// LEFT and RIGHT move between the two choices, CROSS decides, CIRCLE cancels;
// a window with a time decides itself when it runs out.
int fmoWinStep(u8* window, int pad) {
    Window* w = windowOf(window, "fmoWinStep");
    Shared* s = shared("fmoWinStep");
    if (!w || !s || !w->open) return 0;
    // The countdown comes before the pad: with a time of 30 the thirtieth step decides choice 0,
    // wherever the cursor stands, and a CROSS in that frame is not read.
    if (w->time && --w->time == 0) {
        s->lastChoice = 0;
        return 2;
    }
    const u32 p = padGetPressed(pad);
    // With only two choices, LEFT and RIGHT both flip between 0 and 1. The flip comes first, so a
    // CROSS in the same frame takes the new choice.
    if (p & (PAD_LEFT | PAD_RIGHT)) w->choice ^= 1;
    // Cancelling leaves lastChoice as it was, so the caller must go by the return value before
    // asking fmoWinChoice.
    if (p & PAD_CIRCLE) return 1;
    if (p & PAD_CROSS) {
        s->lastChoice = w->choice;
        return 2;
    }
    return 0;
}

int fmoWinChoice() {
    const Shared* s = shared("fmoWinChoice");
    return s ? s->lastChoice : 1;
}

void fmoItemRefresh(u8* window) {
    // Closes the window; deciding or cancelling in fmoWinStep does not.
    if (Window* w = windowOf(window, "fmoItemRefresh")) w->open = 0;
}

void fmoSlotApply(u8* widget, int, int, int) {
    if (ListWidget* w = widgetOf(widget, "fmoSlotApply")) w->slotChoice = 0;
}

// ---- the screen's own use

void fmoAdviceConfigure(int flowKind, int locked, int exchangeCheck, int exchangeOffered) {
    if (Shared* s = shared("fmoAdviceConfigure"))
        s->flowKind = u8(flowKind), s->locked = u8(locked), s->exchangeCheck = u8(exchangeCheck),
        s->exchangeOffered = u8(exchangeOffered);
}

// Builds the page's working copy from the match's tables. Tables that are not there leave their
// part of the record zero.
void fmoAdviceFillSide(FmaWork* w, int side) {
    if (!w || side < 0 || side > 1 || !resident("fmoAdviceFillSide")) return;
    // Clears FmaWork only; the shared settings behind it in side 0's block survive.
    std::memset(w, 0, sizeof *w);
    w->side = u8(side);
    resetList(reinterpret_cast<OptList*>(w->list));
    FmaSideData& d = w->data;
    d.sideKind = u8(side);
    int count = 0;
    for (int m = 0; m < 32; ++m) {
        const MatchPlayer* p = mchPlayer(u32(side), u32(m));
        FmaMember& mem = d.members[m];
        if (!p || p->isEmpty) {
            // Empty slots keep zero flags and a zero abilities address from the clearing above.
            mem.status = 1;
            continue;
        }
        mem.fwdA = mem.fwdB = 1;
        mem.cond = p->condition;
        mem.strain = p->strain;
        mem.playerId = p->playerId;
        const void* a = dbPlayerAbilities(p->playerId);
        // The abilities are kept as an address in console memory, and as 0 when the 72 bytes do
        // not lie wholly inside it.
        mem.abilities = a && mem::contains(a, 72) ? mem::addrOf(a) : 0;
        // Ends as the last occupied slot plus one, not the number of players: slots 0 to 17 and 20
        // give 21.
        count = m + 1;
    }
    d.squadCount = u8(count);
    if (const SideTeamRecord* t = mtdSideTeam(side)) {
        std::memcpy(d.order, t->order, 32);
        for (int i = 0; i < 7; ++i) d.takerPairs[i][0] = t->subPlans[i][0], d.takerPairs[i][1] = t->subPlans[i][1];
    }
    // Held to 7, the number of pairs copied above.
    if (const u8* c = mtdSubCounters(side)) d.takerCount = c[0] < 7 ? c[0] : 7;
    if (const SideTacticsRecord* st = mtdSideTactics(side)) {
        d.formationIndex = st->curFormation < 3 ? st->curFormation : 0;
        std::memcpy(d.formations, st->formations, sizeof d.formations);
        // A layout starts one byte into its formation record. This one comes from the first
        // formation, whichever is current.
        std::memcpy(d.ownLayout, st->formations[0] + 1, kFmaLayoutSize);
    }
}

// Writes the page's copy back into the match, after logging what changed in slots 1 to 10.
void fmoAdviceStoreSide(FmaWork* w, int side) {
    SideTacticsRecord* st = mtdSideTactics(side);
    if (!w || !st || !resident("fmoAdviceStoreSide")) return;
    // Points into the match's own table, so the comparison has to run before the formations are
    // copied over it.
    const u8* was = st->formations[w->data.formationIndex] + 1;
    const u8* now = fmaCurrentLayout(&w->data);
    for (int s = 1; s <= 10; ++s) {
        // The coordinates start at slot 1 with two bytes a slot, so slot 3 is read at kLayCoords +
        // 4. The instructions are indexed by the slot itself.
        const int d0 = was[kLayCoords + 2 * (s - 1)], d1 = now[kLayCoords + 2 * (s - 1)];
        const int i0 = was[kLayInstr + s], i1 = now[kLayInstr + s];
        if (d0 != d1 || i0 != i1)
            logf("formation: side %d slot %d code %u depth %d -> %d instruction 0x%02x -> 0x%02x", side, s,
                 unsigned(now[kLayCodes + s]), d0, d1, i0, i1);
    }
    // The current index, coordinates and codes repeat part of the formations and must be written
    // together with them to agree.
    st->curFormation = w->data.formationIndex;
    std::memcpy(st->formations, w->data.formations, sizeof st->formations);
    std::memcpy(st->curCoords, now + kLayCoords, sizeof st->curCoords);
    std::memcpy(st->curCodes, now + kLayCodes, sizeof st->curCodes);
    if (SideTeamRecord* t = mtdSideTeam(side)) std::memcpy(t->order, w->data.order, 32);
    // Comes after the tables are written, so the actors are given the new formation and order.
    sqaApplyFormationToActors(side);
    mchSetFormationChanged(1);
}

// Sends the page's squad to the host and writes nothing to this console's own tables. Returns 0
// when the side is out of range or the request was not sent.
int fmoAdviceAskHost(FmaWork* w, int side) {
    if (!w || side < 0 || side > 1) return 0;
    NsySquad q{};
    q.side = u8(side);
    q.formation = w->data.formationIndex < 3 ? w->data.formationIndex : 0;
    std::memcpy(q.order, w->data.order, 32);
    const u8* now = fmaCurrentLayout(&w->data);
    std::memcpy(q.codes, now + kLayCodes, sizeof q.codes);
    std::memcpy(q.coords, now + kLayCoords, sizeof q.coords);
    for (int i = 0; i < 32; ++i) {
        // The ids follow the order list and not the slots; an order entry of 32 or more, or a slot
        // without a player, is sent as id 0.
        const MatchPlayer* m = q.order[i] < 32 ? mchPlayer(u32(side), q.order[i]) : nullptr;
        q.ids[i] = m ? u16(m->playerId) : 0;
    }
    for (int f = 0; f < 3; ++f) {
        std::memcpy(q.instructions[f], w->data.formations[f] + kFbValueA, 11);
        std::memcpy(q.support[f], w->data.formations[f] + kFbValueB, 11);
    }
    const int sent = nsyAskSquad(q);
    logf("formation: side %d's squad %s", side, sent ? "asked of the host" : "not sent: the host is out of reach");
    return sent;
}

// Returns 1 on each frame the page takes, its opening and closing frames included, and 0 when the
// caller may use the pad itself.
int fmoAdviceSessionStep() {
    Shared* s = shared("fmoAdviceSessionStep");
    const int side = fmoEditSide();
    FmaWork* w = side < 0 ? nullptr : workOf(side);
    if (!s || !w) return 0;
    if (!s->pageOpen) {
        const u32 held = padGetHeld(0) & (PAD_TRIANGLE | PAD_L1);
        // After a close the button may still be held. The mark stays until a frame finds both
        // buttons up, and only a later hold opens the page again.
        if (s->rearm) s->rearm = held != 0;
        if (!held || s->rearm) return 0;
        fmoAdviceFillSide(w, side);
        // TRIANGLE wins when both are held; L1 alone opens the second variant.
        s->variant = (held & PAD_TRIANGLE) ? 0 : 1;
        s->sideChanged = 0;
        s->exchangeOffered = 0;
        s->pageOpen = 1;
        logf("formation: the advice page opens (variant %d)", s->variant + 1);
        (s->variant ? fmaPageStepB : fmaPageStep)(w, 0);
        return 1;
    }
    // The variant is fixed at opening, so the same function gets the opening call 0, the running
    // calls 1 and the closing call 2.
    auto step = s->variant ? fmaPageStepB : fmaPageStep;
    if (step(w, 1) != kFmaPageDone) return 1;
    step(w, 2);
    s->pageOpen = 0;
    s->rearm = 1;
    logf("formation: the advice page has closed%s", s->sideChanged ? ", the advice applied" : "");
    // A console that follows a host only asks for the change; otherwise it is stored in the match
    // here.
    if (s->sideChanged && gmoFollowsHost()) fmoAdviceAskHost(w, side);
    else if (s->sideChanged) fmoAdviceStoreSide(w, side);
    return 1;
}
