// The game work block: the match-wide work record that names the game mode and
// carries the match run state. It lives in console memory because the mode
// overlays and the match engine read it.
#pragma once

#include "console/types.h"

#include <cstddef>

// Game modes as the resident flow treats them.
enum GameMode : u8 {
    GAME_MODE_EXHIBITION = 0,
    GAME_MODE_CUP = 1,
    GAME_MODE_LEAGUE = 2,
    GAME_MODE_CAREER_LEAGUE = 4,
    GAME_MODE_TRAINING = 5,
    GAME_MODE_FULL_LOAD = 7,
    GAME_MODE_USER_MUSIC = 10,
    GAME_MODE_CAREER = 13,
    GAME_MODE_COMPETITION = 14,
    GAME_MODE_PARTY = 16,
};

// Match flag value of a demonstration match.
inline constexpr u8 kMatchFlagDemo = 4;

inline constexpr u8 kMatchSetUpByte = 210;   // MatchRunState::setupByte once the match is set up

// The run-state values the match host steps, in their order.
struct MatchRunState {
    s8 pauseAllowed;
    s8 pauseState;          // 0 play runs; non-zero suspended
    u8 sceneStage;          // the entrance scene's stage (6: over)
    u8 sceneSubStage;
    u32 stepCount;
    s32 stepPhase;
    u8 endsSwapped;
    u8 period;              // 0, 1 halves; 2, 3 extra time; 4 after them
    u8 restartByte;
    u8 phaseStepB;
    u8 phaseStep;
    u8 frameModeByte;
    u8 stepsThisFrame;
    u8 runFlag;             // written by the set-up screens, cleared after a demonstration
    u32 periodStepsLeft;
    s16 addedSteps;
    u8 phaseWaitCounter;    // the phase start's fade-in wait
    u8 padC;
    s32 resetWord;
    u8 ballHolder;
    u8 touchHistory[10];
    u8 savedHolder;
    u32 touchAge[10];
    u8 ballOwner;
    u8 nearPair[2][2];
    u8 lastToucher;
    u8 recentTouchers[3];
    u8 possession[2];
    u8 padE;
    f32 jointPos[3];
    u8 teamResult[2][2];
    u8 sideKickoff[2][2];
    u8 formationChanged;
    u8 countdownActive;
    u8 regularTimeOver;
    u8 contactLock;
    u8 situation;
    u8 restartByte2;
    u8 setPieceTaker;        // actor id of the set-piece taker (255: actor 1)
    u8 markedActor;          // the actor the camera marks, 0 none
    s32 landingX, landingZ;  // 32767: no prediction
    s32 markerX, markerZ;    // 32767: off
    u8 skipSecondStep;
    u8 addedAnnounced;
    u8 newestToucherSnap;
    u8 netReplay;
    u32 subState12Hook;      // code address
    f32 ballPlayTimer;
    u8 frameTable60[33];
    u8 markerFlag;
    u8 extraMotionIndex;     // the engine's extra motion; 210 and above: none
    u8 padG;
    u32 markerDuration;
    u8 ballPlay[32];         // the contact decisions' values
    u8 matchOver;            // set by the match engine when the match has ended
    u8 returnToMenu;         // back to the main menu after the match
    u8 setupByte;            // kMatchSetUpByte after the match set-up
    u8 kickoffWait;          // logic frames the kick-off zoom waits
    // What the crowd and the commentary read beside the fields above. Their
    // names elsewhere: the countdown is periodStepsLeft, the second countdown
    // addedSteps, the play-on flag countdownActive.
    s32 restartWord;         // 0x7fff: no restart pending
    u8 markedActor2;
    u8 touchActor;
    u8 workByteA;            // the side of the current event
    u8 workByteB;            // set around restarts
    u8 workByteC;
    u8 workByteD;            // an actor number
    u8 playStateByte;        // 4 and 5 are read
    u8 controlMode;          // 0 none, 1 side 0, 2 side 1, 3 both, 4 and 5 side 0
    u8 restartFlag2;
    u8 markedActor3;
    u8 restartFlag;          // set by the match engine, cleared by the kick-off phase
    u8 restartFlagB;
    u8 chantPlayState;       // 2 is read
    u8 forcedResultSide;     // the side that loses a forced result
    u8 networkPause;         // set by the pause and result screens
    u8 flowFlag;
    u8 workActor;            // 255 none; written by the match engine only
    u8 pausePad;             // the pad that asked for the pause
    u8 resultActive;         // 1 while play is frozen for a result
    u8 padJ[1];
    s32 runValueF;
    f32 sideValues[2];
    f32 runPoint[3];         // where the current stoppage is
    // Per side.
    u8 sideLeadActors[2][2];
    u8 sidePlayFlags[2];
    u8 sideLineActors[2];    // 255 none
    f32 sideLineA[2], sideLineB[2], sideLineC[2];   // pitch x before side scaling
    u8 sideUserFlags[2];
    u8 sideEntryIndex[2];    // into the side's 8-byte entries
    u8 sideFlagsB[2];
    u8 injurySwitch;         // 0: no injuries in this match
    u8 padI[1];
    // The restart a situation request sets up.
    f32 restartPointX, restartPointZ;
    u8 restartType, restartSubType;
    u8 restartActor, restartActor2;
};
static_assert(sizeof(MatchRunState) == 328);
static_assert(offsetof(MatchRunState, restartFlag2) == 240);
static_assert(offsetof(MatchRunState, stepCount) == 4);
static_assert(offsetof(MatchRunState, touchAge) == 44);
static_assert(offsetof(MatchRunState, landingX) == 124);
static_assert(offsetof(MatchRunState, matchOver) == 224);

inline constexpr u32 kGwbSize = 2884;
// Logic frames a second by frame mode: 30, or 25 with the frame-rate flag.
inline constexpr u8 LogicFpsTable[2] = {30, 25};

inline constexpr u32 kGwbHeadSize = 544;           // cleared second
inline constexpr u32 kGwbTailSize = kGwbSize - kGwbHeadSize;  // 2340, cleared first

struct GameWorkBlock {
    // head: mode and match-independent values
    s32 frameMode;           // 1 when the frame-rate flag is set
    u8 logicFrameRate;       // 30, or 25 with the frame-rate flag
    u8 matchFlag;            // kMatchFlagDemo: a demonstration
    u8 gameMode;             // GameMode
    u8 headByte7;
    u8 displaySavedValid;
    u8 endRecordFlag;        // game mode 14 without a competition record
    u16 careerPlayerId;      // game mode 13: the mode's own player
    s32 displaySaved;
    u32 screenWords[3];      // replay and formation screens
    u32 screenHandler;       // in-match screen handler (code address)
    u8 kitBytes[2];          // 0 and 1 before the kit step
    u8 hookBytes[2];         // 0 and 1 before match-frame hook 0
    u8 startByte;            // cleared by the start values
    u8 forcedResult;         // 1: the result is awarded, not played
    u8 forcedLoser;          // the side that gets no goals then
    u8 headPad;
    u32 matchFlagWords[2];   // per team: bit k for the actor at line-up index k
    u32 elapsedMs;           // match time since the start mark, wrapping
    u32 startMarkMs;
    s32 entranceWord;        // the match host's; cleared as the entrance ends
    u8 headReserved[kGwbHeadSize - 60];
    // tail: the run state and the match work
    MatchRunState run;
    u8 tailReserved[kGwbTailSize - sizeof(MatchRunState)];
};
static_assert(sizeof(GameWorkBlock) == kGwbSize);
static_assert(offsetof(GameWorkBlock, logicFrameRate) == 4);
static_assert(offsetof(GameWorkBlock, gameMode) == 6);
static_assert(offsetof(GameWorkBlock, careerPlayerId) == 10);
static_assert(offsetof(GameWorkBlock, screenHandler) == 28);
static_assert(offsetof(GameWorkBlock, run) == kGwbHeadSize);

GameWorkBlock* gwbGet();   // the block, in console memory
void gwbReset();           // cleared, and the match-independent start values
// The program's half of the reset: the subsystems' start values, run after the
// block is cleared.
using GwbResetHook = void (*)();
void gwbSetResetHook(GwbResetHook fn);

u8 gwbGameMode();
void gwbSetGameMode(u8 mode);
