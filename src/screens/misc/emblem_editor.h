// Emblem editor: the picture being painted (an 8-bit indexed canvas with its
// palette), its command slots run once a frame, the tools, the transforms,
// the palette work, the screen capture and the zoomed display. The edit
// overlay drives it.
#pragma once

#include "console/types.h"

struct TexHandle;

struct EmdPoint {
    s16 x, y;
};
struct EmdSize {
    s16 w, h;
};
struct EmdRect {
    f32 x, y, w, h;
};
struct EmdRange {
    u8 low, high;
};

enum : int { kEmdLayers = 5, kEmdSlots = 11 };
enum : int { EMD_SLOT_UNDO = 0, EMD_SLOT_CLEAR = 1, EMD_SLOT_SHIFT = 2, EMD_SLOT_PAL = 3, EMD_SLOT_CURSOR = 4,
             EMD_SLOT_SHAPE = 5, EMD_SLOT_PEN = 6, EMD_SLOT_COPY = 7, EMD_SLOT_FILL = 8, EMD_SLOT_ROT = 9,
             EMD_SLOT_UPLOAD = 10 };

using EmdHandler = void (*)();

struct EmdLayer {
    u32 texId;
    TexHandle* handle;
    u8* pixels;
    u8* palette;
    u16 width, height;
    u8 dirty;
    u8 external;
};

struct EmdCmdSlot {
    EmdHandler handler;
    s32 state;
    u8 mode;
    u8 requested;
};

// ---- lifecycle
void emdReset();
int emdOpen();   // 1 when the layers are open
void emdStart();
void emdFrame();
void emdClose();
int emdIsOpen();
int emdIsRunning();

// ---- command slots
s32 emdCmdGet(int slot);
int emdCmdSet(int slot, s32 value);
int emdCmdClear(int slot);
int emdCmdDec(int slot);
void emdCmdSetFunc(int slot, EmdHandler handler);
void emdCmdSetMode(int slot, int mode);
void emdCmdRunAll();
void emdCmdTableClear();
void emdCmdTableClearB();
const EmdCmdSlot* emdCmdSlot(int slot);

// ---- layers
void emdLayersReset();
void emdLayerSetTexture(int layer, u32 id);
int emdLayersOpen();
void emdLayersClose();
int emdLayerLoadSource(u32 id);   // 1 when the canvas took the picture
void emdLayerMarkDirty(int layer);
u8* emdLayerPixels(int layer);
u8* emdLayerPalette(int layer);
void emdLayerSize(int layer, EmdSize* out);
u32 emdLayerPixelCount(int layer);
u32 emdLayerPaletteBytes(int layer);
TexHandle* emdLayerHandle(int layer);
const EmdLayer* emdLayer(int layer);
// Outside the layer's picture a read gives 0 and a write is dropped.
u8 emdPixelGet(int layer, EmdPoint p);
void emdPixelSet(int layer, EmdPoint p, u8 index);
void emdTexUpload();

// ---- view and coordinates
void emdViewRectGet(int n, EmdRect* out);
void emdViewRectSet(int n, const EmdRect* rect);
void emdViewInit();
void emdViewClear();
void emdViewReset();
s32 emdZoomGet();
void emdZoomSet(s32 level);
void emdImageSizeGet(EmdSize* out);
void emdImageSizeSet(EmdSize size);
f32 emdDepthGet();
void emdDepthSet(f32 depth);
void emdScrollSet(f32 x, f32 y);
void emdCursorToPixel(EmdPoint screen, EmdPoint* pixel);
void emdPixelToScreen(EmdPoint pixel, EmdPoint* screen);
void emdClipGet(EmdPoint* low, EmdPoint* high);
void emdClipGetChecked(EmdPoint* low, EmdPoint* high);
void emdViewClamp(EmdPoint* a, EmdPoint* b);
void emdViewClampChecked(EmdPoint* a, EmdPoint* b);
void emdClipFromScreen(const EmdPoint* a, const EmdPoint* b);
void emdClipFromScreenChecked(const EmdPoint* a, const EmdPoint* b);
void emdClipReset();
void emdClipResetB();
int emdInClip(EmdPoint p);
int emdCursorInClip();
int emdInImage(EmdPoint p);
int emdCursorInImage();

// ---- cursor (slot 4)
void emdCursorSet(EmdPoint screen);
void emdCursorPixel(EmdPoint* out);
void emdCursorScreen(EmdPoint* out);
u8 emdCursorIndex();
void emdCursorReset();
void emdCursorTerm();
void emdCursorSlot();

// ---- colours
u8 emdPenColorGet();
void emdPenColorSet(u8 index);
u8 emdBgColorGet();
void emdBgColorSet(u8 index);
void emdPalRangeGet(EmdRange* out);
u16 emdPalRangeCount();
void emdPalRangeSet(EmdRange* range);   // swaps the caller's bytes when high < low

// ---- pen (slot 6)
s32 emdPenSetSize(int size);
s32 emdPenDec();
void emdPenSetDown(int on);
void emdPenInit();
void emdPenReset();
void emdPenTerm();
void emdPenSlot();

// ---- shapes (slot 5): 0 box, 1 filled box, 2 ellipse, 3 filled ellipse, 4-6 lines 1, 3, 5 wide
s32 emdShapeBegin(int tool);
s32 emdShapeAnchor();
s32 emdShapeFinish();
s32 emdShapeBack();
void emdShapeInit();
void emdShapeReset();
void emdShapeTerm();
void emdShapeSlot();
void emdShapePreview();
void emdShapeApply();
// The shape routines, marking from the anchor to the current pixel.
void emdShapeSetPoints(EmdPoint anchor, EmdPoint current);
void emdRectDraw();
void emdBoxFill();
void emdEllipseSetup();
void emdEllipsePlot();
void emdEllipseFill();
void emdLineDraw();

// ---- clear (slot 1)
void emdClearInit();
void emdClearReset();
void emdClearTerm();
void emdClearSlot();

// ---- fill (slot 8)
int emdFillStart();
int emdFillInit();
int emdFillReset();
void emdFillTerm();
void emdFillSlot();
int emdFillTry(EmdPoint p);
int emdFillGrow();      // visits every pixel filled so far
int emdFillGrowNew();   // visits only the pixels the last pass filled: the same result
void emdFillSetPlain(int on);   // the slot then grows with the plain passes

// ---- shift (slot 2), copy (slot 7), rotate (slot 9), undo (slot 0)
int emdShiftInit();
void emdShiftReset();
void emdShiftTerm();
void emdCanvasShift();
void emdCopySetMode(int mode);
s32 emdCopyBegin();
s32 emdCopyGrab();
void emdCopyFlip(int bits);
s32 emdCopyEnd();
void emdCopyInit();
void emdCopyReset();
void emdCopyTerm();
void emdCopyNop();
void emdCopySlot();
void emdCopyCutSource();
void emdCopyPlaceAtCursor();
void emdCopyPlaceFlipped();
void emdRotSet(int turn);
s32 emdRotBegin();
s32 emdRotGrab();
s32 emdRotEnd();
void emdRotRect(s16* out);   // x0, y0, x1, y1
void emdRotInit();
void emdRotReset();
void emdRotTerm();
void emdRotSlot();
void emdRotBox();
void emdUndoRequest(int op);   // 1 save, 2 restore, 3 swap, 4 clear
int emdUndoOpen();
void emdUndoReset();
void emdUndoClose();
void emdUndoSlot();

// ---- palette (slot 3)
void emdPalReadRange(int index, int n, u8* out);
void emdPalReadEntry(int index, u8* out);
void emdPenColorRgba(u8* out);
void emdPalWriteRange(int index, int n, const u8* rgba);
void emdPalWriteEntry(int index, const u8* rgba);
void emdPalPickFirst(int i);
void emdPalPickSecond(int i);
void emdPalPickBack();
int emdPalGradientRequest();
int emdPalCompactRequest();
u16 emdPalUsedCount();
void emdPalInit();
void emdPalReset();
void emdPalTerm();
void emdPalSlot();
void emdPalCompact();
int emdRgbaCompare(const u8* a, const u8* b);

// ---- capture
void emdCaptureReset();
void emdCaptureTerm();
void emdCaptureClear();
void emdCaptureSetTexId(u32 id);
void emdCaptureSetRect(const s16* rect);   // x, y, w, h from the screen's top-left
void emdCaptureSetSize(EmdSize size);
void emdCaptureRangeSet(EmdRange range);
void emdCaptureRangeGet(EmdRange* out);
void emdBackdropSetLayer(int layer, f32 depth);
void emdBackdropShow(int on);
void emdBackdropSetColor(const u8* rgba);
void emdBackdropPlace();
void emdBackdropCreate();
void emdBackdropFree();
void emdCaptureRequest(int flag);
int emdCaptureRequested();
int emdCaptureStep();   // 1 once the texture is made
s32 emdCaptureStepNumber();
void emdCaptureFrame();
// The two halves of the step machine, for tests: alpha recovery of a grey and
// a black capture into out, and the box-filter shrink.
void emdCaptureAlpha(const u8* grey, const u8* black, u8* out, u32 pixels);
// The task pass's end: the capture's frame hook while a capture is asked for.
void emdSelMaskUpdate();

// ---- display
void emdViewResetLook();
void emdViewBuildIfOpen();
void emdViewBuild();
void emdViewShow();
void emdViewShowSprite(int n, int on);
void emdViewSetScale(int n, f32 s);
void emdViewSetCentre(int n, const f32* xy);
void emdGridShow();
void emdGridLayout();
void emdGuideLayout();
void emdViewFree();
void emdGridSetMode(int mode);
int emdGridMode();
int emdGridSpacing(int mode);
void emdGuideSetColor(const u8* rgba);
int emdGridLineVisible(int vertical, int i);
int emdGridLineCount(int vertical);
const struct Sprite* emdViewSprite(int n);
