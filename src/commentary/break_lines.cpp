// The break lines: the picker that names one task per break, the player
// change it detects and the line that tells it (event 56), with the
// outgoing player's match profile.
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/break_lines.h"
#include "commentary/line_set.h"
#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/summary_record.h"
#include "match/match_stats.h"
#include "overlays/game/break_answers.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "screens/setup/setup_flow.h"

#include <cmath>
#include <cstring>

namespace {

// Decides what a break in play is told by, and gathers facts about a player who goes off.
// cmtPickBreakTask tries its choices in a fixed order and hands back the id and function of the
// first that applies, marking it in the caller's flags so that a later call moves on. A player
// change comes first: cmtChangeCheck finds it and stores its side, kind and minute in B.
// cmtChangeProfile reads that kind, so the check has to run before a profile is built. Other tasks
// share B through cmtBreakState.
BreakLineState B{};

int breakMarker(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 0;
}

u8 lineOfPosition(u32 code) {
    u8 l = 0;
    cmqLineOfRegisteredPosition(&l, code);
    return l;
}

// Claims one choice. A bit already set or a condition that fails leaves both outputs untouched.
// The condition is an argument, so its queries run even when the bit is already set.
bool option(s32* flags, u32 bit, bool applies, u32 id, CmtTaskFn fn, u32* outId, CmtTaskFn* outFn) {
    if ((u32(*flags) & bit) || !applies) return false;
    *flags = s32(u32(*flags) | bit);
    *outId = id;
    *outFn = fn;
    return true;
}

}  // namespace

// The class masks of the profile bit by change class.
u32 classMaskOf(s32 c) {
    // The masks of classes 1 to 5 all hold 0x3, the two flags cmtChangeProfile tests before its
    // class switch. Flags from 0x100000 up are in none of them.
    switch (c) {
    case 1: return 0x3f;
    case 2: return 0x41c3;
    case 3: return 0xf43;
    case 4: return 0x83203;
    case 5: return 0x78003;
    default: return 0;
    }
}

namespace {

// Filters over an event's filter record: x, z, w, a word at 16, a byte at 20, a word at 28.
struct FR {
    f32 x, z, w;
    u32 w16, w28;
    u8 b20;
    explicit FR(const u8* r)
        : x(cmtEntryReal(r, 0)), z(cmtEntryReal(r, 8)), w(cmtEntryReal(r, 12)), w16(u32(cmtEntryWord(r, 16))),
          w28(u32(cmtEntryWord(r, 28))), b20(r[20]) {}
    bool pitch() const { return std::fabs(x) <= 13657 && std::fabs(z) <= 8921; }
};

}  // namespace

// x is tested with its sign and z by its size, so x 9300 with z -5000 passes while x -9300 fails.
int cmtFilterF1(const u8* r) { const FR f(r); return f.x > 9241 && std::fabs(f.z) < 5160; }
int cmtFilterF2(const u8* r) { const FR f(r); return f.pitch() && f.x > 7680 && f.w > 1450; }
int cmtFilterF3(const u8* r) {
    const FR f(r);
    return f.pitch() && f.x > 3840 && f.x < 7680 && f.w < 100 && f.w16 == 0 && f.b20 != 16;
}
int cmtFilterF4(const u8* r) { const FR f(r); return f.x > 6681 && std::fabs(f.z) < 5672; }
int cmtFilterF5(const u8* r) { return FR(r).x < -5145; }
int cmtFilterF6(const u8* r) { return FR(r).x < -6732.5f; }
int cmtFilterF7(const u8* r) { const FR f(r); return f.x < 2560 && f.w > 7961; }
int cmtFilterF8(const u8* r) { const FR f(r); return f.x < 9241 || f.w28 != 0; }
int cmtFilterF9(const u8* r) { const FR f(r); return f.x > 5401 && std::fabs(f.z) < 8729; }

BreakLineState* cmtBreakState() { return &B; }
u8* cmtFoulFollowFlag() { return &B.foulFollowFlag; }
u8* cmtFoulLateBits() { return &B.foulLateBits; }

// 1 is the full reset; 2 keeps the change count, the change kind and the foul flags; other values
// do nothing. setPieceStamp is left as it is, since setPieceFollow reads it only while
// setPieceFlag is set.
void cmtBreakReset(int how) {
    if (how != 1 && how != 2) return;
    B.setPieceFlag = 0;
    B.setPieceClass = 0;
    B.changeSide = B.previousChangeSide = 255;
    std::memset(B.changeMinute, 255, sizeof B.changeMinute);
    if (how != 1) return;
    B.changeCount = 0;
    B.changeKind = 3;
    B.foulLateBits = B.foulFollowFlag = 0;
}

int cmtChangeCheck(u32* id, CmtTaskFn* fn) {
    u8 side = 0;
    s32 kind;
    if (gmoChangeCondA()) {
        // When the first condition holds without the second, the check ends here and the side
        // tests are not tried.
        if (!gmoChangeCondB()) return 0;
        cmqGetEventSide(&side);
        kind = 2;
    } else if (gmoSideTestA(0)) {
        side = 0;
        kind = 1;
    } else if (gmoSideTestA(1)) {
        side = 1;
        kind = 1;
    } else {
        return 0;
    }
    // side indexes the two rows of changeMinute, so it is cut down to 0 or 1.
    side &= 1;
    B.changeKind = kind;
    *id = kCmtChangeLineTask;
    *fn = cmtChangeLine;
    B.previousChangeSide = B.changeSide;
    B.changeSide = side;
    // The older minute must move before the new one is written: changes at 60 and then 72 leave
    // {72, 60}.
    B.changeMinute[side][1] = B.changeMinute[side][0];
    B.changeMinute[side][0] = cmqGetMatchMinute();
    B.changeCount++;
    return 1;
}

int cmtPickBreakTask(s32* flags, u32* id, CmtTaskFn* fn) {
    if (!(u32(*flags) & 0x1)) {
        // The bit is set only once a change is found, so until then each call asks again.
        if (cmtChangeCheck(id, fn)) {
            *flags = s32(u32(*flags) | 0x1);
            return 1;
        }
    }
    u8 actor = 255;
    if (option(flags, 0x2, cmqGetEventActorB(&actor) && actor != 255, kCmtRestartMarkA, breakMarker, id, fn)) return 1;
    if (option(flags, 0x4, gmoEventPhase() == 13 && gmoFlowGet(3) == 3, kCmtRestartMarkA, cmtSetPieceMark, id, fn))
        return 1;
    // The first function speaks on its first run; the other waits until play has stopped and the
    // match conditions hold.
    const CmtTaskFn foul = cmtLanguageIs(1, {5, 19}) ? cmtFoulLateNow : cmtFoulFollowArm;
    if (option(flags, 0x8, gmoBreakCondA() && gmoMatchCondF(), kCmtFoulLineTask, foul, id, fn)) return 1;
    if (option(flags, 0x10, gmoBreakCondB() != 0, kCmtRestartMarkB, cmtSetPieceMark, id, fn)) return 1;
    return 0;
}

void cmtChangeProfile(ChangeRecord* r) {
    r->changeClass = 0;
    r->profileFlags = 0;
    // Side in bit 5, slot in the low five bits: side 1 with slot 7 gives 39.
    const u8 key = u8((r->side << 5) | (r->slotA & 0x1f));
    const u32 on = mssPlayerOnEvent(key);
    const s32 from = on == kMssNone ? -1 : s32(on), to = s32(gmoEvEnd());
    const u32 n = gmoPlayerSlot(r->side, r->slotA);
    // Without both ends of the event range, or for a change not of kind 2, the record keeps class
    // 0 and no flags.
    if (from == -1 || to == -1 || B.changeKind != 2) return;
    const u8 c = r->positionC;
    r->changeClass = c == 0 ? 1 : c <= 4 ? 2 : c <= 8 ? 3 : c == 9 ? 4 : c <= 12 ? 5 : 0;
    u32& f = r->profileFlags;
    if (mssCountPlayerStat(0, 255, key, 3)) f |= 0x1;
    const u8 lineC = lineOfPosition(c);
    const u32 T = u32(cmtSummarySetupT());
    const u32 limit = lineC == 3 ? T / 2 : lineC == 2 ? T : 0;
    if (mssCountPlayerStat(0, 255, key, 31) < limit) f |= 0x2;
    auto test = [&](u32 which, GmoEvFilter filter = nullptr) { return gmoPlayerEvTest(which, from, to, key, filter); };
    // Statistics 4 and 14 of his line-up entry (255 without one).
    auto S = [&](u32 k) -> s32 {
        s16 v = 255;
        if (n != 255) k == 4 ? cmqGetPlayerStat4(&v, r->side, r->slotA) : cmqGetPlayerStat14(&v, r->side, r->slotA);
        return v;
    };
    // The position in this list is the number passed to gmoPlayerEvTest, A being 0 and Q 16, so
    // the order must not change.
    enum { A, Bt, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q };
    switch (r->changeClass) {
    case 1:
        if (test(A, cmtFilterF3)) f |= 0x4;
        if (test(Bt)) f |= 0x8;
        if (test(C)) f |= 0x10;
        if (test(D)) f |= 0x20;
        break;
    case 2:
        if (test(E, cmtFilterF6)) f |= 0x40;
        if (S(14) >= 6) f |= 0x80;
        if (test(F, cmtFilterF5)) f |= 0x100;
        break;
    case 3:
        if (test(E, cmtFilterF6)) f |= 0x40;
        if (test(F, cmtFilterF5)) f |= 0x100;
        break;
    case 4:
        // 0x1000 and 0x2000 are set when tests G and H fail; the same tests set 0x800000 and
        // 0x10000000 below when they pass.
        if (!test(G, cmtFilterF8)) f |= 0x1000;
        if (!test(H)) f |= 0x2000;
        if (S(4) == 0) f |= 0x80000;
        break;
    case 5: {
        const bool i = test(I, cmtFilterF1);
        s16 goals = 0;
        cmqGetPlayerGoals(&goals, r->side, r->slotA);
        // 255 counts as no goals here, just like 0.
        if (i && (goals == 0 || goals == 255)) f |= 0x20000;
        if (test(J, cmtFilterF4)) f |= 0x10000;
        if (S(4) == 0) f |= 0x8000;
        if (i) f |= 0x40000;
        break;
    }
    default: break;
    }
    if (test(K, cmtFilterF9)) f |= 0x100000;
    if (test(L)) f |= 0x200000;
    if (test(M)) f |= 0x400000;
    if (test(G, cmtFilterF8)) f |= 0x800000;
    if (test(N)) f |= 0x1000000;
    if (test(O, cmtFilterF7)) f |= 0x2000000;
    if (test(P)) f |= 0x4000000;
    if (test(Q, cmtFilterF2)) f |= 0x8000000;
    if (test(H)) f |= 0x10000000;
}
