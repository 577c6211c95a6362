// Routines the mode code and screens share: effect cues of the sound director
// behind their gates, names of stages and teams for screens, the loading panel
// set, counters, tweens and nested step counters.
#pragma once

#include "console/types.h"

struct Sprite;
struct MnSpriteInfo;
struct TexHandle;

// The effect cues (sdirCuePlay, sdirCueStop) are in menu/director_cues.h.

// Names for screens (texts stay valid until the next call).
const char* mnStageNameText(int mode, int id, int extra);
const char* mnCurrentStageName();
int mnDerbyActive();
const char* mnTeamNameOrBlank(u32 team);
// The full name of a side's team (side % 2): in the cup and the league the
// competition programme's match, elsewhere the match set-up's.
const char* mnSideTeamName(int side);
// A stage's team: the career's team texts, else the competition programme's.
const char* mnStageTeamText(int index);
void mnSpriteColorIfIn(Sprite* s, int value, const int* values, int count);
// The emblem of a side in the match image slots, large (0) or small (1), with
// its sprite information; size gets its width and height.
TexHandle* mnMatchSlotTex(int side, int large, const MnSpriteInfo** info, f32* size);
inline const char* mnCompetitionTitle() { return mnCurrentStageName(); }
inline int mnIsDerby() { return mnDerbyActive(); }
inline void mnSpriteColorByKind(Sprite* s, int value, const int* values, int count) { mnSpriteColorIfIn(s, value, values, count); }


// Loading panel sets.
int mnLoadStagePick();
int mnLoadStageLookup(int mode, int key);
int mnLoadStageGet();
void mnLoadStageSet(int set);
int mnLoadStageValue();
void mnLoadStageOverride(int set);   // used once by the next pick or lookup; -1 none

// Counters and tweens.
struct MnCounter {
    s32 limit;
    s32 count;
};
int mnCounterStep(MnCounter* c);
void mnCounterSetOne(MnCounter* c);
void mnCounterClear(MnCounter* c);
void mnCounterSet(MnCounter* c, s32 limit);

struct MnTween {
    s16 current, target, step, steps;
};
void mnTweenSet(MnTween* t, s16 target, s16 steps);
void mnTweenSetTarget(MnTween* t, s16 target);
void mnTweenSetSteps(MnTween* t, s16 steps);
int mnTweenValue(const MnTween* t);
int mnTweenIsMoving(const MnTween* t);
int mnTweenStep(MnTween* t);

// Nested steps: one step byte per level 0..9.
struct MnNestedStep {
    u8 steps[10];
    u8 spare[10];
    s8 level;
};
void mnStepEnter(MnNestedStep* r);
void mnStepLeave(MnNestedStep* r);
int mnStepGet(const MnNestedStep* r);
void mnStepNext(MnNestedStep* r);
void mnStepSetState(MnNestedStep* r, int value);
int mnStepLoadOverlay(MnNestedStep* r, s32 overlay);
void mnOvlClearAreaOf(s32 overlay);

void mnModeSupportForget();   // program start
