// The 79 cut-scene opcodes: control flow, the shot actions that end a run,
// the shot's parameters, subject and position pickers, director rules and
// the condition tests.
#include "matchview/cutscene.h"

#include "match/match_actors.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"

namespace {

EvsState& G() { return *evsState(); }
EvsShotSelection& Sh() { return G().shot; }
// A depth below zero counts as level 0, so the per-level arrays cond, nextScript and pendingLabel
// are never indexed with a negative number.
s32 lvl() { return G().depth < 0 ? 0 : G().depth; }
u8& cond() { return G().cond[lvl()]; }

// Operands are raw words read as signed thousandths: 1500 gives 1.5 and 0xFFFFFFFF gives -0.001.
f32 dec(u32 a) { return f32(s32(a)) * 0.001f; }
s32 si(u32 a) { return s32(a); }
u32 rnd(u32 n) { return gmoRandom(n); }
// a + ((b - a) x r) / n with the product taken in 32-bit integers.
f32 lerp(s32 a, s32 b, s32 r, s32 n) {
    // Unsigned arithmetic lets a product too big for 32 bits wrap instead of being undefined. With
    // a = 1000, b = 3000, r = 250 and n = 1000 the product is 500000, and the result is 1000 + 500
    // = 1500.
    const s32 prod = s32((u32(b) - u32(a)) * u32(r));
    return f32(a) + f32(prod) / f32(n);
}
// An id past the table counts as priority 0, so callers can pass the shot's subject without
// checking it first.
u8 prio(const u8* t, u8 id) { return id < kSubjectCount ? t[id] : 0; }
f32 logicRate() {
    const u8 r = gwbGet()->logicFrameRate;
    return f32(r ? r : 30);
}
const EventScript* ref(u32 a) { return evsScriptAt(a); }

// A test can only clear the level's condition, never set it, so several tests in a row act as a
// logical AND. The conditional jumps and gotos set it back to 1 when they fall through.
int test(bool pass) {
    if (!pass) cond() = 0;
    return 0;
}

// ---- control flow
int opEnd(const EventInstruction&) {
    G().nextScript[lvl()] = nullptr;
    return 1;
}
int opCall(const EventInstruction& in) {
    // The list passed to evsRun holds one script and a closing null. An offset that matches no
    // script header makes the first entry null too, which leaves the list empty.
    const EventScript* list[2] = {ref(in.a[0]), nullptr};
    evsRun(list);
    return 0;
}
int opJump(const EventInstruction& in) {
    // An offset that is no script header resolves to null, which leaves the same state as opEnd.
    G().nextScript[lvl()] = ref(in.a[0]);
    return 1;
}
int opJumpIfTrue(const EventInstruction& in) {
    if (cond() == 1) return opJump(in);
    // The jump is not taken, so the failed result is used up here; without the reset it would also
    // fail the next group of tests.
    cond() = 1;
    return 0;
}
int opJumpIfFalse(const EventInstruction& in) {
    if (cond() != 0) {
        cond() = 1;
        return 0;
    }
    return opJump(in);
}
// Both outcomes leave the script, so there is no fall-through and the condition is not reset.
int opJumpEither(const EventInstruction& in) {
    G().nextScript[lvl()] = ref(cond() == 1 ? in.a[0] : in.a[1]);
    return 1;
}
int opGoto(const EventInstruction& in) {
    // Only the label number is stored, as a raw word. opLabel itself does nothing when it is
    // executed; it just marks a place.
    G().pendingLabel[lvl()] = in.a[0];
    return 1;
}
int opGotoIfTrue(const EventInstruction& in) {
    if (cond() == 1) return opGoto(in);
    cond() = 1;
    return 0;
}
int opGotoIfFalse(const EventInstruction& in) {
    if (cond() != 0) {
        cond() = 1;
        return 0;
    }
    return opGoto(in);
}
int opGotoEither(const EventInstruction& in) {
    G().pendingLabel[lvl()] = cond() == 1 ? in.a[0] : in.a[1];
    return 1;
}
int opLabel(const EventInstruction&) { return 0; }

// ---- shot actions
int finishShot(bool taken) {
    EvsState& g = G();
    if (taken) g.runFlags |= 8;
    g.lastShotValue = g.shotValue;
    g.nextScript[lvl()] = nullptr;
    evsApplyShot();
    return 1;
}
int opShotFramed(const EventInstruction&) {
    gmoShotFramed(Sh().subject, Sh().target, Sh().position, Sh().distance, G().shotTime);
    ++G().shotCount;
    return finishShot(true);
}
int opShotAnimated(const EventInstruction&) {
    EvsState& g = G();
    bool taken = true;
    // The order of the tests settles combined flags: bit 4 wins over bit 1, and bit 1 over bit 2.
    // So 5 and 6 give kind 4, and 3 gives kind 1. With none of the three bits set no animation
    // call is made, yet the shot counts as taken. Only kind 1 can refuse, and just the low byte of
    // its result is compared.
    if (g.runFlags & 4) gmoShotAnimKind4(Sh().subject, g.cameraAnim);
    else if (g.runFlags & 1) taken = (gmoShotAnimKind1(Sh().subject, g.cameraAnim) & 0xff) == 1;
    else if (g.runFlags & 2) gmoShotAnimKind2(Sh().subject, g.cameraAnim);
    ++g.shotCount;   // a refused kind-1 shot still counts
    return finishShot(taken);
}
int opShotFollow(const EventInstruction&) {
    gmoShotFollow(Sh().subject, G().shotTime);
    ++G().shotCount;
    return finishShot(true);
}
int opShotHold(const EventInstruction&) {
    // The end frame is the clock plus the shot time in logic frames: clock 600, rate 30 and time
    // 2.5 give 675. A negative result becomes 0, because converting a negative float to unsigned
    // is undefined. Unlike the other shot actions, this one does not raise shotCount.
    const f32 e = f32(gmoSceneFrameClock()) + logicRate() * G().shotTime;
    gmoShotExtendTo(e > 0.0f ? u32(e) : 0u);
    return finishShot(true);
}

// ---- shot parameters
int opAddValueRandom(const EventInstruction& in) {
    // The sum goes through s64, so a negative total wraps into u32 instead of being an undefined
    // conversion. It is taken in f32, so above 16777216 single units can be lost.
    G().shotValue = u32(s64(f32(G().shotValue) + lerp(si(in.a[0]), si(in.a[1]), s32(rnd(1000)), 1000)));
    return 0;
}
// The subject's priority is used as a percentage of the way from the first operand to the second:
// operands 0 and 500 with priority 40 add 200. A priority above 100 goes beyond the second
// operand.
int opAddValueByPriority(const EventInstruction& in) {
    const s32 p = prio(G().priority, Sh().subject);
    G().shotValue = u32(s64(f32(G().shotValue) + lerp(si(in.a[0]), si(in.a[1]), p, 100)));
    return 0;
}
int opSetFlags(const EventInstruction& in) {
    // Flags are only ever added by the handlers here; none of them clears a bit. Unused operands
    // can be 0.
    G().runFlags |= in.a[0] | in.a[1] | in.a[2] | in.a[3];
    return 0;
}
int opSetTrackingGain(const EventInstruction& in) {
    G().trackingGain = dec(in.a[0]);
    return 0;
}
// Scales after the interpolation, so the draw works on whole thousandths: operands 2000 and 5000
// with a draw of 500 give 3500, then 3.5.
f32 randomDecimal(const EventInstruction& in) { return 0.001f * lerp(si(in.a[0]), si(in.a[1]), s32(rnd(1000)), 1000); }
int opSetDistanceRandom(const EventInstruction& in) {
    Sh().distance = randomDecimal(in);
    return 0;
}
int opSetDistanceByKind(const EventInstruction& in) {
    Sh().distance = evsChooseDistance(in.a[0], &Sh());
    return 0;
}
int opSetDistanceRandomNegative(const EventInstruction& in) {
    Sh().distance = -randomDecimal(in);
    return 0;
}
int opSetTimeRandom(const EventInstruction& in) {
    const f32 t = randomDecimal(in);
    // The drawn time is cut to maxShotTime, so that limit has to be set before this opcode runs.
    G().shotTime = t < G().maxShotTime ? t : G().maxShotTime;
    return 0;
}
int opSetSubject(const EventInstruction& in) {
    evsShotSetId(&Sh(), 0, u8(in.a[0]));
    return 0;
}
int opSetSubjectDefault(const EventInstruction&) {
    evsShotSetId(&Sh(), 0, G().defaultSubject);
    return 0;
}
int opSetSubjectDefaultTarget(const EventInstruction&) {
    evsShotSetId(&Sh(), 0, G().defaultTarget);
    return 0;
}
int opPickSubjectUnused(const EventInstruction& in) {
    EvsState& g = G();
    // The inverted mask has a bit set for each id that is neither used nor excluded. The choice is
    // written straight into the shot's subject through the pointer, without evsShotSetId.
    // opPickSubject leaves usedMask out, so it may choose an already used subject again.
    evsPickByPriority(&g.shot.subject, in.a[0] & 0xff, ~(g.usedMask | g.excludedMask), g.priority, g.priorityOrder,
                      kSubjectCount);
    return 0;
}
int opPickSubject(const EventInstruction& in) {
    EvsState& g = G();
    evsPickByPriority(&g.shot.subject, in.a[0] & 0xff, ~g.excludedMask, g.priority, g.priorityOrder, kSubjectCount);
    return 0;
}
int opSetFramingWeights(const EventInstruction& in) {
    G().framingWeightA = dec(in.a[0]);
    G().framingWeightB = dec(in.a[1]);
    G().framingMode = u8(in.a[2]);
    return 0;
}
int opSetGroupWeight(const EventInstruction& in) {
    G().groupWeight = dec(in.a[0]);
    return 0;
}
int opSetLookAt(const EventInstruction& in) {
    // The low byte is kept and read as signed, so an operand of 0xFF is stored as -1.
    G().lookAtId = s8(u8(in.a[0]));
    return 0;
}
int opSetLookAtDefaultSubject(const EventInstruction&) {
    G().lookAtId = s8(G().defaultSubject);
    return 0;
}
int opSetLookAtDefaultTarget(const EventInstruction&) {
    G().lookAtId = s8(G().defaultTarget);
    return 0;
}
int opSetOffsetA(const EventInstruction& in) {
    G().offsetA = dec(in.a[0]);
    return 0;
}
int opSetOffsetB(const EventInstruction& in) {
    G().offsetB = dec(in.a[0]);
    return 0;
}
int opSetOffsetC(const EventInstruction& in) {
    G().offsetC = dec(in.a[0]);
    return 0;
}
// Sets the animation kind bits that opShotAnimated reads. The bits add to those already set, so an
// earlier bit 4 still wins after a later SetKindFlags1.
template <u32 Bits>
int opKindFlags(const EventInstruction&) {
    G().runFlags |= Bits;
    return 0;
}
int opSetHeightOdds(const EventInstruction& in) {
    // Both values are percentages for pickPosition; whatever they leave of 100 goes to the third
    // height choice.
    G().heightOddsHigh = s8(u8(in.a[0]));
    G().heightOddsMid = s8(u8(in.a[1]));
    return 0;
}
int opSetPosition(const EventInstruction& in) {
    evsShotSetPosition(&Sh(), u8(in.a[0]));
    return 0;
}

// Draws a height class, adds limits from runFlags and takes a camera position from g.candidates.
// The candidates must be ordered first, which is why each PickPosition handler calls an evsOrderBy
// function before this one.
void pickPosition() {
    EvsState& g = G();
    const s32 r = s32(rnd(100));
    // Each mask holds two of the three bits 0x80, 0x40 and 0x20. With odds of 30 and 50, draws
    // below 30 give 0xc0, 30 to 79 give 0xa0 and the rest 0x60. Odds that add up to 100 or more
    // leave no room for 0x60.
    u32 mask = r < g.heightOddsHigh ? 0xc0 : r < g.heightOddsHigh + g.heightOddsMid ? 0xa0 : 0x60;
    // The flag bits do not map in order: 0x40, 0x80, 0x100 and 0x200 become mask bits 1, 8, 2 and
    // 4.
    if (g.runFlags & 0x40) mask |= 1;
    if (g.runFlags & 0x80) mask |= 8;
    if (g.runFlags & 0x100) mask |= 2;
    if (g.runFlags & 0x200) mask |= 4;
    evsShotSetPosition(&Sh(), u8(gmoPickCameraPosition(Sh().subject, g.candidates, mask)));
    // When no candidate fits the mask, the default position is used instead.
    if (Sh().position == kEvsNoPosition) evsShotSetPosition(&Sh(), gmoDefaultCameraPosition());
}
// Turns whole degrees into 16-bit angle units, where 32768 is half a turn: 90 gives 16384, and -90
// wraps to 49152. The s64 product keeps large operands from overflowing.
u16 degrees(u32 a) { return u16(s64(s32(a)) * 32768 / 180); }
int opPickPositionByDirection(const EventInstruction& in) {
    evsOrderByDirection(Sh().subject, degrees(in.a[0]), G().candidates);
    pickPosition();
    return 0;
}
int opPickPositionByFacing(const EventInstruction& in) {
    evsOrderByFacing(Sh().subject, degrees(in.a[0]), G().candidates);
    pickPosition();
    return 0;
}
int opPickPositionNearest(const EventInstruction&) {
    evsOrderByDistance(Sh().subject, G().candidates);
    pickPosition();
    return 0;
}
int opPickPositionByKind(const EventInstruction& in) {
    // evsAngleForKind's result is passed on as it is, without the conversion from degrees the two
    // handlers above need.
    evsOrderByDirection(Sh().subject, evsAngleForKind(in.a[0], Sh().subject, Sh().target), G().candidates);
    pickPosition();
    return 0;
}
int opSetAnimRandom(const EventInstruction& in) {
    // The first operand is the base number and the second the size of the draw. The sum is cut to
    // a byte, so a range running past 255 wraps to low numbers.
    G().cameraAnim = u8(in.a[0] + rnd(in.a[1]));
    return 0;
}
int opSetAnimFromBaseA(const EventInstruction& in) {
    G().cameraAnim = u8(G().animBaseA + rnd(in.a[0]));
    return 0;
}
int opSetAnimFromBaseB(const EventInstruction& in) {
    G().cameraAnim = u8(G().animBaseB + rnd(in.a[0]));
    return 0;
}
int opSetAnimDefault(const EventInstruction&) {
    G().cameraAnim = G().defaultCameraAnim;
    return 0;
}
int opStartCameraAnim(const EventInstruction& in) {
    G().cameraAnimStart = s8(u8(in.a[0]));
    return 0;
}
int opSetShotOptionRandom(const EventInstruction&) {
    // Two of the four draws, 2 and 3, set the option. The other two leave it as it was rather than
    // clearing it.
    if (rnd(4) >= 2) G().shotOption = 2;
    return 0;
}
int opSetShotOptionIfSubjectFlag(const EventInstruction&) {
    const u8 s = Sh().subject;
    // Ids from 23 up have no actor to look up here. The actor and its controller may both be null,
    // and then the option stays unchanged.
    if (s < 23) {
        const MatchActor* a = mchActor(s);
        const u8* c = a ? reinterpret_cast<const u8*>(a->controller.get()) : nullptr;
        // Reads the controller as raw bytes, so the result depends on its memory layout; moving or
        // resizing fields before byte 45 changes what is tested.
        if (c && c[45] != 0) G().shotOption = 2;
    }
    return 0;
}
int opSetZoomMove(const EventInstruction& in) {
    G().moveKind = 1;
    // The distance is cut to a whole number, so 2500 gives 2 and 900 gives 0, while the time on
    // the next line keeps its fraction.
    G().moveDistance = s32(f32(s32(in.a[0])) * 0.001f);
    G().moveTime = dec(in.a[1]);
    return 0;
}
int opSetZoomMoveDefault(const EventInstruction&) {
    // Only the kind changes; a distance and time set earlier stay in place.
    G().moveKind = 2;
    return 0;
}
int opSetZoomMoveAuto(const EventInstruction& in) {
    evsChooseZoomMove(in.a[0], &G().moveKind, &G().moveDistance, &G().moveTime, &Sh());
    return 0;
}
int opAddRule(const EventInstruction& in) {
    // Unlike opAddConditions and opAddActions, this adds both parts even when an operand is 0.
    mcmDirRulesAddCondition(&G().rules, in.a[0]);
    mcmDirRulesAddAction(&G().rules, u8(in.a[1]), dec(in.a[2]));
    return 0;
}
int opAddConditions(const EventInstruction& in) {
    // A zero operand marks an empty place, so one instruction can carry one or two conditions.
    if (in.a[0]) mcmDirRulesAddCondition(&G().rules, in.a[0]);
    if (in.a[1]) mcmDirRulesAddCondition(&G().rules, in.a[1]);
    return 0;
}
int opAddActions(const EventInstruction& in) {
    // The operands come in pairs of action and value; a pair whose action is 0 is skipped whatever
    // its value.
    if (in.a[0]) mcmDirRulesAddAction(&G().rules, u8(in.a[0]), dec(in.a[1]));
    if (in.a[2]) mcmDirRulesAddAction(&G().rules, u8(in.a[2]), dec(in.a[3]));
    return 0;
}

// ---- conditions
u32 maskOf(const EventInstruction& in) { return in.a[0] | in.a[1] | in.a[2] | in.a[3]; }
// If all operands are 0 this test passes, since no bit is required, while opIfFlagsAny fails with
// the same operands.
int opIfFlagsAll(const EventInstruction& in) { return test((G().runFlags & maskOf(in)) == maskOf(in)); }
int opIfFlagsAny(const EventInstruction& in) { return test((G().runFlags & maskOf(in)) != 0); }
int opIfTimeBetween(const EventInstruction& in) {
    const f32 t = G().sceneTime;
    // Both ends are included, so equal operands match only that exact time.
    return test(dec(in.a[0]) <= t && t <= dec(in.a[1]));
}
int opIfShotCountBetween(const EventInstruction& in) {
    return test(in.a[0] <= G().shotCount && G().shotCount <= in.a[1]);
}
int opIfTimeFractionBetween(const EventInstruction& in) {
    const f32 t = G().sceneTime / G().sceneTimeLimit;
    // The operands are thousandths of the scene's time limit: 250 and 500 cover the second quarter
    // of it, ends included.
    return test(dec(in.a[0]) <= t && t <= dec(in.a[1]));
}
int opIfVariant(const EventInstruction& in) { return test(in.a[0] == G().variant); }
// An operand of 30 passes for draws below 30; 0 or less cannot pass.
int opIfRandomPercent(const EventInstruction& in) { return test(s32(rnd(100)) < si(in.a[0])); }
int opIfSubjectValid(const EventInstruction&) { return test(Sh().subject < kEvsNone); }
int opIfDefaultSubjectValid(const EventInstruction&) { return test(G().defaultSubject < kEvsNone); }
int opIfDefaultTargetValid(const EventInstruction&) { return test(G().defaultTarget < kEvsNone); }
int opIfPriorityAtLeast(const EventInstruction& in) { return test(s32(prio(G().priority, Sh().subject)) >= si(in.a[0])); }
int opIfBasePriorityAtLeast(const EventInstruction& in) {
    return test(s32(prio(G().basePriority, Sh().subject)) >= si(in.a[0]));
}
int opIfPriorityGainAtLeast(const EventInstruction& in) {
    const u8 s = Sh().subject;
    // The difference is signed: a priority that fell from 60 to 45 gives -15 and passes only for
    // operands of -15 or less.
    return test(s32(prio(G().priority, s)) - s32(prio(G().basePriority, s)) >= si(in.a[0]));
}
int opIfBaseRankAtMost(const EventInstruction& in) {
    u32 k = 0;
    while (k < kSubjectCount && G().baseOrder[k] != Sh().subject) ++k;
    // Ranks count from 1, so the first subject in baseOrder passes with operand 1. A subject not
    // in the list ends with k at kSubjectCount and ranks behind all the others.
    return test(s32(k + 1) <= si(in.a[0]));
}
bool animSetLoaded() { return mcmAnimLibEntry(1, 0) != nullptr; }
int opIfCameraAnimSetLoaded(const EventInstruction&) { return test(animSetLoaded()); }
int opIfDefaultCameraAnimNotPlaying(const EventInstruction&) {
    const u8 d = G().defaultCameraAnim;
    // A default of 0 fails at once, and the animation set is checked before the playing sequence
    // is asked for.
    return test(d != 0 && animSetLoaded() && mcmGetSequenceIndex() != d);
}
int opIfDistanceAtLeast(const EventInstruction& in) { return test(Sh().distance >= dec(in.a[0])); }
int opIfSituation(const EventInstruction& in) { return test(evsTestSituation(in.a[0], &Sh(), dec(in.a[1])) != 0); }
int opIfFraming(const EventInstruction& in) { return test(evsTestFraming(in.a[0], &Sh(), dec(in.a[1])) != 0); }

struct OpEntry {
    EvsHandler fn;
    const char* name;
};
// The index in this table is the opcode number stored in scripts, so the order is part of the
// script format. Inserting or moving an entry gives later opcodes other handlers. Too few entries
// would still compile and leave null handlers at the end.
constexpr OpEntry kOps[kEvsOpCount] = {
    {opEnd, "End"}, {opCall, "Call"}, {opJump, "Jump"}, {opJumpIfTrue, "JumpIfTrue"},
    {opJumpIfFalse, "JumpIfFalse"}, {opJumpEither, "JumpEither"}, {opGoto, "Goto"}, {opGotoIfTrue, "GotoIfTrue"},
    {opGotoIfFalse, "GotoIfFalse"}, {opGotoEither, "GotoEither"}, {opLabel, "Label"},
    {opShotFramed, "ShotFramed"}, {opShotAnimated, "ShotAnimated"}, {opShotFollow, "ShotFollow"},
    {opShotHold, "ShotHold"}, {opAddValueRandom, "AddValueRandom"}, {opAddValueByPriority, "AddValueByPriority"},
    {opSetFlags, "SetFlags"}, {opSetTrackingGain, "SetTrackingGain"}, {opSetDistanceRandom, "SetDistanceRandom"},
    {opSetDistanceByKind, "SetDistanceByKind"}, {opSetDistanceRandomNegative, "SetDistanceRandomNegative"},
    {opSetTimeRandom, "SetTimeRandom"}, {opSetSubject, "SetSubject"}, {opSetSubjectDefault, "SetSubjectDefault"},
    {opSetSubjectDefaultTarget, "SetSubjectDefaultTarget"}, {opPickSubjectUnused, "PickSubjectUnused"},
    {opPickSubject, "PickSubject"}, {opSetFramingWeights, "SetFramingWeights"},
    {opSetGroupWeight, "SetGroupWeight"}, {opSetLookAt, "SetLookAt"},
    {opSetLookAtDefaultSubject, "SetLookAtDefaultSubject"}, {opSetLookAtDefaultTarget, "SetLookAtDefaultTarget"},
    {opSetOffsetA, "SetOffsetA"}, {opSetOffsetB, "SetOffsetB"}, {opSetOffsetC, "SetOffsetC"},
    {opKindFlags<5>, "SetKindFlags5"}, {opKindFlags<3>, "SetKindFlags3"}, {opKindFlags<1>, "SetKindFlags1"},
    {opKindFlags<6>, "SetKindFlags6"}, {opKindFlags<2>, "SetKindFlags2"}, {opSetHeightOdds, "SetHeightOdds"},
    {opSetPosition, "SetPosition"}, {opPickPositionByDirection, "PickPositionByDirection"},
    {opPickPositionByFacing, "PickPositionByFacing"}, {opPickPositionNearest, "PickPositionNearest"},
    {opPickPositionByKind, "PickPositionByKind"}, {opSetAnimRandom, "SetAnimRandom"},
    {opSetAnimFromBaseA, "SetAnimFromBaseA"}, {opSetAnimFromBaseB, "SetAnimFromBaseB"},
    {opSetAnimDefault, "SetAnimDefault"}, {opStartCameraAnim, "StartCameraAnim"},
    {opSetShotOptionRandom, "SetShotOptionRandom"}, {opSetShotOptionIfSubjectFlag, "SetShotOptionIfSubjectFlag"},
    {opSetZoomMove, "SetZoomMove"}, {opSetZoomMoveDefault, "SetZoomMoveDefault"},
    {opSetZoomMoveAuto, "SetZoomMoveAuto"}, {opAddRule, "AddRule"}, {opAddConditions, "AddConditions"},
    {opAddActions, "AddActions"}, {opIfFlagsAll, "IfFlagsAll"}, {opIfFlagsAny, "IfFlagsAny"},
    {opIfTimeBetween, "IfTimeBetween"}, {opIfShotCountBetween, "IfShotCountBetween"},
    {opIfTimeFractionBetween, "IfTimeFractionBetween"}, {opIfVariant, "IfVariant"},
    {opIfRandomPercent, "IfRandomPercent"}, {opIfSubjectValid, "IfSubjectValid"},
    {opIfDefaultSubjectValid, "IfDefaultSubjectValid"}, {opIfDefaultTargetValid, "IfDefaultTargetValid"},
    {opIfPriorityAtLeast, "IfPriorityAtLeast"}, {opIfBasePriorityAtLeast, "IfBasePriorityAtLeast"},
    {opIfPriorityGainAtLeast, "IfPriorityGainAtLeast"}, {opIfBaseRankAtMost, "IfBaseRankAtMost"},
    {opIfCameraAnimSetLoaded, "IfCameraAnimSetLoaded"},
    {opIfDefaultCameraAnimNotPlaying, "IfDefaultCameraAnimNotPlaying"}, {opIfDistanceAtLeast, "IfDistanceAtLeast"},
    {opIfSituation, "IfSituation"}, {opIfFraming, "IfFraming"},
};

}  // namespace

// An opcode past the table gives null, so the caller has to check the result before calling it.
EvsHandler evsHandler(u32 op) { return op < kEvsOpCount ? kOps[op].fn : nullptr; }
