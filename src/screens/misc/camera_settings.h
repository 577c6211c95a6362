// The camera settings screen of the pause menu: the camera type, its zoom
// and the user it follows, stored in the user settings (or, in the career,
// in its mode data), with a confirmation when the user cancels a change.
#pragma once

#include "console/types.h"

struct LayoutInst;
struct TextObj;
struct Widget;
struct MnTask;
struct MnMsgWinWork;
struct SpriteList;
struct Sprite;

inline constexpr u32 kCamsMsgJoin = 0xE0018, kCamsMsgZoomOff = 0x6C0038, kCamsMsgNoTarget = 0xE0017,
                     kCamsMsgTargetFmt = 0x6C0004, kCamsMsgAsk = 0x6C0084;

struct CamsWork {
    s32 row;                  // 0 type, 1 follow target
    f32 centre[2];
    f32 scale;
    s32 angle;
    s32 ids[8];               // the screen's pad handlers
    u8 confirmOpen;           // the leave-without-keeping question is up
    u8 refused;               // changes are refused
    u8 redraw;                // the redraw counter
    u8 closing;
    u32 quietFrames;
    MnTask* task;
    Widget* root[2];          // the screen's root and group
    Widget* texts[4];         // type, zoom, follow target, question
    MnMsgWinWork* ask;        // the confirmation window while it shows
    SpriteList* arcList;      // the preview's arc of 8 marks
    Sprite* arc[8];
    u8 previewActive;         // heap 11 is closed for the preview
};

// Opening and closing.
int camsOpen(int pad);
int camsPreviewStep(s32 value);
void camsPreviewSet(int on);
int camsClose(s32 value);
void camsDraw();
CamsWork* camsWork();

// Values and rules.
s32 camsTypeCount();
int camsTypeHasZoom(s32 type);
void camsStep(int dir);
void camsZoom(int dir);
void camsSetType(s32 type);
// The type line's text: first text, the joiner and the second text.
void camsTypeText(s32 type, char* out, u32 size);
// The follow target's line: message 0x6C0004 with the target's number.
void camsTargetText(s32 target, char* out, u32 size);

// Handlers (pad, bit, kind, slot id): 2 removes the handler.
int camsConfirm(int pad, int bit, int kind, int slotId);
int camsCancel(int pad, int bit, int kind, int slotId);
int camsRow(int pad, int bit, int kind, int slotId);
int camsTypePrev(int pad, int bit, int kind, int slotId);
int camsTypeNext(int pad, int bit, int kind, int slotId);
int camsZoomDown(int pad, int bit, int kind, int slotId);
int camsZoomUp(int pad, int bit, int kind, int slotId);
int camsDialogYes();
int camsDialogNo();

// The arc of the preview's sprites: count points between two angles
// (1/32768 of a half turn) at a radius around the centre.
void camsArc(f32 (*out)[2], s32 from, s32 to, int count, f32 radius, const f32* centre);

void camsResetForTest();
