/*
 * Turns pad input into emblem editor commands, one step of the page per frame. While painting,
 * paint reads the buttons, useTool and its helpers make the requests, and the emdFrame call at the
 * end of edoEmblemPageStep follows them in the same frame. The picture goes in through layer 0,
 * filled by makeSource, and save reads it back from layer 1. Cursor, tool and selection live in
 * EdoEmblemPage, but the layout, the cursor mark and the import sample are file-wide pointers, so
 * one page can be open at a time. Every way out of an opened page passes through edoEmblemPageEnd.
 */
#include "overlays/edit/edit_emblem.h"

#include "console/log.h"
#include "football/custom_emblems.h"
#include "football/database.h"
#include "football/settings_tracking.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/pad.h"
#include "screens/misc/emblem_editor.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr u32 kSaveKind = 50;   // a save that writes the database
constexpr int kSaveFrames = 600;  // the save dialog ends well within this
// The editor's shape of each page tool from the line to the ellipse, -1 for the fill.
constexpr int kShapes[EDO_ELLIPSE + 1] = {-1, 4, 3, -1, 0, 1, 2};
// Indexed by the EDO_ values, so a new tool needs its name at the same position here as in the
// enum.
const char* const kToolNames[kEdoToolCount] = {"pen", "line", "filled ellipse", "fill", "box", "filled box",
                                               "ellipse", "selection", "copy", "move", "flip across",
                                               "flip down", "quarter turn", "shift", "clear", "gradient",
                                               "replace", "compaction"};

SpriteList* gSample = nullptr;   // the picture the import captures
SpriteList* gCursor = nullptr;   // a small mark where the cursor points

// The screen's layout with its title, the tool's name and the tool's help line.
struct Screen {
    LayoutInst* inst;
    // Indexed by the layout's text box: 0 the title, 1 the tool's name, 2 its help line. An entry
    // stays null until setText first fills that box.
    LayoutAttach* text[3];
} gScreen{};

// The first text for a box attaches a text object, and later ones change that object's string, so
// stepping through the tools does not pile up attachments. A missing message or layout leaves the
// box as it is.
void setText(int box, u32 msg) {
    const char* s = msgGetText(msg);
    if (!gScreen.inst || !s) return;
    if (!gScreen.text[box]) gScreen.text[box] = lytAttachText(gScreen.inst, u32(box), s);
    else txtSetString(static_cast<TextObj*>(gScreen.text[box]->object), s);
}

// Both message ranges run in tool order: the quarter turn, tool 12, has its name at 0xCF000D and
// its help at 0xCF002C. The names have room for 31 tools before they would run into the help
// lines.
void showTool(u8 tool) {
    setText(1, kEdoToolNameMsg + tool);
    setText(2, kEdoToolHelpMsg + tool);
}

void showScreen(bool on, u8 tool) {
    if (!on) {
        if (gScreen.inst) lytFreeInst(gScreen.inst);
        gScreen = {};
        return;
    }
    // A missing layout or text file costs the page its captions but not the editor: gScreen.inst
    // stays null, and setText then does nothing.
    LayoutRes* res = lytFind(kEdoLayoutFile);
    if (!res || !msgIsLoaded(kEdoTextFile) || !(gScreen.inst = lytNewInst(res))) {
        logf("edit: the screen's layout or texts are missing");
        return;
    }
    lytSetAnim(gScreen.inst, 0);
    lytSetVisible(gScreen.inst, 1);
    setText(0, kEdoTitleMsg);
    showTool(tool);
}

void showCursor(bool on) {
    if (!on) {
        if (gCursor) sprListFree(gCursor);
        gCursor = nullptr;
        return;
    }
    // A mark that already exists is kept, so a second call does not leak a sprite list.
    if (gCursor || !(gCursor = sprListNew())) return;
    sprListSetKind(gCursor, SPR_FLAT);
    sprListSetDepth(gCursor, 90.0f);
    Sprite* s = sprListAdd(gCursor);
    static const u8 kMark[4] = {255, 255, 255, 200};
    // Starts at -2, -2 with a size of 4, which centres the mark on the position pointCursor gives
    // it.
    const f32 rect[4] = {-2, -2, 4, 4};
    sprSetColor(s, kMark);
    sprSetRect(s, rect);
    sprSetVisible(s, 1);
}

// The picture the page starts from: the store's first custom emblem, else the
// disc's sample emblem, else a plain shield made here.
bool makeSource() {
    // 4096 one-byte palette indices and 256 entries of four bytes. Both start at zero, so palette
    // entries that no source fills have alpha 0, which the loop for free entries below relies on.
    std::vector<u8> px(kSide * kSide), pal(1024);
    const u8* from = nullptr;
    for (s32 id = 354; id < 384 && !from; ++id) from = dbCustomEmblemPixels(id);
    TexHandle* disc = txhFind(kEdoDiscEmblemTex);
    if (!from && disc && txhGetWidth(disc) == kSide && txhGetHeight(disc) == kSide) {
        const TexRect r{0, 0, kSide, kSide};
        txmReadPixels(disc->texture, px.data(), &r);
        txmReadClut(disc->texture, pal.data());
    } else if (from) {
        std::memcpy(px.data(), from, px.size());
        // The search above kept the pixel pointer but not the id, so the id is found again by
        // comparing pointers to reach the matching palette.
        for (s32 id = 354; id < 384; ++id)
            if (dbCustomEmblemPixels(id) == from) std::memcpy(pal.data(), dbCustomEmblemPalette(id), 1024);
    } else {
        static const u8 kColours[4][4] = {{0, 0, 0, 0}, {240, 240, 240, 255}, {200, 30, 40, 255}, {30, 60, 160, 255}};
        std::memcpy(pal.data(), kColours, sizeof kColours);
        // A border four pixels wide in entry 1, the left half in entry 2 and the right half in
        // entry 3: x 2 gives 1, and on row 10 x 20 gives 2 and x 40 gives 3.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) px[size_t(y * kSide + x)] = u8(x < 4 || x >= 60 || y < 4 || y >= 60 ? 1 : x < 32 ? 2 : 3);
    }
    // Entries 0 to 3 are passed over, so a transparent entry 0 stays transparent. Entry 100, if
    // its alpha is 0, becomes 100, 155, 50, 255.
    for (int i = 4; i < 256; ++i)   // free entries get colours of their own to paint with
        if (pal[4 * i + 3] == 0) pal[4 * i] = u8(i), pal[4 * i + 1] = u8(255 - i), pal[4 * i + 2] = u8(i / 2), pal[4 * i + 3] = 255;
    // The ids are fixed, so a texture left under one of them is released before its replacement is
    // created.
    txhReleaseById(kEdoSourceTex);
    TexImage* src = txmCreate(nullptr, kEdoSourceTex, kTexKindT8, kSide, kSide);
    std::vector<u8> swatchPx(16 * 16);
    // One pixel per palette entry, so the swatch shows the whole palette: entry 37 sits at x 5, y
    // 2. A disc swatch of the same size replaces this order.
    for (int i = 0; i < 256; ++i) swatchPx[size_t(i)] = u8(i);
    txhReleaseById(kEdoSwatchTex);
    TexImage* sw = txmCreate(nullptr, kEdoSwatchTex, kTexKindT8, 16, 16);
    if (TexHandle* d = txhFind(kEdoDiscSwatchTex); d && sw && txhGetWidth(d) == 16 && txhGetHeight(d) == 16) {
        const TexRect r{0, 0, 16, 16};
        txmReadPixels(d->texture, swatchPx.data(), &r);
    }
    // The two textures are needed together, so when one could not be created the other is freed
    // before giving up.
    if (!src || !sw) {
        logf("edit: no memory for the emblem page's textures");
        if (src) memFree(src);
        if (sw) memFree(sw);
        return false;
    }
    txmSetPixels(src, px.data());
    txmWriteClut(src, pal.data());
    txmSetPixels(sw, swatchPx.data());
    txmWriteClut(sw, pal.data());
    if (!txhAcquire(src)) memFree(src);
    if (!txhAcquire(sw)) memFree(sw);
    return true;
}

// The page's cursor is a picture pixel, while the editor and the mark want a screen position. The
// conversion depends on the view, so this has to be called again after a zoom change as well as
// after a move.
void pointCursor(EdoEmblemPage* p) {
    EmdPoint s{};
    emdPixelToScreen({p->px, p->py}, &s);
    emdCursorSet(s);
    if (Sprite* mark = gCursor ? static_cast<Sprite*>(sprListGetAt(gCursor, 0)) : nullptr) {
        const f32 pos[4] = {f32(s.x), f32(s.y), 0, 0};
        sprSetPos(mark, pos);
    }
}

// Textures, views and the palette range are set before emdOpen, the zoom, pen and grid after
// emdStart. The cursor comes last because its screen position needs the zoom. On failure nothing
// is undone here: the caller runs edoEmblemPageEnd, which releases the textures.
bool openEditor(EdoEmblemPage* p) {
    if (!makeSource()) return false;
    emdReset();
    emdLayerSetTexture(0, kEdoSourceTex);
    emdLayerSetTexture(2, kEdoSwatchTex);
    emdImageSizeSet({kSide, kSide});
    const EmdRect canvasArea{-80, -128, 310, 256}, actual{-230, 40, 64, 64}, swatch{-222, -40, 16, 16};
    emdViewRectSet(0, &canvasArea);
    emdViewRectSet(1, &actual);
    emdViewRectSet(2, &swatch);
    emdDepthSet(100.0f);
    EmdRange all{0, 255};
    emdPalRangeSet(&all);
    if (!emdOpen()) return false;
    emdStart();
    emdZoomSet(p->zoom);
    const u8 guide[4] = {255, 255, 0, 128};
    emdGuideSetColor(guide);
    emdGridSetMode(p->grid);
    for (int s : {EMD_SLOT_UNDO, EMD_SLOT_CLEAR, EMD_SLOT_SHIFT, EMD_SLOT_PAL, EMD_SLOT_SHAPE, EMD_SLOT_COPY,
                  EMD_SLOT_FILL, EMD_SLOT_ROT})
        emdCmdSetMode(s, 1);
    emdCmdSetMode(EMD_SLOT_PEN, 1);
    emdPenColorSet(p->pen);
    emdCaptureReset();
    showCursor(true);
    pointCursor(p);
    return true;
}

// The sample emblem drawn over the capture's backdrop, with a margin around it.
void showSample(bool on) {
    if (!on) {
        if (gSample) sprListFree(gSample);
        gSample = nullptr;
        return;
    }
    gSample = sprListNew();
    if (!gSample) return;
    sprListSetKind(gSample, SPR_TEXTURED);
    sprListSetDepth(gSample, 50.0f);
    Sprite* s = sprListAdd(gSample);
    // Sprite positions count from the middle of a 480 x 272 screen, the capture rectangle from its
    // top-left corner, hence the subtraction. With the margin of 8 the sample starts at -224,
    // -120, and its 48 pixels plus 8 on either side fill the 64 captured.
    const f32 pos[4] = {f32(kEdoCaptureRect[0]) - 240.0f + 8, f32(kEdoCaptureRect[1]) - 136.0f + 8, 0, 0};
    const f32 rect[4] = {0, 0, 48, 48};
    const s16 uv[4] = {0, 0, kSide, kSide};
    static const u8 kWhite[4] = {255, 255, 255, 255};
    TexHandle* sample = txhFind(kEdoDiscEmblemTex);
    // Without the disc's sample the page's own starting picture is imported instead.
    sprSetTexture(s, sample ? sample : txhFind(kEdoSourceTex));
    sprSetUvRect(s, uv);
    sprSetColor(s, kWhite);
    sprSetPos(s, pos);
    sprSetRect(s, rect);
    sprSetVisible(s, 1);
    emdBackdropSetLayer(sprListGetLayer(gSample), 60.0f);
}

void save(EdoEmblemPage* p) {
    const u8* px = emdLayerPixels(1);
    const u8* pal = emdLayerPalette(1);
    // An emblem already stored by this page keeps its id; otherwise a free one is taken. When none
    // is free or the store fails, savedId stays unchanged, and step 3 reads kCustomEmblemNoId
    // there as nothing to write to the card.
    const s32 id = p->savedId != kCustomEmblemNoId ? p->savedId : dbCustomEmblemFreeId(0);
    if (!px || !pal || id == kCustomEmblemNoId || !dbCustomEmblemStore(pal, px, id, 0)) {
        logf("edit: the emblem could not be stored");
        return;
    }
    p->savedId = id;
    logf("edit: emblem stored as %d", int(id));
}

// Points the editor's cursor at a pixel without moving the page's cursor.
void cursorAt(s16 x, s16 y) {
    EmdPoint sc{};
    emdPixelToScreen({x, y}, &sc);
    emdCursorSet(sc);
}

// Takes the selection (the whole picture when none is made) into the copy or
// the turn: the editor reads its corners from the cursor.
bool grabSelection(EdoEmblemPage* p, bool turn) {
    const s16 all[4] = {0, 0, kSide - 1, kSide - 1};
    // A selection with just its first corner set counts as none, so the whole picture, 0,0 to
    // 63,63, is taken.
    const s16* c = p->selStep == 2 ? p->sel : all;
    emdUndoRequest(1);
    cursorAt(c[0], c[1]);
    turn ? emdRotBegin() : emdCopyBegin();
    cursorAt(c[2], c[3]);
    const s32 r = turn ? emdRotGrab() : emdCopyGrab();
    // The editor's cursor was moved to the two corners for the grab, so it is put back on the
    // page's pixel whether or not the grab worked.
    pointCursor(p);
    if (r != 1) logf("edit: the selection could not be taken");
    return r == 1;
}

void setSelection(EdoEmblemPage* p, s16 x0, s16 y0, s16 x1, s16 y1) {
    EmdPoint a{x0, y0}, b{x1, y1};
    emdViewClamp(&a, &b);   // also bounds the painting to it
    EmdPoint lo{}, hi{};
    // The corners kept are the ones the editor reports after clamping, not the ones passed in, so
    // the page and the editor's painting bounds agree.
    emdClipGet(&lo, &hi);
    p->sel[0] = lo.x, p->sel[1] = lo.y, p->sel[2] = hi.x, p->sel[3] = hi.y;
    p->selStep = 2;
    logf("edit: selection %d,%d-%d,%d", p->sel[0], p->sel[1], p->sel[2], p->sel[3]);
}

// Ends what the last frame placed: a copy or move where the cursor is, a flip
// or a turn where the editor put it.
void endHeld(EdoEmblemPage* p) {
    const u8 held = p->held;
    p->held = 0;
    if (held == 1 || held == 2) {
        // The size is taken before setSelection overwrites the corners. A selection 10,10-20,15
        // placed with the cursor at 30,40 becomes 30,40-40,45, so it follows the copy and can be
        // grabbed again there.
        const s16 w = s16(p->sel[2] - p->sel[0]), h = s16(p->sel[3] - p->sel[1]);
        const bool whole = p->selStep != 2;
        emdCopyEnd();
        if (held == 1 && !whole) setSelection(p, p->px, p->py, s16(p->px + w), s16(p->py + h));
    } else if (held == 3) {
        s16 r[4];
        // The turned rectangle is read while the turn is still held, then becomes the new
        // selection, as a quarter turn swaps width and height.
        emdRotRect(r);
        emdRotEnd();
        if (p->selStep == 2) setSelection(p, r[0], r[1], r[2], r[3]);
    }
}

void selectCorner(EdoEmblemPage* p) {
    // With no selection or a finished one, a press starts afresh: the old painting bounds are
    // lifted and the cursor becomes the first corner.
    if (p->selStep != 1) {
        emdClipReset();
        p->sel[0] = p->px, p->sel[1] = p->py;
        p->selStep = 1;
        return;
    }
    if (p->px == p->sel[0] && p->py == p->sel[1]) {   // the same corner twice: no selection
        emdClipReset();
        p->selStep = 0;
        logf("edit: selection dropped");
        return;
    }
    setSelection(p, p->sel[0], p->sel[1], p->px, p->py);
}

void useTool(EdoEmblemPage* p) {
    const u8 t = p->tool;
    if (t == EDO_FILL) {
        emdUndoRequest(1);
        emdFillStart();
    } else if (t == EDO_PEN) {
        // The press only asks for the undo point; the drawing comes from emdPenSetDown in paint
        // while the button is held, so a whole stroke is undone in one go.
        emdUndoRequest(1);
    } else if (t <= EDO_ELLIPSE) {
        // Shapes take two presses: the first anchors the shape at the cursor, the second asks for
        // an undo point and finishes it. The fill and the pen are handled above, so kShapes never
        // supplies its -1 here.
        if (emdCmdGet(EMD_SLOT_SHAPE) == 0) {
            emdShapeBegin(kShapes[t]);
            emdShapeAnchor();
        } else {
            emdUndoRequest(1);
            emdShapeFinish();
        }
    } else if (t == EDO_SELECT) {
        selectCorner(p);
    } else if (t == EDO_COPY || t == EDO_MOVE) {
        // The second press places the copy that the first one picked up.
        if (p->held == 1) return endHeld(p);
        emdCopySetMode(t == EDO_COPY ? 0 : 1);
        if (grabSelection(p, false)) p->held = 1;
    } else if (t == EDO_FLIP_ACROSS || t == EDO_FLIP_DOWN) {
        emdCopySetMode(2);
        if (!grabSelection(p, false)) return;
        emdCopyFlip(t == EDO_FLIP_ACROSS ? 2 : 1);
        // Flips and turns need no placing by the player: held 2 or 3 makes paint end them at the
        // start of the next frame, after the editor has run one frame with them.
        p->held = 2;
    } else if (t == EDO_TURN) {
        if (!grabSelection(p, true)) return;
        emdRotSet(3);   // a quarter turn clockwise
        p->held = 3;
    } else if (t == EDO_SHIFT) {
        emdUndoRequest(1);
    } else if (t == EDO_CLEAR) {
        emdUndoRequest(1);
        emdCmdSet(EMD_SLOT_CLEAR, 1);
    } else if (t == EDO_GRADIENT) {
        // From the pen colour when first pressed to the pen colour when pressed again.
        if (!p->picked) {
            emdPalGradientRequest();
            emdPalPickFirst(p->pen);
            p->picked = 1;
        } else {
            emdUndoRequest(1);
            emdPalPickSecond(p->pen);
            p->picked = 0;
        }
    } else if (t == EDO_REPLACE) {
        // The colour under the cursor becomes the pen colour all over the picture.
        const u8 from = emdCursorIndex();
        // Replacing a colour with itself would change nothing, so it returns before using up an
        // undo point.
        if (from == p->pen) return;
        emdPalReset();   // the last replace's picks stay set until a reset
        emdPalPickFirst(from);
        emdPalPickSecond(p->pen);
        emdUndoRequest(1);
        emdCmdSet(EMD_SLOT_PAL, 5);
    } else if (t == EDO_COMPACT) {
        emdUndoRequest(1);
        emdPalCompactRequest();
    }
}

void paint(EdoEmblemPage* p) {
    // Ended before any button is read, so that this frame's tools work on the finished picture. A
    // copy or move, held 1, stays with the cursor until it is placed.
    if (p->held >= 2) endHeld(p);
    const u32 rep = padGetRepeat(0), press = padGetPressed(0), held = padGetHeld(0);
    if (p->tool == EDO_SHIFT && held & PAD_CROSS) {
        // The direction buttons move the picture round instead of the cursor.
        const s32 bits = (rep & PAD_UP ? 1 : 0) | (rep & PAD_DOWN ? 2 : 0) | (rep & PAD_LEFT ? 16 : 0) |
                         (rep & PAD_RIGHT ? 32 : 0);
        // Directions combine in one command: up and right together give 1 + 32 = 33.
        if (bits) emdCmdSet(EMD_SLOT_SHIFT, bits);
    } else {
        const s16 before[2] = {p->px, p->py};
        if (rep & PAD_LEFT && p->px > 0) p->px--;
        if (rep & PAD_RIGHT && p->px < kSide - 1) p->px++;
        if (rep & PAD_UP && p->py > 0) p->py--;
        if (rep & PAD_DOWN && p->py < kSide - 1) p->py++;
        if (p->px != before[0] || p->py != before[1]) pointCursor(p);
    }
    if (press & PAD_SQUARE) {
        // A pending copy is placed and a half-made gradient withdrawn before the tool changes,
        // because the next tool knows nothing of either.
        if (p->held) endHeld(p);
        if (p->picked) emdPalPickBack(), emdPalPickBack(), p->picked = 0;
        p->tool = u8((p->tool + 1) % kEdoToolCount);
        logf("edit: tool %u (%s)", p->tool, kToolNames[p->tool]);
        showTool(p->tool);
    }
    if (press & PAD_SELECT) emdPenColorSet(p->pen = u8((p->pen + 1) % 16));
    if (press & PAD_TRIANGLE) emdGridSetMode(p->grid = u8((p->grid + 1) % 5));
    // The same pixel lies elsewhere on the screen at another zoom, so the cursor is pointed again.
    if (press & PAD_R1) emdZoomSet(p->zoom = u8((p->zoom + 1) % 4)), pointCursor(p);
    if (press & PAD_L1) {   // undo, and again to redo
        if (p->held) endHeld(p);
        emdUndoRequest(3);
    }
    if (press & PAD_CROSS) useTool(p);
    // Set on every painting frame and after the tool change above, so the pen lifts as soon as the
    // button is let go or another tool is chosen.
    emdPenSetDown(p->tool == EDO_PEN && (held & PAD_CROSS) ? 1 : 0);
    if (press & PAD_CIRCLE) {
        if (p->held) endHeld(p);
        emdCaptureSetRect(kEdoCaptureRect);
        emdCaptureSetSize({kSide, kSide});
        emdCaptureSetTexId(kEdoCaptureTex);
        emdCaptureClear();
        showSample(true);
        p->step = 2;
    }
    if (press & PAD_START) {
        // A copy still on the cursor becomes part of the picture. Storing waits for the next call,
        // so the emdFrame of this one still runs before save reads the pixels.
        if (p->held) endHeld(p);
        p->step = 3;
    }
}

}  // namespace

// Loading, storing and saving return before emdFrame; painting and capturing break out of the
// switch to reach it. After edoEmblemPageEnd the step is 4, which falls to the default and keeps
// returning 1.
int edoEmblemPageStep(EdoEmblemPage* p) {
    if (!p) return 1;
    switch (p->step) {
    case 0:
        // Each file is requested only when it is not already there, and step 5 then waits until
        // the file loader has nothing outstanding.
        if (!txhFileFind(kEdoTextureFile)) txhFileLoadHeaps(kEdoTextureFile, nullptr);
        if (!lytFind(kEdoLayoutFile)) lytLoadCur(kEdoLayoutFile);
        if (!msgIsLoaded(kEdoTextFile)) msgLoadCur(kEdoTextFile);
        p->step = 5;
        return 0;
    case 5:
        if (!fileAllDone()) return 0;
        p->savedId = kCustomEmblemNoId;
        p->selStep = p->held = p->picked = p->tool = 0;
        p->pen = 1;
        p->zoom = 1;
        if (!openEditor(p)) {
            logf("edit: the emblem page cannot open");
            edoEmblemPageEnd(p);
            return 1;
        }
        showScreen(true, p->tool);
        logf("edit: emblem page open");
        p->step = 1;
        break;
    case 1: paint(p); break;
    case 2: {
        const int r = emdCaptureStep();
        if (r == 0) break;
        emdBackdropShow(0);
        showSample(false);
        if (r == 1 && emdLayerLoadSource(kEdoCaptureTex)) {
            emdUndoRequest(1);
            logf("edit: emblem imported");
        } else {
            logf("edit: the import failed");
        }
        p->step = 1;
        break;
    }
    case 3:
        save(p);
        // Without a stored emblem the save dialog is not even requested, and the page closes at
        // once.
        if (p->savedId == kCustomEmblemNoId || !sctRequestSaveDialog(kSaveKind, 0)) {
            edoEmblemPageEnd(p);
            return 1;
        }
        p->saveFrames = 0;
        p->step = 6;
        return 0;
    case 6:   // the save job writes the card; the editor stays as it is meanwhile
        // The counter rises only while the dialog is still running. At 600 the wait ends and the
        // message reports a failure whatever the dialog's result, since success also needs a count
        // below 600.
        if (sctStepSaveDialog() == 0 && ++p->saveFrames < kSaveFrames) return 0;
        logf(sctGetSaveDialogResult() == 0 && p->saveFrames < kSaveFrames ? "edit: card written"
                                                                           : "edit: the card could not be written");
        edoEmblemPageEnd(p);
        return 1;
    default: return 1;
    }
    emdFrame();
    return 0;
}

// Also runs after a failed opening, when some parts were never made, so the show functions check
// their pointers before freeing. The layout instance goes before its file is unloaded, and the
// editor closes before the textures behind its layers are released.
void edoEmblemPageEnd(EdoEmblemPage* p) {
    showScreen(false, 0);
    lytUnload(kEdoLayoutFile);
    msgUnload(kEdoTextFile);
    showSample(false);
    showCursor(false);
    emdCaptureTerm();
    emdClose();
    txhReleaseById(kEdoSourceTex);
    txhReleaseById(kEdoSwatchTex);
    txhReleaseById(kEdoCaptureTex);
    txhFileUnload(kEdoTextureFile);
    if (p) p->step = 4;
    logf("edit: emblem page closed");
}
