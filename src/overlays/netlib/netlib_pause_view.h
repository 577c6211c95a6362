// What the network library shows of an online match's two users while the
// pause menu is open: their names, their side values, its two panel states
// and the lobby's view mode. The pause exchanges the names and values while
// the ends are swapped, and gives them back when it closes.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

inline constexpr int kNloNameChars = 16;

const char* nloUserName(int user);        // 0 user A, 1 user B
void nloSetLeftName(const char* name);    // the name shown at the left (user A's place)
void nloSetRightName(const char* name);
s32 nloSideValueA();
s32 nloSideValueB();
void nloSetSideValueA(s32 value);
void nloSetSideValueB(s32 value);
void nloSetPanelState(int panel, s32 state);   // panels 0 and 1
s32 nloPanelState(int panel);
void nloSetLobbyView(s32 mode);
s32 nloLobbyView();

// Tests: the library's calls in their order ("left Bob", "sideA 7", "panel 0 3",
// "view 2"), and a fresh state with the given names and values.
std::vector<std::string>& nloPauseViewCalls();
void nloPauseViewReset(const char* nameA, const char* nameB, s32 valueA, s32 valueB);
