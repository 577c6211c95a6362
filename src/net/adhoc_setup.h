// The ad hoc match set-up flow: one step machine that both the host and its
// clients run from the entry screen to the match (or back to the menu).
#pragma once

#include "console/types.h"

enum : s32 {
    MOD_ADHOC_STEP_INIT = 0, MOD_ADHOC_STEP_CONNECT = 1, MOD_ADHOC_STEP_ROOM_LIST_OPEN = 2,
    MOD_ADHOC_STEP_ROOM_SELECT = 3, MOD_ADHOC_STEP_LOBBY_MAIN = 4, MOD_ADHOC_STEP_HOSTENV_ACK = 5,
    MOD_ADHOC_STEP_JOIN_WAIT = 6, MOD_ADHOC_STEP_DISCONNECT_COUNTDOWN = 7, MOD_ADHOC_STEP_SETUP_LOAD = 9,
    MOD_ADHOC_STEP_SETUP_SCREEN = 10, MOD_ADHOC_STEP_SETUP_MENU = 11, MOD_ADHOC_STEP_MEMBER_CHECK = 12,
    MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_LOAD = 13, MOD_ADHOC_STEP_LEGENDS_CURSOR_LOCK_CLIENT = 17,
    MOD_ADHOC_STEP_LEGENDS_DATA_LOAD = 20, MOD_ADHOC_STEP_LEGENDS_MENU = 21,
    MOD_ADHOC_STEP_ALTERNATE_MAIN = 31, MOD_ADHOC_STEP_AUCTION_MAIN = 38,
    MOD_ADHOC_STEP_PAIR_HOST_MAIN = 42, MOD_ADHOC_STEP_PAIR_CLIENT_MAIN = 47,
    MOD_ADHOC_STEP_TEAMDATA_SYNC = 50, MOD_ADHOC_STEP_TEAMDATA_EXCHANGE = 52, MOD_ADHOC_STEP_TEAMDATA_DONE = 55,
    MOD_ADHOC_STEP_GAME_CONNECT = 64, MOD_ADHOC_STEP_GAME_CLIENT_PROFILE = 65, MOD_ADHOC_STEP_GAME_HOST_PROFILE = 66,
    MOD_ADHOC_STEP_QUIT_CONFIRM = 67, MOD_ADHOC_STEP_LOBBY_ERROR = 68, MOD_ADHOC_STEP_LOBBY_ERROR_WAIT = 69,
    MOD_ADHOC_STEP_ERROR = 70, MOD_ADHOC_STEP_ERROR_WAIT = 71, MOD_ADHOC_STEP_EXIT = 72, MOD_ADHOC_STEP_EXIT_SAVE = 73,
    MOD_ADHOC_STEP_ERROR_OVERLAY_LOAD = 74, MOD_ADHOC_STEP_ERROR_MESSAGE = 75, MOD_ADHOC_STEP_TEAM_SELECT = 76,
    MOD_ADHOC_STEP_UNIFORM_SELECT = 77, MOD_ADHOC_STEP_ENV_SETTING = 78, MOD_ADHOC_STEP_PLAYER_LOCK = 79,
    MOD_ADHOC_STEP_EXIT_OVERLAY_LOAD = 80,
};

struct ModAdhocWork {
    s32 step;
    s32 errorStep;
    s32 filterHold;
    s32 entryKind;
    s32 hostenvStep;
    u32 modeWord;     // bits 16-23 menu screen, 8-15 menu state, 0-7 variant
    s32 bulkStep, bulkMask, bulkDest;
    s32 exitToMatch;
    s32 langdataStep, saveStep;
    u8 savePending;
    s32 gameConnectDelay;
    s32 cursorStep;
    s32 returnStep;
    s32 roomCmdIndex, roomCmdResult;
    u32 disconnectStart;   // ms, stamped when the host starts the game
    u8 roomListShown, setupShown, alternateShown, auctionShown, pairShown, hostenvShown;
};

ModAdhocWork* mod_adhoc_work();
void mod_adhoc_reset_for_test();   // the work and the frame budgets as at boot

int Mod_AdhocMatching();
// The ad hoc entry of the debug menu, once per frame: the entry dialog (host
// or join), then the set-up. 0 running, 1 back to the menu, 2 to the match.
int adhEntry();
// Copies at most `chars` whole UTF-8 characters (47 bytes) of `in`; the bytes written.
int adhocCutName(const char* in, char* out, int chars);
// A name field of size - 1 bytes, read up to its zero, into dst: whole
// characters only, so a name cut where it was stored loses the character
// that crossed the cut.
void adhocCopyName(char* dst, u32 size, const void* src);
// A profile without a name takes the system nickname into its name field.
void adhocNameProfile();
// A client's own child number, from the group info's MACs.
void mod_adhoc_note_own_child();
s32 mod_adhoc_get_step();
void mod_adhoc_set_step(s32 step);
s32 mod_adhoc_get_error_step();
void mod_adhoc_set_mode_word(u32 kind, u32 menu, u32 variant);
void mod_adhoc_set_entry_kind(s32 kind);
void mod_adhoc_set_filter_hold(s32 value);
void mod_adhoc_quit_cancel();
int mod_adhoc_legends_kind();
void mod_adhoc_close_views(int flag);
int Mod_ErrorFilter();
int mod_adhoc_map_event(s32 event, s32 recordedStep, s32 currentStep);
int Mod_ErrorMainDispatch();
void mod_adhoc_connect_Timeout_Update();
void mod_adhoc_connect_Timeout_Check();
u8 adhocGameMode();
bool mod_adhoc_menu6_state2();    // menu screen 6 with menu state 2 (the mode word)

// Frame budgets (frames): the join wait, the host-environment wait, the send pacing.
s32* mod_adhoc_join_budget();
s32* mod_adhoc_hostenv_budget();
s32* mod_adhoc_pacing_budget();

// Rooms, joining and the lobby steps.
void mod_adhoc_set_view();
void mod_adhoc_room_command(int index);
int mod_adhoc_member_count();
int mod_adhoc_start_ready();
void mod_adhoc_remove_member(int child);
int mod_am_connect();
int mod_am_room_select();
int mod_am_child_lobby();
int mod_am_hostenv_ack();
int mod_am_game_connect();
int mod_am_join_wait();
int mod_am_disconnect_countdown();

// The incoming set-up messages, by type.
void adhocSetupMessage(u32 type, const u8* message, const u8* mac);
