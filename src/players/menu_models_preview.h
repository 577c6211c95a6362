// A menu page's 3D player: one menu model slot showing a club's player in
// the club's first kit, standing in a clipped window of the page. The scene
// is reset when the preview opens and released when it closes.
#pragma once

#include "console/types.h"

inline constexpr u32 kMmsPreviewSlot = 1;

// rect: x, y, width, height of the window in screen-centred 2D coordinates.
void mmsPreviewOpen(u32 team, u32 playerId, const f32 rect[4]);
// Another player (and his club's kit) in the open window.
void mmsPreviewSetPlayer(u32 team, u32 playerId);
// Once a frame: the model is shown once its files are in.
void mmsPreviewFrame();
int mmsPreviewShown();   // 1 once the model is built and shown
void mmsPreviewClose();
void mmsPreviewForget();   // program start: no preview
