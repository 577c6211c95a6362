// The menus' 3D players: a menu model slot is a match actor (index 255 is
// actor 1, any other index mod 23), shown, hidden and released through its
// character, with its resources looked up or acquired, an edited player's
// look copied in, and a clip rectangle and screen offset of its own while it
// draws; the scene reset and release.
#pragma once

#include "console/types.h"

struct ClipRect;
struct FileLoadResult;
struct PlayerRecord;

// One per shown menu model, newest first.
struct MenuViewNode {
    u32 key;            // the index as passed
    u32 clip;           // ClipRect, 0 none
    s16 rect[4];        // x, y, width, height in screen pixels
    f32 offset[4];      // the first two: the view's centre offset
    u32 flags;          // bit 0 clip set, bit 1 offset set
    u32 next;
};
static_assert(sizeof(MenuViewNode) == 40);

u32 mmsActorOf(u32 i);
void mmsShow(u32 i);
void mmsSetShown(u32 i, int on);
void mmsRelease(u32 i);
u32 mmsLookupCaches(u32 i);              // the player model entry (console address), 0 none
void mmsAcquire(u32 i, s32 heap, int mode);
// The completion of the scene texture's load (file 0x103ED): registers it as
// the scene's own, or drops it when its id is another texture's.
void mmsOnSceneTexture(const FileLoadResult* r);
void mmsCancelLoads();
int mmsLoadsDone();
void mmsSetSideTeam(u32 side, u32 team);
void mmsCopyPlayerLook(u32 i, u32 playerId, int mode);
void mmsCopyLook(u32 i, const PlayerRecord* record, int mode);
void mmsApplyLook(u32 i, const PlayerRecord* record, int mode);
void mmsResetAll();
void mmsReleaseAll();

MenuViewNode* mmsViewNode(u32 key);      // null when none
void mmsSetViewClip(u32 i, const f32 rect[4]);
void mmsClearViewClip(u32 i);
void mmsSetViewOffset(u32 i, const f32 offset[4]);
void mmsClearViewOffset(u32 i);
void mmsRemoveViewNode(u32 i);
void mmsPreDraw(u32 node);
void mmsPostDraw(u32 unused);
