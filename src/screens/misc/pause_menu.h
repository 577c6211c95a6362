// The resident half of the in-match pause: its resources, the pads that may
// pause and their handlers, the lost-controller watch, the paused state and
// the menu step of the in-match screen overlay, the match view switched off
// and on around the menu, and small tools the in-match screens share.
#pragma once

#include "console/types.h"

struct MnTask;
struct LayoutInst;
struct Sprite;
struct DbUserSettings;

inline constexpr u32 kPauseLayoutSpecial = 66208, kPauseLayout = 66235;
inline constexpr u32 kPauseMessageSlot = 25;
// Language texture slots: 118, or 120 and 8 in a special match kind.
inline constexpr int kPauseTexSlot = 118, kPauseTexSlotSpecial = 120, kPauseTexSlotSpecial2 = 8;
inline constexpr u32 kPauseIconTexture = 20275;

struct PauseState {
    s8 menuKind;             // -1: resources not loaded
    s8 menuKindCopy;
    u8 setupDone;
    u8 watchArmed;           // a pad was seen lost once; a second frame pauses
    u8 sampleNeeded;
    s32 padSample;           // padEnableDefault's mask at the last sample
    u16 padMask;             // bit b: the pad of bit b may pause
    u8 resumeCountdown;      // at 0 the Now-Loading screen closes
    u8 noRestore;            // closing the menu leaves the match view off
    u8 stepAlways;
    u8 stepOff;
    u8 disconnect;           // the pause came from a lost controller
    u8 namesSwapped;
    u8 endingScene;          // the ending scene keeps the match camera running
    u8 eventKind;            // the match's event-kind byte
    s32 handlers[8];         // pause handler per pad, -1 none
    s32 noPadHandler;
    MnTask* tasks[3];        // the request check, the pad watch, the overlay's
    LayoutInst* layout;
    f32 rects[2][4];         // centred, and at the origin
    u8 colours[8][4];
    // camera settings kept between openings of the camera screen
    s8 cameraType;
    s8 followTarget;
    s8 zoom;
    u8 changed;
    s32 previewFrame;
    void* cameraWork;
    u16 menuCountdown;       // the overlay's menu countdown word
    u8 messagesLoaded;       // the message file was loaded by the pause
    u8 partsMade;            // the menu parts made from texture file n - 1 of the pause's, 0 none
};

// A saved match view: the engine's pause flag, value and user side.
struct PauseSavedView {
    u8 flag;
    s32 value;
    s8 userSide;
};

PauseState* pauseState();
u32 pauseLayoutId();

void PauseLoad();
// The match's event-kind byte: the mode's event class, else its match's own kind.
u8 PauseEventKind();
DbUserSettings* Pausesetup();
void PauseUnload();
void PauseTerm();
int PauseRequest(int pad);
s32 PauseMenuKind();
void PauseScreenSwitch(int open, PauseSavedView* saved);
int PauseReqCheck(void* work);
int PausePadWatch(void* work);
void PauseEndingSet(int on);
// After a demonstration: the set-up of the pause and result screens forgotten.
void pauseFlagsClear();

// Pads and users.
s32 PausePadUser(int pad);
s32 PausePadCount();
u16 PausePadMask();
s32 PauseUserCount();
s32 PausePadSide(int pad);
s32 PauseSidePad(int side);
void PausePadLock();
void PausePadUnlock();
int pausePadBit(int pad);   // the mask bit of a pad
int pauseBitPad(int bit);   // and back

// Wait-then-act tasks.
using PauseEvFn = int (*)(s32 value);
MnTask* PauseEvSet(PauseEvFn wait, PauseEvFn done, s32 value);
void PauseEvCancel(MnTask* task);

// Handler lists: row i of the handler table (button bit, kind) on a pad.
using PauseEvHandler = int (*)(int pad, int bit, int kind, int slotId);
inline constexpr int kPauseHandlerRows = 11;
void PausePadEvSetList(int pad, s32* ids, const PauseEvHandler* callbacks, int count);
void PausePadEvClear(s32* ids, int count, s32 keep);

// Widget tools of the in-match screens, on layer 3. A root's rectangle is
// the centred screen, its group's the screen at the origin, so that a child's
// rectangle is in screen pixels from the top-left corner.
struct TextObj;
struct Widget;
struct SpriteList;
inline constexpr int kPauseFont = 23, kPauseLayer = 3;
Widget* PauseTextNew(Widget* parent, f32 depth, const f32* rect, int layer, u32 msgId);       // null without a text
Widget* PauseTextNewStr(Widget* parent, f32 depth, const f32* rect, int layer, const char* text);
void PauseBarValue(Widget* bar, f32 fraction);   // the thumb along the long side; hidden at 1
Widget* PauseBarNew(Widget* parent, const f32* rect, f32 fraction);
int PauseRootNew(Widget** out);         // out[0] the root, out[1] its group; 0 when not made
int PauseRootNewNoRect(Widget** out);   // the group without the second rectangle
void PauseRootFree(Widget** out);
void PauseSetRect(Widget* widget, f32 y);
// The rectangle of a line across the screen, y from the screen's centre.
void pauseLineRect(f32 y, f32* out);

// Sprite tools.
f32 PauseNameSprite(Sprite* sprite, int player, int kind);       // the width; 0 without the name
f32 PauseNameSpriteTint(Sprite* sprite, int player, int kind);
void PauseFitName(Sprite* sprite);
int PauseIconSprite(Sprite* sprite, int index);   // 0 for an index outside the table
void PauseTexSprite(Sprite* sprite, const f32* rect, u32 textureId);
void PauseSizeSprite(Sprite* sprite, f32 width, f32 height);
void PauseGlyph(Sprite* sprite, int glyph, f32 x, f32 y);
void PauseMoveSprite(Sprite* sprite, f32 x, f32 y);
Sprite* PauseSpriteNew(SpriteList* list, const f32* rect, u32 textureId);
SpriteList* PauseListNew(u32 kind, f32 depth);
f32 PauseBarThumb(f32 length, f32 fraction);      // the scroll bar thumb's length, 0 hidden

// Tests: a fresh record.
void pauseResetForTest();
