// Pad events: the pads become menu events (one bit of one pad in one of four
// kinds), delivered newest handler first to the handlers registered for them.
#pragma once

#include "console/types.h"
#include "menu/menu_list.h"

inline constexpr int kMnPadEvPads = 8, kMnPadEvBits = 24, kMnPadEvKinds = 4;
inline constexpr int kMnPadEvIndexCount = kMnPadEvPads * kMnPadEvBits * kMnPadEvKinds;   // 768
inline constexpr int kMnPadEvSlots = 640;

enum MnPadEvKind : int { MN_PADEV_PRESSED = 0, MN_PADEV_REPEAT = 1, MN_PADEV_HELD = 2, MN_PADEV_RELEASED = 3 };

enum : int {
    MN_EV_UP = 0, MN_EV_DOWN = 1, MN_EV_RIGHT = 2, MN_EV_LEFT = 3,
    MN_EV_CROSS = 5, MN_EV_TRIANGLE = 6, MN_EV_L1 = 7, MN_EV_R1 = 8, MN_EV_L2 = 9, MN_EV_R2 = 10,
    MN_EV_SQUARE = 11, MN_EV_CIRCLE = 12, MN_EV_SELECT = 13, MN_EV_START = 14, MN_EV_START2 = 15,
    MN_EV_UP_RIGHT = 16, MN_EV_UP_LEFT = 17, MN_EV_DOWN_RIGHT = 18, MN_EV_DOWN_LEFT = 19,
};

// 0 pass on, 2 remove and pass on, 3 remove and stop, anything else consume.
using MnPadEvHandler = int (*)(int index, void* userData, int slotId);
using MnPadEvDecodedFn = int (*)(int pad, int bit, int kind, int slotId);

struct MnPadEvSlot {
    s16 id;             // 1..640
    u8 lockCount;
    u8 pendingUnlocks;
    s16 index;
    void* userData;
    MnPadEvHandler handler;
    MnListNode node;    // data is the slot
};

struct MnPadEvTable {
    s32 n;
    MnList** lists;     // one per event index; an entry may be null
    s16* pending;       // event indices queued for this frame's dispatch
    s32 pendingCount;
};

struct MnPadEvWork {
    s32 extraMap1, filter, extraMap2;
    s32 posted, postedPad, postedKind, postedBit;
};

inline int mnPadEvIndex(int pad, int bit, int kind) { return bit + 24 * kind + 96 * pad; }

int mnPadEvSet(int pad, int bit, int kind, MnPadEvHandler handler, void* userData);
int mnPadEvSetDecoded(int pad, int bit, int kind, MnPadEvDecodedFn fn);
void mnPadEvDelete(int slotId);
void mnPadEvCall(int pad, int bit, int kind);
void mnPadEvPost(int pad, int kind, int bit);
MnPadEvTable* mnPadEvGetTable();

void mnPadEvLockAll();
void mnPadEvUnlockAll();
void mnPadEvLockPad(int pad);
void mnPadEvUnlockPad(int pad);
void mnPadEvClearUnlocked();
void mnPadEvSetLockException(u32 bits);
u32 mnPadEvGetLockException();

void mnPadEvInit();
void mnPadEvQuit();
int mnPadEvExtraMap2On();
int mnPadEvExtraMap2Off();
int mnPadEvSetExtraMap1(MnPadEvWork* work, int value);
int mnPadEvSetFilter(MnPadEvWork* work, int value);
int mnPadEvSetExtraMap2(MnPadEvWork* work, int value);
void mnPadEvWorkPost(MnPadEvWork* work, int pad, int kind, int bit);
int mnPadEvWorkSize();
MnPadEvWork* mnPadEvGetWork();   // null while the service is stopped
int mnPadEvMain(void* work);

u32 mnPadEvRemap(u32 input, int filter);
u32 mnPadEvReadPressed(int pad);
u32 mnPadEvReadRepeat(int pad);
u32 mnPadEvReadHeld(int pad);
u32 mnPadEvReadReleased(int pad);
void mnPadEvPoll(MnPadEvTable* table, MnPadEvWork* work);

MnPadEvTable* mnPadEvTableCreate(int n);
int mnPadEvTableSet(MnPadEvTable* table, int index, MnPadEvHandler handler, int position, void* userData);
void mnPadEvTableDispatch(MnPadEvTable* table);
void mnPadEvTableCall(MnPadEvTable* table, int index);
void mnPadEvTableClearUnlocked(MnPadEvTable* table);
void mnPadEvTableDelete(MnPadEvTable* table);

void mnPadEvSlotsInit();
int mnPadEvSlotAlloc(int index, MnPadEvHandler handler, void* userData);
void mnPadEvSlotRelease(int id);
void mnPadEvSlotLock(int id);
void mnPadEvSlotUnlock(int id);
int mnPadEvSlotIsUnlocked(int id);
void mnPadEvApplyUnlocks();
int mnPadEvSlotCall(int id);
const MnPadEvSlot* mnPadEvSlotGet(int id);   // null outside 1..640
void mnPadEvSlotsForget();                   // tests: a fresh start after the heaps were reset
