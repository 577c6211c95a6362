/*
 * Plays skeletal animation blocks into the local pose of a linked list of bones. sklPlay advances
 * the time, sklSampleKeys finds the table entry for it and loads two surrounding keys into each
 * bone, and sklInterpolate mixes them into localRot and localTrans. sklStartBlend reuses the same
 * key fields for two whole poses, so a blend runs through the same interpolation without sampling.
 * The bits in poseFlags tell which forms of the pose are current. The samplers do no bounds
 * checks, so a block has to pass sklCheckBlock for the skeleton's bone count first.
 */
#include "gfx3d/skeleton.h"

#include <cmath>
#include <cstring>

#include "gfx3d/animation.h"

namespace {

// Indexed by block kind. Where it is 0, bones with a parent take key0Trans unmixed.
constexpr u8 kTransInterp[8] = {1, 1, 0, 1, 1, 0, 0, 0};

bool isSharedKind(u32 kind) { return kind >= 1 && kind <= 5; }

// Translation form of a bone in shared-key data: 0 none, 6 half, 12 full.
u32 sharedTransBytes(u32 kind, bool root, bool firstInterval, bool compressed) {
    // Only bones with a parent use the short form; a root keeps 12 bytes even in compressed data.
    // A compressed kind 4 block thus has 6 bytes for a child in the first interval and none later.
    u32 other = compressed ? 6 : 12;
    switch (kind) {
    case 1: return root ? 12 : other;
    case 2: return root ? 12 : 0;
    case 3: return firstInterval ? (root ? 12 : other) : 0;
    case 4: return root ? 12 : (firstInterval ? other : 0);
    default: return 0;
    }
}

const u8* readRot(const u8* in, Quat* q, bool compressed) {
    // Walks x, y, z, w as an array, so Quat must keep them adjacent and in that order. The
    // returned pointer is past the 8 or 16 bytes read, which keeps the shared cursors in step.
    f32* v = &q->x;
    if (compressed) {
        for (int i = 0; i < 4; ++i) v[i] = f32(s16(rdU16(in + 2 * i))) * anmS16Scale();
        return in + 8;
    }
    for (int i = 0; i < 4; ++i) v[i] = rdF32(in + 4 * i);
    return in + 16;
}

const u8* readTrans(const u8* in, Vec4* t, u32 bytes) {
    f32 v[3];
    if (bytes == 6)
        for (int i = 0; i < 3; ++i) v[i] = anmHalfToFloat(rdU16(in + 2 * i));
    else anmReadSplitF32(in, v, 3);
    *t = Vec4{v[0], v[1], v[2], 1.0f};
    return in + bytes;
}

// Shared-key readers: key 0 and key 1 at two cursors.
void sklReadRot(const u8** c0, const u8** c1, SkeletonBone* b, bool compressed) {
    *c0 = readRot(*c0, &b->key0Rot, compressed);
    *c1 = readRot(*c1, &b->key1Rot, compressed);
}
void sklReadTrans(const u8** c0, const u8** c1, SkeletonBone* b, u32 bytes) {
    *c0 = readTrans(*c0, &b->key0Trans, bytes);
    *c1 = readTrans(*c1, &b->key1Trans, bytes);
}

f32 recTime(const u8* rec, bool compressed) { return compressed ? sklTimeCode(rdU16(rec)) : rdF32(rec); }

// A record is a time followed by a key: 2 + 8 or 4 + 16 bytes for rotations, and 2 + 12, 2 + 6 or
// 4 + 12 for translations.
u32 rotRecBytes(bool c) { return c ? 10 : 20; }
u32 transRecBytes(bool c, bool root) { return c ? (root ? 14 : 8) : 16; }

void quatLerpInto(Quat* out, const Quat* a, const Quat* b, f32 since, f32 len) {
    // Catching an empty interval here also keeps the division below from dividing by zero.
    if (len <= 0 || since == 0) {
        *out = *a;
    } else if (since < len) {
        geoQuatSlerp(out, a, b, since / len);
    } else {
        *out = *b;
        // q and -q are the same rotation; the sign nearer to a is chosen so that the end of the
        // interval does not jump to the opposite quaternion.
        if (geoQuatDot(a, b) < 0) *out = Quat{-b->x, -b->y, -b->z, -b->w};
    }
}

void vecLerpInto(Vec4* out, const Vec4* a, const Vec4* b, f32 since, f32 len) {
    if (len <= 0 || since == 0) *out = *a;
    else if (since < len) {
        f32 f = since / len;
        *out = Vec4{a->x + (b->x - a->x) * f, a->y + (b->y - a->y) * f, a->z + (b->z - a->z) * f,
                    a->w + (b->w - a->w) * f};
    } else *out = *b;
}

}  // namespace

// Unpacks an unsigned 16-bit float with 5 exponent and 11 mantissa bits. Adding 112 moves the
// exponent bias from 15 to 127: 0x7800 gives 1.0 and 0x7C00 gives 1.5. Zero needs its own case,
// since the formula would yield 2^-15.
f32 sklTimeCode(u16 c) {
    if (c == 0) return 0.0f;
    u32 b = ((u32(c >> 11) + 112u) << 23) | (u32(c & 0x7FF) << 12);
    f32 f;
    std::memcpy(&f, &b, 4);
    return f;
}

int sklCheckBlock(const void* block, u32 size, u32 boneCount) {
    // The header is read up to offset 24 plus four bytes, hence the minimum of 28.
    if (!block || size < 28 || boneCount == 0 || boneCount > 4096) return 0;
    const u8* b = static_cast<const u8*>(block);
    u32 flags = rdU32(b + 4), kind = sklBlockKind(flags);
    bool comp = flags & kSkaCompressed, noRot = flags & kSkaNoRotations;
    f32 len = rdF32(b + 8);
    if (kind > 7 || !std::isfinite(len) || len < 0) return 0;
    u32 et = rdU32(b + 16);
    // Sums are widened to 64 bits so that a huge offset cannot wrap round and pass. This test also
    // keeps size - et - 4 below from going negative.
    if (u64(et) + 4 > size) return 0;
    u32 n = rdU32(b + et);
    if (n == 0 || u64(n) * 8 > size - et - 4) return 0;
    const u8* entries = b + et + 4;
    for (u32 i = 0; i < n; ++i)
        if (!std::isfinite(rdF32(entries + 8 * i)) || rdU32(entries + 8 * i + 4) >= size) return 0;
    if (isSharedKind(kind)) {
        // Root-ness is not known here, so every bone may take the widest form.
        u64 per = (noRot ? 0 : (comp ? 8 : 16)) + (kind == 5 ? 0 : 12);
        // With compressed kind 1 data a bone takes 8 + 12 = 20 bytes, so 50 bones need 1000 bytes
        // after each entry's offset.
        for (u32 i = 0; i < n; ++i)
            if (rdU32(entries + 8 * i + 4) + per * boneCount > size) return 0;
        return 1;
    }
    u32 rt = rdU32(b + 20), tt = rdU32(b + 24);
    if (!noRot && u64(rt) + 4ull * boneCount > size) return 0;
    if (tt && u64(tt) + 4ull * boneCount > size) return 0;
    for (u32 i = 0; i < n; ++i) {
        u32 d = rdU32(entries + 8 * i + 4);
        if (u64(d) + 2ull * boneCount > size) return 0;
        for (u32 j = 0; j < boneCount; ++j) {
            u32 ri = b[d + 2 * j], ti = b[d + 2 * j + 1];
            if (!noRot) {
                u32 off = rdU32(b + rt + 4 * j);
                // The sampler reads record ri and the one after it, behind a four-byte track head.
                // With ri 3 in compressed data that is 4 + 5 * 10 = 54 bytes from the track's
                // start.
                if (u64(off) + 4 + u64(ri + 2) * rotRecBytes(comp) > size) return 0;
            }
            if (tt) {
                u32 off = rdU32(b + tt + 4 * j);
                // Offset 0 marks a bone without a translation track. Compressed records count as
                // 14 bytes, the root's size, because the parent links are not available here.
                if (off && u64(off) + 4 + u64(ti + 2) * (comp ? 14u : 16u) > size) return 0;
            }
        }
    }
    return 1;
}

void sklReset(Skeleton* s) {
    std::memset(s, 0, sizeof(*s));
    s->speed = 1.0f;
}

void sklSetBones(Skeleton* s, SkeletonBone* first) {
    s->bones = first;
    // The list must put parents before their children, because the world pose is built in one walk
    // that reads the parent's finished values.
    for (SkeletonBone* b = first; b; b = b->next) b->boneFlags = b->parent ? 0 : 0x80;
}

int sklSetAnimation(Skeleton* s, const void* block, f32 time) {
    s->animation = static_cast<const u8*>(block);
    s->time = time;
    s->length = block ? sklAnimLength(block) : 0.0f;
    // Makes the next sklPlay show the given time itself instead of stepping past it.
    s->firstUpdate = 0;
    s->blending = 0;
    s->poseFlags = 0;
    return 0;
}

f32 sklAnimLength(const void* block) { return rdF32(static_cast<const u8*>(block) + 8); }

int sklKindInterpolatesTrans(const void* block) {
    return kTransInterp[sklBlockKind(rdU32(static_cast<const u8*>(block) + 4)) & 7];
}

void sklSampleShared(Skeleton* s, const u8* b, int p, f32 t) {
    u32 flags = rdU32(b + 4), kind = sklBlockKind(flags);
    bool comp = flags & kSkaCompressed, noRot = flags & kSkaNoRotations;
    // Makes sklInterpolate return at once, which leaves the local pose as it stands.
    if (noRot) s->poseFlags |= kSklKeysInterpolated;
    const u8* table = b + rdU32(b + 16);
    u32 n = rdU32(table);
    const u8* e = table + 4;
    // An entry's time ends its interval, while its data is the pose at the start. With entries at
    // 0, 0.5 and 1.0, p = 2 covers 0.5 to 1.0, and t = 0.75 is 0.25 into it.
    f32 t0 = p == 0 ? 0.0f : rdF32(e + 8 * (p - 1));
    f32 t1 = rdF32(e + 8 * p);
    const u8* c0 = b + rdU32(e + 8 * p + 4);
    // The last entry has no successor, so both cursors read the same data and the pose is held.
    const u8* c1 = (t1 - t0 == 0 || u32(p) + 1 >= n) ? c0 : b + rdU32(e + 8 * (p + 1) + 4);
    bool first = p == 0;
    // Keys are packed in bone order without offsets, so each bone must consume exactly its own
    // bytes or all later bones are misread.
    for (SkeletonBone* bone = s->bones; bone; bone = bone->next) {
        if (!noRot) {
            sklReadRot(&c0, &c1, bone, comp);
            bone->rotInterval = t1 - t0;
            bone->rotSince = t - t0;
        }
        u32 tb = sharedTransBytes(kind, !bone->parent, first, comp);
        if (tb) {
            sklReadTrans(&c0, &c1, bone, tb);
            bone->transInterval = t1 - t0;
            bone->transSince = t - t0;
        } else {
            // An interval of 0 makes interpolation return the key0Trans already in the bone.
            bone->transInterval = 0;
        }
    }
}

void sklSampleTracks(Skeleton* s, const u8* b, int p, f32 t) {
    u32 flags = rdU32(b + 4);
    bool comp = flags & kSkaCompressed, noRot = flags & kSkaNoRotations;
    if (noRot) s->poseFlags |= kSklKeysInterpolated;
    const u8* e = b + rdU32(b + 16) + 4;
    const u8* pairs = b + rdU32(e + 8 * p + 4);
    u32 rt = rdU32(b + 20), tt = rdU32(b + 24);
    u32 j = 0;
    for (SkeletonBone* bone = s->bones; bone; bone = bone->next, ++j) {
        // Each bone has its own pair of record indices, so intervals differ from bone to bone,
        // unlike in shared-key data.
        u32 ri = pairs[2 * j], ti = pairs[2 * j + 1];
        if (!noRot) {
            u32 rs = rotRecBytes(comp);
            const u8* r0 = b + rdU32(b + rt + 4 * j) + 4 + ri * rs;
            const u8* r1 = r0 + rs;
            u32 hdr = comp ? 2 : 4;
            readRot(r0 + hdr, &bone->key0Rot, comp);
            readRot(r1 + hdr, &bone->key1Rot, comp);
            f32 a = recTime(r0, comp);
            bone->rotInterval = recTime(r1, comp) - a;
            bone->rotSince = t - a;
        }
        u32 toff = tt ? rdU32(b + tt + 4 * j) : 0;
        if (!toff) {
            bone->transInterval = 0;
            continue;
        }
        bool root = !bone->parent;
        u32 ts = transRecBytes(comp, root);
        const u8* r0 = b + toff + 4 + ti * ts;
        const u8* r1 = r0 + ts;
        u32 hdr = comp ? 2 : 4;
        u32 form = (comp && !root) ? 6 : 12;
        readTrans(r0 + hdr, &bone->key0Trans, form);
        readTrans(r1 + hdr, &bone->key1Trans, form);
        f32 a = recTime(r0, comp);
        bone->transInterval = recTime(r1, comp) - a;
        bone->transSince = t - a;
    }
}

void sklSampleKeys(Skeleton* s, const void* block, f32 t) {
    const u8* b = static_cast<const u8*>(block);
    f32 len = sklAnimLength(b);
    // Written as a negation so that NaN also becomes 0.
    if (!(t >= 0)) t = 0;
    if (t > len) t = len;
    const u8* table = b + rdU32(b + 16);
    u32 n = rdU32(table);
    if (n == 0) return;
    int p = anmFindKey(table + 4, 8, n, t);
    if (isSharedKind(sklBlockKind(rdU32(b + 4)))) sklSampleShared(s, b, p, t);
    else sklSampleTracks(s, b, p, t);
}

void sklInterpolate(Skeleton* s) {
    if (s->poseFlags & kSklKeysInterpolated) return;
    // Only the mirror request survives; world values, matrices and the mirrored mark belong to the
    // previous pose and are dropped.
    s->poseFlags = u8(0x80 | (s->poseFlags & 0x40) | 1);
    bool all = s->animation && sklKindInterpolatesTrans(s->animation);
    for (SkeletonBone* b = s->bones; b; b = b->next) {
        quatLerpInto(&b->localRot, &b->key0Rot, &b->key1Rot, b->rotSince, b->rotInterval);
        if (all || !b->parent) vecLerpInto(&b->localTrans, &b->key0Trans, &b->key1Trans, b->transSince, b->transInterval);
        else b->localTrans = b->key0Trans;
    }
}

// Returns 1 when a play without loop stands at its end or a blend has just finished, otherwise 0.
// Without an animation the local pose is kept and only the derived forms are invalidated.
int sklPlay(Skeleton* s, int loop) {
    if (!s->animation) {
        s->poseFlags = u8((s->poseFlags & 0xC0) | 1);
        s->poseFlags = u8((s->poseFlags & ~0x40) | (s->mirrorRequest ? 0x40 : 0));
        return 0;
    }
    int result = 0;
    if (!s->firstUpdate) s->firstUpdate = 1;
    else s->time += anmFramesToTime(s->speed);
    f32 blockLen = sklAnimLength(s->animation);
    if (s->time >= s->length) {
        if (s->blending) {
            result = 1;
            f32 over = s->time - s->length;
            // Time past the end of the blend is carried over: with resumeTime 0.2, a blend length
            // of 0.25 and time 0.27, play goes on at 0.22.
            s->time = blockLen > 0 ? std::fmod(s->resumeTime + over, blockLen) : 0.0f;
            s->length = blockLen;
            s->blending = 0;
        } else if (loop && s->length > 0) {
            s->time = std::fmod(s->time, s->length);
        } else {
            s->time = s->length;
            result = 1;
        }
    } else if (s->time < 0) {
        // fmod keeps the sign, so -0.25 in a length of 1 becomes 0.75. A tiny negative time can
        // round up to the full length, which the next line folds to 0.
        s->time = (loop && s->length > 0) ? std::fmod(s->time, s->length) + s->length : 0.0f;
        if (s->time >= s->length) s->time = 0;
    }
    if (!s->blending) {
        s->poseFlags &= u8(~0xC0);
        sklSampleKeys(s, s->animation, s->time);
    } else {
        // The keys already hold the two poses of the blend, so only the elapsed time moves.
        for (SkeletonBone* b = s->bones; b; b = b->next) b->rotSince = b->transSince = s->time;
        s->poseFlags &= u8(~0x80);  // a blend is interpolated on every frame
    }
    sklInterpolate(s);
    s->poseFlags = u8((s->poseFlags & ~0x40) | (s->mirrorRequest ? 0x40 : 0));
    return result;
}

void sklStartBlend(Skeleton* s, const void* block, f32 resumeTime, f32 blendLength) {
    if (!s->bones || !block) return;
    // Mirroring comes first, so that the local pose saved below is the one being asked for. It has
    // to be saved because sampling the new block overwrites it.
    sklSyncMirror(s);
    sklEnsureLocal(s);
    for (SkeletonBone* b = s->bones; b; b = b->next) {
        b->prevLocalRot = b->localRot;  // scratch: the pose blended from
        b->worldPos = b->localTrans;
    }
    s->animation = static_cast<const u8*>(block);
    s->poseFlags &= u8(~0xC0);
    s->blending = 0;
    sklSampleKeys(s, block, resumeTime);
    s->poseFlags &= u8(~0x80);
    sklInterpolate(s);
    for (SkeletonBone* b = s->bones; b; b = b->next) {
        // The sampled pose becomes the target and the saved one the start; the local pose goes
        // back to the start as well, so marking it valid below is true.
        b->key1Rot = b->localRot;
        b->key1Trans = b->localTrans;
        b->key0Rot = b->prevLocalRot;
        b->key0Trans = b->worldPos;
        b->rotInterval = b->transInterval = blendLength;
        b->rotSince = b->transSince = 0;
        b->localRot = b->key0Rot;
        b->localTrans = b->key0Trans;
    }
    // While blending, length is that of the blend; sklPlay restores the block's own. A blendLength
    // of 0 ends at the next sklPlay, which continues from resumeTime.
    s->length = blendLength;
    s->resumeTime = resumeTime;
    s->time = 0;
    s->firstUpdate = 0;
    s->blending = 1;
    s->poseFlags = 1;
}
