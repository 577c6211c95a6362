/*
 * Projects a small ground-plane pitch through a hand-built camera on the CPU and queues it as flat
 * 2D triangles. Each show call re-aims the shared view and enqueues one reusable render entry; the
 * queue's draw callback then turns ground corners into screen vertices with that same view. Point
 * projection for callers reads it too, so it answers for the last view shown and fails once the
 * model is hidden. Show has to be called again for each frame that should display the model.
 */
#include "overlays/game/game_preview.h"

#include "console/gu.h"
#include "console/log.h"
#include "gfx2d/render_queue.h"

#include <cmath>

namespace {

constexpr f32 kPi = 3.14159265358979f;
// One unit stands for ten metres: 105 by 68 m here, with the 16.5 m box depth and 9.15 m circle in
// markings to the same scale.
constexpr f32 kHalfLength = 5.25f, kHalfWidth = 3.4f;
// Must stay beyond the grass corners, about 6.8 from the centre, or quads reach behind the eye and
// are dropped.
constexpr f32 kOrbit = 8.0f;     // the eye's distance from the centre spot, across the ground
constexpr f32 kFocal = 60.0f;    // pixels per unit at one unit in front of the eye
constexpr f32 kLine = 0.09f;     // half the width of a pitch line
constexpr u32 kGrass = 0xff2e7d32u, kChalk = 0xffe8e8e8u;   // ABGR
constexpr int kCircleSegments = 12;

struct View {
    f32 centre[2];
    f32 eye[3], right[3], up[3], forward[3];
    bool set;
};
View gView{};
RenderEntry* gEntry = nullptr;
u32 gGeneration = 0;   // of the 2D layer the entry was made in

// An entry of an earlier start of the 2D layer went with its heap.
void forgetStale() {
    // Only the pointer is cleared; freeing it would touch a heap that no longer exists.
    if (gEntry && gGeneration != rqGeneration()) gEntry = nullptr;
}

// The eye rises with the wider types; the types past the first four sit midway.
f32 eyeHeight(s32 type) { return type >= 0 && type < 4 ? 1.5f + 1.5f * f32(type) : 3.5f; }

void normalise(f32* v) {
    const f32 n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= n;
}

void cross(const f32* a, const f32* b, f32* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Builds the eye and an orthonormal basis looking at the centre spot. Angle 0 and type 0 put the
// eye at (0, 1.5, -8); 0x4000 is a quarter turn and moves it to x = 8.
void aim(s32 angle, s32 type) {
    // The mask wraps negative and overlarge angles into one turn: -0x4000 becomes 0xC000, three
    // quarters round.
    const f32 a = f32(u32(angle) & 0xffffu) * kPi / 32768.0f;
    gView.eye[0] = kOrbit * std::sin(a);
    gView.eye[1] = eyeHeight(type);
    gView.eye[2] = -kOrbit * std::cos(a);
    for (int i = 0; i < 3; ++i) gView.forward[i] = -gView.eye[i];
    normalise(gView.forward);
    const f32 worldUp[3] = {0.0f, 1.0f, 0.0f};
    // The orbit radius keeps forward off the vertical, so this product has a length to normalise.
    // Up then needs no normalising, being the product of two perpendicular unit vectors.
    cross(gView.forward, worldUp, gView.right);
    normalise(gView.right);
    cross(gView.right, gView.forward, gView.up);
}

bool project(const f32* p, f32* out) {
    f32 d[3];
    for (int i = 0; i < 3; ++i) d[i] = p[i] - gView.eye[i];
    const f32 z = d[0] * gView.forward[0] + d[1] * gView.forward[1] + d[2] * gView.forward[2];
    // Rejects points behind the eye and keeps the divisions below away from zero; out is left
    // untouched.
    if (z < 0.1f) return false;
    const f32 x = d[0] * gView.right[0] + d[1] * gView.right[1] + d[2] * gView.right[2];
    const f32 y = d[0] * gView.up[0] + d[1] * gView.up[1] + d[2] * gView.up[2];
    out[0] = gView.centre[0] + x / z * kFocal;
    // Screen y grows downward, hence the minus. For the view at angle 0, type 0, the ground point
    // x = 1, z = 0 has depth 8.14 and lands about 7.4 pixels left of the centre.
    out[1] = gView.centre[1] - y / z * kFocal;
    return true;
}

struct VFlat { f32 x, y, z; };

// One quad on the ground from its four corners (x, z), as two triangles.
bool groundQuad(const f32 (*c)[2], VFlat* out) {
    f32 s[4][2];
    for (int i = 0; i < 4; ++i) {
        const f32 p[3] = {c[i][0], 0.0f, c[i][1]};
        // There is no clipping: one rejected corner drops the whole quad, before anything is
        // written to out.
        if (!project(p, s[i])) return false;
    }
    const f32 verts[4][4] = {{s[0][0], s[0][1], 0, 1}, {s[1][0], s[1][1], 0, 1}, {s[2][0], s[2][1], 0, 1},
                             {s[3][0], s[3][1], 0, 1}};
    ScreenVertex v[4];
    const f32 origin[4] = {0, 0, 0, 0};
    rqTranslateVerts(v, verts, origin, 4);
    // Splits along the 0-2 diagonal, so callers must give the corners in order round the edge.
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) out[i] = {rqGuX(v[kOrder[i]]), rqGuY(v[kOrder[i]]), rqGuZ(v[kOrder[i]])};
    return true;
}

// A chalk line from a to b on the ground.
bool segment(f32 ax, f32 az, f32 bx, f32 bz, VFlat* out) {
    // The ground normal of a-b, scaled to kLine. A line along z gets corners at x plus and minus
    // 0.09.
    f32 nx = bz - az, nz = ax - bx;
    const f32 n = std::sqrt(nx * nx + nz * nz);
    // A segment of no length has no direction to divide by.
    if (n <= 0.0f) return false;
    nx = nx / n * kLine;
    nz = nz / n * kLine;
    const f32 c[4][2] = {{ax + nx, az + nz}, {bx + nx, bz + nz}, {bx - nx, bz - nz}, {ax - nx, az - nz}};
    return groundQuad(c, out);
}

// The pitch's markings: touch and goal lines, halfway line, both penalty
// areas and the centre circle.
int markings(VFlat* out) {
    const f32 L = kHalfLength, W = kHalfWidth, boxDepth = 1.65f, boxHalf = 2.0f, r = 0.915f;
    const f32 lines[][4] = {{-L, -W, L, -W},          {L, -W, L, W},           {L, W, -L, W},
                            {-L, W, -L, -W},          {0, -W, 0, W},           {-L, -boxHalf, -L + boxDepth, -boxHalf},
                            {-L + boxDepth, -boxHalf, -L + boxDepth, boxHalf}, {-L + boxDepth, boxHalf, -L, boxHalf},
                            {L, -boxHalf, L - boxDepth, -boxHalf}, {L - boxDepth, -boxHalf, L - boxDepth, boxHalf},
                            {L - boxDepth, boxHalf, L, boxHalf}};
    int n = 0;
    for (const auto& l : lines)
        if (segment(l[0], l[1], l[2], l[3], out + n)) n += 6;
    for (int i = 0; i < kCircleSegments; ++i) {
        const f32 a0 = 2.0f * kPi * f32(i) / kCircleSegments, a1 = 2.0f * kPi * f32(i + 1) / kCircleSegments;
        if (segment(r * std::cos(a0), r * std::sin(a0), r * std::cos(a1), r * std::sin(a1), out + n)) n += 6;
    }
    return n;
}

// 23 quads, 138 vertices. The 11 counts the entries in lines and must rise with them, or markings
// writes past the block.
constexpr int kMaxMarkVerts = (11 + kCircleSegments) * 6;

void draw(void*) {
    if (!gView.set) return;
    constexpr u32 kVert = GU_VERTEX_32BITF | GU_TRANSFORM_2D;
    // The vertices are read when the display list runs, so they live in list memory and not on the
    // stack.
    auto* grass = static_cast<VFlat*>(sceGuGetMemory(6 * sizeof(VFlat)));
    const f32 pitch[4][2] = {{-kHalfLength - 0.4f, -kHalfWidth - 0.4f}, {kHalfLength + 0.4f, -kHalfWidth - 0.4f},
                             {kHalfLength + 0.4f, kHalfWidth + 0.4f}, {-kHalfLength - 0.4f, kHalfWidth + 0.4f}};
    // VFlat carries neither texture coordinates nor colour; sceGuColor supplies the colour, and
    // texturing is turned back on at the end.
    sceGuDisable(GU_TEXTURE_2D);
    sceGuShadeModel(0);
    if (grass && groundQuad(pitch, grass)) {
        sceGuColor(kGrass);
        sceGuDrawArray(GU_TRIANGLES, kVert, 6, nullptr, grass);
    }
    if (auto* marks = static_cast<VFlat*>(sceGuGetMemory(kMaxMarkVerts * sizeof(VFlat)))) {
        const int n = markings(marks);
        if (n) {
            sceGuColor(kChalk);
            sceGuDrawArray(GU_TRIANGLES, kVert, n, nullptr, marks);
        }
    }
    sceGuEnable(GU_TEXTURE_2D);
}

}  // namespace

void gmoPreviewModelShow(const f32* centre, s32 angle, s32 cameraType) {
    if (!centre) return;
    forgetStale();
    if (!gEntry) {
        gEntry = rqEntryNew();
        if (!gEntry) return;
        gGeneration = rqGeneration();
        rqEntrySet(gEntry, &gView, draw);
        logf("game: camera preview model shown");
    }
    gView.centre[0] = centre[0];
    gView.centre[1] = centre[1];
    aim(angle, cameraType);
    gView.set = true;
    // Queued anew on each call, while the entry itself is kept until hide.
    rqEnqueue(gEntry, rqDefaultLayer(), 0, 0.0f);
}

void gmoPreviewModelHide() {
    forgetStale();
    if (gEntry) rqEntryFree(gEntry);
    gEntry = nullptr;
    gView.set = false;
}

int gmoPreviewModelProject(const f32* point, f32* out) { return point && out && gView.set && project(point, out) ? 1 : 0; }
