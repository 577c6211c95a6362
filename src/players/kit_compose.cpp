// Drawing a composed kit: whole from one kit file or layered from part files
// into the three sizes of the slot, the kit palette from the colour slots,
// the marks and patches of model types 1 and 2, and the drawing copies.
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "players/kit_cache.h"
#include "players/kit_file.h"
#include "runtime/heap.h"

namespace {

struct PartRect {
    s16 x, y, w, h;
};
// Rectangles are in full-picture pixels, up to two for each part, and a width of 0 marks an unused
// second one. Parts 1 to 4 share the same areas, so a later one is drawn over an earlier one.
constexpr PartRect kPartRects[8][2] = {
    {{0, 0, 512, 256}, {0, 0, 0, 0}},     {{0, 0, 310, 143}, {310, 0, 202, 189}},
    {{0, 0, 310, 143}, {310, 0, 202, 189}}, {{0, 0, 310, 143}, {310, 0, 202, 189}},
    {{0, 0, 310, 143}, {310, 0, 202, 189}}, {{0, 143, 310, 113}, {0, 0, 0, 0}},
    {{310, 189, 202, 67}, {0, 0, 0, 0}},  {{5, 19, 26, 17}, {164, 19, 26, 17}},
};
// From part 1 on, each offset is one less than the first palette entry of a colour slot in
// kColourSlots: part 1 has 84 and slot 1 starts at 85, part 6 has 209 and slot 9 starts at 210.
// Change the two tables together.
constexpr int kPartOffsets[8] = {-1, 84, 63, 42, 21, 110, 209, 251};

constexpr s16 kColourSlots[23][2] = {{1, 21},   {85, 21},  {64, 21},  {43, 21},  {22, 21},  {111, 25},
                                     {136, 23}, {159, 23}, {182, 22}, {210, 19}, {228, 12}, {240, 12},
                                     {252, 2},  {254, 1},  {255, 1}};

struct MarkPos {
    s16 x, y;
};
// Indexed by layout, then side (mark A, mark B), then the mark's value 0 to 14; positions are in
// full-picture pixels and are divided down for the quarter picture.
constexpr MarkPos kMarks[2][2][15] = {
    {{{386, 137}, {426, 131}, {423, 131}, {420, 131}, {417, 131}, {413, 131}, {409, 131}, {406, 131}, {401, 131},
      {397, 131}, {394, 131}, {390, 131}, {386, 131}, {384, 131}, {386, 124}},
     {{498, 137}, {437, 131}, {441, 131}, {445, 131}, {449, 131}, {454, 131}, {459, 131}, {465, 131}, {472, 131},
      {478, 131}, {485, 131}, {491, 131}, {498, 131}, {502, 131}, {498, 124}}},
    {{{389, 122}, {429, 116}, {426, 116}, {422, 116}, {418, 116}, {415, 116}, {412, 116}, {409, 116}, {404, 116},
      {400, 116}, {396, 116}, {393, 116}, {389, 116}, {387, 116}, {389, 110}},
     {{498, 122}, {439, 116}, {443, 116}, {447, 116}, {451, 116}, {456, 116}, {461, 116}, {467, 116}, {473, 116},
      {479, 116}, {486, 116}, {492, 116}, {498, 116}, {502, 116}, {498, 110}}},
};

TexImage* slotTex(u32 base, const KitCompositionEntry* e) { return txmFind(base + e->slot); }

bool hasMarks(const KitCompositionEntry* e) { return e->block[KAB_MODEL_TYPE] == 1 || e->block[KAB_MODEL_TYPE] == 2; }

// A temporary indexed texture resampled from the full picture, blitted whole.
void blitResampled(TexImage* target, const TexImage* full, int w, int h, int offset) {
    if (!target || !full) return;
    // The temporary picture belongs to this function and is freed after the blit; if it can't be
    // created, the target keeps its old pixels.
    TexImage* tmp = txmCreate(nullptr, 0, kTexKindT8, w, h);
    if (!tmp) return;
    txmResampleIndexed(tmp, full);
    txmBlitIndexed(target, tmp, 0, 0, offset);
    memFree(tmp);
}

}  // namespace

void chrKitColourSlotRange(int i, int* first, int* count) {
    const bool in = i >= 0 && i < 15;
    *first = in ? kColourSlots[i][0] : 0;
    *count = in ? kColourSlots[i][1] : 0;
}

// Draws one part into the three pictures of the slot. The set is relocated before any member is
// looked up, and it is not freed here, so it stays the caller's to release. Only the full picture
// is required; a missing smaller member is resampled from it.
void chrKitTexDrawPart(KitCompositionEntry* e, void* set, u32 size, int k) {
    if (!e || k < 0 || k > 7) return;
    const u8 kind = e->block[KAB_KIND];
    const int offset = (kind == 1 || kind == 2) ? kPartOffsets[k] : kPartOffsets[0];
    if (!chrKitSetRelocate(set, size)) {
        logf("kit: part %d of slot %u is damaged", k, e->slot);
        return;
    }
    TexImage* m0 = chrKitSetMember(set, size, 0, kTexKindT8, 512, 256);
    TexImage* m1 = chrKitSetMember(set, size, 1, kTexKindT8, 128, 64);
    TexImage* m2 = chrKitSetMember(set, size, 2, kTexKindT8, 64, 32);
    if (!m0) {
        logf("kit: part %d of slot %u has no full picture", k, e->slot);
        return;
    }
    TexImage* full = slotTex(KIT_TEX_FULL, e);
    TexImage* quarter = slotTex(KIT_TEX_QUARTER, e);
    TexImage* eighth = slotTex(KIT_TEX_EIGHTH, e);
    // Part 0 replaces the whole pictures, so it has to be drawn before the other parts, which
    // cover only their own areas.
    if (k == 0) {
        if (full) txmCopyPixels(full, m0);
        if (quarter && m1) txmCopyPixels(quarter, m1);
        else if (quarter) blitResampled(quarter, m0, 128, 64, -1);
        if (eighth && m2) txmCopyPixels(eighth, m2);
        else if (eighth) blitResampled(eighth, m0, 64, 32, -1);
        return;
    }
    // extents are cut toward zero at every divisor
    auto blitRects = [&](TexImage* dst, const TexImage* src, int d) {
        for (const PartRect& r : kPartRects[k]) {
            if (r.w == 0) continue;
            // The same rectangle serves as source and destination, so a part keeps its place in
            // the picture. At divisor 4, {310, 0, 202, 189} becomes {77, 0, 50, 47}.
            const TexRect rect{s16(r.x / d), s16(r.y / d), s16(r.w / d), s16(r.h / d)};
            txmBlitRect(dst, src, offset, r.x / d, r.y / d, &rect);
        }
    };
    if (full) blitRects(full, m0, 1);
    if (quarter) {
        if (m1) blitRects(quarter, m1, 4);
        else blitResampled(quarter, m0, 128, 64, offset);
    }
    if (eighth) {
        if (m2) blitRects(eighth, m2, 8);
        else blitResampled(eighth, m0, 64, 32, offset);
    }
}

// Composes a kit from a single packed file, which this function takes over and frees whether or
// not it expands. On failure the slot's pictures and palettes are left as they were.
void chrKitTexComposeFile(KitCompositionEntry* e, void* file, u32 size) {
    if (!e) return;
    int noRoom = 0;
    void* set = chrKitTexExpandPart(file, size, 1, &noRoom);
    // The expanded size is read from the packed file, so this must come before the file is freed.
    const u32 setSize = set ? chrKitFileExpandedSize(file) : 0;
    if (file) memFree(file);
    if (!set || !chrKitSetRelocate(set, setSize)) {
        logf(noRoom ? "kit: no room to expand the kit file of slot %u" : "kit: the kit file of slot %u is damaged", e->slot);
        if (set) chrKitTexFreeExpansion(set);
        return;
    }
    TexImage* m0 = chrKitSetMember(set, setSize, 0, kTexKindT8, 512, 256);
    TexImage* m1 = chrKitSetMember(set, setSize, 1, kTexKindT8, 128, 64);
    TexImage* m2 = chrKitSetMember(set, setSize, 2, kTexKindT8, 64, 32);
    if (!m0) {
        logf("kit: the kit file of slot %u has no full picture", e->slot);
        chrKitTexFreeExpansion(set);
        return;
    }
    TexImage* quarter = slotTex(KIT_TEX_QUARTER, e);
    TexImage* eighth = slotTex(KIT_TEX_EIGHTH, e);
    txmCopyPixels(slotTex(KIT_TEX_FULL, e), m0);
    if (m1) txmCopyPixels(quarter, m1);
    else txmResampleIndexed(quarter, m0);
    // The fallback resamples the slot's own quarter picture, which therefore has to be filled
    // first.
    if (m2) txmCopyPixels(eighth, m2);
    else txmResampleIndexed(eighth, quarter);
    if (eighth) txmCopyClut(eighth, m0);
    chrKitTexFreeExpansion(set);
    // Marks go into the full and quarter pictures before the drawing copies are taken, otherwise
    // the quarter copy would lack them. The palette step relies on the eighth picture already
    // holding the file's palette.
    chrKitTexDrawMarks(e);
    chrKitTexDrawingCopies(e);
    chrKitTexApplyPalette(e);
}

// Builds the slot's drawing palette, starting from a new copy of the base palette kept with the
// eighth picture, so calling it again doesn't add one tint to another. Kinds other than 1 and 2
// keep that copy unchanged.
void chrKitTexApplyPalette(KitCompositionEntry* e) {
    if (!e) return;
    const u32 draw = KIT_TEX_EIGHTH_DRAW + e->slot;
    TexImage* d = txmFind(draw);
    txmCopyClut(d, slotTex(KIT_TEX_EIGHTH, e));
    const u8 kind = e->block[KAB_KIND];
    if (kind == 1) {
        // Slots without a range are skipped by their count of 0. Entry 228 lies in both slot 9
        // (210 to 228) and slot 10 (228 to 239), so the upward order lets slot 10 set it last.
        for (int i = 0; i < 23; ++i) {
            int first, count;
            chrKitColourSlotRange(i, &first, &count);
            if (count > 0) txmClutTintBrightById(draw, KIT_TEX_BASE_PALETTE, kitBlock16(e->block, KAB_COLOURS + 2 * i), first, count);
        }
        // Entries 204 to 209 lie between slot 8, which ends at 203, and slot 9, which starts at
        // 210; no colour slot reaches them, so they come straight from the base palette.
        txmClutCopyEntriesById(draw, 204, KIT_TEX_BASE_PALETTE, 204, 6);
    } else if (kind == 2) {
        txmClutTint5551ById(draw, KIT_TEX_EIGHTH + e->slot, kitBlock16(e->block, KAB_COLOURS), 0, 64);
    }
    if (hasMarks(e)) {
        const u32 marks = KIT_TEX_MARK_PAL + e->slot;
        // The finished kit palette is copied whole first, then its last 24 entries, 232 to 255,
        // are replaced by the mark sheet's colours. In the other order the copy would wipe them
        // out.
        txmClutCopyEntriesById(marks, 0, draw, 0, 256);
        txmClutCopyEntriesById(marks, 232, KIT_TEX_MARKS_FULL, 0, 24);
    }
}

void chrKitTexDrawMarks(KitCompositionEntry* e) {
    if (!e || !hasMarks(e)) return;
    const int layout = e->block[KAB_MARK_LAYOUT] == 1 ? 1 : 0;
    const u8 a = e->block[KAB_MARK_A], b = e->block[KAB_MARK_B];
    // The remainder only keeps the table lookup in bounds; a value of 15 or more means no mark,
    // and the blits below skip it.
    const MarkPos pa = kMarks[layout][0][a % 15], pb = kMarks[layout][1][b % 15];
    const int patchX2 = layout == 1 ? 131 : 164;
    struct Res {
        u32 sheet, patch, target;
        int d;
    };
    // Only the full and quarter pictures get marks and patches; the eighth has no entry here.
    const Res res[2] = {{KIT_TEX_MARKS_FULL, KIT_TEX_PATCH_FULL, KIT_TEX_FULL, 1},
                        {KIT_TEX_MARKS_QUARTER, KIT_TEX_PATCH_QUARTER, KIT_TEX_QUARTER, 4}};
    for (const Res& r : res) {
        TexImage* m = txmFind(r.sheet);
        TexImage* p = txmFind(r.patch);
        TexImage* t = txmFind(r.target + e->slot);
        if (!t) continue;
        if (m) {
            // One sheet holds both marks side by side: the left half is for mark A, the right half
            // for mark B.
            const s16 hw = s16(m->width / 2), h = s16(m->height);
            const TexRect left{0, 0, hw, h}, right{hw, 0, hw, h};
            // The offset 232 matches where the mark palette holds the sheet's colours. With layout
            // 0 and value 0, mark A lands at (386, 137) in the full picture and (96, 34) in the
            // quarter.
            if (a < 15) txmBlitRect(t, m, 232, pa.x / r.d, pa.y / r.d, &left);
            if (b < 15) txmBlitRect(t, m, 232, pb.x / r.d, pb.y / r.d, &right);
        }
        if (p) {
            const int off = 84 * e->block[KAB_PATCH];
            txmBlitIndexed(t, p, 5 / r.d, 19 / r.d, off);
            txmBlitIndexed(t, p, patchX2 / r.d, 19 / r.d, off);
        }
    }
}

// Copies pixels only; the palette of the eighth copy comes from chrKitTexApplyPalette. Call this
// again after any change to the quarter or eighth picture, or the copies stay out of date.
void chrKitTexDrawingCopies(KitCompositionEntry* e) {
    if (!e) return;
    txmCopyPixels(slotTex(KIT_TEX_QUARTER_DRAW, e), slotTex(KIT_TEX_QUARTER, e));
    txmCopyPixels(slotTex(KIT_TEX_EIGHTH_DRAW, e), slotTex(KIT_TEX_EIGHTH, e));
}
