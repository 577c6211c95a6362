/*
 * Runs the loading panels as plain timed holds that share one counter, one limit and one entered
 * flag. Every enter function restarts the hold, every poll gives 1 once it is over, and every
 * leave clears the flag. The match info panel also owns two team name texts, made on enter and
 * freed on leave.
 */
#include "screens/misc/loading_panel_pages.h"

#include "console/log.h"
#include "football/teams.h"
#include "gfx2d/text_object.h"
#include "screens/misc/loading_panels.h"
#include "screens/setup/setup_flow.h"

// Until the panels are built: the match info panel names both teams, the
// squad and formation panels hold for their time and show nothing.
namespace {
constexpr int kPanelFont = 38;   // the menu font, resident while the menu's loading screen shows
TextObj* gNames[2] = {};
int gHold = 0, gLimit = 0;
bool gIn = false;

void startHold(int value) {
    gHold = 0;
    gLimit = ldpHoldLimit(value);
    gIn = true;
}
int pollHold() {
    // A panel that is not entered counts as finished, and then the skip is left untouched.
    if (!gIn || ldpSkipTake()) return 1;
    // A limit of 0 or less does not run out, so the hold lasts until a skip; a limit of 5 ends on
    // the fifth poll.
    return gLimit > 0 && ++gHold >= gLimit ? 1 : 0;
}
}  // namespace

void ldpInfoEnter(int value) {
    startHold(value);
    const MatchSetup* s = mstSetup();
    for (int side = 0; side < 2; ++side) {
        const f32 pos[3] = {side ? 300.0f : 60.0f, 60.0f, 0.0f};
        // Entering again without a leave would otherwise lose the earlier text.
        if (gNames[side]) txtFree(gNames[side]);
        gNames[side] = txtNew(kPanelFont, pos, dbTeamName(s->teamId[side], 0, 0));
        if (gNames[side]) txtSetLayer(gNames[side], 23);
    }
    logf("panels: match info: %s v %s", dbTeamName(s->teamId[0], 0, 0), dbTeamName(s->teamId[1], 0, 0));
}
int ldpInfoPoll() { return pollHold(); }
void ldpInfoLeave() {
    for (TextObj*& t : gNames) {
        if (t) txtFree(t);
        t = nullptr;
    }
    gIn = false;
}
void ldpInfoSetOpacity(int a) {
    for (TextObj* t : gNames)
        if (t) txtSetOpacity(t, f32(a) / 255.0f);
}
void ldpInfoFront() {
    for (TextObj* t : gNames)
        if (t) txtSetLayer(t, 1);
}

void ldpSquadEnter(int value) { startHold(value); }
void ldpSquadEnter1(int value) { startHold(value); }
int ldpSquadPoll() { return pollHold(); }
void ldpSquadLeave() { gIn = false; }

void ldpFormEnter(int value) { startHold(value); }
void ldpFormEnter1(int value) { startHold(value); }
int ldpFormPoll() { return pollHold(); }
void ldpFormLeave() { gIn = false; }
void ldpFormSetOpacity(int) {}
void ldpFormFront() {}
