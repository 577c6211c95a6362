// The match officials: the fixed table of 81 officials, the pick through six
// filters, the choice of a match's four by competition kind and the sides'
// nations, and their copy into the match engine.
#pragma once

#include "console/types.h"

inline constexpr u32 kOfficialCount = 81;

struct OfficialRecord {
    u32 nameText;       // message id: block 58, entry = the official's index
    u16 nation;         // 0xffff none; also the key of the nation's emblem
    u16 zero6;
    u32 nation32;
    u32 zero12;
    u32 nameSound;      // the commentary's name sample number
    u8 appearance[44];  // the players' appearance layout; byte 11 is the height less 148
    u8 params[36];      // handed to the match engine unchanged, 0-99
    u32 zero100;
};
static_assert(sizeof(OfficialRecord) == 104);

// Record n (0-80); null above 80.
const OfficialRecord* aprGetOfficialRecord(u32 n);

// A list of 32-bit values for one filter; a count of 0 leaves it out.
struct AprList {
    const u32* v;
    u32 n;
};

// Nation keep, range-group keep, index keep, nation drop, range-group drop,
// index drop; official 0 when nothing survives.
u32 aprPickOfficial(AprList nationKeep, AprList rangeKeep, AprList indexKeep, AprList nationDrop, AprList rangeDrop,
                    AprList indexDrop);

// The four officials of a match between the two teams for competition kind
// 0-11; referee is read as well when refereeGiven is set.
void aprChooseOfficials(u16 home, u16 away, u32 kind, u32 useFirstChoiceList, u32 refereeGiven, u32* referee,
                        u32* assistant1, u32* assistant2, u32* fourth);

// The four chosen officials into the engine's official slots 0-3, with the
// officials' kit value.
void aprCopyOfficialsToMatch(u32 referee, u32 assistant1, u32 assistant2, u32 fourth, u32 kitValue);

// The draws of the pick and the choice; rndInt unless a test scripts them.
using AprDrawFn = int (*)(int n);
void aprSetOfficialDraw(AprDrawFn fn);
