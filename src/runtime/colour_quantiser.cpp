/*
 * Divides the pixels' colour space into 256 boxes, turns boxes into palette entries and gives each
 * pixel the index of its nearest entry. cqzQuantise stores the caller's pointers in gWork, then
 * runs cqzBuildBoxes, the palette loop and cqzMapPixels in that order. They share gHist, which
 * holds the counts of the last box and channel asked for, so a median or a shrink needs its own
 * histogram call just before it. cqzReset or cqzSetRange must come first: colours starts at 0, and
 * then no palette entry is written.
 */
#include "runtime/colour_quantiser.h"

#include <cstring>

namespace {

constexpr u8 kDefaultRange[2] = {0, 255};

struct Work {
    const u8* pixels;
    u8* indices;
    u8* palette;
    u32 count;       // pixels
    s32 colours;     // last - first + 1
    u8 first, last;
};

Work gWork{};
CqzBox gBoxes[kCqzBoxes];
u64 gHist[256];

void setRange(const u8* r) {
    gWork.first = r[0];
    gWork.last = r[1];
    gWork.colours = s32(r[1]) - s32(r[0]) + 1;
}

bool inside(const u8* px, const CqzBox& b) {
    for (int c = 0; c < 4; ++c)
        if (px[c] < b.lo[c] || px[c] > b.hi[c]) return false;
    return true;
}

// Narrows the box on channel c to the values the histogram at hand holds.
void shrink(CqzBox& b, int c) {
    while (b.lo[c] < b.hi[c] && gHist[b.lo[c]] == 0) ++b.lo[c];
    while (b.hi[c] > b.lo[c] && gHist[b.hi[c]] == 0) --b.hi[c];
}

}  // namespace

void cqzReset() {
    gWork = Work{};
    setRange(kDefaultRange);
}

void cqzSetRange(const u8* range) {
    if (range) setRange(range);
}

void cqzBoxHistogram(const CqzBox* box, int channel) {
    // Cleared before the checks, so a refused call leaves an empty histogram, not the previous
    // box's counts.
    std::memset(gHist, 0, sizeof gHist);
    if (!box || u32(channel) > 3 || !gWork.pixels) return;
    for (u32 i = 0; i < gWork.count; ++i) {
        const u8* px = gWork.pixels + 4 * i;
        if (inside(px, *box)) ++gHist[px[channel]];
    }
}

// Walks up until more than half of the counts from lo to hi - 1 are used. With lo 10, hi 20 and
// counts of 1 at 10, 3 at 12 and 5 at 20, the total is 4, half is 2 and the result is 12.
u8 cqzBoxMedian(const CqzBox* box, int channel) {
    if (!box || u32(channel) > 3) return 0;
    const u32 lo = box->lo[channel], hi = box->hi[channel];
    if (lo >= hi) return u8(lo);
    u32 total = 0;
    for (u32 i = lo; i < hi; ++i) total += u32(gHist[i]);
    s32 half = s32(total) >> 1;
    u32 i = lo;
    while (i < hi) {
        half -= s32(u32(gHist[i]));
        if (half < 0) break;
        ++i;
    }
    if (i == lo) ++i;
    if (i == hi) --i;
    return u8(i);
}

void cqzBuildBoxes() {
    std::memset(gBoxes, 0, sizeof gBoxes);
    // A pixel with alpha above 128 falls in no box, yet cqzMapPixels still gives it an index.
    gBoxes[0] = CqzBox{{0, 0, 0, 0}, {255, 255, 255, 128}};
    for (int c = 0; c < 4; ++c) {
        cqzBoxHistogram(&gBoxes[0], c);
        // With no pixels, lo climbs to hi and the box becomes a single point.
        shrink(gBoxes[0], c);
    }
    for (int k = 1; k < kCqzBoxes; ++k) {
        int best = 0, bestC = 0, bestExtent = gBoxes[0].hi[0] - gBoxes[0].lo[0];
        for (int b = 0; b < k; ++b)
            for (int c = 0; c < 4; ++c) {
                int e = gBoxes[b].hi[c] - gBoxes[b].lo[c];
                // Ties keep the earlier box; once no box has any extent, box 0 is simply copied.
                if (e > bestExtent) {
                    bestExtent = e;
                    best = b;
                    bestC = c;
                }
            }
        CqzBox& chosen = gBoxes[best];
        cqzBoxHistogram(&chosen, bestC);
        const u8 m = cqzBoxMedian(&chosen, bestC);
        // Copied before the cut, so the new box keeps the old upper bound.
        gBoxes[k] = chosen;
        chosen.hi[bestC] = m;
        gBoxes[k].lo[bestC] = m;
        // Both halves are narrowed on every channel, not only the split one:
        // a half left wide elsewhere gives a median beside its colours, and an
        // empty half left wide keeps being chosen and split.
        for (int c = 0; c < 4; ++c) {
            cqzBoxHistogram(&chosen, c);
            shrink(chosen, c);
            cqzBoxHistogram(&gBoxes[k], c);
            shrink(gBoxes[k], c);
        }
    }
}

void cqzMapPixels() {
    if (!gWork.pixels || !gWork.indices) return;
    for (u32 i = 0; i < gWork.count; ++i) {
        const u8* px = gWork.pixels + 4 * i;
        u32 bestEntry = gWork.first;
        u32 bestDist = ~0u;
        // e is wider than a byte, so the loop still ends when last is 255.
        for (u32 e = gWork.first; e <= gWork.last && gWork.palette; ++e) {
            const u8* pe = gWork.palette + 4 * e;
            u32 d = 0;
            for (int c = 0; c < 4; ++c) {
                const s32 diff = s32(pe[c]) - s32(px[c]);
                d += u32(diff * diff);
            }
            if (d < bestDist) {
                bestDist = d;
                bestEntry = e;
            }
        }
        gWork.indices[i] = u8(bestEntry);
    }
}

void cqzQuantise(const u8* pixels, u8* indices, u8* palette, const CqzSize* size) {
    if (!pixels || !indices || !palette || !size) return;
    gWork.pixels = pixels;
    gWork.indices = indices;
    gWork.palette = palette;
    // A negative dimension counts as an empty picture.
    const s32 w = size->width, h = size->height;
    gWork.count = w > 0 && h > 0 ? u32(w) * u32(h) : 0;
    cqzBuildBoxes();
    for (s32 i = 0; i < gWork.colours && i < kCqzBoxes; ++i)
        for (int c = 0; c < 4; ++c) {
            cqzBoxHistogram(&gBoxes[i], c);
            // Box i fills entry first + i: range {16, 31} writes entries 16 to 31 and leaves the
            // others alone.
            palette[4 * (gWork.first + i) + c] = cqzBoxMedian(&gBoxes[i], c);
        }
    cqzMapPixels();
}

const CqzBox* cqzBox(int i) { return u32(i) < kCqzBoxes ? &gBoxes[i] : nullptr; }
