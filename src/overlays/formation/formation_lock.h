// The formation overlay's lock list as the network set-up's player lock uses
// it: per side the eight lock bytes (the squad slot each member controls,
// 0xFF none) shown against the side's eleven on the pitch, with the names of
// the members that hold each. The side leader's cursor moves the lock of one
// member at a time: UP and DOWN move it over the eleven, LEFT and RIGHT hand
// the cursor to the side's next or previous member, CROSS decides the side.
#pragma once

#include "console/types.h"
#include "overlays/select1/select1_setup_view.h"

inline constexpr int kFmoLockRows = 11;
inline constexpr u8 kFmoNoRow = 0xFF;

struct FmoLockList {
    u8 lock[8];         // squad slot per member, 0xFF none
    u16 team;           // the side's club, for the players' names
    u8 members;         // bit m: member m plays on this side
    s8 chosen;          // the member whose lock the cursor moves, -1 none
    u8 cursorRow;       // kFmoNoRow until the cursor is placed
    char name[8][13];   // the members' names
};

// The lock list of side 0 or 1 (any other side reads as 1).
FmoLockList* fmoSideLockList(int side);
u8* fmoLockBytes(int side);
// A new screen for the side: its club, the members on it, the own member
// (-1 none) and the members' names (null entries read as "member N"). The
// lock bytes stay as they are.
void fmoLockListOpen(int side, u16 team, u8 members, int own, const char* const* names);
// Puts the cursor on the row of `slot` (a slot off the eleven leaves it unplaced).
void fmoLockSlotApply(FmoLockList* list, int slot);
// One frame of the side leader's pad: 1 when CROSS decides, else 0.
int fmoLockListStep(FmoLockList* list);
// After lock bytes came from a peer: the cursor follows its member's lock.
void fmoLockListRefresh(FmoLockList* list);
// The screen's rows; `state` 0 the leader edits, 1 another member watches,
// 2 the side has decided.
SetupViewText fmoLockViewText(const FmoLockList& list, int state);
// Once a frame while the screen is up: shows its rows.
void fmoLockViewRefresh(FmoLockList* list, int state);
// Every lock byte to none, as a newly loaded overlay has them.
void fmoLockListReset();
// Hides the screen and forgets the members (the lock bytes stay for the match).
void fmoLockListEnd();
