/*
 * Holds one strategy record for each of the two sides, and separately moves pad bits through a
 * controller's key record. Accessors go through stgRecord, which gives null for a side other than
 * 0 or 1; setters then do nothing and getters return a fixed default. Side 0's mode byte also
 * carries a value shared by both sides, so writes to the mode keep the other bits.
 */
#include "football/team_strategy.h"

#include "console/memory.h"
#include "football/strategy_keys.h"

#include <cstring>

namespace {

StrategyRecord* gRecords = nullptr;

StrategyRecord* all() {
    if (!gRecords) gRecords = static_cast<StrategyRecord*>(mem::staticAlloc(2 * sizeof(StrategyRecord)));
    return gRecords;
}

// Works on the low byte: 0-32 and 255 pass, 33-254 become 31. So -1 is stored as 255 and 40 as 31.
u8 limitSlot(int slot) {
    const u8 s = u8(slot);
    return s >= 33 && s <= 254 ? 31 : s;
}

int mode(int side) {
    const StrategyRecord* r = stgRecord(side);
    return r ? r->modeBits & 7 : 3;
}

int shared() { return all()[0].modeBits >> 6; }

const u8* first(int side) {
    const StrategyRecord* r = stgRecord(side);
    return r ? r->slots[0] : nullptr;
}

}  // namespace

StrategyRecord* stgRecord(int side) { return side == 0 || side == 1 ? &all()[side] : nullptr; }

void stgReset(int side) {
    StrategyRecord* r = stgRecord(side);
    if (!r) return;
    // Side 0's top two bits belong to both sides and survive: 0x85 becomes 0x83.
    const u8 keep = side == 0 ? u8(r->modeBits & 0xc0) : 0;
    r->modeBits = u8(keep | 3);
    r->level1 = r->level2 = r->level3 = 1;
    r->teamByte4 = 0;
    r->playerA = r->playerB = 255;
    for (auto& s : r->slots) {
        s[0] = 0;
        s[1] = s[2] = s[3] = 255;
    }
}

void stgResetAll() {
    stgReset(0);
    stgReset(1);
    // Resetting side 0 kept the shared bits, so they are cleared here.
    all()[0].modeBits &= 0x3f;
}

void stgSetMode(int side, int m) {
    StrategyRecord* r = stgRecord(side);
    if (r && m >= 0 && m < 6) r->modeBits = u8((r->modeBits & ~7) | m);
}

void stgSetShared(int value) {
    if (value >= 0 && value < 4) all()[0].modeBits = u8((all()[0].modeBits & 0x3f) | value << 6);
}

// Modes 0 and 1 count as enabled on their own; other modes need a non-zero shared value, which
// enables both sides.
int stgIsEnabled(int side) {
    const int m = mode(side);
    if (m == 0 || m == 1) return 1;
    return shared() >= 1 && shared() <= 3 ? 1 : 0;
}

// Each level accepts 0-2 and ignores other values; a bad side reads as 1, the reset level.
#define STG_LEVEL(N)                                                   \
    void stgSetLevel##N(int side, int value) {                         \
        if (StrategyRecord* r = stgRecord(side); r && value >= 0 && value < 3) r->level##N = u8(value); \
    }                                                                  \
    int stgLevel##N(int side) {                                        \
        const StrategyRecord* r = stgRecord(side);                     \
        return r ? r->level##N : 1;                                    \
    }
STG_LEVEL(1)
STG_LEVEL(2)
STG_LEVEL(3)
#undef STG_LEVEL

void stgSetTeamByte4(int side, int value) {
    if (StrategyRecord* r = stgRecord(side)) r->teamByte4 = u8(value > 10 ? 10 : value);
}
int stgTeamByte4(int side) {
    const StrategyRecord* r = stgRecord(side);
    return r ? r->teamByte4 : 0;
}
void stgSetPlayerA(int side, int slot) {
    if (StrategyRecord* r = stgRecord(side)) r->playerA = limitSlot(slot);
}
void stgSetPlayerB(int side, int slot) {
    if (StrategyRecord* r = stgRecord(side)) r->playerB = limitSlot(slot);
}
int stgPlayerA(int side) {
    const StrategyRecord* r = stgRecord(side);
    return r ? r->playerA : 0;
}
int stgPlayerB(int side) {
    const StrategyRecord* r = stgRecord(side);
    return r ? r->playerB : 0;
}

void stgSetInstruction(int side, int kind, int slot, int valueA, int valueB, int index) {
    StrategyRecord* r = stgRecord(side);
    if (!r || index < 0 || index > 10) return;
    u8* s = r->slots[index];
    s[0] = u8(kind);
    s[1] = limitSlot(slot);
    s[2] = u8(valueA);
    s[3] = u8(valueB);
}

int stgInstructionKind(int side, int index) {
    const StrategyRecord* r = stgRecord(side);
    return r && index >= 0 && index <= 10 ? r->slots[index][0] : 0;
}
// An empty slot gives 255 even if a player byte is still stored in it.
int stgInstructionPlayer(int side, int index) {
    const StrategyRecord* r = stgRecord(side);
    if (!r || index < 0 || index > 10 || !r->slots[index][0]) return 255;
    return r->slots[index][1];
}
int stgFirstPlayer(int side) { return stgInstructionPlayer(side, 0); }
int stgFirstKind5Player(int side) {
    const u8* s = first(side);
    return s && s[0] == 5 ? s[1] : 255;
}
int stgFirstKind23Player(int side) {
    const u8* s = first(side);
    return s && (s[0] == 2 || s[0] == 3) ? s[1] : 255;
}
// Value A is the threshold: with entry 0 holding kind 4, squad slot 7 and value A 60, slot 7 gets
// 0 at 59 and 1 at 60.
int stgFirstKind4Reached(int side, int slot, int value) {
    const u8* s = first(side);
    return s && s[0] == 4 && s[1] == u8(slot) && s[2] <= value ? 1 : 0;
}
int stgFirstKind3Reached(int side, int slot, int value) {
    const u8* s = first(side);
    return s && s[0] == 3 && s[1] == u8(slot) && s[2] <= value ? 1 : 0;
}
int stgIsKind6Player(int side, int slot) {
    const StrategyRecord* r = stgRecord(side);
    if (!r) return 0;
    for (const auto& s : r->slots)
        if (s[0] == 6 && s[1] == u8(slot)) return 1;
    return 0;
}

// Bits 0-7 and 20-27 pass unchanged, 28-31 are dropped and 8-19 go through the key record. Bits
// 8-11 are looked up in both halves of the map, so one press can set two bits: with k[15] = 12 and
// k[23] = 8, mask 0x100 gives 0x1100. The default map sends each bit to itself.
u32 stgRemapKeyBits(int controller, u32 mask) {
    const u8* k = mtdStrategyKeyRecord(controller, 0);
    u32 result = mask & 0x0ff000ffu;
    static constexpr u8 kSecond[8] = {8, 9, 10, 11, 16, 17, 18, 19};
    for (u32 j = 0; j < 8; ++j) {
        if (mask >> (8 + j) & 1) result |= 1u << (k[15 + j] & 31);
        if (mask >> kSecond[j] & 1) result |= 1u << (k[23 + j] & 31);
    }
    return result;
}
