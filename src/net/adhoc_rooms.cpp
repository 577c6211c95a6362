// Rooms, joining and the lobby steps of the ad hoc set-up.
#include "console/log.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_core.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/online.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/select/select_menu_state.h"
#include "overlays/select1/select1_net.h"
#include "runtime/pad.h"
#include "screens/setup/menu_state.h"
#include "sound/sound_front.h"

#include <cstring>

namespace {
constexpr u32 kSetupWaitMs = 60000;

// Finds this console's place among the seven child MACs and stores it as the lobby word; with no
// match the word keeps its old value.
void noteOwnIndex() {
    u8 own[6] = {};
    sceNetGetLocalEtherAddr(own);
    for (int i = 0; i < 7; ++i)
        if (std::memcmp(a4p_groupinfo_child_mac(i), own, 6) == 0) am_set_lobby_word(u32(i));
}
}  // namespace

// The host is not in the child list, so it returns early; a child that finds no match keeps its
// earlier index.
void mod_adhoc_note_own_child() {
    if (am_role == 1) return;
    u8 own[6] = {};
    sceNetGetLocalEtherAddr(own);
    for (int i = 0; i < 7; ++i)
        if (std::memcmp(a4p_groupinfo_child_mac(i), own, 6) == 0) am_child_index = i;
}

namespace {

void copyChildMacs() {
    for (int i = 0; i < 7; ++i) am_set_child_mac(i, a4p_groupinfo_child_mac(i));
}

// Commands return the next step. Outside the room list, or with no room under the cursor, this
// gives back the current step, so nothing changes.
int cmdOk() {
    ModAdhocWork* w = mod_adhoc_work();
    if (w->step != MOD_ADHOC_STEP_ROOM_SELECT || a4p_roomlist_index() < 0 || !a4p_roomlist_current()) return w->step;
    am_set_target_mac(a4p_roomlist_current()->mac);
    const int kind = onlGetPlayKind();
    // Kinds 0, 1, 2 and 5 join directly; another kind, such as 3, goes through the host's settings
    // screen first and passes 1 to the target selection.
    const bool settings = !(kind == 0 || kind == 1 || kind == 2 || kind == 5);
    const int r = adhocMatchingSelectTarget(settings ? 1 : 0);
    if (r < 0) {
        am_set_error(1, r, w->step, nullptr, "_adhoc_cmd_ok");
        return MOD_ADHOC_STEP_ERROR;
    }
    SD_call(kSoundMenuDecide);
    // Each join has the whole budget.
    *mod_adhoc_join_budget() = 600;
    if (settings) {
        w->hostenvStep = 0;
        return MOD_ADHOC_STEP_HOSTENV_ACK;
    }
    return MOD_ADHOC_STEP_JOIN_WAIT;
}

// The callers pass pointers obtained from the group info, and the entry is deleted here, so the
// MAC is copied before anything is changed. The group is queued to the children last, when the
// removed child is no longer in it.
void removeMac(const u8* mac) {
    if (!mac) return;
    u8 copy[6];
    std::memcpy(copy, mac, 6);
    adhocMatchingCancelTarget(copy);
    a4p_groupinfo_delete_child(a4p_groupinfo_get(), copy);
    am_parent_queue_all();
}

int cmdKick() {
    if (am_role == 1) {
        removeMac(a4p_groupinfo_cursor_mac());
        s1oLobbyMemberMenu(0);
        SD_call(kSoundMenuDecide);
    }
    // A result of -1 makes mod_am_room_select stay on its step.
    return -1;
}
int cmdMenu() {
    if (am_role == 1) s1oLobbyMemberMenu(1);
    return -1;
}
int cmdNone() { return -1; }
int cmdMove(int code) {
    if (am_role != 1 && mod_adhoc_get_step() == MOD_ADHOC_STEP_ROOM_SELECT) {
        // The cursor may not move, at the end of the list for instance, so the sound depends on
        // the index having changed.
        const int before = a4p_roomlist_index();
        a4p_roomlist_move(code);
        if (a4p_roomlist_index() != before) SD_call(kSoundMenuCursor);
    }
    return -1;
}
int cmdPrev() { return cmdMove(3); }
int cmdNext() { return cmdMove(4); }
int cmdExit() { return MOD_ADHOC_STEP_EXIT; }

using RoomCommand = int (*)();
// The position is the index given to mod_adhoc_room_command, whose range check of 0 to 6 must
// follow the size of this table.
constexpr RoomCommand kCommands[7] = {cmdOk, cmdKick, cmdMenu, cmdNone, cmdPrev, cmdNext, cmdExit};
}  // namespace

// Picks the view from the menu screen and state. Screen 6 with state 0 gives 5 for variant 1 and 4
// otherwise; a state above 2 there leaves the present view alone, and a screen not listed gives
// view 1.
void mod_adhoc_set_view() {
    const int client = am_role != 1;
    const u8 screen = mstMenuScreen(), state = sloMenuState(), variant = sloMenuVariant();
    int view = 1;
    if (screen == 6) {
        if (state == 0) view = variant == 1 ? 5 : 4;
        else if (state == 1) view = 6;
        else if (state == 2) view = 7;
        else return;
    } else if (screen == 3) {
        view = 2;
    } else if (screen == 12) {
        view = 3;
    }
    s1oAdhocViewSet(view, client);
}

// Runs the command at once but leaves its result in the work area; mod_am_room_select takes it on
// its next run and makes the step change.
void mod_adhoc_room_command(int index) {
    ModAdhocWork* w = mod_adhoc_work();
    if (index < 0 || index >= 7) return;
    w->roomCmdIndex = index;
    w->roomCmdResult = kCommands[index]();
}

int mod_adhoc_member_count() {
    AdhocMemberWork* m = mod_adhoc_members();
    int n = 0;
    static const u8 zero[6] = {};
    // A MAC of six zero bytes marks an empty slot, so the count is the number of slots with
    // another value.
    for (int i = 0; i < 8; ++i) n += std::memcmp(mod_adhoc_member_mac(i), zero, 6) != 0;
    (void)m;
    return n;
}

int mod_adhoc_start_ready() {
    if (adhocMatchingGetClientNum() >= 1 && am_settle_done() == 1) {
        SD_call(kSoundMenuDecide);
        return 1;
    }
    return 0;
}

void mod_adhoc_remove_member(int child) {
    // There are seven child slots, 0 to 6; the host has none and cannot be removed this way.
    if (child < 0 || child > 6) return;
    removeMac(a4p_groupinfo_child_mac(child));
}

// Returns the next step. It gives 1 both while the poll returns 0 and after one of the two listed
// codes or a failed matching start has set the error; with matching started, the host goes to the
// lobby and a client to the room list.
int mod_am_connect() {
    const int r = adhocCorePollingConnect();
    if (r == s32(0x80410B0F) || r == s32(0x80410B03)) {
        am_set_error(1, r, 1, nullptr, "mod_am_connect");
        return 1;
    }
    if (r == 0) return 1;
    const int s = adhocMatchingStartMode(mod_adhoc_work()->modeWord);
    if (s < 0) {
        am_set_error(1, s, 1, nullptr, "mod_am_connect");
        return 1;
    }
    if (!nloLobbyShown()) nloLobbyShow(1);
    if (am_role == 1) {
        mod_adhoc_dialog_close();
        return MOD_ADHOC_STEP_LOBBY_MAIN;
    }
    return MOD_ADHOC_STEP_ROOM_LIST_OPEN;
}

int mod_am_room_select() {
    ModAdhocWork* w = mod_adhoc_work();
    a4p_roomlist_age();
    s1oRoomListUpdate();
    s1oRoomListDraw();
    const int index = w->roomCmdIndex, result = w->roomCmdResult;
    // The command is taken once: both words go back to -1 so that the next frame does not repeat
    // the step change.
    w->roomCmdIndex = w->roomCmdResult = -1;
    if (index < 0 || result < 0 || result >= 82) return MOD_ADHOC_STEP_ROOM_SELECT;
    return result;
}

// A child waits here until the member list has arrived. The word is cleared when it is used, so a
// later visit waits for a new list.
int mod_am_child_lobby() {
    if (!am_get_memberlist_word()) return MOD_ADHOC_STEP_LOBBY_MAIN;
    am_clear_memberlist_word();
    ModAdhocWork* w = mod_adhoc_work();
    if (w->entryKind == 0 || w->entryKind == 17) {
        mod_adhoc_timer(kSetupWaitMs);
        return MOD_ADHOC_STEP_SETUP_LOAD;
    }
    // The MACs and the own index come from the group info, so they are read after the member list
    // has come in.
    copyChildMacs();
    noteOwnIndex();
    return MOD_ADHOC_STEP_GAME_CONNECT;
}

// Sub-steps: 0 closes the room list, 1 waits for the pending selection, 2 runs the settings
// screen, 3 goes back to the rooms, 4 selects the target again, 5 moves on to the join wait, and 6
// handles the spent budget.
int mod_am_hostenv_ack() {
    ModAdhocWork* w = mod_adhoc_work();
    s32& budget = *mod_adhoc_hostenv_budget();
    switch (w->hostenvStep) {
    case 0:
        s1oRoomListClose();
        w->hostenvStep = 1;
        [[fallthrough]];
    case 1:
        // The budget counts calls, not milliseconds: at 600 it allows 599 waiting calls before the
        // sub-step changes to 6.
        if (--budget <= 0) {
            w->hostenvStep = 6;
            return MOD_ADHOC_STEP_HOSTENV_ACK;
        }
        if (am_info.selectPending == 0) {
            mod_adhoc_set_view();
            s1oEnvScreenOpen();
            budget = 600;
            w->hostenvShown = 1;
            w->hostenvStep = 2;
        }
        return MOD_ADHOC_STEP_HOSTENV_ACK;
    case 2: {
        const int r = Mdsl_ExEnvStep();
        if (r == 1 || r == 2) {
            s1oAdhocViewSet(0, 0);
            s1oEnvScreenClose();
            w->hostenvShown = 0;
            w->hostenvStep = r == 1 ? 3 : 4;
        }
        return MOD_ADHOC_STEP_HOSTENV_ACK;
    }
    case 3:
        w->hostenvStep = 0;
        s1oRoomListClose();
        s1oRoomListReset(0);
        return MOD_ADHOC_STEP_ROOM_SELECT;
    case 4: {
        if (a4p_roomlist_current()) am_set_target_mac(a4p_roomlist_current()->mac);
        const int r = adhocMatchingSelectTarget(0);
        if (r < 0) {
            w->hostenvStep = 0;
            am_set_error(0, r, 5, nullptr, "mod_am_hostenv_ack");
            return MOD_ADHOC_STEP_ERROR;
        }
        // An older established mark would let mod_am_join_wait succeed at once, so it is cleared
        // before that step begins.
        adhocMatchingClearEstablished();
        w->hostenvStep = 5;
        return MOD_ADHOC_STEP_HOSTENV_ACK;
    }
    case 5:
        budget = 600;
        w->hostenvStep = 0;
        *mod_adhoc_join_budget() = 600;
        return MOD_ADHOC_STEP_JOIN_WAIT;
    default:
        w->hostenvStep = 0;
        budget = 600;
        if (a4p_roomlist_current()) am_set_target_mac(a4p_roomlist_current()->mac);
        adhocMatchingCancelCurrentTarget();
        am_set_error(0, 8, 6, nullptr, "mod_am_hostenv_ack");
        return MOD_ADHOC_STEP_HOSTENV_ACK;
    }
}

int mod_am_join_wait() {
    s32& budget = *mod_adhoc_join_budget();
    // The budget falls by one per call while the join is open and is set back to 600 on both ways
    // out, so the next join starts with a full one.
    if (!adhocMatchingIsEstablished()) {
        if (--budget <= 0) {
            budget = 600;
            am_set_error(0, 8, 6, nullptr, "mod_am_join_wait");
            return MOD_ADHOC_STEP_ERROR;
        }
        return MOD_ADHOC_STEP_JOIN_WAIT;
    }
    budget = 600;
    s1oRoomListClose();
    mod_adhoc_work()->roomListShown = 0;
    adhocMatchingClearEstablished();
    return MOD_ADHOC_STEP_LOBBY_MAIN;
}

// Host side: sends the member list to all children, waits out a short pacing count and then leaves
// the lobby. More than 10 s after disconnectStart it sets the error.
int mod_am_disconnect_countdown() {
    ModAdhocWork* w = mod_adhoc_work();
    if (adhocMsTime() - w->disconnectStart > 10000) am_set_error(1, 8, 0, nullptr, "mod_am_disconnect_countdown");
    if (am_parent_sendto_all_child(AMDT_MEMBERLIST) != 2) return MOD_ADHOC_STEP_DISCONNECT_COUNTDOWN;
    // The members send their profiles a few frames after the list, while the
    // host still paces: its receive is open from here.
    if (w->entryKind != 0 && w->entryKind != 17 && !am_bulk_active()) am_bulk_open();
    // The pacing starts once the list has reached all children, since the return above comes
    // first. Its 30 calls are set again for the next time.
    if (--*mod_adhoc_pacing_budget() > 0) return MOD_ADHOC_STEP_DISCONNECT_COUNTDOWN;
    *mod_adhoc_pacing_budget() = 30;
    if (w->entryKind == 0 || w->entryKind == 17) {
        mod_adhoc_timer(kSetupWaitMs);
        return MOD_ADHOC_STEP_SETUP_LOAD;
    }
    copyChildMacs();
    s1oRoomListEnd();
    w->roomListShown = 0;
    return MOD_ADHOC_STEP_GAME_CONNECT;
}

int mod_am_game_connect() {
    ModAdhocWork* w = mod_adhoc_work();
    // Entry kinds other than 0 exchange profiles first, with separate steps for host and client;
    // kind 0 connects here and exits when the core step returns 1.
    if (w->entryKind != 0) return am_role == 1 ? MOD_ADHOC_STEP_GAME_HOST_PROFILE : MOD_ADHOC_STEP_GAME_CLIENT_PROFILE;
    const int r = adhocCoreGameConnectStep();
    if (r == 1) {
        copyChildMacs();
        noteOwnIndex();
        return MOD_ADHOC_STEP_EXIT;
    }
    if (r < 0) {
        am_set_error(0, r, w->step, nullptr, "mod_am_game_connect");
        return MOD_ADHOC_STEP_ERROR;
    }
    return MOD_ADHOC_STEP_GAME_CONNECT;
}
