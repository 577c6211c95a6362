// Palette work of the emblem editor: staged writes, picks, gradient, replace, compaction.
#include "console/log.h"
#include "screens/misc/emblem_editor.h"
#include "screens/misc/emblem_editor_state.h"

#include <algorithm>
#include <cstring>

namespace {

// Changes the emblem's colours and the canvas indices that point at them. Requests set a command
// in the palette slot, with the colours of a write staged first, and emdPalSlot does the work when
// it runs. A gradient spans several runs: its command stays set while the two picks move sub from
// 0 to 1 to 2, and only then are colours blended. Colour changes go to the palettes of both layer
// 1 and layer 2. emdPalReset hooks emdPalSlot into its slot, so it has to run before commands are
// served.
struct Pal {
    s32 sub;
    u8* staging;
    u16 used;
    u16 count;
    u8 a, b;
} gPal{};

struct Rgba {
    u8 c[4];
};

// The compaction's work area, the size of the processor's scratchpad share it had.
struct CompactArea {
    Rgba copy1[256];
    Rgba copy2[256];
    Rgba out[256];
    u8 remap[256];
    u8 used[256];
};
// Three tables of 256 four-byte entries and two of 256 bytes make 3072 + 512 = 3584, exactly the
// limit, so one more field stops the build.
static_assert(sizeof(CompactArea) <= 3584);
CompactArea gArea;

u8 clampToRange(int i) {
    EmdRange r{};
    emdPalRangeGet(&r);
    return u8(i < r.low ? r.low : i > r.high ? r.high : i);
}

// Writes n entries from index into both palettes, never past entry 255.
void writeBoth(int index, int n, const u8* rgba) {
    if (index < 0 || index > 255) return;
    if (index + n > 256) n = 256 - index;
    for (int l : {1, 2})
        if (u8* p = emdLayerPalette(l)) std::memcpy(p + 4 * index, rgba, 4u * u32(n));
}

void freeStaging() {
    // emdFree takes a void* by reference, so it gets a local copy and the field itself has to be
    // nulled here.
    void* p = gPal.staging;
    emdFree(p);
    gPal.staging = nullptr;
}

// Waits, without clearing the command, until both picks are in. It fills only the entries strictly
// between a and b: from 0 at entry 10 to 100 at entry 14, n is 4, the increment is 25, and entries
// 11, 12 and 13 get 25, 50 and 75. n can't be zero, because emdPalPickSecond refuses an index
// equal to the first.
void gradient() {
    if (gPal.sub != 2) return;
    const u8* pal = emdLayerPalette(1);
    if (pal) {
        const u8* ca = pal + 4 * gPal.a;
        const u8* cb = pal + 4 * gPal.b;
        const int n = gPal.b > gPal.a ? gPal.b - gPal.a : gPal.a - gPal.b;
        const int step = gPal.b > gPal.a ? 1 : -1;
        f32 inc[4], run[4];
        for (int k = 0; k < 4; ++k) inc[k] = (f32(cb[k]) - f32(ca[k])) / f32(n), run[k] = f32(ca[k]);
        for (int i = gPal.a + step; i != gPal.b; i += step) {
            u8 e[4];
            for (int k = 0; k < 4; ++k) {
                run[k] += inc[k];
                e[k] = u8(s32(run[k]));
            }
            writeBoth(i, 1, e);
        }
        emdCore().penColor = gPal.b;
    }
    emdLayerMarkDirty(1);
    emdLayerMarkDirty(2);
    gPal.count = 0;
    gPal.sub = 0;
    emdCmdClear(EMD_SLOT_PAL);
}

void replace() {
    if (u8* c = emdCanvas()) {
        for (u32 i = 0, n = emdImageBytes(); i < n; ++i)
            if (c[i] == gPal.a) c[i] = gPal.b;
        emdLayerMarkDirty(1);
    }
    emdCmdClear(EMD_SLOT_PAL);
}

}  // namespace

// Compares byte by byte from the first, which gives a strict order that std::sort can use; 0 means
// all four bytes match, the fourth included.
int emdRgbaCompare(const u8* a, const u8* b) {
    for (int k = 0; k < 4; ++k)
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    return 0;
}

void emdPalReadRange(int index, int n, u8* out) {
    const u8* sw = emdLayerPalette(2);
    if (!n || !out || !sw || index < 0 || index > 255) return;
    EmdRange r{};
    emdPalRangeGet(&r);
    if (index <= r.high && index + n > r.high + 1) n = r.high + 1 - index;   // a read stops at the range's end
    if (index + n > 256) n = 256 - index;
    std::memcpy(out, sw + 4 * index, 4u * u32(n));
    gPal.count = u16(n);
}
void emdPalReadEntry(int index, u8* out) { emdPalReadRange(index, 1, out); }
void emdPenColorRgba(u8* out) { emdPalReadEntry(emdPenColorGet(), out); }

void emdPalWriteRange(int index, int n, const u8* rgba) {
    if (!n || !rgba) return;
    const u8 first = clampToRange(index);
    emdCore().penColor = first;
    EmdRange r{};
    emdPalRangeGet(&r);
    // The range's end bounds the write as well as the count.
    int count = std::min<int>(n, emdPalRangeCount());
    // With a range of 16 to 31, eight colours written at 30 are cut to two, for entries 30 and 31.
    count = std::min<int>(count, r.high - first + 1);
    gPal.count = u16(count > 0 ? count : 0);
    if (count <= 0) return;
    freeStaging();
    gPal.staging = static_cast<u8*>(emdAlloc(4u * u32(count), "the palette staging"));
    if (!gPal.staging) return;
    std::memcpy(gPal.staging, rgba, 4u * u32(count));
    emdCmdSet(EMD_SLOT_PAL, 1);
}
void emdPalWriteEntry(int index, const u8* rgba) { emdPalWriteRange(index, 1, rgba); }

void emdPalPickFirst(int i) {
    if (gPal.sub != 0) return;
    gPal.a = clampToRange(i);
    gPal.sub = 1;
}
void emdPalPickSecond(int i) {
    if (gPal.sub != 1 || clampToRange(i) == gPal.a) return;
    gPal.b = clampToRange(i);
    gPal.sub = 2;
}
void emdPalPickBack() {
    if (gPal.sub == 1) gPal.sub = 0;
    else if (gPal.sub == 0) emdCmdClear(EMD_SLOT_PAL);
}
int emdPalGradientRequest() {
    emdCmdSet(EMD_SLOT_PAL, 3);
    gPal.sub = 0;
    return 1;
}
int emdPalCompactRequest() {
    emdCmdSet(EMD_SLOT_PAL, 4);
    return 1;
}
u16 emdPalUsedCount() { return gPal.used; }

void emdPalInit() {
    if (!emdIsOpen()) return;
    gPal.used = emdPalRangeCount();
}
void emdPalReset() {
    freeStaging();
    gPal = {};
    emdCmdSetFunc(EMD_SLOT_PAL, emdPalSlot);
}
void emdPalTerm() {
    emdCmdSetFunc(EMD_SLOT_PAL, nullptr);
    freeStaging();
    gPal = {};
}

void emdPalSlot() {
    switch (emdCmdGet(EMD_SLOT_PAL)) {
    case 1:
        if (gPal.staging) writeBoth(emdPenColorGet(), gPal.count, gPal.staging);
        emdLayerMarkDirty(1);
        emdLayerMarkDirty(2);
        freeStaging();
        emdCmdClear(EMD_SLOT_PAL);
        break;
    case 2: emdCmdClear(EMD_SLOT_PAL); break;
    case 3: gradient(); break;
    case 4:
        emdPalCompact();
        emdCmdClear(EMD_SLOT_PAL);
        break;
    case 5: replace(); break;
    default: break;
    }
}

// Moves the colours in use to the front of the range, sorted, with unused ones and duplicates
// sorted behind them. Colours A, B, A, C at 16 to 19, with pixels using 18 and 19, become A, C, A,
// B, and those pixels become 16 and 17.
void emdPalCompact() {
    const u8* sw = emdLayerPalette(2);
    u8* canvas = emdCanvas();
    const u16 count = emdPalRangeCount();
    if (!sw || !canvas || !count) return;
    EmdRange r{};
    emdPalRangeGet(&r);
    const int low = r.low;
    CompactArea& w = gArea;
    std::memset(&w, 0, sizeof w);
    std::memcpy(w.copy1, sw + 4 * low, 4u * count);
    std::memcpy(w.copy2, sw + 4 * low, 4u * count);
    for (int i = 0; i < count; ++i) {
        // Each entry is mapped to the first entry with its colour, so a colour held twice is
        // counted once and its later copies sort as unused.
        int j = 0;
        while (j < i && emdRgbaCompare(w.copy1[j].c, w.copy1[i].c) != 0) ++j;
        w.remap[i] = u8(j);
    }
    int used = 0;
    for (u32 p = 0, n = emdImageBytes(); p < n; ++p) {
        const int v = canvas[p] - low;
        if (v < 0 || v >= count) continue;
        u8& f = w.used[w.remap[v]];
        if (!f) f = 1, ++used;
    }
    gPal.used = u16(used);
    int k = 0;
    for (int pass = 1; pass >= 0; --pass)
        for (int i = 0; i < count; ++i)
            if (w.used[i] == pass) w.out[k++] = w.copy2[i];
    auto less = [](const Rgba& x, const Rgba& y) { return emdRgbaCompare(x.c, y.c) < 0; };
    std::sort(w.out, w.out + used, less);
    std::sort(w.out + used, w.out + count, less);
    // The final remap reuses the first one's bytes.
    for (int i = 0; i < count; ++i) {
        // out is a reordering of the same colours, so a match exists; for a colour the canvas
        // uses, the first match lies in the used part.
        int l = 0;
        while (l < count && emdRgbaCompare(w.out[l].c, w.copy1[i].c) != 0) ++l;
        w.remap[i] = u8(l < count ? l : i);
    }
    for (u32 p = 0, n = emdImageBytes(); p < n; ++p) {
        const int v = canvas[p] - low;
        if (v >= 0 && v < count) canvas[p] = u8(low + w.remap[v]);
    }
    writeBoth(low, count, w.out[0].c);
    emdLayerMarkDirty(1);
    emdLayerMarkDirty(2);
}
