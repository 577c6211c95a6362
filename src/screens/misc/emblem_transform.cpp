// Shift, copy / move / flip and quarter turns of a selection, and the one-step undo.
#include "console/log.h"
#include "screens/misc/emblem_editor.h"
#include "screens/misc/emblem_editor_state.h"

#include <cstring>

namespace {

// Rearranges canvas pixels: a wrapping shift by one pixel, a selection that is copied, moved,
// flipped or turned, and a one-step undo. A selection begins at one corner and is grabbed at the
// other, which stores the canvas and the selected pixels in one buffer. Each placement then starts
// from that stored canvas, so results do not pile up, and the end function frees the buffer but
// keeps what is on the canvas. The slot functions do the drawing once Reset has hooked them up.
struct Shift {
    u8* copy;
} gShift{};

// The selection shared by copy and rotate: a backup of the canvas and the
// selection's own pixels in one buffer.
struct Selection {
    EmdPoint start, end;
    s16 x0, y0, x1, y1;
    s16 w, h;
    u8* buffer;   // backup (image bytes), then the selection rows
};

struct Copy {
    Selection sel;
    u8 mode;
    // Bit 1 mirrors the rows, bit 2 the columns.
    u8 flip;
} gCopy{};

struct Rot {
    Selection sel;
    s16 box[4];      // the turned box
    s16 result[4];   // where the selection lies now
    // 0 as it was, 1 half turn, 2 and 3 quarter turns either way.
    s8 turn;
    // The turn last drawn; 4 matches none, so the next slot run has to draw.
    u8 applied;
} gRot{};

struct Undo {
    u8* pixels[2];
    u8* palette[2];
} gUndo{};

u8* selPixels(Selection& s) { return s.buffer + emdImageBytes(); }

void freeBuffer(Selection& s) {
    void* p = s.buffer;
    emdFree(p);
    s.buffer = nullptr;
}

// Steps 1 and 2 of taking a selection; false when the buffer cannot be had.
bool grab(Selection& s) {
    emdCursorScreen(&s.end);
    emdClipFromScreenChecked(&s.start, &s.end);
    EmdPoint lo{}, hi{};
    emdClipGetChecked(&lo, &hi);
    s.x0 = lo.x, s.y0 = lo.y, s.x1 = hi.x, s.y1 = hi.y;
    s.w = s16(s.x1 - s.x0 + 1), s.h = s16(s.y1 - s.y0 + 1);
    freeBuffer(s);
    const u8* c = emdCanvas();
    if (!c) return false;
    // Half is for the backup, half for the selection: at 64 by 64 pixels the backup takes bytes 0
    // to 4095 and the selection starts at 4096.
    s.buffer = static_cast<u8*>(emdCalloc(2 * emdImageBytes(), "the selection"));
    if (!s.buffer) return false;
    std::memcpy(s.buffer, c, emdImageBytes());
    const int w = emdImageW();
    for (int r = 0; r < s.h; ++r) std::memcpy(selPixels(s) + r * s.w, c + (s.y0 + r) * w + s.x0, size_t(s.w));
    return true;
}

// Clears the source in the backup, not on the canvas; the next restore then shows it empty. The
// selection's own pixels must already be stored, so this has to come after grab.
void clearSelectionInBackup(Selection& s) {
    const u8 bg = emdBgColorGet();
    const int w = emdImageW();
    for (int r = 0; r < s.h; ++r) std::memset(s.buffer + (s.y0 + r) * w + s.x0, bg, size_t(s.w));
}

void restoreBackup(Selection& s) { std::memcpy(emdCanvas(), s.buffer, emdImageBytes()); }

// Pixels outside the image are dropped, so a placement over the right edge is cut off instead of
// continuing on the next row.
void put(int x, int y, u8 v) {
    if (x >= 0 && y >= 0 && x < emdImageW() && y < emdImageH()) emdCanvas()[y * emdImageW() + x] = v;
}

// Both ends start at the cursor; grab later moves end. Phases 0 and 1 both lead to 2, and another
// phase is returned with nothing changed.
s32 begin(int slot, Selection& s) {
    const s32 ph = emdCmdGet(slot);
    if (ph != 0 && ph != 1) return ph;
    emdCursorScreen(&s.start);
    s.end = s.start;
    emdCmdSet(slot, 2);
    return 1;
}

void swatchFromPair(const u8* palette) {
    u8* sw = emdLayerPalette(2);
    if (!sw || !palette || !emdPalRangeCount()) return;
    EmdRange r{};
    emdPalRangeGet(&r);
    // Layer 2 gets only the entries of the current range; its others stay.
    std::memcpy(sw + 4 * r.low, palette + 4 * r.low, 4u * emdPalRangeCount());
}

}  // namespace

// ---- shift

int emdShiftInit() {
    if (!emdIsOpen()) return 0;
    void* p = gShift.copy;
    emdFree(p);
    gShift.copy = static_cast<u8*>(emdCalloc(emdImageBytes(), "the shift copy"));
    return gShift.copy ? 1 : 0;
}
void emdShiftReset() {
    emdCmdClear(EMD_SLOT_SHIFT);
    emdCmdSetFunc(EMD_SLOT_SHIFT, emdCanvasShift);
}
void emdShiftTerm() {
    void* p = gShift.copy;
    emdFree(p);
    gShift.copy = nullptr;
    emdCmdClear(EMD_SLOT_SHIFT);
    emdCmdSetFunc(EMD_SLOT_SHIFT, nullptr);
}

void emdCanvasShift() {
    const s32 bits = emdCmdGet(EMD_SLOT_SHIFT);
    if (!bits) return;
    u8* c = emdCanvas();
    if (c && gShift.copy) {
        // Bits 1 and 2 move by a row, 16 and 32 by a column; if both of a pair are set, the first
        // wins.
        const int dy = bits & 1 ? -1 : bits & 2 ? 1 : 0;
        const int dx = bits & 16 ? -1 : bits & 32 ? 1 : 0;
        const int w = emdImageW(), h = emdImageH();
        // The canvas is overwritten in place, so reads come from the copy. Adding w before the
        // modulo keeps a step left from going negative: column 0 of 8 goes to (0 - 1 + 8) % 8 = 7.
        std::memcpy(gShift.copy, c, emdImageBytes());
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) c[((i + dy + h) % h) * w + (j + dx + w) % w] = gShift.copy[i * w + j];
        emdLayerMarkDirty(1);
    }
    emdCmdClear(EMD_SLOT_SHIFT);
}

// ---- copy, move, flip

void emdCopySetMode(int mode) { gCopy.mode = u8(mode < 0 || mode > 2 ? 0 : mode); }
s32 emdCopyBegin() { return begin(EMD_SLOT_COPY, gCopy.sel); }

s32 emdCopyGrab() {
    const s32 ph = emdCmdGet(EMD_SLOT_COPY);
    if (ph != 2) return ph;
    // A failed grab leaves the phase at 2, so it can be tried again.
    if (!grab(gCopy.sel)) return ph;
    if (gCopy.mode == 1) emdCopyCutSource();
    emdCmdSet(EMD_SLOT_COPY, 3);
    return 1;
}

void emdCopyCutSource() {
    clearSelectionInBackup(gCopy.sel);
    emdLayerMarkDirty(1);
}

void emdCopyFlip(int bits) {
    if (gCopy.mode == 2 && emdCmdGet(EMD_SLOT_COPY) == 3) gCopy.flip ^= u8(bits);
}

s32 emdCopyEnd() {
    const s32 ph = emdCmdGet(EMD_SLOT_COPY);
    if (ph != 3) return ph;
    freeBuffer(gCopy.sel);
    gCopy.flip = 0;
    gCopy.sel.start = gCopy.sel.end = {};
    emdCmdSet(EMD_SLOT_COPY, 0);
    return 1;
}

void emdCopyInit() {}
void emdCopyNop() {}
void emdCopyReset() {
    emdCmdClear(EMD_SLOT_COPY);
    emdCmdSetFunc(EMD_SLOT_COPY, emdCopySlot);
}
void emdCopyTerm() {
    freeBuffer(gCopy.sel);
    gCopy = {};
    emdCmdClear(EMD_SLOT_COPY);
    emdCmdSetFunc(EMD_SLOT_COPY, nullptr);
}

void emdCopySlot() {
    if (!gCopy.sel.buffer || !emdCanvas()) return;
    if (gCopy.mode == 2) emdCopyPlaceFlipped();
    else emdCopyPlaceAtCursor();
}

// Puts the selection's first pixel on the cursor. Restoring first removes the previous placement,
// so moving the cursor leaves no trail.
void emdCopyPlaceAtCursor() {
    Selection& s = gCopy.sel;
    restoreBackup(s);
    EmdPoint c{};
    emdCursorPixel(&c);
    for (int r = 0; r < s.h; ++r)
        for (int k = 0; k < s.w; ++k) put(c.x + k, c.y + r, selPixels(s)[r * s.w + k]);
    emdLayerMarkDirty(1);
}

void emdCopyPlaceFlipped() {
    Selection& s = gCopy.sel;
    restoreBackup(s);
    for (int r = 0; r < s.h; ++r)
        for (int k = 0; k < s.w; ++k) {
            // With four rows and bit 1 set, row 0 reads row 3; both bits together give a half
            // turn.
            const int sr = gCopy.flip & 1 ? s.h - 1 - r : r, sk = gCopy.flip & 2 ? s.w - 1 - k : k;
            put(s.x0 + k, s.y0 + r, selPixels(s)[sr * s.w + sk]);
        }
    emdLayerMarkDirty(1);
}

// ---- rotate

void emdRotSet(int turn) { gRot.turn = s8(turn & 3); }
s32 emdRotBegin() { return begin(EMD_SLOT_ROT, gRot.sel); }

s32 emdRotGrab() {
    const s32 ph = emdCmdGet(EMD_SLOT_ROT);
    if (ph != 2) return ph;
    if (!grab(gRot.sel)) return ph;
    emdRotBox();
    clearSelectionInBackup(gRot.sel);
    emdLayerMarkDirty(1);
    gRot.applied = 4;
    emdCmdSet(EMD_SLOT_ROT, 3);
    return 1;
}

s32 emdRotEnd() {
    const s32 ph = emdCmdGet(EMD_SLOT_ROT);
    if (ph != 3) return ph;
    freeBuffer(gRot.sel);
    gRot.sel.start = gRot.sel.end = {};
    emdCmdSet(EMD_SLOT_ROT, 0);
    return 1;
}

void emdRotRect(s16* out) {
    if (out) std::memcpy(out, gRot.result, sizeof gRot.result);
}

// Places a box with swapped sides around the selection's centre. A selection 6 wide and 4 high at
// (10, 20) gets a box from (11, 19) to (14, 24). result starts as the unturned rectangle.
void emdRotBox() {
    const Selection& s = gRot.sel;
    gRot.box[1] = s16(s.y0 + (s.h >> 1) - (s.w >> 1));
    gRot.box[0] = s16(s.x0 + (s.w >> 1) - (s.h >> 1));
    gRot.box[3] = s16(gRot.box[1] + s.w - 1);
    gRot.box[2] = s16(gRot.box[0] + s.h - 1);
    gRot.result[0] = s.x0, gRot.result[1] = s.y0, gRot.result[2] = s.x1, gRot.result[3] = s.y1;
}

void emdRotInit() {}
void emdRotReset() {
    emdCmdClear(EMD_SLOT_ROT);
    emdCmdSetFunc(EMD_SLOT_ROT, emdRotSlot);
    gRot.applied = 4;
}
void emdRotTerm() {
    freeBuffer(gRot.sel);
    gRot = {};
    emdCmdClear(EMD_SLOT_ROT);
    emdCmdSetFunc(EMD_SLOT_ROT, nullptr);
}

// Draws only when the turn has changed, each time from the grabbed pixels, so parts cut off at the
// image edge come back on a later turn. Turn 2 sends the first pixel to the box's lower left, turn
// 3 to its upper right.
void emdRotSlot() {
    Selection& s = gRot.sel;
    if (!s.buffer || !emdCanvas() || gRot.turn == s8(gRot.applied)) return;
    restoreBackup(s);
    const s16 bx = gRot.box[0], by = gRot.box[1];
    for (int r = 0; r < s.h; ++r)
        for (int c = 0; c < s.w; ++c) {
            const u8 v = selPixels(s)[r * s.w + c];
            switch (gRot.turn) {
            case 0: put(s.x0 + c, s.y0 + r, v); break;
            case 1: put(s.x0 + s.w - 1 - c, s.y0 + s.h - 1 - r, v); break;
            case 2: put(bx + r, by + s.w - 1 - c, v); break;
            default: put(bx + s.h - 1 - r, by + c, v); break;
            }
        }
    if (gRot.turn < 2) gRot.result[0] = s.x0, gRot.result[1] = s.y0, gRot.result[2] = s.x1, gRot.result[3] = s.y1;
    else std::memcpy(gRot.result, gRot.box, sizeof gRot.box);
    emdLayerMarkDirty(1);
    gRot.applied = u8(gRot.turn);
}

// ---- undo

int emdUndoOpen() {
    if (!emdIsOpen()) return 0;
    emdUndoClose();
    bool ok = true;
    // Cleared, so that a restore before any save shows an empty picture, not stale memory.
    for (int i = 0; i < 2; ++i) {
        gUndo.pixels[i] = static_cast<u8*>(emdCalloc(emdImageBytes(), "the undo pixels"));
        gUndo.palette[i] = static_cast<u8*>(emdCalloc(1024, "the undo palette"));
        ok = ok && gUndo.pixels[i] && gUndo.palette[i];
    }
    // All four buffers or none, so emdUndoSlot can rely on a check of pixels[1] alone.
    if (!ok) emdUndoClose();
    return ok ? 1 : 0;
}
void emdUndoReset() {
    emdCmdClear(EMD_SLOT_UNDO);
    emdCmdSetFunc(EMD_SLOT_UNDO, emdUndoSlot);
}
void emdUndoClose() {
    for (int i = 0; i < 2; ++i) {
        void* a = gUndo.pixels[i];
        void* b = gUndo.palette[i];
        emdFree(a);
        emdFree(b);
        gUndo.pixels[i] = gUndo.palette[i] = nullptr;
    }
}
void emdUndoRequest(int op) { emdCmdSet(EMD_SLOT_UNDO, op); }

// Pair 1 is the saved picture; pair 0 holds the canvas during a swap. Command 1 saves, 2 restores,
// 3 swaps canvas and saved picture, so a second swap brings the earlier pixels back, and 4 empties
// both pairs.
void emdUndoSlot() {
    const s32 op = emdCmdGet(EMD_SLOT_UNDO);
    if (op == 0) return;
    u8* px = emdLayerPixels(1);
    u8* pal = emdLayerPalette(1);
    const u32 n = emdImageBytes();
    if (!px || !pal || !gUndo.pixels[1]) {
        emdCmdClear(EMD_SLOT_UNDO);
        return;
    }
    switch (op) {
    case 1:
        std::memcpy(gUndo.pixels[1], px, n);
        std::memcpy(gUndo.palette[1], pal, 1024);
        break;
    case 2:
        std::memcpy(px, gUndo.pixels[1], n);
        std::memcpy(pal, gUndo.palette[1], 1024);
        swatchFromPair(gUndo.palette[1]);
        emdLayerMarkDirty(1);
        emdLayerMarkDirty(2);
        break;
    case 3:
        std::memcpy(gUndo.pixels[0], px, n);
        std::memcpy(gUndo.palette[0], pal, 1024);
        std::memcpy(px, gUndo.pixels[1], n);
        std::memcpy(pal, gUndo.palette[1], 1024);
        swatchFromPair(gUndo.palette[1]);
        std::memcpy(gUndo.pixels[1], gUndo.pixels[0], n);
        std::memcpy(gUndo.palette[1], gUndo.palette[0], 1024);
        emdLayerMarkDirty(1);
        emdLayerMarkDirty(2);
        break;
    case 4:
        for (int i = 0; i < 2; ++i) std::memset(gUndo.pixels[i], 0, n), std::memset(gUndo.palette[i], 0, 1024);
        break;
    default: break;
    }
    emdCmdClear(EMD_SLOT_UNDO);
}
