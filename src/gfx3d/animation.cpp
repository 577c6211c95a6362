/*
 * Decodes keyframe blocks and plays them back. Starting a player checks the block tag, picks a
 * decoder table from the block's flags, and writes the channels that never change into both keys.
 * Each update then moves the time, finds the surrounding pair of records, decodes the animated
 * channels into the two keys and blends them into the player's matrix, vector and scalars. The
 * decoders must be selected before anything is decoded, and the base values must be in place
 * before sampling, because sampling leaves unanimated channels untouched.
 */
#include "gfx3d/animation.h"

#include <cmath>
#include <cstring>

namespace {

f32 gTimeBase = 1.0f;

f32 bitsF(u32 b) {
    f32 f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Returns the position just past what was read, so decoders can be chained over a packed stream.
const u8* readF(const u8* in, f32* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = rdF32(in + 4 * i);
    return in + 4 * n;
}
const u8* readH(const u8* in, f32* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = anmHalfToFloat(rdU16(in + 2 * i));
    return in + 2 * n;
}

// Scalar channel c lands in the key's scalar slot kSlot[c - 3].
constexpr int kSlot[6] = {2, 3, 0, 1, 4, 5};

const u8* c0F(AnmKey* k, const u8* in) { return readF(in, k->rot, 4); }
const u8* c1F(AnmKey* k, const u8* in) { return readF(in, k->pos, 3); }
const u8* c2F(AnmKey* k, const u8* in) {
    k->vec[3] = 0;
    return readF(in, k->vec, 3);
}
template <int C>
const u8* cSF(AnmKey* k, const u8* in) { return readF(in, &k->scalar[kSlot[C - 3]], 1); }

// Four signed 16-bit values; the scale is about 1/32767, so 32767 becomes roughly 1.0.
const u8* c0H(AnmKey* k, const u8* in) {
    for (int i = 0; i < 4; ++i) k->rot[i] = f32(s16(rdU16(in + 2 * i))) * anmS16Scale();
    return in + 8;
}
const u8* c1H(AnmKey* k, const u8* in) { return anmReadSplitF32(in, k->pos, 3); }
const u8* c2H(AnmKey* k, const u8* in) {
    k->vec[3] = 0;
    return readH(in, k->vec, 3);
}
template <int C>
const u8* cSH(AnmKey* k, const u8* in) { return readH(in, &k->scalar[kSlot[C - 3]], 1); }

// Bytes consumed per channel. These must match what the decoders above advance by, since
// anmCheckBlock relies on them. Channel 1 keeps full precision in both forms.
constexpr u32 kPlainSize[9] = {16, 12, 12, 4, 4, 4, 4, 4, 4};
constexpr u32 kHalfSize[9] = {8, 12, 6, 2, 2, 2, 2, 2, 2};

// Walks the channels in ascending order and takes those whose mask bit equals animated; skipped
// channels consume no input. With mask 1 in the plain form, the record holds 16 bytes for channel
// 0 and the base values hold 48 bytes for the rest.
const u8* decode(const AnmChanDecoder* table, AnmKey* key, const u8* in, u32 mask, bool animated) {
    for (int c = 0; c < 9; ++c)
        if (((mask >> c) & 1) == (animated ? 1u : 0u)) in = table[c](key, in);
    return in;
}

u32 channelBytes(u32 mask, bool compressed, bool animated) {
    u32 n = 0;
    for (int c = 0; c < 9; ++c)
        if (((mask >> c) & 1) == (animated ? 1u : 0u)) n += compressed ? kHalfSize[c] : kPlainSize[c];
    return n;
}

}  // namespace

const AnmChanDecoder kAnmPlainDecoders[9] = {c0F, c1F, c2F, cSF<3>, cSF<4>, cSF<5>, cSF<6>, cSF<7>, cSF<8>};
const AnmChanDecoder kAnmHalfDecoders[9] = {c0H, c1H, c2H, cSH<3>, cSH<4>, cSH<5>, cSH<6>, cSH<7>, cSH<8>};

f32 anmS16Scale() { return bitsF(0x38000100u); }

// Rebiases the exponent from 15 to 127 by adding 112: 0x3C00 has exponent 15, giving 127, which is
// 1.0. Zero is handled first because rebiasing would turn it into 2^-15.
f32 anmHalfToFloat(u16 h) {
    if (h == 0) return 0.0f;
    u32 b = (u32(h & 0x8000) << 16) | ((((h >> 10) & 0x1F) + 112u) << 23) | (u32(h & 0x3FF) << 13);
    return bitsF(b);
}

const u8* anmReadSplitF32(const u8* in, f32* out, int n) {
    for (int i = 0; i < n; ++i) {
        u32 b = u32(rdU16(in + 4 * i)) | (u32(rdU16(in + 4 * i + 2)) << 16);
        out[i] = bitsF(b);
    }
    return in + 4 * n;
}

int anmIsValid(const void* block) { return block && rdU32(static_cast<const u8*>(block)) == kAnimBlockTag; }
int anmIsLooped(const void* block) { return int(rdU32(static_cast<const u8*>(block) + 4) & 1); }
f32 anmGetLength(const void* block) { return rdF32(static_cast<const u8*>(block) + 8); }

// The header takes 24 bytes, followed by the base values; the key table holds a count, the times,
// then the records. Each check makes the next read possible, so their order matters. Sums are
// 64-bit so that large offsets cannot wrap.
int anmCheckBlock(const void* block, u32 size) {
    if (!block || size < 24 || !anmIsValid(block)) return 0;
    const u8* b = static_cast<const u8*>(block);
    u32 flags = rdU32(b + 4), mask = rdU32(b + 20) & 0x1FF;
    bool comp = flags & 2;
    f32 len = rdF32(b + 8);
    if (!std::isfinite(len) || len < 0) return 0;
    if (u64(24) + channelBytes(mask, comp, false) > size) return 0;
    u32 rec = rdU16(b + 14), table = rdU32(b + 16);
    if (rec < channelBytes(mask, comp, true)) return 0;
    if (u64(table) + 4 > size) return 0;
    u32 n = rdU32(b + table);
    // Dividing the remaining space bounds n without a multiplication that could overflow. The
    // subtraction cannot go below zero because table + 4 was checked just before.
    if (n == 0 || n > (size - table - 4) / 4) return 0;
    u64 end = u64(table) + 4 + u64(n) * 4 + u64(n) * rec;
    if (end > size) return 0;
    for (u32 i = 0; i < n; ++i)
        if (!std::isfinite(rdF32(b + table + 4 + 4 * i))) return 0;
    return 1;
}

void anmPlayerReset(KeyframePlayer* p) {
    std::memset(p, 0, sizeof(*p));
    p->speed = 1.0f;
}

void anmSelectDecoders(KeyframePlayer* p) {
    if (!p->animation) {
        p->decoders = nullptr;
        return;
    }
    p->decoders = (rdU32(p->animation + 4) & 2) ? kAnmHalfDecoders : kAnmPlainDecoders;
}

// Both keys get the same values, so blending an unanimated channel yields a constant.
void anmSetBase(KeyframePlayer* p, const void* block) {
    const u8* b = static_cast<const u8*>(block);
    u32 mask = rdU32(b + 20);
    decode(p->decoders, &p->key0, b + 24, mask, false);
    decode(p->decoders, &p->key1, b + 24, mask, false);
}

// Returns the loop flag, so 0 means either an unlooped block or a rejected one. Starting the block
// that is already playing keeps its current time and ignores the time argument.
int anmPlayerStart(KeyframePlayer* p, const void* block, f32 time) {
    if (!anmIsValid(block)) {
        p->animation = nullptr;
        return 0;
    }
    const u8* b = static_cast<const u8*>(block);
    if (p->animation == b) {
        anmSelectDecoders(p);
        return anmIsLooped(b);
    }
    p->animation = b;
    p->time = time;
    p->firstUpdate = 0;
    p->length = anmGetLength(b);
    anmSelectDecoders(p);
    anmSetBase(p, b);
    return anmIsLooped(b);
}

// Clearing firstUpdate makes the next anmUpdate sample exactly this time before it starts
// advancing.
void anmPlayerSetTime(KeyframePlayer* p, f32 time) {
    p->time = time;
    p->firstUpdate = 0;
}

// Finds the first entry whose time is at least t, capped at count - 2. An entry's time marks where
// its record's interval ends: with times 10, 20, 30, 40 and t = 15 the result is 1, the interval
// from 10 to 20. Short tables are scanned, longer ones halved.
int anmFindKey(const u8* times, u32 stride, u32 count, f32 t) {
    if (count <= 1) return 0;
    u32 last = count - 2;  // highest interval start a lookup may pick
    if (count <= 5) {
        for (u32 i = 0; i + 2 < count; ++i)
            if (rdF32(times + i * stride) >= t) return int(i);
        return int(last);
    }
    u32 lo = 0, hi = last, mid = 0;
    while (lo < hi) {
        mid = (lo + hi) / 2;
        f32 v = rdF32(times + mid * stride);
        if (v == t) return int(mid);
        if (v < t) lo = mid + 1;
        else hi = mid;
    }
    mid = lo;
    f32 v = rdF32(times + mid * stride);
    if (v == 0.0f && mid > 0) --mid;
    else if (v < t && mid < last) ++mid;
    return int(mid);
}

void anmSampleKeys(KeyframePlayer* p, const void* block, f32 t) {
    const u8* b = static_cast<const u8*>(block);
    const u8* table = b + rdU32(b + 16);
    u32 n = rdU32(table);
    if (n == 0) return;
    const u8* times = table + 4;
    int k = anmFindKey(times, 4, n, t);
    f32 t0 = k == 0 ? 0.0f : rdF32(times + 4 * (k - 1));
    f32 t1 = rdF32(times + 4 * k);
    p->sinceKey0 = t - t0;
    p->interval = t1 - t0;
    u32 rec = rdU16(b + 14), mask = rdU32(b + 20);
    const u8* recs = times + 4 * n;
    decode(p->decoders, &p->key0, recs + rec * u32(k), mask, true);
    // The last record, or one whose end time is 0, is blended with itself and so holds still.
    u32 k1 = (t1 == 0.0f || u32(k) + 1 >= n) ? u32(k) : u32(k) + 1;
    decode(p->decoders, &p->key1, recs + rec * k1, mask, true);
}

// Returns 1 once an unlooped animation has reached its end, where the time stays clamped.
int anmUpdate(KeyframePlayer* p, int loop) {
    if (!p->animation) return 0;
    int result = 0;
    if (!p->firstUpdate) p->firstUpdate = 1;
    else p->time += anmFramesToTime(p->speed);
    f32 len = p->length;
    if (p->time >= len) {
        if (loop && len > 0) p->time = std::fmod(p->time, len);
        else {
            p->time = len;
            result = 1;
        }
    } else if (p->time < 0) {
        // With length 10, time -3 wraps to 7. A time of -20 gives exactly 10, which the next line
        // turns into 0.
        p->time = (loop && len > 0) ? std::fmod(p->time, len) + len : 0.0f;
        if (p->time >= len) p->time = 0.0f;
    }
    anmSampleKeys(p, p->animation, p->time);
    f32 f = p->interval > 0 ? p->sinceKey0 / p->interval : 0.0f;
    if (f < 0) f = 0;
    if (f > 1) f = 1;
    const AnmKey& a = p->key0;
    const AnmKey& c = p->key1;
    Quat q0{a.rot[0], a.rot[1], a.rot[2], a.rot[3]}, q1{c.rot[0], c.rot[1], c.rot[2], c.rot[3]}, q;
    geoQuatSlerp(&q, &q0, &q1, f);
    geoQuatToMatrix(&p->matrix, &q);
    f32 pos[3];
    for (int i = 0; i < 3; ++i) pos[i] = a.pos[i] + (c.pos[i] - a.pos[i]) * f;
    // The translation row is the negated position times the rotation, so the matrix takes the key
    // position to the origin.
    for (int j = 0; j < 3; ++j) {
        f32 s = 0;
        for (int i = 0; i < 3; ++i) s += pos[i] * p->matrix.m[i][j];
        p->matrix.m[3][j] = -s;
    }
    p->matrix.m[3][3] = 1.0f;
    for (int i = 0; i < 4; ++i) p->vector[i] = a.vec[i] + (c.vec[i] - a.vec[i]) * f;
    for (int i = 0; i < 6; ++i) p->scalar[i] = a.scalar[i] + (c.scalar[i] - a.scalar[i]) * f;
    for (int i = 0; i < 2; ++i) p->scalar[6 + i] = a.extra[i] + (c.extra[i] - a.extra[i]) * f;
    return result;
}

// Frames per unit of time, shared by all players: at 30, a speed of 1 advances the time by 1/30
// per update. It must not be zero, as anmFramesToTime divides by it.
void anmSetTimeBase(f32 rate) { gTimeBase = rate; }
void anmResetTimeBase() { gTimeBase = 1.0f; }
f32 anmTimeBase() { return gTimeBase; }
f32 anmTimeToFrames(f32 t) { return t * gTimeBase; }
f32 anmFramesToTime(f32 f) { return f / gTimeBase; }
