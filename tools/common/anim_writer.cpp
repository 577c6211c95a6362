/*
 * Turns animations held as poses or channel values into little-endian binary blocks, and generates
 * three sample animations by formula. Both builders append to one byte buffer: where an offset
 * belongs they first write zero, then patch it once the position is known, so offsets count from
 * the start of the block. With compression on, rotations become 16-bit integers, and vectors,
 * scalars and track times become 16-bit floating codes; keyframe positions and root translations
 * stay full floats. The samples only fill the input structs, which then have to go through a
 * builder.
 */
#include "anim_writer.h"

#include <cmath>
#include <cstring>

#include "model_samples.h"

namespace animw {

namespace {

constexpr u32 kTag = 0x20011207;

struct Out {
    std::vector<u8> b;
    void u32v(u32 v) {
        for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
    }
    void u16v(u32 v) {
        b.push_back(u8(v));
        b.push_back(u8(v >> 8));
    }
    void f32v(f32 f) {
        u32 v;
        std::memcpy(&v, &f, 4);
        u32v(v);
    }
    void u8v(u8 v) { b.push_back(v); }
    void align(u32 n) {
        while (b.size() % n) b.push_back(0);
    }
    u32 at() const { return u32(b.size()); }
    // Overwrites four bytes that must already have been appended; it does not grow the buffer,
    // which is why zero words are written first.
    void put32(u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
    }
};

u16 rotS16(f32 v) {
    long r = std::lround(v * 32767.0f);
    if (r > 32767) r = 32767;
    if (r < -32767) r = -32767;
    return u16(s16(r));
}

// Positions stay floats even when comp is set. The bytes written for each channel have to agree
// with the size tables in buildKeyframe, or the record size in the header would no longer match
// the keys.
void kfChannel(Out& o, const KfKey& k, int c, bool comp) {
    switch (c) {
    case 0:
        for (f32 r : k.rot) comp ? o.u16v(rotS16(r)) : o.f32v(r);
        break;
    case 1:
        for (f32 p : k.pos) o.f32v(p);
        break;
    case 2:
        for (f32 v : k.vec) comp ? o.u16v(floatToHalf(v)) : o.f32v(v);
        break;
    default: comp ? o.u16v(floatToHalf(k.scalar[c - 3])) : o.f32v(k.scalar[c - 3]);
    }
}

void rot(Out& o, const f32* r, bool comp) {
    for (int i = 0; i < 4; ++i) comp ? o.u16v(rotS16(r[i])) : o.f32v(r[i]);
}
void trans(Out& o, const f32* t, bool half) {
    for (int i = 0; i < 3; ++i) half ? o.u16v(floatToHalf(t[i])) : o.f32v(t[i]);
}

// Taking the sine and cosine of half the angle gives a unit quaternion with w last; angle 0 gives
// 0, 0, 0, 1.
void axisQuat(f32* q, int axis, f32 a) {
    q[0] = q[1] = q[2] = 0;
    q[axis] = std::sin(a / 2);
    q[3] = std::cos(a / 2);
}

SkelAnim figureBase() {
    SkelAnim a;
    a.parents = {-1, 0, 1, 1, 1, 0, 0};
    return a;
}

// Bind translations of the figure, relative to the parent joint.
const f32 kBind[7][3] = {{0, -50, 0}, {0, -22, 0}, {0, -8, 0}, {-14, -2, 0}, {14, -2, 0}, {-6, 0, 0}, {6, 0, 0}};

std::vector<BonePose> figurePose(f32 legL, f32 legR, f32 arms, f32 bob) {
    std::vector<BonePose> p(7);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 3; ++i) p[j].trans[i] = kBind[j][i];
    // Only joint 0 is moved: the other translations are relative to a parent, so the whole figure
    // follows.
    p[0].trans[1] += bob;
    axisQuat(p[mdlw::kLegL].rot, 0, legL);
    axisQuat(p[mdlw::kLegR].rot, 0, legR);
    axisQuat(p[mdlw::kArmL].rot, 0, -arms);
    axisQuat(p[mdlw::kArmR].rot, 0, arms);
    return p;
}

}  // namespace

// Packs sign, five exponent bits and ten mantissa bits. The exponent is rebased from 127 to 15 by
// taking off 112: 50 is 1.5625 * 2^5, so e = 20 and m = 576, which gives 0x5240.
u16 floatToHalf(f32 v) {
    if (v == 0) return 0;
    u32 b;
    std::memcpy(&b, &v, 4);
    const u32 sign = (b >> 16) & 0x8000;
    int e = int((b >> 23) & 0xFF) - 112;
    u32 m = (b >> 13) & 0x3FF;
    if ((b >> 12) & 1) {  // round to nearest
        // A mantissa of all ones rounds up into the next power of two, so the carry has to go to
        // the exponent.
        if (++m == 0x400) {
            m = 0;
            ++e;
        }
    }
    // Values too small for exponent 1 become plain zero and lose their sign.
    if (e <= 0) return 0;
    // Exponent 31 is used for ordinary numbers here, not for infinity; only what lies beyond it
    // saturates.
    if (e > 31) return u16(sign | 0x7FFF);
    return u16(sign | (u32(e) << 10) | m);
}

u16 floatToTimeCode(f32 t) {
    if (!(t > 0)) return 0;
    u32 b;
    std::memcpy(&b, &t, 4);
    int e = int((b >> 23) & 0xFF) - 112;
    u32 m = (b >> 12) & 0x7FF;
    if ((b >> 11) & 1) {
        if (++m == 0x800) {
            m = 0;
            ++e;
        }
    }
    if (e <= 0) return 0;
    if (e > 31) return 0xFFFF;
    return u16((u32(e) << 11) | m);
}

std::vector<u8> buildKeyframe(const KfAnim& a, bool comp) {
    Out o;
    const u32 mask = a.mask & 0x1FF;
    // Bytes per key, counting the animated channels only. Rotation and position together take 28
    // plain or 20 compressed.
    u32 rec = 0;
    constexpr u32 plain[9] = {16, 12, 12, 4, 4, 4, 4, 4, 4}, half[9] = {8, 12, 6, 2, 2, 2, 2, 2, 2};
    for (int c = 0; c < 9; ++c)
        if ((mask >> c) & 1) rec += comp ? half[c] : plain[c];
    const f32 len = a.times.empty() ? 0.0f : a.times.back();
    o.u32v(kTag);
    o.u32v((a.loop ? 1u : 0u) | (comp ? 2u : 0u));
    o.f32v(len);
    o.u16v(0);
    o.u16v(rec);
    o.u32v(0);
    o.u32v(mask);
    for (int c = 0; c < 9; ++c)
        if (!((mask >> c) & 1)) kfChannel(o, a.base, c, comp);
    o.align(4);
    o.put32(16, o.at());
    const u32 n = u32(a.keys.size());
    o.u32v(n);
    // Key i stands at times[i]; the table stores the time of the key after each.
    for (u32 i = 0; i < n; ++i) o.f32v(n == 1 ? 0.0f : a.times[i + 1 < n ? i + 1 : n - 1]);
    for (const KfKey& k : a.keys)
        for (int c = 0; c < 9; ++c)
            if ((mask >> c) & 1) kfChannel(o, k, c, comp);
    return o.b;
}

std::vector<u8> buildSkeletal(const SkelAnim& a, bool tracks, bool comp) {
    Out o;
    const u32 bones = u32(a.parents.size()), n = u32(a.keys.size());
    const f32 len = a.times.empty() ? 0.0f : a.times.back();
    o.u32v(0);
    // Bit 28 marks poses shared by all bones and is clear for per-bone tracks; bit 1 marks
    // compression.
    o.u32v((tracks ? 0u : 1u << 28) | (comp ? 2u : 0u));
    o.f32v(len);
    o.u32v(0);
    o.u32v(0);
    o.u32v(0);
    o.u32v(0);
    o.put32(16, o.at());
    o.u32v(n);
    // Each entry is two words, a time and an offset, so the offset of key i is patched at entries
    // + 8 * i + 4.
    const u32 entries = o.at();
    for (u32 i = 0; i < n; ++i) {
        o.f32v(a.times[i + 1 < n ? i + 1 : n - 1]);
        o.u32v(0);
    }
    if (!tracks) {
        for (u32 i = 0; i < n; ++i) {
            o.align(4);
            o.put32(entries + 8 * i + 4, o.at());
            for (u32 j = 0; j < bones; ++j) {
                rot(o, a.keys[i][j].rot, comp);
                // A root keeps float translations, so its compressed record is 20 bytes where
                // another bone's is 14. A reader needs the parent list to step through the pose.
                trans(o, a.keys[i][j].trans, comp && a.parents[j] >= 0);
            }
        }
    } else {
        for (u32 i = 0; i < n; ++i) {
            o.put32(entries + 8 * i + 4, o.at());
            // The index names the first key of a pair, so the last key falls back to n - 2: nine
            // keys give 0 to 7, then 7 again. Testing n >= 2 first keeps the unsigned n - 2 from
            // wrapping.
            const u8 k = u8(n >= 2 && i > n - 2 ? n - 2 : i);
            for (u32 j = 0; j < bones; ++j) {
                o.u8v(k);
                o.u8v(k);
            }
        }
        o.align(4);
        const u32 rt = o.at();
        o.put32(20, rt);
        // Track lengths vary with compression and root bones, so a table of zeros is reserved and
        // filled in as each track starts.
        for (u32 j = 0; j < bones; ++j) o.u32v(0);
        const u32 tt = o.at();
        o.put32(24, tt);
        for (u32 j = 0; j < bones; ++j) o.u32v(0);
        for (u32 j = 0; j < bones; ++j) {
            o.align(4);
            o.put32(rt + 4 * j, o.at());
            o.u32v(0);
            for (u32 i = 0; i < n; ++i) {
                comp ? o.u16v(floatToTimeCode(a.times[i])) : o.f32v(a.times[i]);
                rot(o, a.keys[i][j].rot, comp);
            }
        }
        for (u32 j = 0; j < bones; ++j) {
            o.align(4);
            o.put32(tt + 4 * j, o.at());
            o.u32v(0);
            for (u32 i = 0; i < n; ++i) {
                comp ? o.u16v(floatToTimeCode(a.times[i])) : o.f32v(a.times[i]);
                trans(o, a.keys[i][j].trans, comp && a.parents[j] >= 0);
            }
        }
    }
    // Room for the widest record forms, which the block check allows for.
    for (u32 i = 0; i < 6 * (bones + n) + 8; ++i) o.u8v(0);
    return o.b;
}

SkelAnim figureWalk() {
    SkelAnim a = figureBase();
    const f32 swing = 0.6f;
    // Nine keys for eight steps: the last repeats the first pose, so the cycle closes. At k = 2, s
    // is 1, the legs stand at 0.6 and -0.6, and the root is at y = -51.5. The absolute value makes
    // the body bob twice per cycle.
    for (int k = 0; k <= 8; ++k) {
        const f32 t = kWalkLength * f32(k) / 8, s = std::sin(6.2831853f * f32(k) / 8);
        a.times.push_back(t);
        a.keys.push_back(figurePose(swing * s, -swing * s, 0.5f * s, -1.5f * std::fabs(s)));
    }
    return a;
}

SkelAnim figureKick() {
    SkelAnim a = figureBase();
    const f32 t[] = {0, 0.2f, 0.4f, 0.6f}, leg[] = {0, -0.9f, 1.2f, 0};
    for (int k = 0; k < 4; ++k) {
        a.times.push_back(t[k]);
        a.keys.push_back(figurePose(0, leg[k], 0.3f * leg[k], 0));
    }
    return a;
}

KfAnim cameraSweep() {
    KfAnim a;
    // Only rotation and position vary; the other channels are written once, from base.
    a.mask = 0x3;
    a.base.vec[0] = a.base.vec[1] = a.base.vec[2] = 1;
    a.base.scalar[0] = 50;      // near
    a.base.scalar[1] = 16000;   // far
    a.base.scalar[2] = 0.8f;    // view angle
    for (int k = 0; k < 5; ++k) {
        KfKey key;
        const f32 yaw = 0.4f * f32(k);
        key.rot[1] = std::sin(yaw / 2);
        key.rot[3] = std::cos(yaw / 2);
        key.pos[0] = 400 * std::sin(yaw);
        key.pos[1] = -300;
        key.pos[2] = -1200 + 100 * f32(k);
        a.times.push_back(f32(k));
        a.keys.push_back(key);
    }
    return a;
}

}  // namespace animw
