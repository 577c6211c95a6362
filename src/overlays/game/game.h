// Match engine overlay (overlay 37, area 10, spanning areas 10 to 14): its
// flow levels, the hooks the match mode and the match sequences call in their
// fixed orders, and the records resident code reads.
#pragma once

#include "console/types.h"
#include "overlays/game/game_football.h"

inline constexpr s32 kGmoOverlay = 37;
inline constexpr s32 kGmoArea = 10;
inline constexpr s32 kGmoFlowLevels = 4;
inline constexpr u32 kGmoSetupRecordSize = 3132;
inline constexpr u32 kGmoHookTraceSize = 128;

// Hook numbers as recorded in the hook trace, in the order of the header.
enum GmoHook : u8 {
    GMO_HOOK_NONE,
    GMO_HOOK_PRE_FRAME, GMO_HOOK_PLAY_RESET, GMO_HOOK_PLAY_RESTART, GMO_HOOK_VIEW_RESET, GMO_HOOK_POST_FRAME,
    GMO_HOOK_CAREER_START_A, GMO_HOOK_CAREER_START_B, GMO_HOOK_CAREER_FRAME_A, GMO_HOOK_CAREER_FRAME_B,
    GMO_HOOK_CAREER_END, GMO_HOOK_LOCAL_SETUP, GMO_HOOK_NET_SETUP, GMO_HOOK_HEAP12_RENEWED, GMO_HOOK_SETUP,
    GMO_HOOK_RESOURCE, GMO_HOOK_SCENE, GMO_HOOK_REGISTER_CALLBACK_A, GMO_HOOK_REGISTER_CALLBACK_B, GMO_HOOK_LOG,
    GMO_HOOK_ACTOR_MODEL, GMO_HOOK_ACTOR_B, GMO_HOOK_ACTOR_C, GMO_HOOK_SCREEN_LOAD, GMO_HOOK_PREP_A,
    GMO_HOOK_PREP_B, GMO_HOOK_AFTER_MATCH, GMO_HOOK_UNLOAD_A, GMO_HOOK_UNLOAD_B, GMO_HOOK_UNLOAD_C,
    GMO_HOOK_DISPLAY_END, GMO_HOOK_MATCH_RELEASE, GMO_HOOK_END_A, GMO_HOOK_END_B, GMO_HOOK_LOG_END,
    GMO_HOOK_KICKOFF_SETUP, GMO_HOOK_PERIOD_START_A, GMO_HOOK_PERIOD_START_B, GMO_HOOK_FRAME_IDLE,
    GMO_HOOK_FRAME_PRE, GMO_HOOK_FRAME_POST, GMO_HOOK_STEP_PRE, GMO_HOOK_STEP_POST, GMO_HOOK_STEP_BEGIN,
    GMO_HOOK_STEP_END, GMO_HOOK_STEP,
};

// The engine's records that resident code reads or clears.
struct GmoRecords {
    s32 flow[kGmoFlowLevels];            // flow levels: 0 the phase, 1 and 2 steps and load sequences
    u8 setup[kGmoSetupRecordSize];       // the match set-up record, cleared before every match
    u32 sideTable[12];                   // cleared with the set-up record
    u8 extraDisplay;                     // the engine's extra display is up
    u8 viewEnabled;                      // the engine's own display
    u8 replayFlag;                       // handed over by gmoReplayFlagSet
    u8 careerFlag;
    s32 userSide;
    s32 startAnswer;                     // gmoStartQuery's answer, stored here by the match start
    u32 eventNode;
    s32 replayStart;
    s32 netSetup;                        // the value given to gmoNetSetup, -1 for a local set-up
    u32 resource;                        // the value given to gmoResourceHook
    u32 callbackB;                       // code address handed to gmoRegisterCallbackB, and its two values
    s32 callbackBValues[2];
    s32 lastStep;                        // the last match step given to gmoStepHook
    u32 stepSender;                      // and its sender's code address
    u32 randomState;                     // gmoRandom's stream
    u32 hookCount;                       // hooks run since the load
    u8 hookTrace[kGmoHookTraceSize];     // the last hooks run, oldest first once full
    u8 screenActive;                     // the in-match screen handler is being polled
};

// The engine's records while it is resident, else null.
GmoRecords* gmoRecords();
// The two 756-byte match summaries of the last finished match; null while
// the engine keeps none.
const u8* gmoMatchResult();
// 1 when the engine decided the match outside play (a walkover).
int gmoSpecialMatchFlag();

// Flow levels.
void gmoFlowBegin();
s32 gmoFlowGet(s32 level);
void gmoFlowSet(s32 level, s32 value);
void gmoFlowAdvance(s32 level);

// Match mode.
void gmoStepHook(s32 step, u32 sender);
u32 gmoPlayerSlot(u32 side, u32 slot);  // line-up slot 0-17, 255 none
void gmoUserSideSet(s32 side);
void gmoCareerStartHookA(s32 value);
void gmoCareerStartHookB();
void gmoCareerFlag(s32 on);
void gmoPreFrame();
void gmoPlayReset();
void gmoPlayRestart();
void gmoViewReset();
void gmoCareerFrameHookA();
void gmoCareerFrameHookB();
void gmoPostFrame();
void gmoCareerEndHook();
u32 gmoReplayAnswer();  // bit 0: the user wants the replay
int gmoSaveStep();      // non-zero when done

// Match start values.
void gmoEventNodeSet(u32 node);
void gmoReplayStart(s32 value);
void gmoNetSetup(s32 value);
void gmoLocalSetup();
s32 gmoStartQuery(s32 value);

// Set-up, loading and unloading sequences.
void gmoHeap12Renewed();
void gmoSetupHook();
void gmoResourceHook(u32 resource);
void gmoSceneHook();
void gmoRegisterCallbackA();
void gmoRegisterCallbackB(u32 fn, s32 a, s32 b);
void gmoLogHook();
void gmoReplayFlagSet(s32 flag);
void gmoActorModelHook();
void gmoActorHookB();
void gmoActorHookC();
void gmoScreenLoadHook();
int gmoScreenReady();   // 1 ready
void gmoPrepHookA();
void gmoPrepHookB();
void gmoAfterMatchStep();
void gmoUnloadHookA();
void gmoUnloadHookB();
void gmoUnloadHookC();
int gmoSequenceExit();  // non-zero done
void gmoDisplayEndHook();
void gmoMatchRelease();
void gmoEndHookA();
void gmoEndHookB();
void gmoLogEndHook();
void gmoMatchViewEnable(s32 on);

// Match host frame and step hooks.
void gmoKickoffSetup();
void gmoPeriodStartA();
void gmoPeriodStartB();
int gmoFrameTakeover();  // 0: the host runs the frame
int gmoFrameAbort();
void gmoFrameIdle();
void gmoFramePre();
int gmoFramePost();
void gmoStepPre();
void gmoStepPost();
void gmoStepBegin();
void gmoStepEnd();
int gmoReplayActive();   // 0: no playback running
int gmoResetReady();     // 1

struct MatchActor;
// Injuries: the engine's side of the resident rules.
u32 gmoSubstitutionsLeft(u32 team);
u8 gmoPlayerTeamSlot(u32 actor);        // the byte kept with an injury
void gmoPlayerTeamSlotRemove(const u8* inPlay32, u32 slot, int keeper, u32 detail);
void gmoKeeperLost(u32 team, u32 slot, u32 planned);
u8* gmoNewEvent(u32 actor, u32 which);  // a 10-byte record, null none
u32 gmoSideZoneCount(u32 side);
s32 gmoSideOfPoint(f32 x, f32 z);       // -1 or 1
int gmoActorTest(u32 actor);
int gmoModeTestA();
int gmoModeTestB();
int gmoModeTestC();
int gmoModeKind();
// A challenge that won the ball: the rated contact, and a fall when it hurts.
void gmoChallengeContact(MatchActor* winner, MatchActor* loser);
// One play step of a player falling: 1 when play stops for his treatment.
int gmoInjuryStep();
// One restart step of the treatment: 1 while it lasts; at its end the player
// plays on weakened, or leaves and a substitute comes on while any are left.
int gmoTreatmentStep();
// The treatment is seen on the pitch first: the restart waits for its hold.
int gmoTreatmentHoldsRestart();
// A play step while the treatment holds play: the players stop round the
// treated man under a close-up; the hold's end begins the restart, whose fade
// it has taken in. 1 while the treatment holds play.
int gmoTreatmentHoldStep(GmoEngine* e);
inline constexpr u32 kGmoSubstitutions = 3;
struct GmoEngine;
u8* gmoEnginePeriodByte();
// The minute's time stamp while play waits (the clock runs on).
void gmoTimeStampStep();   // null while the engine is not resident
// A change made: counted, and its substitution list posted to the listeners.
enum GmoChangeKind : u8 { GMO_CHANGE_INJURY = 1, GMO_CHANGE_BREAK = 2, GMO_CHANGE_PLANNED = 3 };
// A change made: counted, the substitute marked as taking part, posted to
// source B and opened to the change answers.
void gmoChangeMade(GmoEngine* e, u32 team, u8 out, u8 in, u8 place, GmoChangeKind kind);
// Play stops for a free kick to the team at a place.
void gmoInjuryRestart(GmoEngine* e, u8 team, f32 x, f32 z);

// Chance: uniform in [0, n); 0 for n = 0, which callers pass.
u32 gmoRandom(u32 n);
// Restarts the stream (the engine seeds it at load), so that a match replays exactly.
void gmoRandomSeed(u32 seed);

// ---- the engine's match state (its zero-initialised part)

struct BallState;
struct MatchActor;

struct GmoBallPlayRecord {
    u8 flagA;        // 255 after a launch
    u8 flagB;        // the second flag byte
    u8 carrier;      // actor id, 255 none
    u8 pad;
    f32 pos[3];
    s32 word;        // 16 once the ball is held
};

// The 16-byte event record (laid out in overlays/game/game_stats.h).
struct GmoEvent {
    u8 kind;
    u8 actor;        // PlayerKey: side x 32 + squad slot, 255 none; the time byte or side for kinds 1, 30-32
    u8 data[14];     // record bytes 2-15
};
static_assert(sizeof(GmoEvent) == 16);

inline constexpr u32 kGmoEventCapacity = 6000;
inline constexpr u32 kGmoHandlers = 8;
inline constexpr u32 kGmoScript = 64;

// Event kinds the engine logs.
enum GmoEventKind : u8 {
    GMO_EV_TIME = 1, GMO_EV_GOAL = 3, GMO_EV_GOAL_AGAINST = 4, GMO_EV_FOUL = 6, GMO_EV_CARD = 7,
    GMO_EV_SHOT = 10, GMO_EV_PASS = 11, GMO_EV_CHALLENGE = 13, GMO_EV_THROW_IN = 21, GMO_EV_GOAL_KICK = 22,
    GMO_EV_CORNER = 23, GMO_EV_OFFSIDE = 24, GMO_EV_FREE_KICK = 35, GMO_EV_PENALTY = 36, GMO_EV_CHANGE = 29, GMO_EV_LINEUP = 30, GMO_EV_LINEUP_B = 31, GMO_EV_CHANGE_WINDOW = 34,
};
inline constexpr u32 kGmoKindLists = 6;

enum GmoRestart : u8 {
    GMO_RESTART_KICKOFF, GMO_RESTART_THROW_IN, GMO_RESTART_GOAL_KICK, GMO_RESTART_CORNER, GMO_RESTART_FREE_KICK
};

inline constexpr u32 kGmoStepTrace = 96;

// The statistics modules' state (overlays/game/game_stats.cpp).
struct GmoStats {
    u8 recording;
    u8 haveTaken;
    u16 cameraValue;
    u32 handlers[8][kGmoHandlers];      // sources A-H: code addresses
    u32 handlerCalls;
    u32 stepCount;
    u8 stepTrace[kGmoStepTrace];
    u32 frameSteps[12];
    u16 own[2][6];                      // goals, shots, on target, passes, fouls, cards
    u32 possession[2];
    u32 playedSteps;
    u32 touches[2][32];
    u8 goalsBy[2][32];
    u8 assistsBy[2][32];
    u8 booked[2][32];
    u8 playerTime[2][32];
    u8 slotOps[2][18];
    u8 lastHolder;
    u8 pad[3];
    u16 periodGoals[2][4];
    u32 lastLineupEvent, lastTimeEvent;
    u32 lastShot[2];                    // the side's last shot since the last stop, -1 none
    u32 lastPass;                       // the last pass not yet received, -1 none
    u8 assistFor[2];                    // PlayerKey of the last passer to reach a team-mate, 255 none
    u8 receiver[2];                     // who received that pass
    u8 timeRecord[8];                   // source A's record: time byte, 0, minute + 1
    alignas(4) u8 changeList[28];       // source B's record
    alignas(4) u8 live[1512];           // the live summary pair
    alignas(4) u8 taken[1512];          // the pair handed over at full time
};

struct GmoEngine {
    u32 script[kGmoScript];     // scripted random answers, used before the stream
    u32 scriptCount, scriptPos;
    u32 stepsPerMinute;
    u8 periods;                 // 2 halves
    u8 periodMinutes;           // 45
    u8 clockPending;            // the next kick-off starts the period clock
    u8 clockStarted;
    u8 restartKind;
    u8 restartTeam;             // the team (0/1) that restarts
    u8 kickoffTeam;             // the team that kicked off the first period
    u8 possessionOverride;
    u8 touchEffectSwitch;
    u8 matchOverLogged;
    u8 lastMinute;              // time byte of the last time stamp, 255 none
    u8 goals[2];                // by team
    u16 shots[2];
    u16 passes[2];
    u32 holdSteps;              // steps the holder has kept the ball
    u32 holdLimit;
    f32 restartX, restartZ;
    // A ball out of play runs on for a second before its restart is given.
    struct {
        u16 steps;              // left to run, 0 none
        u8 kind, team, evKind, key;
        f32 x, z;
    } runOn;
    GmoBallPlayRecord ballPlay;
    GmoBallPlayRecord launched;
    u8 stateRecord[12];         // 0 situation active, 1 set piece over, 2-11 the line shot's inputs
    s16 teamCounts[2][2];
    u32 loggedHandlers[kGmoHandlers];   // code addresses: void (u32 index)
    u32 minuteHandlers[kGmoHandlers];   // void (u32 timeByte)
    u8 changes[2];
    u8 sideValueA[2];           // per side, exchanged with a side's line-up
    u8 sideValueB[2];
    u32 eventCount;
    u8 logFull;
    u8 presentation;            // 0 before the match's first restart, 2 after; 3 once full time's show began
    u16 presentationFrames;     // 1 once the match's stadium effects started
    u32 sceneRandomState;       // the presentation's own stream
    u8 periodByte;              // the engine's own period mark (the penalty mode sets 1)
    u8 fallen;                  // actor down after a challenge, 0 none
    u8 treatSteps;              // steps left of the treatment pause
    u8 injuryStage;             // 0 none, 1 falling, 2 down
    u16 changeHold;             // steps the restart still waits while planned changes are made
    u8 changeSubject;           // the actor who came on, shown as the wait begins; 0 none
    u8 kickoffHeld;             // the goal scene is over; the kick-off waits for the replay's end
    u8 clockHeld;               // the play-on flag kept while a goal's kick-off is set up, 0 none
    u8 resultStoppage;          // 33 between periods while the result screen runs, else 0
    u8 pauseSetupDone;          // the pause is armed for this match
    u8 pauseFlag;               // the match view's value the pause menu saves
    u8 heap11Busy;              // the engine holds blocks in heap 11 (never today)
    s32 pauseValue;
    u8 shapeAtScreen[2][32];    // each side's formation as the in-match screen opened
    // The changes made at this stoppage, which the change answers tell; over
    // at the restart kick.
    struct {
        u8 open;
        u8 count[2];            // per side
        u8 in[2], out[2];       // each side's latest change: incoming and outgoing slots
        u8 place[2];            // the order position the incoming player takes
        u8 kind[2];             // GmoChangeKind
        u32 keepUntil;          // a change between periods: told until this step, 0 none
    } change;
    GmoPlayWork play;                 // the play's own record (game_football.cpp)
    alignas(4) u8 cameraWork[2048];   // the camera's and motions' work (game_camera.cpp)
    GmoEvent events[kGmoEventCapacity];
    GmoStats stats;
};

GmoEngine* gmoEngine(const char* entry);   // null unless resident

// A ball off the pitch that met a stand this step comes back off it: at the hit
// point, turned by the stand's face, at half its speed. 1 when it bounced.
int gmoBounceOffStands();

// The actor of a record as gmoEvActor answers it: time stamps, line-ups and line
// values name no player.
inline u8 gmoActorOf(const GmoEvent& ev) {
    return ev.kind == 1 || ev.kind == 30 || ev.kind == 31 || ev.kind == 32 ? 255 : ev.actor;
}

// Chance.
s32 gmoRandomOffset(s32 n);                 // uniform in [-n/2, n - n/2)
void gmoRandomScript(const u32* values, u32 count);  // answers taken first, each modulo n

// Geometry: 16-bit angles, 0 along +x, growing toward +z.
s32 gmoPolarX(u16 angle, s32 len);
s32 gmoPolarZ(u16 angle, s32 len);
u16 gmoAngleApproach(u16 from, u16 to, s32 step);
u16 gmoAngleApproachB(u16 from, u16 to, s32 step);
u32 gmoAngleDiff(u16 a, u16 b);             // 0..32768
u32 gmoAngleDiffCoarse(u16 a, u16 b);       // 0..128
u16 gmoAngleSpread(u16 a, s32 r);
u16 gmoAngleOf(f32 dx, f32 dz);
u16 gmoAngleToPoint(const BallState* b, f32 x, f32 z);
u16 gmoActorAngleToPoint(const MatchActor* a, f32 x, f32 z);
u16 gmoAngleBetween(const BallState* b, f32 x1, f32 z1, f32 x2, f32 z2);
u32 gmoDistSqToPoint(const BallState* b, s32 x, s32 z);

// Clock.
u32 gmoStepsPerMinute(u32 period);
u32 gmoMatchClock(u32 period, u32 stepsLeft);
u8 gmoCurrentTimeCode();                    // bits 0-6 minute, bit 7 added time
u32 gmoPeriodOfTime(u8 timeByte);
u32 gmoPeriodStart(u32 period);
u32 gmoPeriodLength(u32 period);   // minutes: 45, or 15 in extra time
u32 gmoSegmentStart(u32 segment);
void gmoAddedTimeBegin();
void gmoAddedTimeShow(s32 minutes);
// A follower's added time, as the host announced it.
void gmoFollowAddedTime(u8 period, s32 minutes);

// Event log: indices, -1 none; predicates are code addresses of u32 (u32 index).
u32 gmoEvBegin();
u32 gmoEvEnd();
u32 gmoEvNext(u32 i);
u32 gmoEvPrev(u32 i);
u8 gmoEvKind(u32 i);
u8 gmoEvActor(u32 i);
const u8* gmoEvData(u32 i);
int gmoEvSetData(u32 i, const u8* data8);
u32 gmoEvFindIf(u32 begin, u32 end, u32 pred);
u32 gmoEvFindLastIf(u32 begin, u32 end, u32 pred);
u32 gmoEvFindNth(u32 begin, u32 end, u32 pred, u32 n);
u32 gmoEvCountIn(u32 begin, u32 end, u32 pred);
int gmoEvKindInList(u8 kind, u32 list);   // the six lists of overlays/game/game_stats.h
u32 gmoEvFindNext(u32 i, u32 list);
u32 gmoEvFindPrevIn(u32 i, u32 list);
u32 gmoEvCountKind(u8 kind);
u32 gmoEvIndexOfMark(u32 minute);
// Logs kind and actor (record bytes 0 and 1) with record bytes 2-15 from rest14
// (zero when null): the new index, -1 when the log is full. A follower logs
// only the host's events: its own are dropped (-1).
u32 gmoLogEvent(u8 kind, u8 actor, const u8* rest14);
// The host's event, logged on any console.
u32 gmoLogHostEvent(u8 kind, u8 actor, const u8* rest14);
// A follower's copy of the host's rewrite of event i; the side's counters that
// the record's outcome feeds follow it. 0 when i is beyond the log.
int gmoEvRewrite(u32 i, const u8* record16);
void gmoEvLoggedAdd(u32 fn);
void gmoNotifyAddA(u32 fn);

// Play.
u8 gmoLineupSquadSlot(u32 team, u32 place);   // the squad slot playing at a line-up place
u32 gmoSetMatchLength(u32 setting);   // steps per minute for a length setting (0-3)
void gmoRestartBegin();
// 1 while the engine asks empty squad slots to stay off the pitch.
int gmoCheckEmptySlots();
// The engine's two values of a side that travel with its line-up (0 when not resident).
u8 gmoSideValueA(u32 side);
u8 gmoSideValueB(u32 side);
void gmoSetSideValueA(u8 value, u32 side);
void gmoSetSideValueB(u8 value, u32 side);
// Starts loading the extra motion file of a key into character resource slot 4.
void gmoLoadExtraMotion(u32 key);
// The engine's two result counts of a team (null when it is not resident).
const s16* gmoTeamResultCounts(u32 team);
// Every active player actor to his place in his side's current formation.
void gmoPlaceAtFormation();
// A formation place (x 0-50 from the own goal line, y 0-104 across) in pitch
// units for a side: side 1 mirrors both axes.
void gmoFormationPoint(u32 side, u8 x, u8 y, f32* px, f32* pz);
// The kick-off report: formation names, elevens, ratings and the weather.
void gmoLogKickoff();
int gmoRestartBusy();
// The stadium's part in the match: the opening sweep, goal flashes and the full-time show.
int gmoStadiumOpeningBusy(GmoEngine* e);
void gmoStadiumGoal();
void gmoStadiumAfterGoal();
// 1 when the full-time show starts (with the time-up scene).
int gmoStadiumFullTime(GmoEngine* e);
void gmoStadiumAfterPresentation();
// The opening presentation's people: the mascot walks while mode 23 plays.
void gmoStadiumPresentationStart();
void gmoStadiumPresentationFrame();
void gmoStadiumPresentationEnd();   // a presentation cut short: the mascot goes
void gmoStadiumTimeUpFrame();
s32 gmoRestartValue(s32 v);
void gmoRestartKick(s32 a, s32 value);
void gmoRestartMode10();
void gmoPauseSet(s32 v);
void gmoResetFade();
void gmoSceneModeSet(s32 v);
void gmoSideStateClear(u32 period);
void gmoKickoffA();
void gmoKickoffB();
void gmoKickoffC();
int gmoStepBlockA();
int gmoStepBlockB();
int gmoPlayStopped();
// The period clock's step while a goal's kick-off holds the play-on flag at 0
// (the host steps it only while the flag is 1).
void gmoHeldClockStep();
int gmoLookAtBlock();
int gmoLookBusy(const MatchActor* a, u32 range);
u8 gmoLookZone(u8 v);
int gmoLookAllowed();
void gmoPlaySub(s32 n);
void gmoPlayStepA();
void gmoPlayStepB();
void gmoPlayStepC();
void gmoPlayStepD();
void gmoPlayStepE();
int gmoPlayEnded();
void gmoPlayExit(s32 v);
void gmoPlayExitB();
int gmoPlayEventPending();
u8 gmoPlayQueued();
void gmoPlayQueueRun(u32 n);
GmoBallPlayRecord* gmoBallPlayRecord();
GmoBallPlayRecord* gmoBallLaunched(BallState* b);
u8 gmoPossessionOverride();
int gmoKickKeepsPossession();
u8 gmoTouchEffectSwitch();
u8* gmoMatchStateRecord();
s16 gmoTeamCount(u32 team, u32 k);
u8 gmoGoals(u32 team);

// Ball play's questions and notifications.
void gmoBallHookA();
void gmoBallHookB();
void gmoBallHookC();
void gmoBallHookD();
void gmoBallBounced();
void gmoBallKicked();
void gmoBallThrown();
void gmoScanHook(u8 holder);
int gmoCanReachBall(const MatchActor* a);
int gmoCanChallengeOwner(const MatchActor* a);
int gmoTouchAttempt(MatchActor* a, s32 kind, u16 dir, s32 spin, s32 lift, s32 x, s32 y);
void gmoKickBall(MatchActor* a, u16 dir, s32 lift, s32 speed, u8 kind);
void gmoActorBallJointPos(const MatchActor* a, u32 motion, u16 facing, u8 variant, f32 frame);
void gmoActorBallJointPosAt(const MatchActor* a, u32 motion, s32 frame, u16 angle, u8 variant);
int gmoActorBusy(const MatchActor* a);
int gmoActorStanding(const MatchActor* a);
int gmoActorFlagA(const MatchActor* a);
int gmoTouchEffectBlocked(const MatchActor* a);
void gmoTouchEffect(MatchActor* a);
int gmoDeflectSpinAllowed(const MatchActor* a);
u16 gmoActorWantedDir(const MatchActor* a);
u16 gmoActorAimDir(const MatchActor* a);
u16 gmoActorAimPoint(const MatchActor* a, u16 dir, u32 range);
u16 gmoActorBodyDir(const MatchActor* a);
s32 gmoKickPowerForDir(const MatchActor* a, u16 dir);
s32 gmoPassSpeed(const MatchActor* a, u16 dir, s32 speed);
s32 gmoSkillScaleA(const MatchActor* a, s32 v);
s32 gmoSkillScaleB(const MatchActor* a, s32 v);
s32 gmoSkillScaleC(const MatchActor* a, s32 v, s32 k);
s32 gmoActorTakeValue(u32 word);
f32 gmoBallHeightLimit(const MatchActor* a, s32 v);
u8 gmoMotionVariant(const MatchActor* a, u32 motion, s32 x, u16 facing, s32 y);
u8 gmoBodyLinkA(u8 id);
u8 gmoBodyLinkB(u8 id);
void gmoActorRun(MatchActor* a, u16 dir);
void gmoActorStop(MatchActor* a, s32 v);
void gmoActorSettle(MatchActor* a);
void gmoActorReact(MatchActor* a, s32 kind, s32 v);
void gmoActorPoked(MatchActor* a, s32 v);
void gmoActorTouched(MatchActor* a, s32 v);
void gmoActorTakeBall(MatchActor* a);
void gmoActorAfterKick(MatchActor* a);
void gmoAfterTouch(MatchActor* a);
void gmoBeforeDribble(MatchActor* a);
void gmoLooseBallAlert(f32 x, f32 z, u32 side, s32 v);
void gmoBodySetMode(MatchActor* a, s32 mode);
u16 gmoPoseActorDir(u32 id);
u16 gmoPoseActorAngle(u32 id);
void gmoPoseActorPos(u32 id, f32 out[4]);
void gmoPoseBallPos(f32 out[3]);

// ---- the camera's questions and the engine's camera work

struct GmoSideRecord {
    s16 x, z;
    u8 kind;     // 1, 2, 3, 4, 8, 9, 11, 13 pick the presets' rules
    u8 pad[3];
};
struct GmoSidePlayRecord {
    s16 refX, refZ;        // refX's sign is the side's attack sign
    s16 players[23][2];    // x, z by actor number (1-11 and 12-22; 0 unused)
};

// The line shot's inputs in the match state record: the side whose play
// record it reads (bytes 2-3), two actor numbers (4, 5) and a pitch x (8-11).
struct GmoLineInputs {
    s16 side;
    u8 player1, player2;
    f32 x;
};
GmoLineInputs gmoLineInputs();
void gmoSetLineInputs(const GmoLineInputs& in);

void gmoSituationPoint(f32* x, f32* z, u32 actor);
u8 gmoFocusBody();
void gmoSetFocusBody(u8 actor);
int gmoSideFlag(int side);
u16 gmoMarkedFrames();
int gmoTakerLongFlag();
s32 gmoSceneTime();
u8 gmoSceneSide();
u8 gmoSceneActorKind(int i);
s32 gmoSceneActorWeight(u32 actor);
u8* gmoSceneSideTable(int side);   // 23 per-actor base values
s16 gmoPlaySideA();
s16 gmoPlaySideB();
s16 gmoPossessionSide();
const GmoSideRecord* gmoSideRecord(int which);   // 0 the current one, -1 the previous one
GmoSidePlayRecord* gmoSidePlayRecord(int side);
int gmoPostCamReady();
void gmoPostCamPoint(f32 out[3]);
f32 gmoReplayClock();
s32 gmoEventPhase();
f32* gmoSharedWeight();
u32 gmoInputWord(u32 kind);        // the controller's pad mask
void gmoCameraMode12();
void gmoCameraMode13();
void gmoCameraMode14();
void gmoCameraMode15();
void gmoCameraMode16();
void gmoCameraMode17();
void gmoCameraMode18();
void gmoCameraMode19();
void gmoCameraMode20();
void gmoCameraMode28();
void gmoCameraMode29();
void gmoCameraMode33();
void gmoCameraLeave13();
void gmoSceneEnd();
// The goal scene (camera mode 18) and the shot clock the camera's director reads.
void gmoGoalSceneReset();
// Loads the sample camera-animation libraries and registers them with the camera.
void gmoCameraLibsLoad();
void gmoGoalSceneStart(u8 scorer, u8 defending);
int gmoGoalSceneActive();
int gmoGoalSceneStep();      // 1 while it runs, 2 on its last step
u8 gmoGoalSceneDefending();
f32 gmoShotProgress();
u32 gmoShotElapsedFrames();
u32 gmoSceneFrameClock();
void gmoShotExtendTo(u32 clock);
// The cut-scene director's presentation: its gate, notices and the shots it
// hands over (the follow camera is placed here).
int gmoSceneWantsShot();
void gmoSceneAfterDirector();
void gmoSceneResetNotify();
void gmoSceneLeave();
u8 gmoDefaultCameraPosition();
u32 gmoPickCameraPosition(u8 subject, const u32* candidates43, u32 mask);
void gmoShotFramed(u8 subject, u8 target, u8 position, f32 distance, f32 seconds);
u32 gmoShotAnimKind1(u8 subject, u8 anim);   // low byte 1 when the shot is taken
void gmoShotAnimKind2(u8 subject, u8 anim);
void gmoShotAnimKind4(u8 subject, u8 anim);
void gmoShotFollow(u8 subject, f32 seconds);
// The corner scene (mode 18), the time-up scene (mode 21) and the kick-off
// presentation (mode 23 at the first kick-off, then mode 27).
void gmoCornerSceneStart(u8 taker);
void gmoTimeUpStart(u32 steps);
int gmoTimeUpActive();
int gmoTimeUpStep();         // 1 while it runs, 2 on its last step
// 1 once the final result stands: the full-time page is on its way or up, or
// the match is over.
int gmoFullTimeReached();
void gmoPresentationStart(int first);
int gmoPresentationStep();   // 1 while it runs
void gmoPresentationStop();
int gmoPresentationActive();
int gmoSceneDrawsOwnStream();   // 1 while the presentation or the director draws
int gmoPresentationHoldsPlay();  // steps the presentation; 1 while it holds the match's steps
// Fills the motion bank with the engine's motion headers and lengths.
void gmoFillMotionBank();
// One logic frame of the camera's and motions' work: the controllers advance
// and the camera modes follow the restarts and play.
void gmoCameraStep();
// 1 on a follower, whose match is the host's: its state packets move the
// players and the ball, the host's events (its minutes and goals among them)
// come as blocks, and its own play decides nothing.
int gmoFollowsHost();
void gmoCameraRestart(MatchActor* taker);   // a restart is set: its camera mode
void gmoCameraKick(MatchActor* a, s32 lift); // the ball is kicked
