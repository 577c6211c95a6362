// A menu page's kit previews: the chosen club's first kit as three small
// pictures (shirt, shorts, socks) stacked at a place of the page, from the
// club's kit picture for a bank kit or composed from the design sheets.
#pragma once

#include "console/types.h"

inline constexpr u32 kAprSheetFile = 0x1FA00;   // the design sheets and the blank previews

// pos: the top left corner in screen-centred 2D coordinates; each picture is
// drawn w x h.
void aprPagePreviewOpen(u32 team, const f32 pos[2], f32 w, f32 h, f32 depth);
void aprPagePreviewSetTeam(u32 team);
void aprPagePreviewFrame();   // once a frame: shows the kit once its files are in
int aprPagePreviewShown();
void aprPagePreviewClose();
void aprPagePreviewForget();   // program start: no page preview
