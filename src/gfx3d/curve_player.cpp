/*
 * Plays key-framed curves on players taken from a fixed pool. A player gets its channel count when
 * it is taken, then a curve with the same count, and each tick evaluates the channels at the
 * current frame into the player's values, which callers copy out. The values live in a heap block
 * owned by the player, so a player has to be given back through crvFree for the block to be
 * released.
 */
#include "gfx3d/curve_player.h"

#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/sys_utils.h"

#include <cstring>

namespace {

using Interp = f32 (*)(const u16*, int, f32);
// Indexed by the curve's interpType. crvTick checks the type against 5 first, so a larger number
// falls back to zero instead of reading past the table.
constexpr Interp kInterp[5] = {crvInterpZero, crvInterpZero, crvInterpZero, crvInterpZero, crvInterpKeys};

CurvePlayer* pool() {
    static CurvePlayer* p = static_cast<CurvePlayer*>(mem::staticAlloc(sizeof(CurvePlayer) * kCrvPoolSize, 16));
    return p;
}

const u16* keyList(const CurveData* c, int ch) {
    return reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(c) + rdU16(&c->keyLists[ch]));
}

// A key packs its frame into the low 11 bits and its value into the top 5, counted in 32nds:
// 0x8005 is frame 5 with value 16 / 32 = 0.5. The largest value is therefore 31 / 32, not 1.
u32 keyFrame(u16 k) { return k & 0x7ffu; }
f32 keyValue(u16 k) { return f32(k >> 11) / 32.0f; }

}  // namespace

// Offsets and key counts come from the data, so the sums are made in 64 bits and cannot wrap past
// the size test. The strict rise of the frames is what lets crvInterpKeys search the list and
// divide by the distance between two keys. A list without keys passes.
int crvCheckBlock(const void* block, u32 size) {
    const auto* b = static_cast<const u8*>(block);
    if (!b || size < 8 || mem::addrOf(b) % 2) return 0;
    const u32 channels = b[5];
    if (8 + 2 * channels > size) return 0;
    for (u32 c = 0; c < channels; ++c) {
        const u32 off = rdU16(b + 8 + 2 * c);
        if (off % 2 || u64(off) + 2 > size) return 0;
        const u32 n = rdU16(b + off);
        if (u64(off) + 2 + 2 * u64(n) > size) return 0;
        for (u32 k = 1; k < n; ++k)
            if (keyFrame(rdU16(b + off + 2 + 2 * k)) <= keyFrame(rdU16(b + off + 2 * k))) return 0;
    }
    return 1;
}

void* crvAllocZeroed(u32 count, u32 size) {
    const u32 bytes = count * size;
    void* p = memAllocAligned(1, 128, bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

void crvFreeBlock(void* p) { memFree(p); }

void crvResetPool() { std::memset(pool(), 0, sizeof(CurvePlayer) * kCrvPoolSize); }

CurvePlayer* crvAlloc(int channels) {
    CurvePlayer* ps = pool();
    for (int i = 0; i < kCrvPoolSize; ++i) {
        CurvePlayer& p = ps[i];
        if (p.inUse) continue;
        p = CurvePlayer{};
        if (channels > 0) {
            void* v = crvAllocZeroed(u32(channels), 4);
            // A player without its values would be ticked through null.
            if (!v) return nullptr;
            p.values.set(static_cast<f32*>(v));
        }
        // Marked only after the values were allocated, so a failed allocation leaves the slot
        // free.
        p.inUse = 1;
        p.channelCount = u8(channels);
        return &p;
    }
    dbgPrintf("クラスターのワークが足りない\n");
    return nullptr;
}

void crvFree(CurvePlayer* p) {
    if (!p || !p->inUse) return;
    if (p->values) crvFreeBlock(p->values.get());
    *p = CurvePlayer{};
}

void crvSetCurve(CurvePlayer* p, const CurveData* curve) {
    if (!p) return;
    if (!curve) {
        // Without a curve crvTick no longer writes the values, so they are zeroed here; otherwise
        // readers would keep getting the last ones.
        p->curve.addr = 0;
        for (int c = 0; c < p->channelCount; ++c) p->values.get()[c] = 0.0f;
        return;
    }
    // The values block was sized for the player's own channel count, so a curve with another count
    // is ignored and the previous curve stays.
    if (curve->channelCount != p->channelCount) return;
    p->curve.set(curve);
    p->frame = 0;
    // Makes the next tick evaluate frame 0 itself rather than step on to frame 1.
    p->restart = 1;
}

void crvSetFrame(CurvePlayer* p, int frame) {
    if (!p) return;
    p->frame = frame;
    p->restart = 1;
}

// Returns 1 when the last frame has been reached or there is nothing to play, otherwise 0. A
// looping curve of 10 frames evaluates frame 9, returns 0 and evaluates frame 0 on the next tick.
int crvTick(CurvePlayer* p, int loop) {
    if (!p || !p->inUse || !p->curve) return 1;
    const CurveData* c = p->curve.get();
    const s32 frames = c->frameCount;
    if (p->restart) p->restart = 0;
    else ++p->frame;
    if (p->frame >= frames) p->frame = frames - 1;
    // Must follow the upper clamp: a frameCount of 0 gives frame -1 there, which this brings back
    // to 0.
    if (p->frame < 0) p->frame = 0;
    const Interp fn = c->interpType < 5 ? kInterp[c->interpType] : crvInterpZero;
    for (int ch = 0; ch < p->channelCount; ++ch) p->values.get()[ch] = fn(keyList(c, ch), p->frame, p->values.get()[ch]);
    if (p->frame < frames - 1) return 0;
    if (!loop) return 1;
    p->frame = 0;
    p->restart = 1;
    return 0;
}

f32* crvCopyValues(const CurvePlayer* p, f32* out) {
    for (int c = 0; c < p->channelCount; ++c) out[c] = p->values.get()[c];
    return out;
}

int crvIsActive(const CurvePlayer* p) { return p && p->curve ? 1 : 0; }
int crvFrameCount(const CurvePlayer* p) { return p && p->curve ? p->curve->frameCount : 0; }
int crvChannelCount(const CurvePlayer* p) { return p && p->curve ? p->curve->channelCount : 0; }

f32 crvInterpZero(const u16*, int, f32) { return 0.0f; }

f32 crvInterpKeys(const u16* keys, int frame, f32 current) {
    const u32 n = rdU16(keys);
    const u16* k = keys + 1;
    if (n == 0) return 0.0f;
    const s32 t = frame;
    const u16 k0 = rdU16(&k[0]);
    // Before the first key the value closes an equal share of the remaining gap per frame. From 0
    // towards 0.5 at frame 4, ticks 0 to 3 give 0.125, 0.25, 0.375 and 0.5, so the key's value is
    // reached one frame early.
    if (t < s32(keyFrame(k0))) return current + (keyValue(k0) - current) / f32(s32(keyFrame(k0)) - t);
    if (n == 1) return keyValue(k0);
    if (t > s32(keyFrame(rdU16(&k[n - 1])))) return keyValue(rdU16(&k[n - 1]));
    u32 lo = 0, hi = n - 1, mid = (n - 1) / 2;
    // Binary search for the neighbouring keys around t. The tests above leave at least two keys
    // and a t within their frames, so mid + 1 stays inside the list.
    while (!(s32(keyFrame(rdU16(&k[mid]))) <= t && t <= s32(keyFrame(rdU16(&k[mid + 1]))))) {
        if (t < s32(keyFrame(rdU16(&k[mid])))) hi = mid;
        else lo = mid;
        const u32 next = (lo + hi) / 2;
        if (next == mid) break;   // equal key frames: nothing brackets t
        mid = next;
    }
    const u16 a = rdU16(&k[mid]), b = rdU16(&k[mid + 1]);
    const s32 span = s32(keyFrame(b)) - s32(keyFrame(a));
    if (span <= 0) return keyValue(b);
    // Share of the way from a to b: keys at frames 10 and 20 give 0.5 at frame 15.
    const f32 o = f32(t - s32(keyFrame(a))) / f32(span);
    return ((1.0f - o) * f32(a >> 11) + o * f32(b >> 11)) / 32.0f;
}
