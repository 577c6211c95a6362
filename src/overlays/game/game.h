// Match engine overlay (overlay 37, area 10, spanning areas 10 to 14): its
// flow levels, the hooks the match mode and the match sequences call in their
// fixed orders, and the records resident code reads.
#pragma once

#include "console/types.h"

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
};

// The engine's records while it is resident, else null.
GmoRecords* gmoRecords();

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

// Chance: uniform in [0, n); 0 for n = 0, which callers pass.
u32 gmoRandom(u32 n);
// Restarts the stream (the engine seeds it at load), so that a match replays exactly.
void gmoRandomSeed(u32 seed);
