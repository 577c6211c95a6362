// The emblem grid: team emblems with drop shadows in columns and rows of one
// sprite list, held by a team image set of its own; a cell that cannot show
// its emblem shows emblem 102.
#pragma once

#include "console/types.h"

struct SpriteList;
struct Sprite;
struct MnTeamImgSet;
struct LayoutInst;
struct MnEmblemGrid;

// A number that empties the cell instead of naming an emblem; kEmblemEmptyTeam does the same for
// teams.
inline constexpr u32 kEmblemEmptyNumber = 144;
inline constexpr u32 kEmblemEmptyTeam = 0xffff;
inline constexpr s32 kEmblemFallback = 102;

// One emblem and its shadow. Both sprites belong to the grid's list, and the grid pointer lets the
// cell calls reach the emblem size and image set.
struct MnEmblemCell {
    MnEmblemGrid* grid;
    Sprite* emblem;
    Sprite* shadow;
    // The emblem attached for this cell, kept while the cell is empty; -1 before the first one.
    s32 id;
    u8 filled, visible, shadowOn, spare;
};

// Owns the list, the set and the cell array. mnEmblemGridDelete releases them, so cell pointers
// end there too.
struct MnEmblemGrid {
    SpriteList* list;
    MnTeamImgSet* set;
    // Used for attaching and detaching alike, so it must not change while emblems are held.
    s32 sizeClass;
    // Distance from one cell to the next, fixed at creation; the emblem size can change without
    // moving the cells.
    f32 pitchX, pitchY;
    f32 emblemW, emblemH;
    s16 columns, rows;
    s32 count;
    MnEmblemCell* cells;
};

MnEmblemGrid* mnEmblemGridCreate(int sizeClass, const f32* rect, int columns, int rows);
MnEmblemGrid* mnEmblemGridCreateOnPart(int sizeClass, const LayoutInst* inst, u32 anchor, int columns, int rows);
void mnEmblemGridDelete(MnEmblemGrid* g);
void mnEmblemGridSetVisible(MnEmblemGrid* g, int on);
void mnEmblemGridSetLayer(MnEmblemGrid* g, int layer);
void mnEmblemGridSetZ(MnEmblemGrid* g, f32 z);
void mnEmblemGridSetAlpha(MnEmblemGrid* g, u8 alpha);
void mnEmblemGridSetOrigin(MnEmblemGrid* g, const f32* origin);
void mnEmblemGridSetCellSize(MnEmblemGrid* g, f32 w, f32 h);
MnEmblemCell* mnEmblemGridGetCell(MnEmblemGrid* g, int index);
f32* mnEmblemGridGetCellRect(const MnEmblemGrid* g, f32* out, int index);   // null outside the grid
void mnEmblemGridFillNumbers(MnEmblemGrid* g, int first, int n);
void mnEmblemGridFillIds(MnEmblemGrid* g, int first, int n);
void mnEmblemGridFillIdsFrom(MnEmblemGrid* g, int first, int n, int start);
void mnEmblemGridFillTeams(MnEmblemGrid* g, int first, int n);
void mnEmblemGridSetNumbers(MnEmblemGrid* g, const u32* numbers, int len);
void mnEmblemGridSetTeams(MnEmblemGrid* g, const u32* teams, int len);

void mnEmblemCellSetNumber(MnEmblemCell* c, u32 number);
void mnEmblemCellSetId(MnEmblemCell* c, s32 id);
void mnEmblemCellSetTeam(MnEmblemCell* c, u32 team);
void mnEmblemCellSetTeamEx(MnEmblemCell* c, u32 team, int force);
void mnEmblemCellSetTeamForce(MnEmblemCell* c, u32 team);
int mnEmblemCellShow(MnEmblemCell* c, int sizeClass, s32 id);
void mnEmblemCellSetVisible(MnEmblemCell* c, int on);
void mnEmblemCellSetShadow(MnEmblemCell* c, int on);
void mnEmblemCellSetColor(MnEmblemCell* c, const u8* rgba);
void mnEmblemCellSetPos(MnEmblemCell* c, const f32* pos);
f32* mnEmblemCellGetRect(const MnEmblemCell* c, f32* out);
