/*
 * Draws shirt names and numbers into 4-bit textures from the glyph sheets of a character's kit.
 * The two update functions compare the wanted text and kit slot with what was last drawn, and
 * redraw only on a change; the invalidate and restore functions force a redraw by setting the
 * saved key to 255. Drawing goes through chrDrawTextInto, which takes scale and gaps from
 * chrTextFit, spreads each sheet pixel over fill and outline sums, and turns the sums back into
 * palette indices. Numbers also go, at half size, into a shared atlas.
 */
#include "players/shirt_text.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Glyph {
    s16 x, y, w, h;
};
// Indexed by chrGlyphIndex: 0-25 are the letters, 26 the fallback, 27 the underscore, 28 the full
// stop and 29-38 the digits. The digit cells overlap the letter cells because numbers are drawn
// from a sheet of their own.
constexpr Glyph kGlyphs[39] = {
    {2, 1, 18, 30},    {24, 1, 14, 30},   {42, 1, 16, 30},  {62, 1, 16, 30},  {82, 1, 12, 30},  {98, 1, 12, 30},
    {114, 1, 16, 30},  {134, 1, 14, 30},  {152, 1, 6, 30},  {162, 1, 12, 30}, {178, 1, 14, 30}, {196, 1, 14, 30},
    {214, 1, 18, 30},  {236, 1, 16, 30},  {2, 33, 18, 30},  {24, 33, 14, 30}, {42, 33, 18, 30}, {64, 33, 16, 30},
    {84, 33, 14, 30},  {102, 33, 16, 30}, {122, 33, 14, 30}, {140, 33, 18, 30}, {162, 33, 20, 30}, {186, 33, 16, 30},
    {206, 33, 16, 30}, {226, 33, 16, 30}, {0, 0, 3, 30},    {0, 0, 1, 30},    {246, 33, 4, 30}, {0, 0, 32, 64},
    {34, 0, 20, 64},   {64, 0, 32, 64},   {96, 0, 32, 64},  {128, 0, 32, 64}, {0, 64, 32, 64},  {32, 64, 32, 64},
    {64, 64, 32, 64},  {96, 64, 32, 64},  {128, 64, 32, 64},
};

// The advance replaces the first letter's width and is not a correction to it: A is 18 wide, but
// moves on by 14 before V.
struct Kern {
    char a, b;
    u8 advance;
};
constexpr Kern kKerning[] = {
    {'A', 'T', 14}, {'A', 'V', 14}, {'A', 'W', 16}, {'A', 'Y', 13}, {'F', 'A', 8},  {'F', 'J', 6},  {'F', '.', 12},
    {'L', 'T', 10}, {'L', 'V', 10}, {'L', 'W', 10}, {'L', 'Y', 8},  {'P', 'A', 12}, {'P', 'J', 8},  {'P', '.', 14},
    {'T', 'A', 12}, {'T', 'J', 10}, {'T', '.', 16}, {'V', 'A', 12}, {'V', 'J', 12}, {'V', '.', 16}, {'W', 'A', 18},
    {'W', 'J', 18}, {'W', '.', 22}, {'Y', 'A', 10}, {'Y', 'J', 10}, {'Y', '.', 14}, {'.', 'T', 2},  {'.', 'V', 2},
    {'.', 'W', 2},  {'.', 'Y', 2},
};

// The last drawn text of each character. The 23 places let an index of 1 to 22 be used directly.
struct TextState {
    ShirtNameState names[23];
    ShirtNumberState numbers[23];
};
TextState* ts() {
    static TextState* s = mem::staticRecord<TextState>();
    return s;
}

int kernAdvance(char a, char b) {
    for (const Kern& k : kKerning)
        if (k.a == a && k.b == b) return k.advance;
    // No pair matches the closing zero of a string, so the last letter takes its full width.
    return -1;
}

// The sheet's 4-bit index at (x, y) of its linear rows; 0 outside.
int sheetIndex(const u8* lin, u32 rowBytes, int w, int h, int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    const u8 b = lin[u32(y) * rowBytes + u32(x >> 1)];
    // The left pixel of a pair is in the low half: byte 0xB4 gives 4 at an even x and 11 at an odd
    // one.
    return (x & 1) ? b >> 4 : b & 15;
}

struct Acc {
    u8 fill, pad1, outline, pad3;
};
// At a width of 64 a band needs 64 * 16 * 4 = 4096 bytes, where 64 full rows would need 16384.
constexpr int kAccBandRows = 16;

// Only a lookup: no texture is made for an unknown id.
TexImage* ensureT4(u32 id) { return txmFind(id); }

// Null until the kit entry reaches state 2. The update functions then return with their saved
// state unchanged, so a later call tries again.
const KitCompositionEntry* readyEntry(const CharacterRecord* c) {
    const KitCompositionEntry* e = chrKitTexEntryOf(c);
    return e && e->state == 2 ? e : nullptr;
}

}  // namespace

int chrGlyphIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c == '_') return 27;
    if (c == '.') return 28;
    if (c >= '0' && c <= '9') return 29 + (c - '0');
    return 26;
}

void chrGlyphCell(int i, s16 out[4]) {
    const Glyph g = i >= 0 && i < 39 ? kGlyphs[i] : Glyph{0, 0, 0, 0};
    out[0] = g.x, out[1] = g.y, out[2] = g.w, out[3] = g.h;
}

int chrTextWidth(int level, const char* text) {
    int w = 0;
    for (const char* p = text; p && *p; ++p) {
        const int k = kernAdvance(p[0], p[1]);
        w += k >= 0 ? (k >> level) : kGlyphs[chrGlyphIndex(*p)].w;
    }
    return w;
}

// Fits a text into 0.73 of the target's width. B and W are widths as fractions, G the gap between
// letters and m the horizontal scale. The gap shrinks first, then the letters. With E 128, A 256
// and ten letters 192 wide, B is 0.75 and g drops from 0.109 to 0.060; the nine gaps take 0.155, m
// becomes 0.767 and W is 0.73.
ShirtTextFit chrTextFit(const char* text, int E, int A, int style) {
    ShirtTextFit f{};
    if (!text || E <= 0 || A <= 0) return f;
    const int L = int(std::strlen(text));
    f.B = float(chrTextWidth(0, text)) / float(A);
    f.g = 14.0f / float(E);
    // one letter has no gap to shrink
    if (L > 1 && 0.25f * f.B + f.g * float(L - 1) > 0.73f) f.g = (0.73f - 0.25f * f.B) / float(L - 1);
    // Style -1, used for numbers, sets the glyphs without a gap.
    f.G = f.g * float(style == -1 ? 0 : 2) / 7.0f;
    f.m = 1.0f;
    const float gaps = f.G * float(L > 0 ? L - 1 : 0);
    if (f.B > 0.0f && f.B + gaps > 0.73f) f.m = (0.73f - gaps) / f.B;
    f.W = gaps + f.B * f.m;
    return f;
}

// Returns how many pixel shares fell left or right of the target. A missing text or sheet, or a
// negative level, still writes the target, as all zeros.
int chrDrawTextInto(int lastLevel, TexImage* target, const char* text, const TexImage* sheet, int style) {
    if (!target || target->format != 4 || target->width == 0) return 0;
    const int E = target->width, H = target->height;
    const u32 outRow = txmLevelRowBytes(target, 0);
    // the work buffers take nothing of the heaps, whose room the kits'
    // expansions need while names are drawn; the accumulator holds a band of
    // rows, each band drawn with every glyph again
    std::vector<u8> out(size_t(outRow) * size_t(H), 0);
    u8* lin = out.data();
    int outside = 0;
    std::vector<u8> sheetPixels;
    u8* sheetLin = nullptr;
    if (lastLevel >= 0 && sheet && sheet->format == 4 && sheet->width > 0 && text) {
        sheetPixels.resize(size_t(txmLinearBytes(sheet)));
        sheetLin = static_cast<u8*>(txmUnswizzleAll(sheet, sheetPixels.data()));
    }
    const int band = std::min(H, kAccBandRows);
    std::vector<Acc> rows(sheetLin ? size_t(E) * size_t(band) : 0);
    Acc* acc = rows.empty() ? nullptr : rows.data();
    for (int top = 0; acc && top < H; top += band) {
        // The vector starts out zeroed, so only the later bands need clearing.
        if (top > 0) std::fill(rows.begin(), rows.end(), Acc{});
        const int bottom = std::min(H, top + band);
        if (style < -1 || style > 3) style = 0;
        const int A = sheet->width, SH = sheet->height;
        const u32 sheetRow = txmLevelRowBytes(sheet, 0);
        const int L = int(std::strlen(text));
        const ShirtTextFit fit = chrTextFit(text, E, A, style);
        const float G = fit.G, m = fit.m, W = fit.W;
        // For styles 1 to 3: the smaller the radius, the stronger the bend.
        static constexpr float kRadius[3] = {336.0f, 168.0f, 116.0f};
        float x = 0.0f;
        for (int i = 0; i < L; ++i) {
            const char c = text[i], n = text[i + 1];
            const Glyph& gl = kGlyphs[chrGlyphIndex(c)];
            if (c != ' ') {
                // The signed distance from the middle of the text to the glyph's centre. For AV
                // with E 128, A 256 and style 0, the text is 40 wide, and A lands at 0 + 9 - 20 =
                // -11 and V at 22 + 9 - 20 = 11.
                const float u = x + float(gl.w) * m / 2.0f - W * float(A) / 2.0f;
                float R = 0, t = 0, ty = 0, ct = 1, sn = 0;
                if (style >= 1) {
                    R = kRadius[style - 1] * float(A) / float(E);
                    // The distance is laid along the arc, so the angle is length over radius and
                    // the spacing stays that of straight text.
                    t = u / R;
                    // At the middle of the text, ty - R is the row of a glyph's centre. It mixes
                    // two placements, weighted 2 to 1 for style 1, 1 to 2 for style 2, and the
                    // second alone for style 3.
                    ty = R + (float(H / 2) * float(3 - style) + float(E) * (1.0f + float(gl.h / 2)) * float(style) / float(A)) / 3.0f;
                    ct = std::cos(t);
                    sn = std::sin(t);
                }
                for (int row = 0; row < gl.h; ++row)
                    for (int col = 0; col < gl.w; ++col) {
                        const int v = sheetIndex(sheetLin, sheetRow, A, SH, gl.x + col, gl.y + row);
                        if (v == 0) continue;
                        // Indices 1 to 11 are pure fill and 12 to 15 move over to outline: 11
                        // gives fill 253 and outline 0, 13 gives 126 of both, 15 gives outline 252
                        // alone.
                        const int o = v <= 11 ? 0 : 63 * (v - 11);
                        const int f = v <= 11 ? 23 * v : 252 - o;
                        const float px = float(col - gl.w / 2) * m, py = float(row - gl.h / 2);
                        float X, Y;
                        if (style >= 1) {
                            const float qy = py - R;
                            X = px * ct - qy * sn + float(E) / 2.0f;
                            Y = px * sn + qy * ct + ty;
                        } else {
                            X = float(E) / 2.0f + u + px;
                            Y = float(H) / 2.0f + py;
                        }
                        // Each sheet pixel is shared among the four target pixels around it, with
                        // weights that add up to 1. At fractions 0.25 and 0.5 the upper left one
                        // gets 0.75 * 0.5 = 0.375.
                        const float X0 = std::floor(X), Y0 = std::floor(Y);
                        const float fx = X - X0, fy = Y - Y0;
                        for (int jy = 0; jy < 2; ++jy)
                            for (int ix = 0; ix < 2; ++ix) {
                                const int tx = int(X0) + ix, tyy = int(Y0) + jy;
                                if (tx < 0 || tx >= E) {
                                    // Every band goes through all glyphs again, so only the first
                                    // one counts, or a pixel would be counted once per band.
                                    if (top == 0) ++outside;
                                    continue;
                                }
                                if (tyy < top || tyy >= bottom) continue;
                                const float w = (ix ? fx : 1 - fx) * (jy ? fy : 1 - fy);
                                Acc& a = acc[(tyy - top) * E + tx];
                                const float nf = float(a.fill) + w * float(f), no = float(a.outline) + w * float(o);
                                // The caps keep overlapping glyphs within a byte and match the
                                // divisors used to turn the sums into indices.
                                a.fill = u8(nf > 253.0f ? 253.0f : nf);
                                a.outline = u8(no > 252.0f ? 252.0f : no);
                            }
                    }
            }
            const int k = kernAdvance(c, n);
            x += float(k >= 0 ? k : gl.w) * m + G * float(A);
        }
        for (int yy = top; yy < bottom; ++yy)
            for (int xx = 0; xx < E; ++xx) {
                const Acc& a = acc[(yy - top) * E + xx];
                // Reverses the split above: fill 253 gives index 11, outline 126 gives 13 and
                // outline 252 gives 15. From an outline of 32 on, the fill no longer matters.
                const int idx = a.outline < 32 ? (11 * a.fill) / 253 : 11 + (4 * a.outline) / 252;
                u8& b = lin[u32(yy) * outRow + u32(xx >> 1)];
                b = (xx & 1) ? u8((b & 0x0F) | (idx << 4)) : u8((b & 0xF0) | idx);
            }
    }
    txmSetPixels(target, lin);
    // The graphics hardware reads memory and not the processor's cache, so the new pixels must be
    // written back before they are shown.
    sceKernelDcacheWritebackAll();
    return outside;
}

int chrDrawText(int lastLevel, u32 targetId, const char* text, u32 sheetId, int style) {
    return chrDrawTextInto(lastLevel, txmFind(targetId), text, txmFind(sheetId), style);
}

void chrUpdateNameTexture(CharacterRecord* c) {
    if (!c || c->index < 1 || c->index > 22 || !c->kitBlock) return;
    const KitCompositionEntry* e = readyEntry(c);
    if (!e) return;
    const u8* b = mem::ptr<const u8>(c->kitBlock);
    // Mode 0 leaves the name empty, which blanks the texture, and mode 2 forces the straight
    // style.
    const u8 mode = b[KAB_SHIRT_NAME_MODE];
    u8 style = mode == 2 ? 0 : b[KAB_SHIRT_NAME_STYLE];
    // styles above the three arcs have no placement of their own
    if (style > 3) style = 0;
    // One byte more than strncpy may fill, so the name stays terminated. The zeros behind it let
    // the comparison below cover the whole array.
    char name[17] = {};
    if (mode != 0 && c->shirtName) std::strncpy(name, mem::ptr<const char>(c->shirtName), 16);
    ShirtNameState& s = ts()->names[c->index];
    if (std::memcmp(s.name, name, sizeof name) == 0 && s.key == e->slot && s.style == style) return;
    std::memcpy(s.name, name, sizeof name);
    s.key = e->slot;
    s.style = style;
    TexImage* target = ensureT4(kShirtNameTex + c->index);
    chrDrawTextInto(0, target, name, txmFind(KIT_TEX_NAMES + e->slot), style);
}

void chrUpdateNumberTexture(CharacterRecord* c) {
    if (!c || c->index < 1 || c->index > 22) return;
    const KitCompositionEntry* e = readyEntry(c);
    if (!e) return;
    const u8 number = c->options[0];
    char text[4] = {};
    // A number of 100 or more leaves the text empty, so the shirt shows none.
    if (number < 100) std::snprintf(text, sizeof text, "%d", number);
    ShirtNumberState& s = ts()->numbers[c->index];
    if (std::strncmp(s.text, text, 3) == 0 && s.key == e->slot) return;
    std::memcpy(s.text, text, 3);
    s.key = e->slot;
    const u32 n = c->index;
    // Drawn once at 64 by 64 for the character's own texture, then reduced for the atlas, which
    // has eight cells of 32 pixels to a row. Character 10 goes to x 64, y 32.
    TexImage* big = txmCreateNoClut(nullptr, 0, kTexKindT4, 64, 64);
    TexImage* small = txmCreateNoClut(nullptr, 0, kTexKindT4, 32, 32);
    if (big && small) {
        chrDrawTextInto(0, big, text, txmFind(KIT_TEX_NUMBERS + e->slot), -1);
        txmCopyFromLevel(ensureT4(kShirtNumberTex + n), big, 0);
        txmResampleIndexed(small, big);
        txmBlitIndexed(ensureT4(kShirtNumberAtlas), small, int(n & 7) * 32, int(n >> 3) * 32, -1);
    }
    if (big) memFree(big);
    if (small) memFree(small);
}

// A key of 255 differs from the entry's slot at the next update, which then redraws even an
// unchanged text.
void chrInvalidateNames(int slot) {
    for (ShirtNameState& s : ts()->names)
        if (s.key == slot) s.key = 255;
}
void chrInvalidateNumbers(int slot) {
    for (ShirtNumberState& s : ts()->numbers)
        if (s.key == slot) s.key = 255;
}

void chrRestoreNameTextures() {
    // The saved texts still match after a restore, so without this the updates below would return
    // early and leave the textures undrawn.
    for (ShirtNameState& s : ts()->names) s.key = 255;
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->index >= 1 && c->index <= 22) chrUpdateNameTexture(c);
}
void chrRestoreNumberTextures() {
    for (ShirtNumberState& s : ts()->numbers) s.key = 255;
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->index >= 1 && c->index <= 22) chrUpdateNumberTexture(c);
}

const ShirtNameState* chrShirtNameState(u32 n) { return n < 23 ? &ts()->names[n] : nullptr; }
const ShirtNumberState* chrShirtNumberState(u32 n) { return n < 23 ? &ts()->numbers[n] : nullptr; }
