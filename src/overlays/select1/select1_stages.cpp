#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "overlays/select1/select1_net.h"
#include "runtime/pad.h"
#include "sound/sound_front.h"

// The Vuroduz roads and the cursor-lock road have no team screen: each
// console picks its club here and the set-up passes the picks round the
// group. On the cursor-lock road the host then locks the users' players.
int s1oSetupMenuStep() {
    const bool lockRoad = mod_adhoc_cursor_lock_road();
    if (!mod_adhoc_legends_kind() && !lockRoad) return MOD_ADHOC_STEP_MEMBER_CHECK;
    const int next = mod_adhoc_member_team_step();
    if (next != MOD_ADHOC_STEP_MEMBER_CHECK || !lockRoad) return next;
    return am_role == 1 ? MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD : MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_CLIENT;
}

// The stage screen before the alternate deal or the pairing: every member
// says it is ready with CROSS on its own console (TRIANGLE is the flow's
// quit); a client's readiness goes to the host, whose barrier waits for all
// of them. A user who stays away past the screen's minute ends the set-up as
// a time-out.
int s1oLegendsMenuStep() {
    AdhocMemberWork* m = mod_adhoc_members();
    const bool host = am_role == 1;
    if (m->stageScreen == 0) {
        // Menu state 1's menu chooses the alternate stage on every console.
        adhocEnvSetWord(10, mod_adhoc_legends_kind() == 1 ? 1 : 0);
        m->stageScreen = 1;
        m->stageOpened = adhocMsTime();
        logf("adhoc: stage screen open: %s next", adhocEnvWord(10) == 1 ? "the alternate deal" : "the pairing");
    }
    if (m->stageScreen == 1 && !(padGetPressed(0) & PAD_CROSS)) {
        if (adhocMsTime() - m->stageOpened >= kStageScreenMs && am_get_error_kind() == 0 && adhocMatchingGetErrorCode() == 0)
            am_set_error(0, 8, MOD_ADHOC_STEP_LEGENDS_MENU, nullptr, "s1oLegendsMenuStep");
        return MOD_ADHOC_STEP_LEGENDS_MENU;
    }
    if (m->stageScreen == 1) {
        SD_call(kSoundMenuDecide);
        m->stageScreen = 2;
        logf("adhoc: stage screen: ready");
    }
    if (host) return 23;
    am_make_sync();
    if (am_send_data(AMDT_SYNC) < 0) return MOD_ADHOC_STEP_ERROR;
    return 22;
}
