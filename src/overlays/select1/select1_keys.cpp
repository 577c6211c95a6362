/*
 * Edits one option byte per controller on a private copy of eight 36-byte records and shows them
 * as text rows. s1oKeyStart fills the copy and opens the screen, s1oKeyMainStep applies the pad
 * and redraws, and s1oKeySync copies one user's record out, while s1oKeyUndo replaces the copy.
 * Closing frees the rows but keeps the copy.
 */
#include "overlays/select1/select1_keys.h"

#include "console/log.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_object.h"
#include "runtime/pad.h"
#include "sound/sound_front.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont = 38;
constexpr u8 kOptionValues = 4;
constexpr u32 kValueCue = 0x8c008003;

struct KeyScreen {
    u8 view[kS1oKeyRecords][kS1oKeyRecordSize];
    int pad = 0;
    int cursor = 0;
    bool open = false;
    TextObj* rows[kS1oKeyRecords] = {};
    u32 generation = 0;
};
KeyScreen gKeys;

void freeRows() {
    // Texts made under another render queue generation are forgotten and not freed; drawRows
    // treats them the same way and makes new ones.
    if (gKeys.generation == rqGeneration())
        for (TextObj*& t : gKeys.rows) txtFree(t);
    for (TextObj*& t : gKeys.rows) t = nullptr;
}

void drawRows() {
    if (!gKeys.open) return;
    if (gKeys.generation != rqGeneration()) {
        for (TextObj*& t : gKeys.rows) t = nullptr;
        gKeys.generation = rqGeneration();
    }
    static const u8 kLit[4] = {255, 214, 64, 255}, kDim[4] = {255, 255, 255, 255};
    for (int r = 0; r < kS1oKeyRecords; ++r) {
        char text[40];
        std::snprintf(text, sizeof text, "Controller %d   Keys %u", r + 1, unsigned(gKeys.view[r][0]));
        if (!gKeys.rows[r]) {
            // Rows stand 18 apart: row 0 at -70, row 7 at -70 + 126 = 56.
            const f32 pos[3] = {-100.0f, -70.0f + 18.0f * f32(r), 20.0f};
            gKeys.rows[r] = txtNewAuto(kFont, pos, text);
        } else {
            txtSetString(gKeys.rows[r], text);
        }
        txtSetColor(gKeys.rows[r], r == gKeys.cursor ? kLit : kDim);
    }
}

}  // namespace

void s1oKeyEnter(int pad) {
    // The mask keeps the pad in 0 to 7, so 8 becomes 0.
    gKeys.pad = pad & 7;
    gKeys.cursor = 0;
}

void s1oKeyStart(const u8* records) {
    // Without records the screen still opens, on whatever the copy held before.
    if (records) std::memcpy(gKeys.view, records, sizeof gKeys.view);
    gKeys.open = true;
}

void s1oKeyReady() { logf("select1: strategy keys ready"); }

void s1oKeyRedraw(u32 bit) {
    // The cursor is just a row's colour, so its bit redraws the rows as well; bits 4 and 8 draw
    // nothing.
    if (bit & 3) drawRows();
}

void s1oKeyPad(int) {}
int s1oKeyUserKind(int) { return 0; }
int s1oKeyState() { return 0; }

int s1oKeyMainStep() {
    const u32 p = padGetPressed(gKeys.pad);
    if (p & PAD_TRIANGLE) return 1;
    if (p & PAD_SQUARE) return 11;
    if (p & (PAD_UP | PAD_DOWN)) {
        // UP adds 7 modulo 8, which steps back without going negative: row 0 goes to 7.
        gKeys.cursor = (gKeys.cursor + (p & PAD_UP ? kS1oKeyRecords - 1 : 1)) % kS1oKeyRecords;
        SD_call(kSoundMenuCursor);
        drawRows();
    } else if (p & (PAD_LEFT | PAD_RIGHT)) {
        u8& v = gKeys.view[gKeys.cursor][0];
        // Values run 0 to 3 and wrap: LEFT on 0 gives (0 + 3) % 4 = 3. A larger byte from the
        // records is folded into the range by its first change.
        v = u8((v + (p & PAD_LEFT ? kOptionValues - 1 : 1)) % kOptionValues);
        SD_call(kValueCue);
        drawRows();
    }
    return 0;
}

int s1oKeySecondStep() { return 0; }
int s1oKeyThirdStep() { return 0; }
void s1oKeyLeave() {}

void s1oKeySync(int user, u8* working) {
    if (user >= 0 && user < kS1oKeyRecords && working) std::memcpy(working, gKeys.view[user], kS1oKeyRecordSize);
}

void s1oKeyUndo(const u8* records) {
    if (records) std::memcpy(gKeys.view, records, sizeof gKeys.view);
    drawRows();
}

void s1oKeyReload() {}
void s1oKeyRefresh() { drawRows(); }
int s1oKeyPage() { return 0; }

void s1oKeyClose() {
    freeRows();
    // From here drawRows returns at once, so a late redraw can't bring the rows back.
    gKeys.open = false;
}
void s1oKeyFinalClose() { s1oKeyClose(); }

const u8* s1oKeyView(int user) { return user >= 0 && user < kS1oKeyRecords ? gKeys.view[user] : nullptr; }
