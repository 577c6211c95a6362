// The set-up screens' scene table: the scene objects they hold across
// overlay swaps (slots 0-15), the step words of the scene steps and runners,
// the background picture records and the set-up lists' scroll widget.
#pragma once

#include "console/types.h"

struct S1oObj;

inline constexpr int kMstSceneHandles = 16;
inline constexpr int kMstSceneWords = 65;

// Word slots of the table (16-64).
enum MstSceneSlot : int {
    kMstSlotTitleStep = 19,
    kMstSlotConfirm = 20,
    kMstSlotConfirmStep = 21,
    kMstSlotCharFreed = 22,      // a runner freed character resource slot 1
    kMstSlotKeyRunner = 23,      // runner steps: keys, side select, A, B, C
    kMstSlotSideRunner = 24,
    kMstSlotRunnerA = 25,
    kMstSlotRunnerB = 26,
    kMstSlotRunnerC = 27,
    kMstSlotOnlineScene = 38,
    kMstSlotOnlineLoad = 39,
    kMstSlotOnlineSide = 40,
    kMstSlotOnlineFormation = 41,
    kMstSlotPicture = 47,        // 47-51 the current background picture record
    kMstSlotPendingPicture = 52, // 52-56 the pending one
    kMstSlotOnlinePicture = 57,
    kMstSlotUnloadJobs = 58,     // 58-61
    kMstSlotListGroup = 62,
    kMstSlotListBar = 63,
    kMstSlotListRoot = 64,
};

// Handles outside 0..15 give a spare that is always null.
S1oObj*& mstSceneHandle(int n);
// Word slots 16-64; other slots give a spare that is always 0.
s32& mstSceneWord(int slot);

void mstSceneRefreshAll();               // every handle released and cleared
void mstSceneRelease(int n);
void mstSceneMoveKeepDepth(int n, f32 x, f32 y);
int mstSceneGetPos(int n, f32* outX, f32* outY);
void mstSceneMoveAnimate(int n, int a, int b);
void mstSceneApply(int n, int on);
int mstSceneIsVisible(int n);
void mstSceneShowPart(int n, int m);     // slot n takes the frame slot m shows
inline void mstSceneSync(int n, int m) { mstSceneShowPart(n, m); }
int mstSceneShowKind14(int n);
void mstSceneStatIcon(int n, int state); // handle n becomes a status icon
void mstSceneStatIconAt(int n, int state, const S1oObj* instance, u32 part);
void mstSceneStatIconAtKeep(int n, int state, const S1oObj* instance, u32 part);

// The background picture record (20 bytes).
struct MstPictureRecord {
    s32 file;       // texture file number; 0 none
    s32 heaps[2];
    s32 layer;
    s32 kind;       // non-zero: loaded into its own heaps
};
static_assert(sizeof(MstPictureRecord) == 20);
MstPictureRecord* mstPictureCurrent();
MstPictureRecord* mstPicturePending();
// The texture file the set-up's background needs now, or 0 when it is the
// one already shown.
s32 mstPictureChoose(MstPictureRecord* record, int kind);
void mstPictureRelease();

void mstSceneTableForget();   // program start
