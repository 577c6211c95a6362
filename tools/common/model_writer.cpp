/*
 * Turns Model descriptions into binary model files and key lists into curve files, and supplies
 * the matrix and mesh-shape helpers used to fill a Model. build reserves a fixed header, appends
 * each table to a growing Block and patches its offset into the header, then has writeMesh append
 * one self-contained record per mesh. Offsets in the header count from the start of the file,
 * those in a mesh record from the start of that record. The vertex type word ties the parts
 * together: vertexType or patchVertexType chooses it, layoutOf derives byte offsets from it, and
 * encodeVertices writes by them.
 */
#include "model_writer.h"

#include "ge_asm.h"
#include "gfx3d/model_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mdlw {

// Matrices are stored for row vectors: a point is multiplied from the left, and the translation
// sits in elements 12 to 14.
Mat identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Mat translate(float x, float y, float z) {
    Mat m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
// With row vectors, a positive angle turns the y axis towards z.
Mat rotateX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
// A positive angle turns the x axis towards y.
Mat rotateZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
// With row vectors the product applies a first and then b. The result must start at zero because
// the loop accumulates into it.
Mat mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return r;
}
// Transposes the rotation and sends the translation back through it, which is an inverse only for
// rotation plus translation; scale or shear would give a wrong result. For translate(0, -72, 0)
// the result moves by +72 in y.
Mat rigidInverse(const Mat& m) {
    Mat r = identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[4 * i + j] = m[4 * j + i];
    // Reads the rotation already transposed into r, so it must come after the loop above.
    for (int j = 0; j < 3; ++j) r[12 + j] = -(m[12] * r[j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
    return r;
}

// Links strips by repeating the last old and first new index: 0 1 2 3 and 4 5 6 7 become 0 1 2 3 3
// 4 4 5 6 7, where the triangles across the joint have no area. The new strip keeps its winding
// only if the list so far has an even length, which holds for strips of paired vertices.
void Mesh::join(const std::vector<u16>& strip) {
    if (strip.empty()) return;
    if (!indices.empty()) {
        indices.push_back(indices.back());
        indices.push_back(strip.front());
    }
    indices.insert(indices.end(), strip.begin(), strip.end());
}

// The corners are in strip order, giving triangles a b c and b c d, so c lies opposite a and not
// next to d's far side. Indices are 16-bit, which limits a mesh to 65536 vertices.
void Mesh::quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const u16 n = u16(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    join({n, u16(n + 1), u16(n + 2), u16(n + 3)});
}

// Takes a centre and half sizes. Every face gets four vertices of its own, 24 in all, so that
// normals stay flat at the edges.
void Mesh::box(float cx, float cy, float cz, float hx, float hy, float hz) {
    // Each face: normal axis, and the two axes that span it.
    const int faces[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    const float c[3] = {cx, cy, cz}, h[3] = {hx, hy, hz};
    for (int f = 0; f < 3; ++f) {
        const int n = faces[f][0], a = faces[f][1], b = faces[f][2];
        for (int sign = -1; sign <= 1; sign += 2) {
            Vertex v[4];
            for (int k = 0; k < 4; ++k) {
                float p[3], nn[3] = {0, 0, 0};
                p[n] = c[n] + sign * h[n];
                const float sa = (k & 1) ? 1.0f : -1.0f, sb = (k & 2) ? 1.0f : -1.0f;
                p[a] = c[a] + sa * h[a];
                p[b] = c[b] + sb * h[b];
                nn[n] = float(sign);
                v[k].x = p[0], v[k].y = p[1], v[k].z = p[2];
                v[k].nx = nn[0], v[k].ny = nn[1], v[k].nz = nn[2];
                v[k].u = (k & 1) ? 1.0f : 0.0f;
                v[k].v = (k & 2) ? 1.0f : 0.0f;
            }
            quad(v[0], v[1], v[2], v[3]);
        }
    }
}

// Makes (rings + 1) * (segments + 1) vertices; 8 x 12 gives 117. The last column repeats the
// positions of the first with u = 2 instead of 0, so the texture goes round twice without a seam.
// Both arguments must be above zero, as they are divisors.
void Mesh::sphere(float r, int rings, int segments) {
    // Added to each index, so a sphere can be appended to a mesh that already has vertices.
    const u16 first = u16(vertices.size());
    for (int i = 0; i <= rings; ++i) {
        const float th = float(M_PI) * float(i) / float(rings);
        for (int j = 0; j <= segments; ++j) {
            const float ph = 2.0f * float(M_PI) * float(j) / float(segments);
            Vertex v;
            v.nx = std::sin(th) * std::cos(ph);
            v.ny = std::cos(th);
            v.nz = std::sin(th) * std::sin(ph);
            // The unit normal is also the direction from the centre, so scaling it by r gives the
            // position.
            v.x = r * v.nx, v.y = r * v.ny, v.z = r * v.nz;
            v.u = float(j) / float(segments) * 2.0f;
            v.v = float(i) / float(rings);
            vertices.push_back(v);
        }
    }
    for (int i = 0; i < rings; ++i) {
        std::vector<u16> strip;
        for (int j = 0; j <= segments; ++j) {
            strip.push_back(u16(first + i * (segments + 1) + j));
            strip.push_back(u16(first + (i + 1) * (segments + 1) + j));
        }
        join(strip);
    }
}

namespace {

// Byte offsets of each part within one vertex, and the size of the whole. An offset means
// something only if its flag is set, or nWeights is not zero for the weights.
struct Layout {
    u32 weights = 0, uv = 0, colour = 0, normal = 0, pos = 0, size = 0, nWeights = 0;
    bool hasUv = false, hasColour = false, hasNormal = false, floatPos = false;
};

// Places the parts in the order weights, texture coordinates, colour, normal, position, each on
// its own alignment. Type 0x142 gives uv at 0, normal at 4, position at 10 and a size of 16; the
// float form 0x1C2 puts the position at 12 and the size at 24. Apart from float positions, the
// sizes assume 16-bit components and a 32-bit colour.
Layout layoutOf(u32 t) {
    Layout l;
    u32 at = 0, align = 2;
    auto place = [&](u32 a, u32 bytes) {
        // Rounds up by masking, which needs a power of two for a.
        at = (at + a - 1) & ~(a - 1);
        const u32 o = at;
        at += bytes;
        align = std::max(align, a);
        return o;
    };
    if ((t >> 9) & 3) {
        l.nWeights = ((t >> 14) & 7) + 1;
        l.weights = place(2, 2 * l.nWeights);
    }
    if (t & 3) l.hasUv = true, l.uv = place(2, 4);
    if ((t >> 2) & 7) l.hasColour = true, l.colour = place(4, 4);
    if ((t >> 5) & 3) l.hasNormal = true, l.normal = place(2, 6);
    l.floatPos = ((t >> 7) & 3) == 3;
    l.pos = l.floatPos ? place(4, 12) : place(2, 6);
    // The size is rounded to the strictest alignment met, so every vertex in an array stays
    // aligned.
    l.size = (at + align - 1) & ~(align - 1);
    return l;
}

// Rounds to the nearest step and clamps instead of wrapping. At scale 16, 5.6 becomes 90 and 3000
// stops at 32767.
s16 q16(float v, float scale) {
    const float s = std::round(v * scale);
    return s16(std::clamp(s, -32768.0f, 32767.0f));
}

// The put functions copy bytes in the host's order and do not grow the buffer, so the target range
// must already be allocated.
void put16(std::vector<u8>& b, u32 at, u16 v) { std::memcpy(&b[at], &v, 2); }
void put32(std::vector<u8>& b, u32 at, u32 v) { std::memcpy(&b[at], &v, 4); }
void putF(std::vector<u8>& b, u32 at, float v) { std::memcpy(&b[at], &v, 4); }

// The growing output. Callers keep offsets and not pointers, because any allocation may move the
// storage. New bytes and padding are zero, so a field nobody writes reads as 0.
struct Block {
    std::vector<u8> b;
    // The alignment must be a power of two. A size of 0 only pads the end of the buffer, which the
    // code below uses to align what comes next.
    u32 alloc(u32 size, u32 align) {
        u32 at = (u32(b.size()) + align - 1) & ~(align - 1);
        b.resize(at + size);
        return at;
    }
    // The source must not lie inside the block itself, since growing the block could free it
    // before the copy.
    u32 bytes(const void* p, u32 size, u32 align) {
        const u32 at = alloc(size, align);
        if (size) std::memcpy(&b[at], p, size);
        return at;
    }
    // An empty list still returns the current offset, not 0, so a reader has to go by the count
    // stored beside it.
    u32 list16(const std::vector<u16>& v) { return v.empty() ? alloc(0, 2) : bytes(v.data(), u32(2 * v.size()), 4); }
};

// One weight per bone, with the mesh's joints first and its skins after them.
u32 weightsOf(const Mesh& mesh) { return u32(mesh.joints.size() + mesh.skins.size()); }

// An empty list leaves lo at 1e30 and hi at -1e30.
void boundsOf(const std::vector<Vertex>& vs, float lo[3], float hi[3]) {
    for (int a = 0; a < 3; ++a) lo[a] = 1e30f, hi[a] = -1e30f;
    for (const Vertex& v : vs) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    }
}

// The mesh record and what it points at; returns the record's offset.
u32 writeMesh(Block& blk, const Model& m, const Mesh& mesh, bool patch) {
    const u32 rec = blk.alloc(144, 16);
    // Offsets within a record count from its own start, so the record does not depend on its place
    // in the file.
    auto rel = [&](u32 at) { return at - rec; };
    const u32 type = patch ? patchVertexType(m, mesh) : vertexType(m, mesh);
    const Layout lay = layoutOf(type);
    put32(blk.b, rec + 28, u32(mesh.joints.size()));
    put32(blk.b, rec + 32, rel(blk.list16(mesh.joints)));
    put32(blk.b, rec + 36, u32(mesh.skins.size()));
    put32(blk.b, rec + 40, rel(blk.list16(mesh.skins)));
    put32(blk.b, rec + 52, mesh.slot);
    const u8 settings[24] = {mesh.wrapU, mesh.wrapV, mesh.minFilter, mesh.magFilter, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             mesh.wrapU, mesh.wrapV, mesh.minFilter, mesh.magFilter, mesh.levels, 0, 0, 0};
    put32(blk.b, rec + 60, rel(blk.bytes(settings, 24, 4)));
    blk.b[rec + 64] = mesh.shading;
    blk.b[rec + 65] = mesh.noDraw;
    blk.b[rec + 67] = mesh.part;
    blk.b[rec + 68] = mesh.cull;
    putF(blk.b, rec + 88, mesh.secondPass);
    put16(blk.b, rec + 94, u16(lay.size));
    for (int i = 0; i < 4; ++i) {
        putF(blk.b, rec + 96 + 4 * i, mesh.diffuse[i]);
        putF(blk.b, rec + 112 + 4 * i, mesh.ambient[i]);
        putF(blk.b, rec + 128 + 4 * i, mesh.specular[i]);
    }
    if (mesh.bounds) {
        std::vector<Vertex> all = mesh.vertices;
        // Patches may hold their own points instead of using the mesh's vertices, so both are
        // gathered.
        for (const Patch& p : mesh.patches) all.insert(all.end(), p.points.begin(), p.points.end());
        float lo[3], hi[3];
        boundsOf(all, lo, hi);
        const float box[8] = {lo[0], lo[1], lo[2], 0, hi[0], hi[1], hi[2], 0};
        put32(blk.b, rec + 84, rel(blk.bytes(box, 32, 16)));
    }
    if (!patch) {
        std::vector<MorphRange> r = mesh.morphRanges;
        std::vector<u16> flat;
        for (const MorphRange& x : r) flat.insert(flat.end(), {x.firstMorph, x.firstVertex, x.count});
        put32(blk.b, rec + 20, u32(r.size()));
        // Without ranges the offset is an explicit 0, where list16 would have returned a position.
        put32(blk.b, rec + 24, r.empty() ? 0 : rel(blk.list16(flat)));
        const std::vector<u8> verts = encodeVertices(mesh.vertices, type);
        const u32 vAt = blk.bytes(verts.data(), u32(verts.size()), 16);
        put32(blk.b, rec + 8, rel(vAt));
        // 0 can stand for "no indices", because the file header occupies that offset.
        u32 iAt = 0;
        if (!mesh.indices.empty()) {
            iAt = blk.list16(mesh.indices);
            put32(blk.b, rec + 12, rel(iAt));
            // This field counts indices for an indexed mesh and vertices otherwise; only the
            // indexed case also stores the vertex count, at 92.
            put32(blk.b, rec + 16, u32(mesh.indices.size()));
            put16(blk.b, rec + 92, u16(mesh.vertices.size()));
        } else {
            put32(blk.b, rec + 16, u32(mesh.vertices.size()));
        }
        // The derived type is left to the engine, except where a list must name it.
        put32(blk.b, rec + 44, mesh.ownList ? type : 0);
        if (mesh.ownList) {
            // Pads first so that the list's address is known before it is assembled. Nothing else
            // may be allocated before the copy below, or the list would land somewhere other than
            // listAt.
            const u32 listAt = blk.alloc(0, 16);
            geasm::GeAsm a(listAt);
            a.base(0);
            u32 bone = 0;
            for (u16 j : mesh.joints) a.boneCall(bone++, j);
            // Skin matrices are numbered after all the model's joints: with 7 joints, skins 0 and
            // 1 are called as 7 and 8. The bone slots follow the order of the vertex weights.
            for (u16 s : mesh.skins) a.boneCall(bone++, u32(m.joints.size()) + s);
            a.origin();
            // vertexType returns the word without the 16-bit index flag, so it is added here when
            // there is an index list.
            a.vtype(type | (iAt ? 0x1000 : 0));
            a.vaddrRel(vAt);
            if (iAt) a.iaddrRel(iAt);
            // Primitive 4 is a triangle strip, the form in which join builds its indices.
            a.prim(4, u32(iAt ? mesh.indices.size() : mesh.vertices.size()));
            a.ret();
            blk.bytes(a.words().data(), a.sizeBytes(), 16);
            put32(blk.b, rec + 48, rel(listAt));
        }
    } else {
        // Vertices on the mesh are a pool that the patches index; without them each patch writes
        // its own encoded points. The last field of a table entry points to indices or points
        // accordingly.
        const bool shared = !mesh.vertices.empty();
        if (shared) {
            const std::vector<u8> pts = encodeVertices(mesh.vertices, type);
            put32(blk.b, rec + 8, rel(blk.bytes(pts.data(), u32(pts.size()), 16)));
        }
        const u32 table = blk.alloc(u32(12 * mesh.patches.size()), 4);
        put32(blk.b, rec + 12, rel(table));
        put32(blk.b, rec + 16, u32(mesh.patches.size()));
        for (size_t i = 0; i < mesh.patches.size(); ++i) {
            const Patch& p = mesh.patches[i];
            const u32 e = table + u32(12 * i);
            put16(blk.b, e, u16(p.uCount));
            put16(blk.b, e + 2, u16(p.vCount));
            for (int k = 0; k < 4; ++k) blk.b[e + 4 + k] = p.closed[k] ? 1 : 0;
            u32 at;
            if (shared) {
                at = blk.list16(p.indices);
            } else {
                const std::vector<u8> pts = encodeVertices(p.points, type);
                at = blk.bytes(pts.data(), u32(pts.size()), 16);
            }
            put32(blk.b, e + 8, rel(at));
        }
    }
    blk.alloc(0, 16);
    // The size includes the padding, so adding it to a record's offset gives the next record.
    // build stores only the first offset of each kind, so meshes must be written back to back.
    put32(blk.b, rec, u32(blk.b.size()) - rec);
    return rec;
}

}  // namespace

u32 vertexType(const Model& m, const Mesh& mesh) {
    u32 t = 0x42;
    if (!mesh.indices.empty() && mesh.ownList) t |= 0x1000;
    if (mesh.colours) t |= 0x1C;
    const u32 n = weightsOf(mesh);
    // The three-bit field holds the count less one, so 2 to 8 weights fit. A single bone needs no
    // blending and gets none. The torso's two skins give 0x4542 with 16-bit positions.
    if (n >= 2 && n <= 8) t |= 0x400 | (n - 1) << 14;
    t |= m.floatPositions ? 0x180 : 0x100;
    return t & ~0x1000u;
}

// Unlike vertexType, leaves out normals; the plain 16-bit form is 0x102, with 10 bytes per point.
u32 patchVertexType(const Model& m, const Mesh& mesh) {
    u32 t = 0x0002;
    if (mesh.colours) t |= 0x1C;
    const u32 n = weightsOf(mesh);
    if (n >= 2 && n <= 8) t |= 0x400 | (n - 1) << 14;
    t |= m.floatPositions ? 0x180 : 0x100;
    return t;
}

u32 strideOf(u32 type) { return layoutOf(type).size; }

std::vector<u8> encodeVertices(const std::vector<Vertex>& vs, u32 type) {
    const Layout l = layoutOf(type);
    std::vector<u8> out(l.size * vs.size());
    for (size_t i = 0; i < vs.size(); ++i) {
        const Vertex& v = vs[i];
        const u32 at = u32(i) * l.size;
        for (u32 w = 0; w < l.nWeights; ++w)
            put16(out, at + l.weights + 2 * w, u16(std::clamp(std::round(v.weights[w] * 32768.0f), 0.0f, 65535.0f)));
        if (l.hasUv) {
            // Texture coordinates are offset by 32768 with 4096 steps to the unit: 0 becomes 32768
            // and 1 becomes 36864.
            put16(out, at + l.uv, u16(s32(std::round(32768.0f + v.u * 4096.0f))));
            put16(out, at + l.uv + 2, u16(s32(std::round(32768.0f + v.v * 4096.0f))));
        }
        if (l.hasColour) put32(out, at + l.colour, v.colour);
        if (l.hasNormal) {
            // Scaling by 32767 and not 32768 keeps a component of 1 within the signed range.
            put16(out, at + l.normal, u16(q16(v.nx, 32767.0f)));
            put16(out, at + l.normal + 2, u16(q16(v.ny, 32767.0f)));
            put16(out, at + l.normal + 4, u16(q16(v.nz, 32767.0f)));
        }
        if (l.floatPos) {
            putF(out, at + l.pos, v.x);
            putF(out, at + l.pos + 4, v.y);
            putF(out, at + l.pos + 8, v.z);
        } else {
            // Positions have four fraction bits, which the morph base and deltas must share.
            put16(out, at + l.pos, u16(q16(v.x, 16.0f)));
            put16(out, at + l.pos + 2, u16(q16(v.y, 16.0f)));
            put16(out, at + l.pos + 4, u16(q16(v.z, 16.0f)));
        }
    }
    return out;
}

std::vector<u8> build(const Model& m) {
    Block blk;
    blk.alloc(128, 16);
    // A reference to the vector, not to its data, so it stays valid when the block grows.
    auto& b = blk.b;
    put32(b, 0, kMdlModelTag);
    const u32 J = u32(m.joints.size()), S = u32(m.skins.size());
    put32(b, 12, J);
    if (m.initialMatrices && J) {
        const u32 at = blk.alloc(64 * J, 16);
        for (u32 j = 0; j < J; ++j) std::memcpy(&blk.b[at + 64 * j], m.joints[j].matrix.data(), 64);
        put32(blk.b, 8, at);
    }
    std::vector<u16> parents;
    // A parent of -1 is stored as 0xFFFF.
    for (const Joint& j : m.joints) parents.push_back(u16(j.parent));
    put32(blk.b, 16, blk.list16(parents));
    put32(blk.b, 20, S);
    if (S) {
        const u32 links = blk.alloc(4 * S, 4), mats = blk.alloc(64 * S, 16);
        for (u32 i = 0; i < S; ++i) {
            // Each link is four bytes with the joint in the upper two; the lower two stay zero.
            put16(blk.b, links + 4 * i + 2, u16(m.skins[i].joint));
            Mat bm = m.skins[i].matrix;
            std::memcpy(&blk.b[mats + 64 * i], bm.data(), 64);
        }
        put32(blk.b, 24, links);
        put32(blk.b, 28, mats);
    }
    put32(blk.b, 56, u32(m.slots.size()));
    put32(blk.b, 60, blk.bytes(m.slots.data(), u32(4 * m.slots.size()), 4));
    put32(blk.b, 64, m.parts);
    if (!m.morphBase.empty()) {
        put32(blk.b, 68, u32(m.morphBase.size()));
        // The morph entries are copied as raw memory, so MorphBase values must pack to 6 bytes and
        // deltas to 8, exactly as in the file.
        put32(blk.b, 72, blk.bytes(m.morphBase.data(), u32(6 * m.morphBase.size()), 4));
        put32(blk.b, 76, u32(m.morphTargets.size()));
        // The table of counts and offsets is reserved before the deltas, then filled in as each
        // target's position becomes known.
        const u32 table = blk.alloc(u32(8 * m.morphTargets.size()), 4);
        put32(blk.b, 80, table);
        for (size_t t = 0; t < m.morphTargets.size(); ++t) {
            const auto& d = m.morphTargets[t];
            const u32 at = blk.bytes(d.data(), u32(8 * d.size()), 4);
            put32(blk.b, table + u32(8 * t), u32(d.size()));
            put32(blk.b, table + u32(8 * t) + 4, at);
        }
    }
    if (m.bounds && J) {
        // The corners in the first joint's space, from every vertex in model space, with room to move.
        std::vector<Vertex> all;
        for (const auto* list : {&m.meshes, &m.patchMeshes})
            for (const Mesh& mesh : *list) {
                const Mat& jm = m.joints[mesh.joints.empty() ? 0 : mesh.joints[0]].matrix;
                // Vertices on a single joint are relative to it and are moved into model space
                // here; skinned vertices are there already.
                const bool rigid = mesh.joints.size() == 1 && mesh.skins.empty();
                std::vector<Vertex> vs = mesh.vertices;
                for (const Patch& p : mesh.patches) vs.insert(vs.end(), p.points.begin(), p.points.end());
                for (Vertex v : vs) {
                    if (rigid) {
                        const float x = v.x, y = v.y, z = v.z;
                        v.x = x * jm[0] + y * jm[4] + z * jm[8] + jm[12];
                        v.y = x * jm[1] + y * jm[5] + z * jm[9] + jm[13];
                        v.z = x * jm[2] + y * jm[6] + z * jm[10] + jm[14];
                    }
                    all.push_back(v);
                }
            }
        const Mat inv = rigidInverse(m.joints[0].matrix);
        float lo[3], hi[3];
        boundsOf(all, lo, hi);
        float c[32];
        for (int k = 0; k < 8; ++k) {
            float p[3];
            for (int a = 0; a < 3; ++a) {
                // The half size is widened by half and by 0.5 more: an extent of 10 gives 8
                // instead of 5. The constant also keeps a flat model's box from having no
                // thickness.
                const float mid = 0.5f * (lo[a] + hi[a]), half = 0.75f * (hi[a] - lo[a]) + 0.5f;
                // Bit a of k picks the high side on axis a, so corner 5 is high in x and z and low
                // in y.
                p[a] = (k >> a) & 1 ? mid + half : mid - half;
            }
            for (int a = 0; a < 3; ++a) c[4 * k + a] = p[0] * inv[a] + p[1] * inv[4 + a] + p[2] * inv[8 + a] + inv[12 + a];
            c[4 * k + 3] = 1.0f;
        }
        put32(blk.b, 96, blk.bytes(c, 128, 16));
    }
    u32 flags = 0;
    if (m.floatPositions) flags |= 0x20;
    if (m.boneCommands) flags |= 0x40;
    put32(blk.b, 100, flags);
    put32(blk.b, 32, u32(m.meshes.size()));
    put32(blk.b, 48, u32(m.patchMeshes.size()));
    u32 first = 0;
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const u32 at = writeMesh(blk, m, m.meshes[i], false);
        // With no meshes of this kind the offset stays 0.
        if (i == 0) first = at;
    }
    put32(blk.b, 36, first);
    first = 0;
    for (size_t i = 0; i < m.patchMeshes.size(); ++i) {
        const u32 at = writeMesh(blk, m, m.patchMeshes[i], true);
        if (i == 0) first = at;
    }
    put32(blk.b, 52, first);
    blk.alloc(0, 64);
    return blk.b;
}

// Writes an 8-byte header, one 16-bit offset per channel, then each channel as a count and its
// keys. The figure's single channel with three keys starts at offset 10 and ends the file at 18
// bytes.
std::vector<u8> buildCurve(u8 interpType, u16 frames, const std::vector<std::vector<CurveKey>>& channels) {
    std::vector<u8> b(8 + 2 * channels.size());
    b[4] = interpType;
    b[5] = u8(channels.size());
    put16(b, 6, frames);
    for (size_t c = 0; c < channels.size(); ++c) {
        if (b.size() % 2) b.push_back(0);
        put16(b, u32(8 + 2 * c), u16(b.size()));
        const u32 at = u32(b.size());
        b.resize(at + 2 + 2 * channels[c].size());
        put16(b, at, u16(channels[c].size()));
        for (size_t k = 0; k < channels[c].size(); ++k)
            put16(b, at + 2 + u32(2 * k), u16((channels[c][k].frame & 0x7ff) | (channels[c][k].value & 31) << 11));
    }
    return b;
}

}  // namespace mdlw
