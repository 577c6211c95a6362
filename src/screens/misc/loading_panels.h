// The loading panels: the panel set of a loading situation, the page
// dispatcher of the Now-Loading screen and the slot dispatcher of the mode's
// overlay. Every panel is reached through {enter, poll, leave}.
#pragma once

#include "console/types.h"

struct LdpPanelEntry {
    void (*enter)(int value);
    int (*poll)(u32 bit);
    void (*leave)();
};

struct LdpPage {
    void (*enter)(int argument);
    int (*poll)();
    void (*leave)();
    void (*command)(int value);
    void (*frame)();
};

inline constexpr int kLdpPages = 13;
inline constexpr int kLdpSlots = 16;       // 1-16; 0 is no slot
inline constexpr int kLdpSetKinds = 19;
inline constexpr u32 kLdpSkip = 1, kLdpStop = 2;

struct LdpResEntry {
    u32 type;
    u32 value;
    u8 flag;
    u8 pad[3];
};
static_assert(sizeof(LdpResEntry) == 12);

struct LdpPanelSet {
    s32 state;        // -1 once loaded
    s32 kind;         // 0-18
    LdpResEntry* list;
    s32 count;
    u32* layouts;
    s32 layoutCount;
    u8 colour[4];
    u32 textureFile;
};

// Panel set.
void ldpSetStart(int kind);
void ldpSetStartForMode();
int ldpSetLoadStep();          // 1 once the current set's resources are ready
void ldpSetBuild();
u32 ldpSetValue(int n);
void ldpSetFree();
int ldpSetTextureSlot();
const LdpPanelSet* ldpSetCurrent();   // null while no set is active
void ldpSetLoadedForTest(int kind, u32 layout);   // tests: a set of one loaded layout

// Pages.
void ldpPagesReset();
int ldpPageSelect(int page, int open);
void ldpPagePoll();
void ldpPageCmd(int value);
void ldpPageFrame();
void ldpPagesEnd();
void ldpPagesEndAll();
int ldpPageCurrent();

// Slots.
void ldpSlotsInit();
void ldpSetEnterValue(int v);
void ldpSlotSet(int slot, int on);
void ldpSlotSetChecked(int slot, int on);
void ldpSlotsPoll();
int ldpSlotsAnyActive();
u32 ldpSlotsMask();
void ldpSlotsTerm();
int ldpSkipTake();
int ldpFlagTake();
void ldpRequest(u32 flags);    // the mode's overlay cuts the panels short

// The tables: the overlay's panels are bound into them.
LdpPage* ldpPageTable();          // 13 pages
LdpPanelEntry* ldpSlotTable();    // slots 0-16

// The hold limit the resident panels make of an enter value.
int ldpHoldLimit(int value);
