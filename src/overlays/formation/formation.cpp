#include "overlays/formation/formation.h"

#include <cstdio>

#include "console/ctrl.h"
#include "console/log.h"
#include "football/teams.h"
#include "menu/message_window.h"
#include "overlays/common/standin.h"
#include "overlays/formation/formation_advice_entries.h"
#include "overlays/formation/formation_board.h"
#include "overlays/formation/formation_plans.h"
#include "overlays/game/game.h"
#include "overlays/netlib/netlib_match.h"
#include "runtime/pad.h"
#include "screens/setup/setup_flow.h"
#include "sound/sound_front.h"

namespace {

struct FmoState {
    s32 kind;
    s32 value;
    u32 polls;
    u8 active;
    u8 pageStep;   // FmoPageStep of the pre-match page
    u8 answer;
    u8 advice;     // the advice page is open over the pre-match page
    u8 sideWork[2][kFmoSideWorkSize];
};
static_assert(kFmoLineupOffset + 358 <= kFmoSideWorkSize);

const StandInFn* fns();
FmoState* live(const char* entry) { return stiState<FmoState>(kFmoArea, fns(), entry); }

// The pre-match page: a step per screen, so that further screens of the page
// run in steps of their own between the names and the answer.
enum FmoPageStep : u8 { FMO_PAGE_OPEN = 0, FMO_PAGE_NAMES = 1, FMO_PAGE_CLOSE = 2, FMO_PAGE_DONE = 3 };

constexpr int kPageFont = 38;
constexpr f32 kPageDepth = 60.0f;
// The window is menu memory; the host keeps its handle while the page is up.
MnMsgWinWork* gNames = nullptr;
char gLine[3][48];

bool preMatchKind(s32 kind) { return (kind & 0xf) == 3 || (kind & 0xf) == 5; }

void openNames() {
    const MatchSetup* m = mstSetup();
    const char* home = dbTeamName(m->teamId[0], 0, 0);
    const char* away = dbTeamName(m->teamId[1], 0, 0);
    std::snprintf(gLine[0], sizeof gLine[0], "%s", home ? home : "");
    std::snprintf(gLine[1], sizeof gLine[1], "v");
    std::snprintf(gLine[2], sizeof gLine[2], "%s", away ? away : "");
    gNames = mnMsgWinCreateByZ(kPageFont, kPageDepth);
    if (!gNames) return;
    MnMsgWinData d{};
    for (int i = 0; i < 3; ++i) d.lines[i] = {1, gLine[i], 0};
    mnMsgWinSetData(gNames, &d);
    mnMsgWinOpenStd(gNames);
    logf("formation: pre-match page: %s v %s", gLine[0], gLine[2]);
}

void dropNames() {
    if (gNames) mnMsgWinDelete(gNames);
    gNames = nullptr;
}

// 0 while the page runs, 1 confirmed, 255 left.
int pagePoll(FmoState* s) {
    switch (s->pageStep) {
    case FMO_PAGE_OPEN:
        openNames();
        s->pageStep = FMO_PAGE_NAMES;
        return 0;
    case FMO_PAGE_NAMES:
        if (gNames) mnMsgWinUpdate(gNames);
        // The advice page runs over the names while it is open; on this page
        // L1 opens it, since TRIANGLE leaves the page.
        if (s->advice || (padGetHeld(0) & PAD_L1)) {
            s->advice = fmoAdviceSessionStep() ? 1 : 0;
            if (s->advice) return 0;
        }
        fmoPlanStep(false);
        if (padAllPressed(0, PSP_CTRL_CROSS)) s->answer = 1;
        else if (padAllPressed(0, PSP_CTRL_TRIANGLE)) s->answer = 255;
        if (!s->answer) return 0;
        SD_call(s->answer == 1 ? kSoundMenuDecide : kSoundMenuCancel);
        logf("formation: pre-match page %s", s->answer == 1 ? "confirmed" : "left");
        s->pageStep = FMO_PAGE_CLOSE;
        return 0;
    case FMO_PAGE_CLOSE:
        dropNames();
        s->pageStep = FMO_PAGE_DONE;
        [[fallthrough]];
    default: return s->answer;
    }
}

// A console of a network match that plays no side changes no squad: the
// advice page and a planned change are refused.
void refuseView() {
    const bool advice = (padGetPressed(0) & (PAD_TRIANGLE | PAD_L1)) != 0;
    if (!advice && !padAllPressed(0, PSP_CTRL_SQUARE)) return;
    SD_call(kSoundMenuCancel);
    logf("formation: %s refused: this console plays no side", advice ? "the advice page" : "a planned change");
}

}  // namespace

void fmoSessionBegin(s32 kind, s32 value) {
    FmoState* s = live("fmoSessionBegin");
    if (!s) return;
    s->kind = kind;
    s->value = value;
    s->polls = 0;
    s->active = 1;
    s->pageStep = FMO_PAGE_OPEN;
    s->answer = 0;
    s->advice = 0;
    fmoBoardOpen();
}

int fmoSessionPoll() {
    FmoState* s = live("fmoSessionPoll");
    if (!s) return 0;
    // an ended session keeps its answer until the next begins; none at all backs out
    if (!s->active) return s->answer ? s->answer : 255;
    int r = 1;
    fmoBoardRefresh();   // an applied advice moves the marks
    const bool view = fmoEditSide() < 0;
    if (preMatchKind(s->kind)) r = pagePoll(s);
    else if (!view && fmoAdviceSessionStep()) r = 0;
    else {
        if (view) refuseView();
        else fmoPlanStep(true);
        if (s->polls < kFmoSessionPolls) {
            s->polls++;
            r = 0;
        }
    }
    if (r) s->answer = u8(r);
    return r;
}

void fmoSessionEnd() {
    dropNames();
    fmoBoardClose();
    if (FmoState* s = live("fmoSessionEnd")) s->active = 0;
}

int fmoEditSide() { return nloConsoleSide(); }

void* fmoSideWork(u32 side) {
    FmoState* s = live("fmoSideWork");
    return s && side < 2 ? s->sideWork[side] : nullptr;
}

namespace {

const StandInFn kFmoFns[] = {STI_FN(fmoSessionBegin), STI_FN(fmoSessionPoll), STI_FN(fmoSessionEnd),
                             STI_FN(fmoSideWork)};
const StandInFn* fns() { return kFmoFns; }

}  // namespace

extern const StandIn kFmoStandIn{"formation", kFmoOverlay, kFmoArea, kFmoFns, std::size(kFmoFns), nullptr, 0, 64,
                                 sizeof(FmoState) - 64, nullptr};
