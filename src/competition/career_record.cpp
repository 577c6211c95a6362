/*
 * Gives access by byte offset to the career record in block A, along with the event and season
 * state bytes and some clock arithmetic. Record access runs through rec, which checks the block's
 * presence and bounds, so readers fall back to 0 or null and writers do nothing when it fails. The
 * plain accessors are generated by macros, and the bit sets share one word and bit calculation.
 * The one value kept outside the block is a mirror of byte 381.
 */
#include "competition/career_record.h"

#include "competition/mode_blocks.h"
#include "players/special_match.h"
#include "runtime/settings.h"

#include <cmath>
#include <cstring>

namespace {

u8 gMirror381 = 0;

// n must be the full width of the access, or a wide read could run over the block's end. The limit
// is the end of block A, not of the record, and the sum is made in 64 bits so that a huge offset
// cannot wrap past the test.
u8* rec(u32 offset, u32 n = 1) {
    u8* r = mdaAt(kCareerRecordOffset);
    if (!r || u64(kCareerRecordOffset) + offset + n > kModeBlockASize) return nullptr;
    return r + offset;
}

u8 getByte(u32 off) {
    const u8* p = rec(off);
    return p ? *p : 0;
}
void setByte(u32 off, u8 v) {
    if (u8* p = rec(off)) *p = v;
}

// Bit n of a set of 32-bit words at a record offset; null when the word lies
// outside the block.
u8* bitWord(u32 setOff, u32 n) { return rec(setOff + 4u * (n / 32u), 4); }
// Bit 37 of the set at 468 is bit 5 of the word at 472. The bit number is checked against the
// block alone, so callers must stay inside their set: bit 64 there would already touch byte 476, a
// field of its own.
void clearBit(u32 setOff, u32 n) {
    if (u8* w = bitWord(setOff, n)) wrU32(w, rdU32(w) & ~(1u << (n % 32u)));
}
void setBit(u32 setOff, u32 n) {
    if (u8* w = bitWord(setOff, n)) wrU32(w, rdU32(w) | (1u << (n % 32u)));
}
// Answers the masked bit, not 1: bit 5 gives 32. Callers should test for nonzero.
u32 testBit(u32 setOff, u32 n) {
    const u8* w = bitWord(setOff, n);
    return w ? rdU32(w) & (1u << (n % 32u)) : 0;
}

void clearWords(u32 off, u32 count) {
    for (u32 i = 0; i < count; ++i)
        if (u8* w = rec(off + 4 * i, 4)) wrU32(w, 0);
}

u8* header() { return mdaHeader(); }

}  // namespace

u8* mdaLeagueRecord() { return rec(0); }
u8* mdaLeagueRecordInner() { return rec(0); }
u8* mdaLeagueSubRecord() { return rec(936); }

// N is both the record offset and part of the generated name. The pointer form has just its first
// byte checked, so its users must know how far the field reaches.
#define CR_PTR(N) u8* mdaRecPtr##N() { return rec(N); }
#define CR_BYTE(N) u8 mdaRecByte##N() { return getByte(N); } void mdaSetRecByte##N(u8 v) { setByte(N, v); }
#define CR_BITS(N) void mdaClearBit##N(u32 n) { clearBit(N, n); } void mdaSetBit##N(u32 n) { setBit(N, n); } \
    u32 mdaTestBit##N(u32 n) { return testBit(N, n); }
// The index is added unchecked and must be 0 or 1; index 2 of the pair at 507 is already the first
// byte of the pair at 509.
#define CR_PAIR(N) u8 mdaRecPair##N(u8 i) { return getByte(N + i); } void mdaSetRecPair##N(u8 i, u8 v) { setByte(N + i, v); }
CR_PTR(52) CR_PTR(124) CR_PTR(248) CR_PTR(300) CR_PTR(540) CR_PTR(740) CR_PTR(828) CR_PTR(884) CR_PTR(908)
CR_PTR(6864) CR_PTR(7042) CR_PTR(26264) CR_PTR(26352) CR_PTR(26384) CR_PTR(28376) CR_PTR(28385) CR_PTR(28404)
CR_PTR(29384) CR_PTR(29420)
CR_BYTE(376) CR_BYTE(377) CR_BYTE(378) CR_BYTE(379) CR_BYTE(380) CR_BYTE(384) CR_BYTE(385)
CR_BYTE(475) CR_BYTE(476) CR_BYTE(504) CR_BYTE(505) CR_BYTE(506) CR_BYTE(524) CR_BYTE(525) CR_BYTE(526) CR_BYTE(527)
CR_BYTE(528) CR_BYTE(529) CR_BYTE(532) CR_BYTE(533) CR_BYTE(28376) CR_BYTE(28377)
CR_BITS(468) CR_BITS(26384) CR_BITS(26408) CR_BITS(26416) CR_BITS(28388)
CR_PAIR(507) CR_PAIR(509) CR_PAIR(511) CR_PAIR(513) CR_PAIR(515) CR_PAIR(519)
#undef CR_PTR
#undef CR_BYTE
#undef CR_BITS
#undef CR_PAIR

// The pair at 517 answers 0 past its two bytes.
u8 mdaRecPair517(u8 i) { return i < 2 ? getByte(517 + i) : 0; }
void mdaSetRecPair517(u8 i, u8 v) { setByte(517 + i, v); }

u8 mdaRecByte381() { return getByte(381); }
void mdaSetRecByte381(u8 v) {
    if (u8* p = rec(381)) {
        *p = v;
        // The mirror follows only writes that reach the record. It keeps its value when the block
        // goes away or mdaClearModeData zeroes it, so the two can differ.
        gMirror381 = v;
    }
}

u16 mdaCareerPlayerId() {
    const u8* p = rec(372, 2);
    return p ? rdU16(p) : 0;
}
void mdaSetRecHalf372(u16 v) {
    if (u8* p = rec(372, 2)) wrU16(p, v);
}
// A missing record answers 0 here, while mdaCareerPlayerId reads 0 in that case; the two are not
// interchangeable as tests for a zero id.
int mdaRecHalf372IsZero() {
    const u8* p = rec(372, 2);
    return p && rdU16(p) == 0 ? 1 : 0;
}
u16 mdaRecHalf374() {
    const u8* p = rec(374, 2);
    return p ? rdU16(p) : 0;
}
void mdaSetRecHalf374(u16 v) {
    if (u8* p = rec(374, 2)) wrU16(p, v);
}
void mdaSetRecHalf478(u16 v) {
    if (u8* p = rec(478, 2)) wrU16(p, v);
}
void mdaSetRecPair382(u8 first, u8 second) {
    if (u8* p = rec(382, 2)) {
        p[0] = first;
        p[1] = second;
    }
}
void mdaGetRecPair382(u8* first, u8* second) {
    const u8* p = rec(382, 2);
    if (first) *first = p ? p[0] : 0;
    if (second) *second = p ? p[1] : 0;
}
void mdaSetRecByte28378(u8 v) { setByte(28378, v); }
u8 mdaSettingByte522() { return getByte(522); }
void mdaSetSettingByte522(u8 v) { setByte(522, v); }
u8 mdaSettingByte523() { return getByte(523); }
void mdaSetSettingByte523(u8 v) { setByte(523, v); }
u8 mdaCareerPlayerFlag() { return getByte(29448); }
void mdaSetCareerPlayerFlag(u8 v) { setByte(29448, v); }

u32 mdaTestBit388(u32 n) { return n < 32 ? testBit(388, n) : 0; }
// Sets bits on a draw of 1 but clears none, so flags already set stay set. Without the record it
// returns before drawing any random number.
void mdaRandomiseFlags() {
    if (!rec(388, 4)) return;
    for (u32 i = 0; i < 30; ++i)
        if (rndInt(2) == 1) setBit(388, i);
}

void mdaClearRecWord480() { clearWords(480, 1); }
void mdaSetBit480(u32 n) { setBit(480, n % 32u); }
u32 mdaTestBit480(u32 n) { return testBit(480, n % 32u); }
// Five words fill 484 to 503; a sixth would overwrite the byte fields that begin at 504.
void mdaClearRecWord484(u8 i) {
    if (i < 5) clearWords(484 + 4u * i, 1);
}
void mdaSetBit484(u8 i, u32 bit) {
    if (i < 5) setBit(484 + 4u * i, bit % 32u);
}
u32 mdaTestBit484(u8 i, u32 bit) { return i < 5 ? testBit(484 + 4u * i, bit % 32u) : 0; }

void mdaSubOrMask0(u8 mask) {
    if (u8* p = rec(936)) *p |= mask;
}
void mdaSubClearMask0(u8 mask) {
    if (u8* p = rec(936)) *p &= u8(~mask);
}
// Answers 1 when at least one bit of the mask is set, not when they all are.
int mdaSubTestMask0(u8 mask) { return (getByte(936) & mask) ? 1 : 0; }
void mdaSubClear5920() { setByte(936 + 5920, 0); }
void mdaSubOrMask5920(u8 mask) {
    if (u8* p = rec(936 + 5920)) *p |= mask;
}
int mdaSubTestMask5920(u8 mask) { return (getByte(936 + 5920) & mask) ? 1 : 0; }
void mdaSubClear5924() { clearWords(936 + 5924, 1); }
void mdaSubOrMask5924(u32 mask) {
    if (u8* p = rec(936 + 5924, 4)) wrU32(p, rdU32(p) | mask);
}
int mdaSubTestMask5924(u32 mask) {
    const u8* p = rec(936 + 5924, 4);
    return p && (rdU32(p) & mask) ? 1 : 0;
}

// The sets at 26396, 26400 and 26404 are one word each, so n has to stay below 32 or it lands in
// the next set.
void mdaSetBit26396(u32 n) { setBit(26396, n); }
u32 mdaTestBit26396(u32 n) { return testBit(26396, n); }
void mdaSetBit26400(u32 n) { setBit(26400, n); }
u32 mdaTestBit26400(u32 n) { return testBit(26400, n); }
void mdaSetBit26404(u32 n) { setBit(26404, n); }
u32 mdaTestBit26404(u32 n) { return testBit(26404, n); }
u32 mdaFlagBit(u32 n) { return testBit(26384, n); }
void mdaClearAll26408() { clearWords(26408, 2); }
// These bits lie in the set's second word, at 26412, as its bits 15 to 17.
int mdaAnyBit47to49() { return testBit(26408, 47) || testBit(26408, 48) || testBit(26408, 49) ? 1 : 0; }
void mdaClearAll28388() { clearWords(28388, 2); }

u32 mdaCounterTotal() {
    const u8* c = rec(26352, 32);
    if (!c) return 0;
    auto w = [c](u32 off) { return s32(rdU32(c + off)); };
    f32 f16;
    std::memcpy(&f16, c + 16, 4);
    // The last three words count as a sum that cannot fall below zero: -4, 1 and 2 contribute 0.
    // Adding in 64 bits keeps large counters from overflowing.
    const s64 run = s64(w(20)) + w(24) + w(28);
    // The half makes the truncation round to nearest for positive sums: 2.6 in the float and 3 in
    // the word give 6.1, counted as 6.
    const f32 part = 0.5f + f16 + f32(w(12));
    return u32(s64(run > 0 ? run : 0) + w(4) + w(8) + s64(std::trunc(part)));
}

u8 mdaMirrorByte381() { return gMirror381; }
int mdaMirror381Class() { return gMirror381 >= 1 && gMirror381 <= 3 ? gMirror381 : 0; }

u8 mdaCurrentEvent() {
    const u8* h = header();
    return h ? h[2] : 0;
}

int mdaIsEvent14or15() {
    const u8 e = mdaCurrentEvent();
    return mdaHeader() && (e == 14 || e == 15) ? 1 : 0;
}

u8 mdaSeasonStateByte() {
    const u8* p = mdaAt(kSeasonStateOffset);
    return p ? *p : 0;
}
void mdaSetSeasonStateByte(u8 v) {
    if (u8* p = mdaAt(kSeasonStateOffset)) *p = v;
}

// Byte 3 depends on the event and the season state, and keeps its earlier value when a listed
// event meets a state it does not cover, such as event 6 in state 1. The special flag is set last
// because mdaIsEvent14or15 reads the event byte written above.
void mdaSetCurrentEvent(u8 event) {
    u8* h = header();
    if (!h) return;
    h[2] = event;
    const u8 s = mdaSeasonStateByte();
    switch (event) {
    case 0: case 8: case 12: case 13:
        if (s <= 1) h[3] = 1;
        break;
    case 1: case 2: case 6: case 7:
        if (s == 0) h[3] = 1;
        break;
    case 14: case 15: h[3] = 7; break;
    default: h[3] = 0; break;
    }
    mmsSetSpecialFlagA(mdaIsEvent14or15() ? 4 : 0);
}

u8 mdaEventKind(u32 event) {
    static constexpr u8 kKinds[26] = {0, 2, 1, 0, 0, 5, 0, 1, 1, 0, 0, 5, 2, 1, 2, 1, 1, 0, 2, 2, 1, 2, 1, 2, 1, 1};
    if (event >= 26 || !mdaBlock()) return 6;
    return kKinds[event];
}

void mdaAddMinutes(ModeTime* time, s32 minutes) {
    if (!time) return;
    // Floor division: a sum below zero borrows an hour instead of leaving
    // negative minutes.
    const s32 s = minutes + time->minutes;
    // Ten minutes less 75 is -65, which borrows two hours and leaves 55 minutes. Hours are not
    // wrapped at a day's end and can go negative.
    const s32 carry = s >= 0 ? s / 60 : -((59 - s) / 60);
    time->hours = s16(time->hours + carry);
    time->minutes = s16(s - 60 * carry);
}

void mdaCareerRecordResetForTest() { gMirror381 = 0; }
