// The ad hoc set-up's environment settings: the host's 60-byte block reaches
// every console before the match.
#pragma once

#include "console/types.h"

inline constexpr int kEnvBlock = 60;
inline constexpr u32 kEnvRandomBall = 24;
// The first of the environment screen's own words: the match length (0-3).
inline constexpr int kEnvLengthWord = 0;
// Word 13 bit 0: the host allows the further camera types (eight-member sessions).
inline constexpr int kEnvCameraWord = 13;
inline constexpr u32 kEnvCameraAllowed = 1;

u8* adhocEnvBlock();   // fifteen words
u32 adhocEnvWord(int index);
void adhocEnvSetWord(int index, u32 value);

int adhoc_env_setting();       // 0 running, 1 cancelled, 2 done
void adhoc_env_setting_reset();
void adhoc_env_setting_term();
void adhoc_envset_data(const u8* message, int size);
int adhoc_env_get_received();
void adhoc_env_set_received(int value);
int adhoc_env_decided();
