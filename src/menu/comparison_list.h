// The player comparison list: rows of a label and, for one or two players,
// the row's value as a graded number with a bar, an on/off word, a grade
// letter, a position glyph or a text, with a marker where side 1 differs.
#pragma once

#include "console/types.h"

struct Widget;
struct Sprite;
struct PlayerAbilities;
struct MnCmpList;

enum : int { MN_CMP_ABILITY = 0, MN_CMP_SKILL = 1, MN_CMP_APTITUDE = 2, MN_CMP_POSITION = 3, MN_CMP_GRADE = 4,
             MN_CMP_FOOTING = 5, MN_CMP_FREE = 6, MN_CMP_NONE = 7 };

struct MnCmpSide {
    s32 value;
    Widget* text;
    Sprite* sprites[2];   // bar background and fill, or the glyph
};

struct MnCmpRow {
    MnCmpList* list;
    s32 type;      // value type 0..7
    s32 source;    // 0..6, 7 no row
    s32 item;
    u8 selected, spare1[3];
    u8 visible, spare2[3];
    Widget* group;
    Widget* sprites;
    Widget* label;
    Sprite* marker;
    Widget* arrows[2];
    MnCmpSide side[2];
};

struct MnCmpList {
    s32 kind;       // 0..2
    s32 twoSided;
    s16 selected;   // -1 none
    u8 arrowMode;
    u8 spare;
    f32 pitch;
    const PlayerAbilities* records[2];
    Widget* root;
    s16 count;
    MnCmpRow* rows;
};

MnCmpList* mnCmpListCreate(int kind, const f32* rect, int count);
void mnCmpListDelete(MnCmpList* l);
void mnCmpListSetSide(MnCmpList* l, int side, const PlayerAbilities* record);
void mnCmpListSetTwoSided(MnCmpList* l, int on);
int mnCmpListSelect(MnCmpList* l, int row);
void mnCmpListSetArrowMode(MnCmpList* l, int mode);
void mnCmpListShowArrows(MnCmpList* l, int on);
void mnCmpListSetRowsVisible(MnCmpList* l, int on);
void mnCmpListSetVisible(MnCmpList* l, int on);
int mnCmpListIsVisible(const MnCmpList* l);
void mnCmpListSetPos(MnCmpList* l, const f32* pos);
void mnCmpListSetZ(MnCmpList* l, f32 z);
void mnCmpListRefresh(MnCmpList* l);
MnCmpRow* mnCmpListGetRow(MnCmpList* l, int i);
void mnCmpSetValueOffset(int kind, int side, const f32* rect);
void mnCmpSetBarOffset(int kind, int side, const f32* rect);
void mnCmpClearValueOffsets();
void mnCmpClearBarOffsets();

void mnCmpRowSetup(MnCmpRow* r, int source, int param);
void mnCmpRowRefresh(MnCmpRow* r);
void mnCmpRowSetValue(MnCmpRow* r, int side, s32 value);
void mnCmpRowSetType(MnCmpRow* r, int type);
void mnCmpRowSetLabelId(MnCmpRow* r, u32 msgId);
void mnCmpRowSetLabel(MnCmpRow* r, const char* text);
int mnCmpRowSelect(MnCmpRow* r, int on);
void mnCmpRowSetVisible(MnCmpRow* r, int on);
int mnCmpRowSetSideVisible(MnCmpRow* r, int side, int on);
void mnCmpRowSetArrows(MnCmpRow* r, int mode);
void mnCmpRowShowArrows(MnCmpRow* r, int on);
void mnCmpRowDrawText(MnCmpRow* r, int side, const char* text);
void mnCmpRowSetZ(MnCmpRow* r, f32 z);

// The look a side's value gets (tests, diagnostics): the edge's UI colour (-1 none) and the bar's ratio.
struct MnCmpLook {
    int edgeColour;
    f32 barRatio;
    int shown;
};
MnCmpLook mnCmpRowLook(const MnCmpRow* r, int side);
