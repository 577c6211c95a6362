// The options menu: a titled pop-up sub-menu of four or five entries that
// the set-up flow and a paused match open; a chosen entry runs its screen and
// the menu opens again after it. One polled step runs it all.
#pragma once

#include "console/types.h"

struct MnSubMenuWork;

inline constexpr s32 kMnOptionsDefaultFlags = 55;   // entries 0, 1, 2, 4 and header bit 5
// The main menu's: entries 1, 2 and 4 and the header (entry 0 is the caller's, and it has none).
inline constexpr s32 kMnOptionsSampleFlags = 0x36;
enum : s32 { MN_OPT_HEADER = 1 << 5, MN_OPT_IN_MATCH = 1 << 6, MN_OPT_HEADER_B = 1 << 7 };

struct MnOptionsState {
    s32 flags;
    MnSubMenuWork* menu;
    s32 entry;
    s32 count;
    s32 result;      // 1 left, 2 an entry chosen
    u8 savedPad;
    u8 padSaved;
    s32 hubStep;     // 0..5
    s32 resStep;     // 0..3
    u8 loadedHere[5];   // message table, texture file, the three layouts
};

// heaps: {load, keep} or null for {1, 1}. 1 once the menu was left.
int mnOptionsStep(const s32* heaps, s32 a, s32 ignored, s32 b);
int mnOptionsHubStep(s32 a, s32 b, s32 c, s32 d);
int mnOptionsOpen(s32 flags);
int mnOptionsInput();
int mnOptionsRunEntry(s32 a, s32 b, s32 c, s32 d);

void mnOptionsSetFlags(s32 flags);   // what the next opening shows (0 means the default)
// The text the caller gives entry 0 of the set-up variant (0: the table's),
// so that an entry it acts on can show its state.
void mnOptionsSetEntry0Msg(u32 msg);
// The main menu took over from a screen (its leave entry): the options start afresh.
void mnOptionsAbandon();
const MnOptionsState& mnOptionsState();

inline constexpr u32 kMnOptionsTitleMsg = 0x12c009b, kMnOptionsHeaderMsg = 0x12c0019;
