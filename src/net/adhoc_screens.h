// The shared screens of the ad hoc set-up: team select and kit select, each
// mirrored between the consoles by its message.
#pragma once

#include "console/types.h"

inline constexpr u16 kCareerTeamPlaceholder = 363;

int adhoc_team_select();            // 0 running, 1 cancelled, 2 done
void adhoc_team_select_reset();
void adhoc_team_select_term();
void make_send_data();
void adhoc_teamselect_data(const u8* message, int size);
u16 adhoc_random_team();            // the range of the match kind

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
