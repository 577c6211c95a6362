// Match-state queries: the commentary's one door to the match world. Actor
// numbers are normalised (255 actor 1, others modulo 23) unless a query is
// strict, where 0 and 23-254 name nobody.
#pragma once

#include "console/types.h"

// ---- actors (queries_actors.cpp)
u8 cmqGetActorTeam(u32 actor);    // the actor's team byte; 255 for actor 255
// The whole side byte. Queries that index per-side state use only its lowest bit.
u8 cmqGetActorSide(u32 actor);
u8 cmqGetActorSlot(u32 actor);
// Strict: for an absent actor it writes 255 to both outputs and returns 0. Actor 255 is not absent
// here and gets a real team and slot.
int cmqGetActorTeamSlot(u8* team, u8* slot, u32 actor);
// Compares the bare number with 1 and 12, so 255 answers 0 although other queries treat it as
// actor 1.
int cmqIsGoalkeeper(u32 actor);
// Gives 1 or 12 and always returns 1; a team that is not playing gets 12, so check the team first
// if it may be foreign to the match.
int cmqGetTeamKeeper(u8* out, u32 team);
// The same line cmqLineOfPositionCode gives for the actor's present position code.
u8 cmqGetActorLine(u32 actor);
int cmqGetActorPositionCode(u8* out, u32 actor);
int cmqLineOfPositionCode(u8* out, u32 code);
// Takes a registered position and uses a separate lookup from the one for position codes, so do
// not pass one kind of number for the other.
int cmqLineOfRegisteredPosition(u8* out, u32 registered);
// Pitch coordinates are multiplied by the actor's side factor; compare them with cmqGetSideLineXA
// and XB, which are scaled the same way, and not with cmqGetSideLineActorX, which is unscaled.
int cmqGetActorPitchX(f32* out, u32 actor);
int cmqGetActorPitchZ(f32* out, u32 actor);
int cmqGetActorPitchXZ(f32* x, f32* z, u32 actor);
f32 cmqScaleBySide(u32 actor, s32 b, f32 v);   // b x (v x the actor's side factor)
u16 cmqGetActorFacing(u32 actor);
// The angle wraps at 16 bits, with or without the offset.
u16 cmqGetActorHeading(u32 actor, int withOffset);
u16 cmqGetActorBallAngle(u32 actor);
int cmqIsActorInState(u32 actor, u32 state);
int cmqIsActorState20(u32 actor);
// The order matters: the first actor is tested for his action state, the second for his motion.
int cmqIsActorPairMotion(u32 a, u32 b);
s32 cmqGetActorStateValue(u32 actor);
s32 cmqGetActorValue(u32 actor);
u8 cmqGetActorModeByte(u32 actor);
// i wraps round after 11 entries, so 11 reads entry 0 again.
u8 cmqGetActorSideEntry(u32 actor, u32 i);
u8 cmqGetActorMotionByte(u32 actor);
// Gives 0 both when the byte is 0 and when the actor has no controller or character.
u8 cmqGetActorMotionFlag(u32 actor);
// Answers 1 for actors 0 and 255 without asking the overlay.
u8 cmqQueryActor(u32 actor);
u8 cmqGetLinkedActorB(u32 actor);
s32 cmqQueryActorC(u32 actor, s32 x, s32 y);
s32 cmqQueryActorD(u32 actor, s32 x, s32 y);
s32 cmqQueryActorE(u32 actor);
s32 cmqGetActorMetric(u32 actor);
f32 cmqGetActorOverlayMetric(u32 actor);
// The output is left untouched when the result is 0, so set it beforehand if it is read
// regardless.
int cmqGetMarkedActor(u8* out);            // 0 when none is marked
int cmqGetOpposingLeadActor(u8* out, u32 actor);
// The output may be null, as the same actor is also returned.
u8 cmqGetEventActor(u8* out, u32 kind);   // 0 and 255 become 3
// Anything outside 1 to 22 writes 255 and returns 0.
int cmqGetEventActorB(u8* out);
f32 cmqGetSideLineActorX(u32 actor);
f32 cmqGetSideLineXA(u32 actor);
f32 cmqGetSideLineXB(u32 actor);
u8 cmqGetSidePlayFlag(u32 actor);
u8 cmqGetSideFlagB(u32 actor);

// ---- players (queries_players.cpp)
u8 cmqGetActorAbility5(u32 actor);
u8 cmqGetActorAbility6(u32 actor);
int cmqGetPlayerAbility6(u8* out, u32 team, u32 slot);
int cmqGetPlayerAbility2(u8* out, u32 team, u32 slot);
int cmqGetPlayerAbility33Class(u8* out, u32 team, u32 slot);
int cmqIsActorAbility29High(u32 actor);
// A caller that wants the plain yes or no tests bit 0, as condition() does.
u8 cmqGetActorAbility20Flag(u32 actor);
u8 cmqGetActorStrongFoot(u32 actor);
u8 cmqGetActorBaseFlag(u32 actor);
u8 cmqGetActorAbility14Flag(u32 actor);
u8 cmqGetActorAbilityBits(u32 actor);
u8 cmqGetActorAbility29Bits(u32 actor);
u32 cmqGetActorAbility14Above40(u32 actor);
u32 cmqGetActorAbility21Above50(u32 actor);
u32 cmqGetActorAbility27Above20(u32 actor);
u32 cmqGetActorSizeValue(u32 actor);
u32 cmqGetActorReservePercent(u32 actor);
s32 cmqGetActorTimeValue(u32 actor);
int cmqGetActorCountA(u32* out, u32 actor);
int cmqGetPlayerCountA(u32* out, u32 team, u32 slot);
int cmqGetActorCountB(u32* out, u32 actor);
int cmqGetPlayerCountB(u32* out, u32 team, u32 slot);
int cmqGetActorCountSum(u32* out, u32 actor);
int cmqGetPlayerCountSum(u32* out, u32 team, u32 slot);
u8 cmqGetActorMatchByte(u32 actor);
u8 cmqGetActorCareerBit1(u32 actor);
u8 cmqGetActorCareerBit4(u32 actor);
u8 cmqGetPlayerModeBit0(u32 team, u32 slot);
int cmqHasNameCall(u32 actor);
int cmqPlayerHasNameCall(u32 team, u32 slot);
u8 cmqGetActorPlayerFlag(u32 actor);
int cmqGetActorInjuryRecord(const u8** out, u32 actor);
int cmqGetPlayerInjuryRecord(const u8** out, u32 team, u32 slot);
int cmqGetInjuryLevel(s32* out, const u8* record);
int cmqFindSlotByPlayerId(u8* out, u32 team, u32 playerId);
s16 cmqGetPlayerValue(u32 team, u32 slot);
// scoringRun() starts the output at 255 and takes both 0 and 255 as no goals to count.
int cmqGetActorGoals(s16* out, u32 actor);
int cmqGetPlayerGoals(s16* out, u32 team, u32 slot);
int cmqGetActorGoalTotal(s16* out, u32 actor);
int cmqGetActorStat18(s16* out, u32 actor);
int cmqGetPlayerStat18(s16* out, u32 team, u32 slot);
int cmqGetActorStat4(s16* out, u32 actor);
int cmqGetPlayerStat4(s16* out, u32 team, u32 slot);
int cmqGetPlayerStat10(s16* out, u32 team, u32 slot);
int cmqGetPlayerStat14(s16* out, u32 team, u32 slot);
int cmqGetPlayerShare(u32* out, u32 actor);
int cmqGetPlayerOnMinute(u8* out, u32 team, u32 slot);
int cmqGetPlayerOffMinute(u8* out, u32 team, u32 slot);
u8 cmqGetActorOnMinute(u32 actor);
u8 cmqGetActorOffMinute(u32 actor);
int cmqGetStatPlayer(u32* team, u32* slot);

// ---- score and statistics (queries_stats.cpp)
s16 cmqGetScore(u32 team);
s16 cmqGetPeriodGoals(u32 team, u32 period);   // period 4: the total
s16 cmqGetFirstLegGoals(u32 side);
u8 cmqAwayGoalRule();
s16 cmqGetTeamStat5(u32 team);
s16 cmqGetActorTeamStat6(s16* out, u32 actor);
s16 cmqGetTeamStat6(s16* out, u32 team);
s16 cmqGetTeamStat14(u32 team);
s16 cmqGetTeamStat15(u32 team);
int cmqGetTeamStat16(s32* out, u32 team);
int cmqGetTeamStat17(s32* out, u32 team);
s16 cmqGetStatBalance(u32 team);
int cmqGetTeamShares(u32* a, u32* b);
int cmqGetSideEventShare(u32* out, u32 side);
int cmqCountTeamStat6(s16* out, u32 team, u32 from, u32 to);
int cmqCountTeamStat6InSegment(s16* out, u32 team, u32 segment);
s32 cmqCountTeamStats21And22(u32 team);
int cmqCountTeamEventsA(s32* out, u32 from, u32 to, u32 team, int (*filter)(u32));
int cmqCountTeamEventsB(s32* out, u32 from, u32 to, u32 team, int (*filter)(u32));
int cmqHasSidePairEvents(u32 count, u32 side);
int cmqGetZoneShares(u32* a, u32* b, u32 group);
int cmqSumZoneValues(s32* a, s32* b, u32 firstLane, u32 lastLane, u32 firstIndex, u32 lastIndex);
int cmqGetZoneThirdLeader(u32* out, u32 side);
int cmqGetZoneLaneLeader(u32* out, u32 side);
// The two rules over a zone table (8 rows by 6 lanes, row by row).
u32 cmqThirdLeaderOf(const s32 counts[48]);
u32 cmqLaneLeaderOf(const s32 values[48]);

// ---- match time, run state, ball and sides (queries.cpp)
u8 cmqGetMatchMinute();
u8 cmqGetPeriod();
u8 cmqGetQuarterIndex();
// Minutes without the top bit of the time code: 173 gives 45. cmqGetQuarterIndex does use that
// bit.
int cmqGetTimeCodeMinutes(u8* out);
u32 cmqGetCountdown();
// The added steps, signed, kept apart from the period steps of cmqGetCountdown. With no active
// countdown, play counts as running only when both are 0.
s16 cmqGetCountdownB();
u8 cmqIsPlayRunning();
// The flag matters only while the restart flag is set: nonzero then gives 2, zero gives 0. The
// result may also be 255 for an unknown state.
u8 cmqGetRestartState(u32 flag);
u8 cmqGetRestartFlag();
int cmqGetStepCount(u32* out);
u8 cmqGetDoubleStep();
s8 cmqGetPauseState();
s8 cmqIsPauseEnabled();
u8 cmqGetNetworkPause();
u8 cmqGetFlowFlag();
u8 cmqGetControlMode();
u8 cmqGetWorkByteA();
// Reads the same byte as cmqGetWorkByteA.
u8 cmqGetWorkByteA2();
u8 cmqGetWorkByteB();
u8 cmqGetWorkByteC();
u8 cmqGetWorkByteD();
f32 cmqGetRunValueF();
// Only the lowest bit of the index is used, so 2 reads side 0.
f32 cmqGetSideValue(u32 index);
int cmqGetRunVector(f32 out[3]);
int cmqGetLandingX(f32* out);
int cmqGetLandingZ(f32* out);
u8 cmqGetTouchRecord(u32 i);      // 0 the ball holder, 1.. earlier holders; 255 none
int cmqGetBallPos(f32 out[3]);
s32 cmqGetBallX(f32* out);
u16 cmqGetBallWordA();
u8 cmqGetBallByteB();
int cmqIsBallPathTurning();
int cmqGetSideEntryIndex(u32* out, u32 side);
// The value cmqGetSideEntryIndex writes, returned directly.
u8 cmqGetSideEntryIndexB(u32 side);
int cmqGetSideUserFlag(u32* out, u32 side);
// Offset 0 is the side's current plan entry and higher offsets the ones after it; past the last
// entry the byte is 0.
int cmqGetSideEntryByteA(u8* out, u32 offset, u32 side);
int cmqGetSideEntryByteB(u8* out, u32 offset, u32 side);
int cmqIsSideControlled(u32 side);
int cmqGetSideOverlayWord(u32* out, u32 side);
// Always settles on a side, since an engine code below zero is replaced by a side test.
int cmqGetEventSide(u8* out);
int cmqGetEventTacticByteA(u8* out);
int cmqGetEventTacticByteB(u8* out);

// ---- game mode and settings (queries.cpp)
int cmqIsGameMode4();
int cmqIsGameMode14();
u8 cmqGetCommentaryFrequency();   // 0..3 from the user's sound settings
u8 cmqGetPlayerCallSetting();     // 0 names, 1 none, 2 shirt numbers
u8 cmqGetDirectorByte();
u8 cmqGetStageInEvent();
int cmqConstantZero();
int cmqIsSceneStubZero();
u8 cmqGetLogicFrameRate();

// ---- the match overlay (queries_overlay.cpp)
int cmqIsCommentaryKindInSet();
// This and the L, P and KH forms answer 0 while the conditions are held back, so a 0 does not
// prove that the condition is false.
int cmqMatchCondJ();
int cmqMatchCondL();
int cmqMatchCondP();
int cmqMatchCondKH();
// Asked even while conditions are held back, so it is not the opposite of cmqMatchCondKH: both can
// be 0 at once.
int cmqNotMatchCondH();
int cmqMatchCondI();
int cmqMatchCondA();
// Answers 0 for every player during a network pause.
u8 cmqPlayerFlag(u32 player);
int cmqIsSpecialMatch();
int cmqIsPlayStopped();
u8 cmqIsReplayActive();
// The engine's flow level 1 (12 while a goal is shown) and its event phase.
s32 cmqGetGoalFlow();
s32 cmqGetEventPhase();
u8 cmqGetCrowdState();
u16 cmqGetPossessionSide();
// Writes class 1, 2 or 3. For an event kind outside its table it returns 0 and leaves the output
// alone.
int cmqGetEventClass(s32* out);
// When the n-th entry is not found it returns 0 but still points the output at the newest entry;
// cmqFindSubjectEntry writes null instead.
int cmqFindPresentationEntry(const u8** out, u32 n);
int cmqFindSubjectEntry(const u8* entries, const u8** out, u32 n);
u8 cmqGetCameraByteA();
u8 cmqGetCameraByteB();
f32 cmqGetCameraFloat();
u16 cmqGetCameraWord();
u8 cmqGetOverlayByteA();
// Returns 0 when the overlay answers 255, in which case the output holds no usable answer.
int cmqGetOverlayByteB(u32* out, s32 a, s32 b);
u8 cmqGetOverlayByteC(s32 a, s32 b);
s8 cmqGetOverlaySignedByte();
// The output is written even when the result is 0; the return only says whether it is nonzero.
int cmqOverlayTestA(u8* out, s32 value);
int cmqOverlayTestB(u8* out, s32 value);
f32 cmqGetOverlayValueF();
s32 cmqForwardOverlayA(s32 a, s32 b);
s32 cmqForwardOverlayF(s32 a, s32 b);
int cmqGetOverlayEventByteC(u8* out);
int cmqGetOverlayEventByteD(u8* out);
// The engine's presentation history: ten 64-byte entries, newest first, each
// starting 4 bytes before its code word.
const u8* cmqPresentationHistory();

// ---- condition set fillers
struct ConditionBitset;
void cmtBitsetSetNoWait(ConditionBitset* set);
int cmtBitsetSetValue(ConditionBitset* set, s32 value);
int cmtBitsetSetTeam(ConditionBitset* set, u8 team);
int cmtBitsetSetTeamOf(ConditionBitset* set, u32 actor);
u8 cmtBitsetSetSubject(ConditionBitset* set, u8 subject);
// Returns the side it was given. The relation sets the other side, and one above 5 leaves that
// field unchanged.
u8 cmtBitsetSetSides(ConditionBitset* set, u8 side, u32 relation);
