/*
 * Converts a skeleton's pose between local values, world values and matrices, and mirrors or
 * blends whole poses. The valid bits in poseFlags say which forms are current; the ensure
 * functions derive a lacking one from another, or call sklPlay when there is none. Code that
 * changes one form must clear the bits of the others, or stale values would be used. Mirroring
 * works on world values through partner links, which sklBuildLinks prepares from a map. The walks
 * that build world values rely on parents preceding their children in the bone list.
 */
#include <cstdlib>

#include "gfx3d/skeleton.h"

namespace {

void rotMatrix(SkeletonBone* b) {
    Mat4 r;
    geoQuatToMatrix(&r, &b->worldRot);
    // Row 3 is left out because it holds the position, which setRow3 writes.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) b->matrix.m[i][j] = r.m[i][j];
}

void setRow3(SkeletonBone* b, const Vec4& p) {
    b->matrix.m[3][0] = p.x;
    b->matrix.m[3][1] = p.y;
    b->matrix.m[3][2] = p.z;
    b->matrix.m[3][3] = 1.0f;
}

Vec4 addv(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

void worldFromLocal(SkeletonBone* b) {
    if (!b->parent) {
        b->worldRot = b->localRot;
        b->localTrans.w = 1.0f;
        b->worldPos = b->localTrans;
        return;
    }
    geoQuatMul(&b->worldRot, &b->parent->worldRot, &b->localRot);
    Vec4 r;
    // The local offset is turned by the parent's rotation and then added to the parent's position,
    // the same result as sklBuildMatrices gets without touching the matrices.
    geoQuatRotate(&r, &b->parent->worldRot, &b->localTrans);
    b->worldPos = addv(r, b->parent->worldPos);
}

bool small(f32 v) { return v <= 0.001f && v >= -0.001f; }

void rigidInverse(Mat4* out, const Mat4& m) { geoMatRigidInverse(out, &m); }
void mul(Mat4* out, const Mat4& a, const Mat4& b) { geoMatMul(out, &a, &b); }

}  // namespace

void sklBuildMatrices(Skeleton* s) {
    for (SkeletonBone* b = s->bones; b; b = b->next) {
        if (!b->parent) {
            b->worldRot = b->localRot;
            rotMatrix(b);
            b->localTrans.w = 1.0f;
            b->worldPos = b->localTrans;
            setRow3(b, b->worldPos);
            continue;
        }
        geoQuatMul(&b->worldRot, &b->parent->worldRot, &b->localRot);
        rotMatrix(b);
        const Mat4& pm = b->parent->matrix;
        const Vec4& t = b->localTrans;
        Vec4 p{};
        // Vectors are rows here, with the translation in row 3. Under an unrotated parent at (10,
        // 0, 0), a local (1, 2, 0) lands at (11, 2, 0).
        p.x = t.x * pm.m[0][0] + t.y * pm.m[1][0] + t.z * pm.m[2][0] + pm.m[3][0];
        p.y = t.x * pm.m[0][1] + t.y * pm.m[1][1] + t.z * pm.m[2][1] + pm.m[3][1];
        p.z = t.x * pm.m[0][2] + t.y * pm.m[1][2] + t.z * pm.m[2][2] + pm.m[3][2];
        p.w = 1.0f;
        b->worldPos = p;
        setRow3(b, p);
    }
    s->poseFlags |= kSklWorldValid | kSklMatricesValid;
}

void sklEnsureWorld(Skeleton* s) {
    if (!s->bones || (s->poseFlags & kSklWorldValid)) return;
    // Local values are preferred as the source, since building from them yields the matrices too.
    if (s->poseFlags & kSklLocalValid) {
        sklBuildMatrices(s);
    } else if (s->poseFlags & kSklMatricesValid) {
        for (SkeletonBone* b = s->bones; b; b = b->next) {
            geoQuatFromMatrix(&b->worldRot, &b->matrix);
            b->worldPos = Vec4{b->matrix.m[3][0], b->matrix.m[3][1], b->matrix.m[3][2], 1.0f};
        }
        s->poseFlags |= kSklWorldValid;
    } else {
        sklPlay(s, 0);
        sklBuildMatrices(s);
    }
}

void sklEnsureLocal(Skeleton* s) {
    if (!s->bones || (s->poseFlags & kSklLocalValid)) return;
    if (!(s->poseFlags & (kSklWorldValid | kSklMatricesValid))) {
        sklPlay(s, 0);
        return;
    }
    sklEnsureWorld(s);
    for (SkeletonBone* b = s->bones; b; b = b->next) {
        if (!b->parent) {
            b->localRot = b->worldRot;
            b->localTrans = b->worldPos;
            continue;
        }
        Quat c;
        // For a unit quaternion the conjugate is the inverse, so this removes the parent's
        // rotation from both the child's rotation and its offset.
        geoQuatConjugate(&c, &b->parent->worldRot);
        geoQuatMul(&b->localRot, &c, &b->worldRot);
        Vec4 d{b->worldPos.x - b->parent->worldPos.x, b->worldPos.y - b->parent->worldPos.y,
               b->worldPos.z - b->parent->worldPos.z, 0};
        geoQuatRotate(&b->localTrans, &c, &d);
        b->localTrans.w = 1.0f;
    }
    s->poseFlags |= kSklLocalValid;
}

void sklApplyPose(Skeleton* s) {
    if (!s->bones) return;
    // Has to precede the tests below, because mirroring leaves only the world values valid and the
    // matrices must then be rebuilt.
    sklSyncMirror(s);
    if (s->poseFlags & kSklMatricesValid) {
    } else if (s->poseFlags & kSklWorldValid) {
        s->poseFlags |= kSklMatricesValid;
        for (SkeletonBone* b = s->bones; b; b = b->next) {
            rotMatrix(b);
            setRow3(b, b->worldPos);
        }
    } else if (s->poseFlags & kSklLocalValid) {
        sklBuildMatrices(s);
    } else {
        // Lets sklPlay sample the current time without advancing it.
        s->firstUpdate = 0;
        sklPlay(s, 0);
        sklBuildMatrices(s);
    }
    for (SkeletonBone* b = s->bones; b; b = b->next) b->prevLocalRot = b->localRot;
}

// Needs one matrix per bone, in list order. Positions stay in the matrices for now, so only these
// are marked valid and sklEnsureWorld extracts the rest on demand.
void sklSetPoseMatrices(Skeleton* s, const Mat4* m) {
    int i = 0;
    for (SkeletonBone* b = s->bones; b; b = b->next, ++i) {
        b->matrix = m[i];
        geoQuatFromMatrix(&b->worldRot, &b->matrix);
    }
    s->poseFlags = u8((s->poseFlags & 0xC0) | kSklMatricesValid);
}

void sklSetBindPose(SkeletonBone* first, const Mat4* m) {
    int i = 0;
    // All matrices are stored first, so the second walk finds every parent's matrix in place.
    for (SkeletonBone* b = first; b; b = b->next, ++i) b->matrix = m[i];
    for (SkeletonBone* b = first; b; b = b->next) {
        Mat4 local = b->matrix;
        if (b->parent) {
            Mat4 inv;
            rigidInverse(&inv, b->parent->matrix);
            mul(&local, b->matrix, inv);
        }
        geoQuatFromMatrix(&b->key0Rot, &local);
        // Written to the key as well as the local pose, because a bone whose animation has no
        // translation falls back on key0Trans.
        b->key0Trans = Vec4{local.m[3][0], local.m[3][1], local.m[3][2], 1.0f};
        b->localRot = b->key0Rot;
        b->localTrans = b->key0Trans;
    }
}

void sklSyncMirror(Skeleton* s) {
    if (s->blending) return;
    bool want = s->poseFlags & kSklMirrorRequested;
    bool have = s->poseFlags & kSklMirrored;
    if (want == have) return;
    // sklMirror wipes the mirrored bit, so its old value is saved here and put back inverted.
    u8 keep = s->poseFlags & kSklMirrored;
    sklMirror(s);
    s->poseFlags = u8((s->poseFlags & ~kSklMirrored) | (keep ^ kSklMirrored));
}

void sklMirror(Skeleton* s) {
    if (!s->bones) return;
    sklEnsureWorld(s);
    sklMirrorBones(s->bones);
    s->poseFlags = u8((s->poseFlags & 0xC0) | kSklWorldValid);
}

void sklMirrorBones(SkeletonBone* first) {
    // A half turn about Y. Together with the later reflection in z it amounts to a reflection in
    // x: a root without partner at (2, 5, 3) goes to (-2, 5, -3) and then to (-2, 5, 3). Children
    // inherit the turn through their parents.
    const Quat flipY{0, 1, 0, 0};
    for (SkeletonBone* b = first; b; b = b->next) {
        if (!b->parent) {
            geoQuatMul(&b->worldRot, &flipY, &b->localRot);
            b->localTrans.w = 1.0f;
            b->worldPos = Vec4{-b->localTrans.x, b->localTrans.y, -b->localTrans.z, 1.0f};
        } else {
            worldFromLocal(b);
        }
        b->mirroredThisPass = 0;
    }
    for (SkeletonBone* b = first; b; b = b->next) {
        if (b->mirroredThisPass) continue;
        SkeletonBone* m = b->mirrorPartner;
        if (m) {
            Quat ra, rb;
            // Both rotations are taken before either bone is written, since each receives the
            // other's, reflected. The offsets bring the two bones' differing axes into a common
            // frame.
            geoQuatMul(&ra, &b->worldRot, &b->mirrorOffset);
            geoQuatMul(&rb, &m->worldRot, &m->mirrorOffset);
            b->worldRot = Quat{-rb.x, -rb.y, rb.z, rb.w};
            m->worldRot = Quat{-ra.x, -ra.y, ra.z, ra.w};
            Vec4 pa = b->worldPos;
            b->worldPos = Vec4{m->worldPos.x, m->worldPos.y, -m->worldPos.z, 1.0f};
            m->worldPos = Vec4{pa.x, pa.y, -pa.z, 1.0f};
            // Marks both, or the walk would reach the partner later and swap the pair back.
            b->mirroredThisPass = m->mirroredThisPass = 1;
            Quat c;
            // Takes the bone's own offset out again, which returns the result to its own axes.
            geoQuatConjugate(&c, &b->mirrorOffset);
            geoQuatMul(&b->worldRot, &b->worldRot, &c);
            geoQuatConjugate(&c, &m->mirrorOffset);
            geoQuatMul(&m->worldRot, &m->worldRot, &c);
        } else if (!b->selfMirror) {
            b->worldRot.x = -b->worldRot.x;
            b->worldRot.y = -b->worldRot.y;
            b->worldPos.z = -b->worldPos.z;
        }
    }
}

void sklBuildLinks(Skeleton* s, const u8* map) {
    if (!s->bones || !map) return;
    // The offsets are computed from world rotations, so these must be current and in the requested
    // mirror state.
    sklSyncMirror(s);
    sklEnsureWorld(s);
    u32 n = 0;
    for (SkeletonBone* b = s->bones; b; b = b->next) ++n;
    SkeletonBone* local[256];
    SkeletonBone** arr = local;
    if (n > 256) {
        arr = static_cast<SkeletonBone**>(std::malloc(n * sizeof(SkeletonBone*)));
        // Without memory the existing links stay untouched.
        if (!arr) return;
    }
    u32 k = 0;
    for (SkeletonBone* b = s->bones; b; b = b->next) arr[k++] = b;
    const Quat id{0, 0, 0, 1};
    for (u32 j = 0; j < n; ++j) {
        SkeletonBone* b = arr[j];
        u32 m = map[j];
        b->mirrorPartner = nullptr;
        b->selfMirror = 0;
        if (m == 255 || m >= n) continue;  // a map value naming no bone links nothing
        if (m == j) {
            b->selfMirror = 1;
            continue;
        }
        SkeletonBone* p = arr[m];
        b->mirrorPartner = p;
        // The offsets of a pair are computed once, at the lower index; the higher one only gets
        // its partner link.
        if (j > m) continue;
        Quat c, q;
        geoQuatConjugate(&c, &b->worldRot);
        // The rotation that leads from b's axes to p's. The cases below sort it by axis, with
        // tolerance: none or about Y, about Z, about X, then general. A half turn about Z, (0, 0,
        // 1, 0), fails the first test and gives b a half turn about X.
        geoQuatMul(&q, &c, &p->worldRot);
        const Quat ey{0, 1, 0, 0};
        if (q.w >= 0.999f || (small(q.x) && small(q.z))) {
            b->mirrorOffset = p->mirrorOffset = id;
        } else if (small(q.x) && small(q.y)) {
            b->mirrorOffset = Quat{1, 0, 0, 0};
            p->mirrorOffset = id;
        } else if (small(q.y) && small(q.z)) {
            b->mirrorOffset = Quat{0, 0, 1, 0};
            p->mirrorOffset = id;
        } else {
            Quat cq;
            geoQuatConjugate(&cq, &q);
            geoQuatMul(&b->mirrorOffset, &cq, &ey);
            geoQuatMul(&p->mirrorOffset, &q, &ey);
        }
    }
    if (arr != local) std::free(arr);
}

void sklBlend(Skeleton* dst, Skeleton* a, Skeleton* b, f32 w) {
    dst->poseFlags = u8((dst->poseFlags & ~0x40) | (dst->mirrorRequest ? 0x40 : 0));
    // Both sources must be in their requested mirror state before their local poses are read,
    // otherwise a mirrored pose would be mixed with a plain one.
    sklSyncMirror(a);
    sklSyncMirror(b);
    sklEnsureLocal(a);
    sklEnsureLocal(b);
    dst->poseFlags = u8((dst->poseFlags & 0xC0) | kSklLocalValid);
    // One source that interpolates translations is enough to blend them for all bones; otherwise
    // only roots blend and the others take a's.
    bool all = (a->animation && sklKindInterpolatesTrans(a->animation)) ||
               (b->animation && sklKindInterpolatesTrans(b->animation));
    SkeletonBone *d = dst->bones, *x = a->bones, *y = b->bones;
    // Bones are matched by list position, and the shortest list ends the walk. A weight of 0.25
    // between x values 2 and 6 gives 3.
    for (; d && x && y; d = d->next, x = x->next, y = y->next) {
        geoQuatNlerp(&d->localRot, &x->localRot, &y->localRot, w);
        if (all || !d->parent) {
            d->localTrans = Vec4{x->localTrans.x + (y->localTrans.x - x->localTrans.x) * w,
                                 x->localTrans.y + (y->localTrans.y - x->localTrans.y) * w,
                                 x->localTrans.z + (y->localTrans.z - x->localTrans.z) * w, 1.0f};
        } else {
            d->localTrans = x->localTrans;
        }
    }
}
