/*
 * Runs the environment settings as a step machine that is called again and again, and carries the
 * host's block to the other consoles. The consoles first meet at a barrier, then the screen is
 * polled; each change on the host is packed into a message, which adhoc_envset_data copies into a
 * client's block. The host's decision or time-out sends a last block marked decided, and both
 * sides then take the ball and match length from it. gE holds the progress and is cleared at the
 * end of a completed run.
 */
#include "net/adhoc_env.h"

#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "match/match_length.h"
#include "overlays/select1/select1_net.h"
#include "screens/setup/match_ball.h"
#include "sound/misc/adhoc_envset_flag.h"

#include <cstring>

namespace {
// Steps: 0 opens the screen, 1 and 2 are the host's halves of the barrier, 3 is the client's, 4
// starts the timer, 5 polls the screen, 6 finishes the host's last send and 7 applies the result.
struct EnvWork {
    s32 decided, step, inited, send;   // the update flag is the sound side's one word
    u32 start;
};
EnvWork gE;

// Layout: type at 0, size at 4, the block at 8 to 67, the decided word at 68. This is a snapshot,
// so a later change to the block needs another build.
void build() {
    u8* m = am_info.buffer;
    const u32 type = AMDT_ENVSET, size = 72;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &size, 4);
    std::memcpy(m + 8, adhocEnvBlock(), kEnvBlock);
    const u32 d = u32(gE.decided);
    std::memcpy(m + 68, &d, 4);
    am_parent_send_begin();
}

// The flow does not count step 78 among its barriers, so the opening barrier
// keeps its own limits: 15 s for the host in game modes 16 and 17, else 60 s.
constexpr u32 kPartyOpeningMs = 15000, kOpeningMs = 60000;
bool openingLimited() { return adhocGameMode() == 16 || adhocGameMode() == 17; }
}  // namespace

u8* adhocEnvBlock() { return adhocMatchingEnvBlock(); }
u32 adhocEnvWord(int index) {
    u32 v = 0;
    if (index >= 0 && index < 15) std::memcpy(&v, adhocEnvBlock() + 4 * index, 4);
    return v;
}
void adhocEnvSetWord(int index, u32 value) {
    if (index >= 0 && index < 15) std::memcpy(adhocEnvBlock() + 4 * index, &value, 4);
}

void adhoc_env_setting_reset() {
    gE = {};
    adhoc_envset_set_updated(0);
}
// The screen calls run only after step 0 has set inited; otherwise just the state is cleared.
void adhoc_env_setting_term() {
    if (gE.inited) {
        s1oAdhocViewSet(0, 0);
        s1oEnvScreenClose();
    }
    gE = {};
    adhoc_envset_set_updated(0);
}
int adhoc_env_get_received() { return adhoc_envset_is_updated(); }
void adhoc_env_set_received(int value) { adhoc_envset_set_updated(value); }
int adhoc_env_decided() { return gE.decided; }

int adhoc_env_setting() {
    ModAdhocWork* w = mod_adhoc_work();
    const bool host = am_role == 1;
    switch (gE.step) {
    case 0:
        adhocEnvSetWord(5, 0);
        adhocEnvSetWord(6, 0);
        adhocEnvSetWord(7, 0);
        adhocEnvSetWord(9, 0);
        adhocEnvSetWord(11, 0);
        adhocEnvSetWord(8, 2);
        mchClearNetMatchLength();   // an earlier set-up's length
        gE.inited = 1;
        mod_adhoc_set_view();
        s1oEnvScreenOpen();
        am_make_sync();
        gE.start = adhocMsTime();
        if (host) {
            gE.step = 1;
        } else {
            if (am_send_data(AMDT_SYNC) < 0) am_set_error(0, -1, w->step, nullptr, "adhoc_env_setting");
            gE.step = 3;
        }
        return 0;
    case 1:
    case 2:
        mod_adhoc_dialog_update();
        // Unsigned subtraction keeps the elapsed time right when the clock wraps: start 0xFFFFFF00
        // and now 0x100 give 512 ms. Step 2 restarts the clock, so each half has the whole limit.
        if (adhocMsTime() - gE.start > (openingLimited() ? kPartyOpeningMs : kOpeningMs)) {
            am_set_error(1, 8, w->step, nullptr, "adhoc_env_setting");
            return 0;
        }
        if (gE.step == 1) {
            if (!adhoc_sync_check()) return 0;
            am_parent_send_begin();
            gE.start = adhocMsTime();
            gE.step = 2;
            return 0;
        }
        if (am_parent_sendto_all_child(AMDT_SYNC) == 2) gE.step = 4;
        return 0;
    case 3:
        if (adhoc_sync_check()) gE.step = 4;
        else if (adhocMsTime() - gE.start > kOpeningMs) am_set_error(1, 8, w->step, nullptr, "adhoc_env_setting");
        return 0;
    case 4:
        mod_adhoc_dialog_close();
        mod_adhoc_timer(60000);
        gE.step = 5;
        return 0;
    case 5: {
        int r = Mdsl_ExEnvStep();
        if (host) {
            if (adhoc_envset_is_updated()) {   // the parent's settings changed: send them
                gE.send = 1;
                adhoc_envset_set_updated(0);
            }
            if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) {
                mod_adhoc_timer_hold();
                r = 2;
            }
        } else {
            // A client's time-out only holds the timer. It moves on when the host's decided mark
            // arrives, and a result 2 from its own screen is dropped.
            if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) mod_adhoc_timer_hold();
            if (gE.decided) {
                gE.step = 7;
                return 0;
            }
            if (r == 2) r = 0;
        }
        if (r == 2 && host) {
            if (!adhocEnvWord(11) && !mod_adhoc_menu6_state2()) am_info.adhocmatchingEnd = 1;
            gE.decided = 1;
            gE.send = 1;
            gE.step = 6;
            // Rolled before build packs the block, so word 14 brings the same ball to every
            // console.
            if (adhocEnvWord(6) == kEnvRandomBall) {
                mstSeedDraws(adhocMsTime());
                mstRollRandomBall();
                adhocEnvSetWord(14, mstSetupBall());
            }
        }
        if (r == 1) return 1;
        if (gE.send && host) {
            build();
            gE.send = 0;
        }
        am_parent_sendto_all_child(AMDT_ENVSET);
        return 0;
    }
    case 6:
        if (mod_adhoc_timer(mod_adhoc_timer_value()) == 1) mod_adhoc_timer_hold();
        mod_adhoc_dialog_update();
        if (am_parent_sendto_all_child(AMDT_ENVSET) == 2) gE.step = 7;
        return 0;
    default: {
        // A random ball travels rolled at offset 56.
        const u32 ball = adhocEnvWord(6) == kEnvRandomBall ? adhocEnvWord(14) : adhocEnvWord(6);
        // Word 6 at 24 with word 14 at 7 gives ball 7; word 6 at 30 is out of range and gives ball
        // 0.
        mstSetSetupBall(u8(ball < kEnvRandomBall ? ball : 0));
        logf("adhoc: environment ball %u lock %u alternate %u", ball, adhocEnvWord(11), adhocEnvWord(10));
        // Every console plays the host's length; a bad one from the host's
        // block is refused here.
        mchSetNetMatchLength(adhocEnvWord(kEnvLengthWord));
        logf("adhoc: environment match length %d", mchNetMatchLength());
        mod_adhoc_timer(0);
        adhoc_env_setting_term();
        return 2;
    }
    }
}

// Only a client with its screen opened takes the message, and a short one is ignored. Once
// decided, the block is frozen against later messages.
void adhoc_envset_data(const u8* m, int size) {
    if (!gE.inited || am_role == 1 || size < 72) return;
    if (!gE.decided) {
        std::memcpy(adhocEnvBlock(), m + 8, kEnvBlock);
        u32 d;
        std::memcpy(&d, m + 68, 4);
        gE.decided = d != 0;
        adhoc_envset_set_updated(1);
    }
    if (gE.decided && !adhocEnvWord(11) && !mod_adhoc_menu6_state2()) am_info.adhocmatchingEnd = 1;
}
