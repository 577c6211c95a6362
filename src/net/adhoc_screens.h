// The shared screens of the ad hoc set-up: team select and kit select, each
// mirrored between the consoles by its message.
#pragma once

#include "console/types.h"

inline constexpr u16 kCareerTeamPlaceholder = 363;
inline constexpr int kCareerTeamBlocks = 25720;   // the career teams of both sides in one transfer

int adhoc_team_select();            // 0 running, 1 cancelled, 2 done
// The wait for the other side's decision after this console's screen time-out:
// 0 not begun, 1 counting down, -1 run out (error recorded).
int adhoc_decision_window();
void adhoc_team_select_reset();
void adhoc_team_select_term();
void make_send_data();
void adhoc_teamselect_data(const u8* message, int size);
u16 adhoc_random_team();            // the range of the match kind
// The career league teams: whether the own and the other side play theirs,
// the blocks of both sides, their transfer (1 done, 0 running, -1 a failed
// send; reset 1 starts over) and their install as user teams 371/372.
u32 adhoc_dy_my_use();
u32 adhoc_dy_opp_use();
u8* adhoc_career_blocks();
int legen_conv_send_dy(int reset);
int legen_conv_recv_dy(int reset);
void adhoc_career_use_set(u32 own, u32 opp);
// The career sides of received blocks that came from a peer, each taken when
// its record is sound; else that side plays a random team, which the host's
// verdict (AMDT_CAREER) makes every console's. 1 all taken.
int adhoc_career_take(const u8* blocks);
// The verdict after the transfer, AMDT_CAREER: each client reports its
// refusals to the host; the host gives the side a refused team's fallback
// (the lowest member's that refused it) and sends its verdict to all, which
// every console plays.
void adhoc_career_begin();        // with the use flags set
void adhoc_career_report();       // client: its report into the send buffer
int adhoc_career_reports_in();    // host: 1 once every client reported
void adhoc_career_decide();       // host: the verdict, played and in the send buffer
void adhoc_career_data(const u8* message, int size);
void adhoc_team_renumber(u8* record, int side);
void adhoc_team_select_install();
// At the exit a side's team of the special ranges plays as its user team.
void adhoc_team_select_user_teams();

int adhoc_uniform_select();         // 0 running, 1 cancelled, 2 done
void adhoc_uniform_select_reset();
void adhoc_uniform_select_term();
void adhoc_uniform_data(const u8* message, int size);

int adhoc_player_lock();            // 2 done
void init_player_lock();            // the own side's first locks
void adhoc_player_lock_reset();
void adhoc_player_lock_term();
void adhoc_playerlock_data(const u8* message, int size);
// The system's player-lock word, set through the spine's hook.
void adhocSetPlayerLockHook(void (*set)(u32));
// What the player lock waits for before its opening: null is the files and
// the players' looks; a rig without them answers for them.
void adhocSetPlayerLockLoadCheck(int (*ready)());
int adhoc_player_lock_step_no();    // 0 init .. 9 exit
