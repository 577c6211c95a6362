/*
 * Keeps the rules of a match in one byte record whose first byte, the kind, decides how the bytes
 * from 6 on are read. A start function resets the record, sets the kind and prepares the slots;
 * callers then activate a slot, raise its flag A or B and only then store values, since setters
 * skip slots that are not ready. mrlTieWinner() and mrlCallSlotCheck() turn goals into a result,
 * through callbacks or the two-leg arithmetic. The frm functions at the end work on a separate
 * block that the caller passes in.
 */
#include "football/match_rules.h"

#include "console/memory.h"
#include "football/team_strategy.h"
#include "runtime/game_work.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr u32 kSlotSize = 22;
// Bytes 6-161 belong to side 0 and 162-317 to side 1: a count, one free byte, then seven slots of
// 22 bytes.
constexpr u32 kSideBlock = 6, kSideBlockSize = 156;
// The tie's fields and its two slots, bytes 6-57, lie over side 0's block. Slot 6 starts at byte
// 140, so it is usable with either kind.
constexpr u32 kTieSlots = 14;
constexpr int kSlots = 7;

u8* gRecord = nullptr;
MrlSlotCallback gCallbacksA[kSlots] = {};
MrlSlotCallback gCallbacksB[kSlots] = {};
u32 gValueA = 0, gValueB = 0;

u8* rec() {
    if (!gRecord) gRecord = static_cast<u8*>(mem::staticAlloc(kMatchRulesSize));
    return gRecord;
}

bool goodSide(int side) { return side == 0 || side == 1; }

u8* sideBlock(int side) { return rec() + kSideBlock + u32(side) * kSideBlockSize; }

// Slot 6 of either side is always the side block's; kind 1 adds slots 0-5,
// kind 2 the tie slot 0.
u8* slotOf(int side, int slot) {
    if (!goodSide(side) || slot < 0 || slot >= kSlots) return nullptr;
    const u8 kind = rec()[0];
    if (slot == 6 || kind == RULES_SLOTS) return sideBlock(side) + 2 + u32(slot) * kSlotSize;
    if (kind == RULES_TWO_LEG && slot == 0) return rec() + kTieSlots + u32(side) * kSlotSize;
    return nullptr;
}

s16 rdS16(const u8* p) { return s16(rdU16(p)); }
void wrS16(u8* p, int v) { wrU16(p, u16(s16(v))); }

// State 2 is the one in which flags and values can be set and read; a null slot counts as
// inactive.
bool active(const u8* s) { return s && s[0] == 2; }

// Clears both flags and puts each of the four value pairs back to kRuleUnset and 0.
void clearValues(u8* s) {
    s[1] = 0;
    s[12] = 0;
    for (u32 off : {4u, 8u, 14u, 18u}) {
        wrS16(s + off, kRuleUnset);
        wrS16(s + off + 2, 0);
    }
}

// Two three-bit fields share the side's byte, at shifts 0 and 3. A wrong side gets 3, the value
// mrlReset() stores.
int levelBits(int side, int shift) {
    if (!goodSide(side)) return 3;
    return (rec()[1 + side] >> shift) & 7;
}

void setLevelBits(int side, int value, int shift) {
    if (!goodSide(side) || value < 0 || value > 5) return;
    u8& b = rec()[1 + side];
    // Replaces three bits and keeps the rest: writing 5 at shift 3 turns 27 into 43.
    b = u8((b & ~(7 << shift)) | (value << shift));
}

bool tieSet() { return rec()[0] == RULES_TWO_LEG && rec()[6] != 0; }

}  // namespace

u8* mrlRecord() { return rec(); }

// Also removes the callbacks, so they have to be set after a start function. gValueA and gValueB
// keep their values.
void mrlReset() {
    std::memset(rec(), 0, kMatchRulesSize);
    for (auto& f : gCallbacksA) f = nullptr;
    for (auto& f : gCallbacksB) f = nullptr;
    u8* r = rec();
    r[0] = RULES_NONE;
    r[3] = 23;
    r[4] = r[5] = 255;
    // 27, which is level 3 in both fields and derby level 0.
    r[1] = r[2] = u8(3 | 3 << 3);
    stgResetAll();
}

void mrlStartSlotRules() {
    mrlReset();
    // The kind goes in first, because slotOf() reads it to find the slots set up below.
    rec()[0] = RULES_SLOTS;
    for (int side = 0; side < 2; ++side) {
        sideBlock(side)[0] = kSlots;
        for (int n = 0; n < kSlots; ++n) mrlInitSlot(side, n, 0);
    }
}

// The arguments build on each other: without tieFlag the rest is ignored, and without resultFlag
// the first-leg goals and secondArg are. A result marks this match as the second leg.
void mrlStartTwoLegTie(int tieFlag, int awayGoalRule, int resultFlag, int goals0, int goals1, int secondArg) {
    mrlReset();
    u8* r = rec();
    r[0] = RULES_TWO_LEG;
    for (int side = 0; side < 2; ++side) {
        // State 0 writes the unset values, which state 2 would leave alone; together they give an
        // active slot with nothing set.
        mrlInitSlot(side, 0, 0);
        mrlInitSlot(side, 0, 2);
    }
    if (!tieFlag) return;
    r[6] = 1;
    r[12] = u8(awayGoalRule);
    if (!resultFlag) return;
    r[7] = 1;
    wrS16(r + 8, goals0);
    wrS16(r + 10, goals1);
    r[13] = awayGoalRule && secondArg ? 1 : 0;
}

// Entering state 2 keeps the slot's values, while 0, 1 and 3 clear them. Other states are ignored.
void mrlInitSlot(int side, int slot, int state) {
    u8* s = slotOf(side, slot);
    if (!s || state < 0 || state > 3) return;
    s[0] = u8(state);
    if (state != 2) clearValues(s);
}

// Ignored unless the slot is active and flag A is up, so the flag has to be set first.
void mrlSetSlotValuesA(int side, int slot, int first, int second) {
    u8* s = slotOf(side, slot);
    if (!active(s) || !s[1]) return;
    wrS16(s + 4, first);
    wrS16(s + 6, second);
}

void mrlSetSlotValuesB(int side, int slot, int first, int second) {
    u8* s = slotOf(side, slot);
    if (!active(s) || !s[12]) return;
    wrS16(s + 14, first);
    wrS16(s + 16, second);
}

// Lowering the flag only hides the stored values; raising it again brings them back.
void mrlSetSlotFlagA(int side, int slot, int flag) {
    if (u8* s = slotOf(side, slot); active(s)) s[1] = flag != 0;
}
void mrlSetSlotFlagB(int side, int slot, int flag) {
    if (u8* s = slotOf(side, slot); active(s)) s[12] = flag != 0;
}

int mrlSlotActiveA(int side, int slot) {
    const u8* s = slotOf(side, slot);
    return active(s) ? s[1] : 0;
}
int mrlSlotActiveB(int side, int slot) {
    const u8* s = slotOf(side, slot);
    return active(s) ? s[12] : 0;
}

// An inactive slot reads as kRuleUnset for the first value and 0 for the second. The same check
// keeps a null slot from being read.
int mrlSlotValueA(int side, int slot, int which) {
    const u8* s = slotOf(side, slot);
    if (!mrlSlotActiveA(side, slot)) return which == 0 ? kRuleUnset : 0;
    return rdS16(s + (which == 0 ? 4 : 6));
}
int mrlSlotValueB(int side, int slot, int which) {
    const u8* s = slotOf(side, slot);
    if (!mrlSlotActiveB(side, slot)) return which == 0 ? kRuleUnset : 0;
    return rdS16(s + (which == 0 ? 14 : 16));
}

int mrlSlotState(int side, int slot) {
    const u8* s = slotOf(side, slot);
    return s ? s[0] : 0;
}

void mrlSetSlotCallbackA(int slot, MrlSlotCallback fn) {
    if (slot >= 0 && slot < kSlots) gCallbacksA[slot] = fn;
}
void mrlSetSlotCallbackB(int slot, MrlSlotCallback fn) {
    if (slot >= 0 && slot < kSlots) gCallbacksB[slot] = fn;
}

// Returns 1 if the given side goes through. Asked for each side in turn, a tie still level gives 0
// both times.
int mrlTieWinner(int side, int slot, int own, int opponent) {
    if (!mrlSlotActiveA(side, slot)) return 0;
    const u8* r = rec();
    // Callbacks get the goals in side order, not as own and opponent.
    const int goals0 = side == 0 ? own : opponent, goals1 = side == 0 ? opponent : own;
    if (r[0] != RULES_TWO_LEG) return gCallbacksA[slot] ? gCallbacksA[slot](side, goals0, goals1) : 0;
    // After a first leg nothing is decided yet.
    if (r[6] && !r[7]) return 0;
    // an awarded result decides the tie for the side that did not lose it
    if (const GameWorkBlock* g = gwbGet(); g->forcedResult == 1) return side != int(g->forcedLoser & 1u) ? 1 : 0;
    // Without a tie these are the zeros left by the reset, so the sum below is just this match's
    // goal difference.
    const int first0 = rdS16(r + 8), first1 = rdS16(r + 10);
    const int firstOwn = side == 0 ? first0 : first1, firstOther = side == 0 ? first1 : first0;
    int d = (own + firstOwn) - (opponent + firstOther);
    // In the second leg side 0 plays at home: its first-leg goals were away goals.
    if (d == 0 && r[12]) d = side == 1 ? own - first0 : first0 - opponent;
    // With the away rule, a first leg of 1-2 and a second of 1-0 for side 0 make 2-2. Side 0's
    // away goal against none gives it d = 1, and side 1 gets -1.
    return d > 0 ? 1 : 0;
}

int mrlCallSlotCheck(int side, int slot, int own, int opponent) {
    if (!mrlSlotActiveB(side, slot) || !gCallbacksB[slot]) return 0;
    return gCallbacksB[slot](side, side == 0 ? own : opponent, side == 0 ? opponent : own);
}

// With no rules set all seven slots count; a two-leg tie reports none.
int mrlSideSlotCount(int side) {
    const u8 kind = rec()[0];
    if (kind == RULES_TWO_LEG) return 0;
    if (kind != RULES_SLOTS) return kSlots;
    return goodSide(side) ? sideBlock(side)[0] : 0;
}
void mrlSetSideSlotCount(int side, int count) {
    // In a two-leg tie the same byte is the tie flag, so the kind is checked before writing.
    if (rec()[0] != RULES_SLOTS || !goodSide(side) || count < 0) return;
    sideBlock(side)[0] = u8(count > kSlots ? kSlots : count);
}
int mrlSideByte(int side) { return rec()[0] == RULES_SLOTS && goodSide(side) ? sideBlock(side)[1] : 0; }
void mrlSetSideByte(int side, int value) {
    if (rec()[0] == RULES_SLOTS && goodSide(side)) sideBlock(side)[1] = u8(value);
}

// Returns 0 unless this is the second leg of a tie.
int mrlFirstLegGoals(int side) {
    const u8* r = rec();
    if (!tieSet() || !r[7] || !goodSide(side)) return 0;
    return rdS16(r + 8 + 2 * side);
}
int mrlIsSecondLeg() { return tieSet() ? rec()[7] : 0; }
int mrlHasTie() { return rec()[0] == RULES_TWO_LEG ? rec()[6] : 0; }
int mrlAwayGoalRule() { return tieSet() ? rec()[12] : 0; }
int mrlTieSecondFlag() { return tieSet() ? rec()[13] : 0; }
int mrlIsTwoLegTie() { return rec()[0] == RULES_TWO_LEG; }
int mrlKind() { return rec()[0]; }

void mrlSetDerbyLevel(int level) {
    if (level < 0 || level > 3) return;
    // The derby level uses the top two bits of side 0's byte, above its two level fields: level 2
    // turns 27 into 155.
    rec()[1] = u8((rec()[1] & 0x3f) | level << 6);
}
int mrlDerbyLevel() { return rec()[1] >> 6; }
int mrlHasDerby() { return mrlDerbyLevel() != 0; }
void mrlSetSideFieldA(int side, int value) { setLevelBits(side, value, 0); }
int mrlSideFieldA(int side) { return levelBits(side, 0); }
void mrlSetSideFieldB(int side, int value) { setLevelBits(side, value, 3); }
int mrlSideFieldB(int side) { return levelBits(side, 3); }
// Anything outside 0-23 is stored as 23, the value after a reset.
void mrlSetByte3(int value) { rec()[3] = u8(value >= 24 || value < 0 ? 23 : value); }
int mrlByte3() { return rec()[3]; }
void mrlSetByte4(int value) { rec()[4] = u8(value); }
int mrlByte4() { return rec()[4]; }
void mrlSetByte5(int value) { rec()[5] = u8(value); }
int mrlByte5() { return rec()[5]; }
void mrlSetSideByte318(int side, int value) {
    if (goodSide(side)) rec()[318 + side] = u8(value);
}
int mrlSideByte318(int side) { return goodSide(side) ? rec()[318 + side] : 0; }
void mrlSetSideByte320(int side, int value) {
    if (goodSide(side)) rec()[320 + side] = u8(value);
}
void mrlSetByte339(u8 value) { rec()[339] = value; }
u8 mrlGetByte339() { return rec()[339]; }
// Only the low 16 bits are kept: 0x12345 reads back as 0x2345.
void mrlSetWord340(u32 value) { wrU16(rec() + 340, u16(value)); }
u32 mrlWord340() { return rdU16(rec() + 340); }
u32 mrlGetWord340() { return mrlWord340(); }
void mrlSetByte342(u8 value) { rec()[342] = value; }
u8 mrlByte342() { return rec()[342]; }
void mrlSetValueA(u32 value) { gValueA = value; }
u32 mrlValueA() { return gValueA; }
int mrlRuleWord() { return int(mrlValueA()); }
void mrlSetValueB(u32 value) { gValueB = value; }
u32 mrlValueB() { return gValueB; }
void mrlNop() {}


// Flags 0-2 sit in bits 6 to 4 of byte 80, flags 3-10 in bits 7 to 0 of byte 81. Flag 3 is
// therefore bit 7 of byte 81, and flag 10 its bit 0.
int frmSlotFlag(const u8* block, int n) {
    if (!block || n < 0 || n > 10) return 0;
    return n <= 2 ? (block[80] >> (6 - n)) & 1 : (block[81] >> (10 - n)) & 1;
}

void frmSetSlotFlag(u8* block, int n, int value) {
    if (!block || n < 0 || n > 10) return;
    u8& b = n <= 2 ? block[80] : block[81];
    const u8 bit = u8(1 << (n <= 2 ? 6 - n : 10 - n));
    b = value ? u8(b | bit) : u8(b & ~bit);
}

// Needs bytes 21-31 to be filled already, since the bytes at 54-64 are worked out from them: 0
// where the value is 4, otherwise 1.
void frmInitSlotBytes(u8* block) {
    if (!block) return;
    for (u32 s = 0; s < 11; ++s) {
        block[54 + s] = block[21 + s] == 4 ? 0 : 1;
        block[65 + s] = 255;
    }
}
