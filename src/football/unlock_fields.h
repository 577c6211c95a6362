// Unlock flags, trophies and bonus points of the user data record, and the
// point-award popup.
#pragma once

#include "console/types.h"

inline constexpr u32 kUnlockFlags = 207;
inline constexpr u32 kPointAwards = 70;
inline constexpr s32 kPointCap = 99999;

u8 unlGetField85();   // low 4 bits of user data byte +85
void unlSetField85(u32 v);
u8 unlGetField85Flag();
void unlSetField85Flag(u32 v);

int unlIsUnlocked(u32 n);
int unlIsUnlocked2(u32 n);
void unlSetFlag(u32 n, u32 on);
f32 unlCompletion();
int unlNationalTeamUnlocked(u16 team);
void unlAddModeBit(u8* byte);

s16 unlAwardPointsOf(u32 award);   // the award's points, 0 past the table
int unlAwardMarked(u32 award);
s32 unlPointTotal();
// 1 when finished, 0 while its popup shows; called every frame until 1.
int unlAwardAchievement(u32 award, f32 x, f32 y);
int unlRewardStep();
int unlRewardIsDone();
void unlPopupSetLayer(int layer);
int unlPopupShowing();
const char* unlPopupLine(int line);   // the popup's texts, for checks
void unlResetTransient();
