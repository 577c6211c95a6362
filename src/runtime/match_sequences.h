// Match set-up, loading and unloading sequences. They are step machines whose
// steps live in the match engine's flow levels 1 (the outer sequences) and 2
// (the inner ones), so either side can resume them; each answers 0 while it
// waits and 1 when done, and finished steps run on in the same frame. What
// they call above the runtime comes through the hooks the program installs; a
// hook left null is skipped (a wait on it is over at once).
#pragma once

#include "console/types.h"

struct MldHooks {
    // The engine's flow levels (without them the sequences keep their own).
    s32 (*flowGet)(s32 level);
    void (*flowSet)(s32 level, s32 value);
    void (*flowAdvance)(s32 level);
    int (*online)();

    // Match sound and commentary.
    void (*soundStartFull)();
    void (*goalVoiceLanguage)();
    int (*soundLoadBusy)();              // non-zero while the banks load
    void (*commentaryShutdown)();
    void (*soundDirectorClose)();
    void (*soundEnd)();
    void (*commentaryEnd)();             // the commentary's end step of the match end

    // The stadium scene.
    int (*stadiumKept)();                // the match preparation kept the scene loaded
    void (*stadiumLoad)();               // the load control reset and the scene files asked for
    void (*stadiumStart)(int gameMode);  // the scene started for play
    int (*stadiumReady)();
    void (*stadiumDraw)(int on);
    void (*stadiumStop)();
    void (*stadiumStep)(int step);       // the scene's steps 4 and 5 of the unloading

    // Players, kits and character resources.
    void (*players)();                   // the scene's light set on the characters
    void (*markActors)();                // actors 1-22: model records in use, their sides
    void (*buildKitBlocks)(int side);
    void (*modelKinds)();
    void (*acquireAll)();                // players to kits, body shapes, the character loads
    void (*buildAll)();                  // the character finish steps, once the loads are done
    void (*charLastStep)();
    void (*loadResource)(int slot);
    void (*freeResource)(int slot);
    void (*modelLoads)();                // the model resources
    void (*modelCreate)();
    void (*modelsFree)();                // the character model instances
    void (*modelResourcesDestroy)();
    void (*releaseKits)(int side);
    void (*clearActorDraw)();            // two draw bytes of every actor's model record
    void (*modelPartStep)(int value);
    void (*dynamics)(int on);
    void (*hostSetting)();               // the match host's setting of the model loading

    // Screens: online set-up, team images, pause and result screens.
    int (*onlineSetupStep)();            // non-zero once done
    void (*imageTextsStart)();
    int (*imageTextsStep)();             // 1 once done
    void (*sharedResRequest)();
    int (*sharedResPoll)();
    void (*slotsReset)();
    int (*slotsStep)();
    void (*sharedResRelease)();
    void (*slotsReleaseReset)();
    int (*slotsRelease)();               // non-zero once done
    void (*pauseLoad)();
    void (*pauseSetup)();
    void (*resultSetup)();
    void (*screensTerm)();               // the result and pause screens ended and unloaded

    // The match engine: set-up and end, the camera, the trail, the log.
    void (*actorSetup)();
    void (*cameraReset)();
    void (*cameraResetWork)();
    void (*trailOff)();
    void (*kickoffSetupHook)();          // the match preparation's set-up hook
    void (*startEventLog)(s32 flags);
    void (*stopEventLog)();
    void (*registerCallbacks)();         // the engine's two callback registrations
    void (*replayFlagHandOver)();        // bit 1 of the user settings' flag byte to the engine
    s32 (*displayValue)();               // the display value the set-up keeps
    void (*rulesByte342)();              // the rules record's byte from the match kind
    void (*runStateClear)();             // formation changed, users, period, motions
    void (*frameHook1)();
    void (*netClose)();
    void (*endHook)(s32 value);
    void (*draw3d)(int on);              // 3D drawing, with the preset lights cleared when off

    // The engine's own hooks (each in the engine's fixed order).
    void (*gmoSetupHook)();
    void (*gmoHeap12Renewed)();
    void (*gmoResourceHook)(u32 value);
    void (*gmoSceneHook)();
    void (*gmoLogHook)();
    void (*gmoActorModelHook)();
    void (*gmoActorHookB)();
    void (*gmoActorHookC)();
    void (*gmoScreenLoadHook)();
    int (*gmoScreenReady)();
    void (*gmoPrepHookA)();
    void (*gmoPrepHookB)();
    void (*gmoAfterMatchStep)();
    void (*gmoUnloadHooks)();            // its three reset hooks in order
    int (*gmoSequenceExit)();
    int (*gmoExtraDisplay)();            // the engine's extra display is up
    void (*gmoDisplayEndHook)();
    void (*gmoMatchRelease)();           // the release and its two further end hooks
    void (*gmoLogEndHook)();
    void (*gmoEventNodeClear)();
    void (*gmoMatchViewEnable)(s32 on);
    int (*demoMatch)();                  // the match flag says demonstration
    int (*fadeOut)(int dir, int speed);  // the screen transition; 1 once accepted

    // The in-match formation screen.
    void (*formationLoad)();             // its overlay and resources asked for
    void (*formationBegin)();
    int (*formationPoll)();              // 0 running, 1 finished, 255 abandoned
    void (*formationEnd)();              // the session ended and the overlay's area released
};
void mldSetHooks(const MldHooks& hooks);
MldHooks& mldHooks();

// Outer sequences (level 1).
int mldFull();
int mldShort();
int mldUnload();
int mldOverlaySequence();
int mldStadiumStop();
// Inner sequences (level 2).
int mldStadium();
int mldPlayers();
int mldModels();
int mldScreens();
int mldCharResources(u32 mask);
int mldSoundEnd();
// Single steps.
int mldMatchSetup();   // 1
int mldMatchEnd();     // 1
int mld3dOff();        // 1
void mldRenewHeap12();
void mldInstallFormationScreen();
int mldFormationScreen();   // 0 while it runs, 1 when the session ended

void mldResetForTest();
