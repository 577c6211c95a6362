/*
 * Reads and writes packed option fields in the settings record of either mode block. A Field
 * constant says which unit to load and which bits to take; get and set do the shifting, and the
 * macros pair the constants with accessors for block A, block B or both. The record is looked up
 * again on every access, so a block that has gone is noticed at once.
 */
#include "competition/mode_settings.h"

#include "competition/mode_blocks.h"
#include "screens/setup/match_ball.h"

namespace {

// A field: the unit it is read in (1 byte, 2 a halfword, 4 a word), its
// byte offset and the bits it takes in that unit.
struct Field {
    u8 offset;
    u8 unit;
    u8 shift;
    u8 width;
};

constexpr Field kOptByte0{0, 1, 0, 8};
constexpr Field kB1Bits0to2{1, 1, 0, 3};
constexpr Field kB1Bit3{1, 1, 3, 1};
constexpr Field kB1Bit4{1, 1, 4, 1};
constexpr Field kB1Bit5{1, 1, 5, 1};
constexpr Field kB1Bit6{1, 1, 6, 1};
constexpr Field kB1Bit7{1, 1, 7, 1};
constexpr Field kKitSwitch{2, 1, 0, 1};
constexpr Field kB2Bit1{2, 1, 1, 1};
constexpr Field kBallChoice{2, 1, 2, 5};
// Crosses a byte boundary, taking bit 7 of byte 2 and bits 0-2 of byte 3, hence the halfword read.
constexpr Field kB23Bits7to10{2, 2, 7, 4};
constexpr Field kB3Bit3{3, 1, 3, 1};
constexpr Field kB3Bits4to6{3, 1, 4, 3};
constexpr Field kB3Bit7{3, 1, 7, 1};
constexpr Field kPanelSwitch{4, 1, 0, 1};
constexpr Field kB4Bit1{4, 1, 1, 1};
constexpr Field kProgSwitch{4, 1, 2, 1};
constexpr Field kCommentarySwitch{4, 1, 3, 2};
constexpr Field kQuerySwitch{4, 1, 5, 1};
constexpr Field kB4Bit6{4, 1, 6, 1};
constexpr Field kB4Bit7{4, 1, 7, 1};
constexpr Field kB5Bits0to2{5, 1, 0, 3};
constexpr Field kB5Bits3to5{5, 1, 3, 3};
constexpr Field kB5Bit6{5, 1, 6, 1};
constexpr Field kB5Bit7{5, 1, 7, 1};
// Bits 15-16 of the word are bit 7 of byte 5 and bit 0 of byte 6. In block A, kB5Bit7 uses the
// first of these alone.
constexpr Field kLeagueKind{4, 4, 15, 2};

u8* recordA() { return mdaAt(kModeSettingsOffsetA); }
u8* recordB() { return mdbAt(kModeSettingsOffsetB); }

u32 readUnit(const u8* p, u8 unit) { return unit == 1 ? p[0] : unit == 2 ? rdU16(p) : rdU32(p); }
void writeUnit(u8* p, u8 unit, u32 v) {
    if (unit == 1) p[0] = u8(v);
    else if (unit == 2) wrU16(p, u16(v));
    else wrU32(p, v);
}

u32 mask(const Field& f) { return (1u << f.width) - 1u; }

u32 get(const u8* rec, const Field& f) {
    return rec ? (readUnit(rec + f.offset, f.unit) >> f.shift) & mask(f) : 0;
}

void set(u8* rec, const Field& f, u32 v) {
    if (!rec) return;
    u8* p = rec + f.offset;
    // Neighbouring fields share the unit, so it is read, cleared under the mask and written back.
    // Storing 24 as the ball clears 0x7c and sets 0x60.
    const u32 m = mask(f) << f.shift;
    writeUnit(p, f.unit, (readUnit(p, f.unit) & ~m) | ((v & mask(f)) << f.shift));
}

u8 resolve(u8* rec) {
    if (!rec) return 0;
    const u8 ball = u8(get(rec, kBallChoice));
    if (ball != kBallRandom) return ball;
    // The draw is not stored in the record, which keeps 24, so a later call rolls again.
    mstRollRandomBall();
    return mstSetupBall();
}

}  // namespace

// The name is pasted after k, so each name listed below needs a Field constant spelled the same
// way.
#define MS_A_GET(Name) u8 mdaGet##Name() { return u8(get(recordA(), k##Name)); }
#define MS_A_SET(Name) void mdaSet##Name(u8 v) { set(recordA(), k##Name, v); }
#define MS_B_GET(Name) u8 mdbGet##Name() { return u8(get(recordB(), k##Name)); }
#define MS_B_SET(Name) void mdbSet##Name(u8 v) { set(recordB(), k##Name, v); }
#define MS_AB(Name) MS_A_GET(Name) MS_A_SET(Name) MS_B_GET(Name) MS_B_SET(Name)
#define MS_B(Name) MS_B_GET(Name) MS_B_SET(Name)

MS_AB(OptByte0)
MS_AB(B1Bits0to2)
MS_AB(B1Bit3)
MS_AB(B1Bit4)
MS_AB(B1Bit5)
MS_B(B1Bit6)
MS_AB(B1Bit7)
MS_AB(KitSwitch)
MS_AB(B2Bit1)
MS_AB(BallChoice)
MS_A_GET(B23Bits7to10)
MS_B(B23Bits7to10)
MS_B(B3Bit3)
MS_AB(B3Bits4to6)
MS_A_GET(B3Bit7)
MS_B(B3Bit7)
MS_AB(PanelSwitch)
MS_B(B4Bit1)
MS_B(ProgSwitch)
MS_AB(QuerySwitch)
MS_AB(B4Bit6)
MS_AB(B4Bit7)
MS_AB(B5Bits0to2)
MS_AB(B5Bits3to5)
MS_AB(B5Bit6)
MS_A_SET(B5Bit7)

u8 mdaSetting2Bit() { return u8(get(recordA(), kCommentarySwitch)); }
u8 mdbSetting2Bit() { return u8(get(recordB(), kCommentarySwitch)); }
void mdbSetCommentarySwitch(u8 v) { set(recordB(), kCommentarySwitch, v); }

u32 mdbGetLeagueKind() { return get(recordB(), kLeagueKind); }
void mdbSetLeagueKind(u32 v) { set(recordB(), kLeagueKind, v); }

u8 mdaGetBallChoiceResolved() { return resolve(recordA()); }
u8 mdbGetBallChoiceResolved() { return resolve(recordB()); }
