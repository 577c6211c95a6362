/*
 * Fills sprites with menu pictures, fits text into boxes, and draws position glyphs and decimal
 * digits. The two functions that add a general sprite share one helper and differ only in how the
 * picture coordinates are given. A position is turned into a glyph cell through a table, and the
 * cell into a piece of one texture. The number job keeps its progress in a file-level record, so
 * it is started first and then stepped.
 */
#include "menu/sprite_tools.h"

#include "football/name_text_lists.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_language.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_texture.h"
#include "gfx2d/texture_handle.h"

#include <cfloat>
#include <cstring>

namespace {

// Indexed by position. Entries of 23 end up hidden, because mnPosGlyphSet does not show that cell.
constexpr s8 kRegisteredGlyph[14] = {0, 23, 2, 3, 4, 8, 9, 12, 13, 16, 18, 21, 22, 23};
constexpr s8 kDisplayGlyph[17] = {0, 3, 2, 3, 6, 5, 8, 11, 10, 12, 15, 14, 16, 20, 19, 21, 22};

const f32 kZero[4] = {0, 0, 0, 0};

// Gives the start along one axis for something of the given size. With at 10, box 100 and size 40,
// code 1 gives -30 (it ends at 10), 2 gives -10 (centred on 10), 4 gives 70 (it ends with the
// box), 5 gives 40 (centred in the box), and other codes give 10.
f32 place(int code, f32 at, f32 box, f32 size) {
    switch (code) {
    case 1: return at - size;
    case 2: return at - size / 2;
    case 4: return at + box - size;
    case 5: return at + (box - size) / 2;
    default: return at;
    }
}

NtxJob gNumberJob{};

}  // namespace

// A null rectangle counts as zeros. t is not clamped, so values outside 0 to 1 run past a or b.
void mnSpriteLerpRect(Sprite* s, const f32* a, const f32* b, f32 t) {
    if (!s) return;
    a = a ? a : kZero;
    b = b ? b : kZero;
    f32 r[4];
    for (int i = 0; i < 4; ++i) r[i] = a[i] + t * (b[i] - a[i]);
    sprSetRect(s, r);
}

void mnSpriteSetZ(Sprite* s, f32 z) {
    if (!s) return;
    // The position is read first so that the other three values survive the change.
    f32 p[4];
    sprGetPos(s, p);
    p[2] = z;
    sprSetPos(s, p);
}

static Sprite* addSprite(const f32* rect, SpriteList* list, TexHandle* tex, f32 x, f32 y) {
    Sprite* s = sprListAdd(list);
    if (!s) return nullptr;
    const f32 pos[4] = {x, y, 0, 0};
    sprSetPos(s, pos);
    if (rect) sprSetRect(s, rect);
    if (tex) sprSetTexture(s, tex);
    sprSetVisible(s, 1);
    return s;
}

Sprite* mnSpriteAddNorm(const f32* rect, const f32 (*corners)[3], SpriteList* list, TexHandle* tex, f32 x, f32 y) {
    Sprite* s = addSprite(rect, list, tex, x, y);
    if (s && corners) sprSetUvNorm(s, corners);
    return s;
}

Sprite* mnSpriteAddTexel(const f32* rect, const s16* texel, SpriteList* list, TexHandle* tex, f32 x, f32 y) {
    Sprite* s = addSprite(rect, list, tex, x, y);
    if (s && texel) sprSetUvRect(s, texel);
    return s;
}

void mnSpriteFitTextTexture(Sprite* s, const f32* box, const TextTexture* text, int horizontal, int vertical) {
    if (!s || !text) return;
    const f32 W = text->texelWidth, H = text->texelHeight;
    const f32* b = box ? box : kZero;
    f32 w = W, h = H;
    // Height comes first and scales the width with it; the width limit then squeezes only the
    // width. A 200 x 40 text in an 80 x 20 box becomes 100 x 20, then 80 x 20.
    if (b[3] != 0 && b[3] < H) h = b[3], w = W * b[3] / H;
    if (b[2] != 0 && w > b[2]) w = b[2];
    // A box side of 0 means no limit. The text's own size stands in for it, so codes 4 and 5 then
    // place the text at the box origin.
    const f32 bw = b[2] != 0 ? b[2] : w, bh = b[3] != 0 ? b[3] : h;
    const f32 r[4] = {place(horizontal, b[0], bw, w), place(vertical, b[1], bh, h), w, h};
    sprSetRect(s, r);
    if (TexHandle* h = ttxGetTexture(text)) sprSetTexture(s, h);
    else sprClearTexture(s);
    sprSetUvNorm(s, text->uv);
    sprSetVisible(s, 1);
}

int mnTextFitWidth(TextObj* t, int alignment) {
    if (!t) return alignment;
    const f32 bw = t->boxWidth, bh = t->boxHeight;
    // The width is measured in an unbounded box, and the real box is put back before the alignment
    // is chosen. Text wider than its box gets alignment 16 in place of the one asked for.
    txtSetBox(t, FLT_MAX, FLT_MAX);
    const f32 natural = txtGetWidth(t);
    txtSetBox(t, bw, bh);
    if (natural > bw) alignment = 16;
    txtSetHAlign(t, u8(alignment));
    return alignment;
}

int mnTextMinCharSpacing(TextObj* t) {
    if (!t || (t->edgeMode != 1 && t->edgeMode != 2)) return 0;
    f32 sp[2];
    txtGetSpacing(t, sp);
    if (sp[0] < 1.0f) {
        sp[0] = 1.0f;
        txtSetSpacing(t, sp);
    }
    // The result says that the edge mode qualifies, not that the spacing was changed.
    return 1;
}

void mnTextSetMsgFit(TextObj* t, u32 msgId) {
    if (!t || msgId == 0) return;
    const MsgTable* table = msgFindTableOf(msgId);
    const MsgEntry* e = table ? msgFindEntry(table, msgId) : nullptr;
    if (!e) return;
    const f32 boxH = t->boxHeight;
    txtSetString(t, msgGetTextIn(table, msgId));
    // Shorter forms while the text is too high; the chain is bounded against a cycle in the data.
    for (int n = 0; n < kMnShortFormSteps && e->shortId != 0 && txtGetHeight(t) > boxH; ++n) {
        // A short form is named by its low 16 bits and shares the high half: 0x60001 with short id
        // 0x25 leads to 0x60025, looked up in the same table. If no form fits, the last one tried
        // stays.
        const u32 shorter = (msgId & 0xffff0000u) | e->shortId;
        const MsgEntry* next = msgFindEntry(table, shorter);
        if (!next) break;
        e = next;
        txtSetString(t, msgGetTextIn(table, shorter));
    }
}

int mnPosGlyphW() { return 24; }
int mnPosGlyphH() { return 13; }

int mnPosGlyphSet(Sprite* s, int cell) {
    if (!s || cell < 0 || cell > 23) return 0;
    sprSetTexture(s, txhFind(kMnPosGlyphTexture));
    // Cells run down columns of eight: cell 10 is column 1, row 2, so its picture starts at texel
    // 30, 33.
    const s16 uv[4] = {s16(cell / 8 * 29 + 1), s16(cell % 8 * 16 + 1), 24, 13};
    sprSetUvRect(s, uv);
    const f32 r[4] = {s->corners[0][0], s->corners[0][1], 24, 13};
    sprSetRect(s, r);
    sprSetVisible(s, cell != 23);
    return 1;
}

int mnPosGlyphOf(int position) { return position >= 0 && position <= 13 ? kRegisteredGlyph[position] : -1; }

int mnPosGlyphSetByPos(Sprite* s, int position) {
    const int cell = mnPosGlyphOf(position);
    return cell < 0 ? 0 : mnPosGlyphSet(s, cell);
}

int mnPosGlyphOfCode(int display) { return display >= 0 && display <= 16 ? kDisplayGlyph[display] : 7; }

int ntxNumberJobStart() {
    // A job whose bit 0 is set is left alone, and 0 tells the caller that nothing was started.
    if (gNumberJob.flags & 1) return 0;
    gNumberJob = NtxJob{0, 23, langFileId(11), 0, 1};
    return 1;
}

int ntxNumberJobStep() { return ntxResJobStep(&gNumberJob); }

// Writes digits from the lowest up, moving left from x, which is the right edge. 305 at x 100 with
// step 10 puts 5 at 90 in sprites[0], 0 at 80 and 3 at 70. When count is too small the high digits
// are dropped; a null sprite uses up its digit but does not move x.
int ntxShowNumber(Sprite** sprites, int count, int value, int listId, f32 x, f32 y, f32 step) {
    if (!sprites || count <= 0) return 0;
    const NtxList* list = ntxListById(listId > 5 ? 0 : listId);
    // Negative values show their magnitude: there are pictures only for 0 to 9.
    u32 v = value < 0 ? 0u - u32(value) : u32(value);
    int written = 0;
    // The test comes last so that zero still writes one digit.
    do {
        if (written >= count) break;
        const int digit = int(v % 10);
        Sprite* s = sprites[written];
        if (s) {
            f32 uv[4][3], w = 0, h = 0;
            TexHandle* tex = ntxListEntry(list, digit, uv, 0, &w, &h);
            x -= step != 0 ? step : f32(ntxListEntryWidth(list, digit));
            if (tex) {
                sprSetTexture(s, tex);
                const f32 r[4] = {x, y, w, h};
                sprSetRect(s, r);
                sprSetUvNorm(s, uv);
            }
            sprSetVisible(s, 0);
        }
        ++written;
        v /= 10;
    } while (v != 0);
    for (int i = written; i < count; ++i) {
        if (!sprites[i]) continue;
        sprClearTexture(sprites[i]);
        sprSetRect(sprites[i], kZero);
        sprSetVisible(sprites[i], 0);
    }
    return written;
}

Sprite* ntxAddDigitSprite(SpriteList* list, const NtxList* digits, int digit) {
    f32 uv[4][3], w = 0, h = 0;
    // The picture is fetched before a sprite is added, so a missing one leaves no empty sprite in
    // the list.
    TexHandle* tex = ntxListEntry(digits, digit, uv, 0, &w, &h);
    if (!tex) return nullptr;
    Sprite* s = sprListAdd(list);
    if (!s) return nullptr;
    sprSetTexture(s, tex);
    const f32 r[4] = {0, 0, w, h};
    sprSetRect(s, r);
    sprSetUvNorm(s, uv);
    sprSetVisible(s, 0);
    return s;
}
