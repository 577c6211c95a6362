// The team select screen: a menu part that lets one pad pick a team from up
// to 20 categories of 20 teams, a category pane (5 x 4 categories in three
// groups) and a team pane (5 x 4 teams of one category).
#pragma once

#include "console/types.h"

struct MnTask;
struct MnCmncsrWork;
struct MnArrowBox;
struct TextObj;
struct LayoutInst;
struct SpriteList;
struct Sprite;

inline constexpr int kTsCategories = 20, kTsSlots = 20, kTsColumns = 5, kTsRows = 4;
inline constexpr u32 kTsPlaceholderTeam = 363;
inline constexpr u32 kTsLayout = 66649;
// The category icons' textures, made on demand from the menu's texture file.
inline constexpr u32 kTsFirstIcon = 0x4EDA, kTsIconCount = 14, kTsIconFile = 0x10F10;

struct MnTsCategory {
    u32 team[kTsSlots];     // 4 rows of 5; the empty id where none
    u32 mark[kTsSlots];     // 0 free, 1 taken by this screen, 2 taken elsewhere
    char name[1024];
    s32 word;               // the icon's texture id; -1 empty, 0 no icon
};
static_assert(sizeof(MnTsCategory) == 1188);

struct MnTsCursor {
    s32 slot, category, decided, lock, column, row;
};

// A category record as the set-up overlays hand it over.
struct MnTsCategoryRecord {
    u32 team[kTsSlots];
    char name[1024];
    s32 word;
};

struct MnTsWork {
    s32 pad;
    s32 handler[14];
    f32 depth;
    s32 layer;
    s32 shown;
    s32 redraw;
    u8 colour[8];
    s32 coloursSet;
    TextObj* cell[kTsSlots];
    TextObj* title;
    TextObj* teamName;
    MnCmncsrWork* playerCursor[2];
    MnCmncsrWork* centreCursor;
    MnArrowBox* arrows;
    LayoutInst* inst[6];    // main, three group instances, second, name
    f32 rect[3];            // x, y, depth
    s32 kind;               // 1 or 2
    s32 gridCols, gridRows;
    s32 group;              // 0, 1, 2, 255
    s32 groupsInUse;
    MnTsCursor cursor[2];
    s32 player;
    s32 pane;               // 0 categories, 1 teams
    char line[3][1024];
    char lineBackup[3][1024];
    MnTsCategory cat[kTsCategories];
    s32 edge;               // 1 top, 2 bottom, 3 left, 4 right edge wrapped this step
    MnTask* task;
    s32 flagA, flagB, flagC, forced;
    s32 built;
    // The category icons: one per category cell, and the current category's beside the title.
    SpriteList* icons;
    Sprite* icon[kTsCategories + 1];
    u32 iconsMade;          // bit i: this screen made icon texture kTsFirstIcon + i
};

MnTsWork* Mn_Ts_Init(int kind, int pad, const f32* rect);
void Mn_Ts_Delete(MnTsWork* w);
int Mn_Ts_PadStep(MnTsWork* w);            // 0 nothing, 1 released, 2 decided, 3 left
inline int Mn_Ts_Step(MnTsWork* w) { return Mn_Ts_PadStep(w); }
int Mn_Ts_Main(void* work);                // the part's task: draws on redraw
void Mn_Ts_SetEmptyKind(int kind);         // 0: 65535, 1: 144
u32 Mn_Ts_EmptyTeam();
int Mn_Ts_SetCategory(MnTsWork* w, int n, const MnTsCategoryRecord* record);   // 0 refused
void Mn_Ts_FillCategories(MnTsWork* w, int nationals, int unlockables, int clubs);
int Mn_Ts_CategoryCount();
int Mn_Ts_HasTeam(const MnTsWork* w, u32 team);
int Mn_Ts_FindTeam(MnTsWork* w, int player, u32 team);
int Mn_Ts_FindPartner(const MnTsWork* w, u32 team, int* category, int* slot);
void Mn_Ts_MarkTeam(MnTsWork* w, u32 team, u32 mark);
void Mn_Ts_MarkAll(MnTsWork* w, u32 mark);

int Mn_Ts_GetSideSel(const MnTsWork* w);
int Mn_Ts_SetSideSel(MnTsWork* w, int pane);
int Mn_Ts_GetEdge(const MnTsWork* w);
int Mn_Ts_GetGroup(const MnTsWork* w);
int Mn_Ts_GetCursorValue(const MnTsWork* w);
int Mn_Ts_GetCursorWord(const MnTsWork* w);
u32 Mn_Ts_GetSlotTeam(const MnTsWork* w);
int Mn_Ts_IsShown(const MnTsWork* w);
void Mn_Ts_SetShown(MnTsWork* w, int on);
void Mn_Ts_SetFlagA(MnTsWork* w, int on);
void Mn_Ts_SetFlagB(MnTsWork* w, int on);
void Mn_Ts_SetFlagC(MnTsWork* w, int on);
void Mn_Ts_SetLayer(MnTsWork* w, int layer);
f32 Mn_Ts_Move(MnTsWork* w, const f32* rect);
void Mn_Ts_Redraw(MnTsWork* w);
void Mn_Ts_SetCursorWord(MnTsWork* w, int lock);
void Mn_Ts_SetPlayerWord(MnTsWork* w, int player, int value);
void Mn_Ts_SetPlayer(MnTsWork* w, int player);
void Mn_Ts_SetLine(MnTsWork* w, int n, const char* text);
int Mn_Ts_SetCursor(MnTsWork* w, int category, int slot);   // 0 refused
void Mn_Ts_SetColors(MnTsWork* w, const u8* colours);
void Mn_Ts_SetDecidedLook(MnTsWork* w, int decided);
int Mn_Ts_SkipEmpty(MnTsWork* w, int direction);           // 1 moved
int Mn_Ts_PadDown(int index, void* work, int slot);
int Mn_Ts_PadUp(int index, void* work, int slot);
int Mn_Ts_PadRight(int index, void* work, int slot);
int Mn_Ts_PadLeft(int index, void* work, int slot);
int Mn_Ts_PadDecide(int index, void* work, int slot);
int Mn_Ts_PadCancel(int index, void* work, int slot);
int Mn_Ts_PadPrevCategory(int index, void* work, int slot);
int Mn_Ts_PadNextCategory(int index, void* work, int slot);
void Mn_Ts_ClearPad(int pad);
// The pad event flags: up, down, right, left, decide, cancel, previous and next category.
enum : int { TS_EV_UP, TS_EV_DOWN, TS_EV_RIGHT, TS_EV_LEFT, TS_EV_DECIDE, TS_EV_CANCEL, TS_EV_PREV_CAT, TS_EV_NEXT_CAT };
void Mn_Ts_SetPadFlag(int pad, int flag);   // tests and the network exchange
s32 Mn_Ts_NetWord(int n);
int Mn_Ts_NetCount();

// The sprite that shows category n's icon (n = kTsCategories: the title's); null when none.
Sprite* Mn_Ts_IconSprite(const MnTsWork* w, int n);

// The group of a category: 0 for 0-4, 1 for 5-14, 2 for 15-19, 255 beyond.
int Mn_Ts_GroupOf(int category);
