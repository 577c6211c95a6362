// Head and eye look-at of the match player models: requests fade in and out,
// the head aims at the target within the kind's limits and is smoothed, the
// neck and head joints are written over the pose, the eyes follow and glance.
#pragma once

#include "console/types.h"

struct LookControl;
struct MatchActor;
struct MotionController;

struct LookTuning {
    u32 word0, word1;
    f32 pitchLimitA;   // radians; kinds 1 and 5
    f32 yawLimitB;     // radians; kind 4
};

struct LookState {
    u32 glanceCounter;
    u32 enabled;
    u32 active;
    u32 restart;
    u32 step;
    u32 eyesToCamera;
};

void pmdLookStartup();
void pmdLookReset();
void pmdEnableDynamics(int on);
int pmdIsDynamicsEnabled();
LookState* pmdLookStateAddress();
void pmdResetDynamics();
u32 pmdDynamicsResets();        // how many restarts were asked (the camera's tests)
void pmdSetLookActive(int on);
int pmdIsLookActive();
void pmdSetLookStep(int n);

void pmdRequestLook(MatchActor* a, u8 kind);
void pmdLookAtActor(MatchActor* a, u8 id);
void pmdLookAtAngles(MatchActor* a, u16 angleA, u16 angleB);
u8 pmdGetLookKind(const MatchActor* a);
u8 pmdGetLookTarget(const MatchActor* a);
u16 pmdGetLookAngleA(const MatchActor* a);
u16 pmdGetLookAngleB(const MatchActor* a);
void pmdSetLookDamping(MatchActor* a, u8 v);
u8 pmdGetLookDamping(const MatchActor* a);
void pmdSetLookDisabled(MatchActor* a, int on);
void pmdSetLookDisabledAll(int on);
void pmdSetLookTuningWord(u32 v);
LookTuning* pmdLookTuning();
void pmdClearLookTuning();
void pmdEnableGlance(int on);
void pmdSetGlance(u16 a, u16 b, f32 f);
void pmdSetEyesToCamera(int on);

void pmdLookTask();             // task, priority 12
void pmdEyeTextureTask();       // task, priority 13
void pmdLookUpdate();
// One actor's aim: returns the eye flag. target receives the point looked at.
int pmdLookAim(u32 actor, f32 target[3]);
void pmdLookApply(u32 actor, int eyeFlag, const f32 target[3]);
void pmdGlanceStep(u32 actor);
void pmdEyesToCamera();
// The fade weight f of the control (1 at 80; eased in and out), and that
// weight with the damping.
f32 pmdLookFadeWeight(const MotionController* m);
f32 pmdLookAppliedWeight(const MotionController* m);
// One cross-fade step toward requested kind k.
void pmdLookFadeStep(LookControl& L, u8 k, u32 step);
// The yaw and pitch goals of a look kind for the raw angles; a flag is set
// when the raw angle lay beyond 43 (yaw) or 80 (pitch) degrees.
struct LookGoals {
    f32 yaw, pitch;
    bool yawFlag, pitchFlag;
};
void pmdLookGoals(int kind, f32 yaw, f32 pitch, LookGoals* g);
