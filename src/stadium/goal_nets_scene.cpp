/*
 * Draws one simulated net in both goals. Setup creates a full and a coarse draw record that the
 * two goals share, tints a pair of palettes per goal, and builds and pre-runs the simulation. Each
 * drive then steps the net once, tests both goals against the view and draws the shared record
 * under each goal's own placement. Because the records are shared, they are created and freed
 * through goal 0 alone, and a change to a vertex shows in both goals.
 */
#include "stadium/goal_nets_scene.h"

#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"
#include "runtime/model_draw.h"
#include "stadium/goal_net.h"
#include "stadium/goal_net_geometry.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_settings.h"

#include <cstring>
#include <initializer_list>

namespace {

struct GoalRecord {
    u32 culled;
    GnetDrawRecord* records[2];
    u32 sizes[2];
    u32 netPalette, tiePalette;
    ScePspFMatrix4 placement;
};

GoalRecord gGoals[2]{};
TexImage* gPalettes[4] = {};
u32 gDetail = 0;
u32 gDrawFlag = 0;
u32 gDrawn = 0;

// Kind 0 boxes: the centre, a spare word, then eight corner offsets.
f32 cullBox(int goal, f32* out) {
    const f32 cx = goal ? 13687.5f : -13687.5f;
    out[0] = cx, out[1] = -320, out[2] = 0;
    // Corner offsets start at index 3 with three floats each, so the eight corners end at index 26
    // and the caller needs 27 floats.
    int k = 3;
    for (f32 sx : {-1.0f, 1.0f})
        for (f32 sy : {-1.0f, 1.0f})
            for (f32 sz : {-1.0f, 1.0f}) {
                // Half the net's extent on each axis: the depth from 13440 to 13935 is 495, which
                // gives 247.5 about the middle at 13687.5.
                out[k++] = sx * 247.5f;
                out[k++] = sy * 320.0f;
                out[k++] = sz * 951.0f;
            }
    return cx;
}

TexImage* makePalette(u32 id, u32 sourceId, const u8* colour) {
    TexImage* src = txmFind(sourceId);
    if (!src) return nullptr;
    TexImage* t = txmCreate(nullptr, id, 2, 0, 0);
    if (!t) return nullptr;
    txmCopyClut(t, src);
    // An image that could not be registered is freed here, so a returned palette is always a
    // registered one.
    if (txmRegister(t) != 0) {
        memFree(t);
        return nullptr;
    }
    txmClutScaleRgb(txmGetClut(t), txmClutEntryCount(t), colour[0], colour[1], colour[2]);
    return t;
}

void matMul(ScePspFMatrix4* out, const ScePspFMatrix4& a, const ScePspFMatrix4& b) {
    // The product is built in a local, so out may be the same matrix as a or b.
    ScePspFMatrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 v = 0;
            for (int k = 0; k < 4; ++k) v += a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = v;
        }
    *out = r;
}

}  // namespace

void stsNetPlacement(int goal, f32* m) {
    // Goal 1 negates both x and z of goal 0, which is a half turn about the vertical axis and not
    // a mirror image. The goal line at 13440 lands at 2688 for goal 0 and at -2688 for goal 1.
    const f32 sx = goal ? -0.2f : 0.2f, sz = goal ? 0.2f : -0.2f;
    const f32 p[16] = {sx, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
    std::memcpy(m, p, sizeof p);
}

f32* stsNetVertexEntry(int i) { return gnetVertexAt(gGoals[0].records[0], i); }
GnetTieVertex* stsNetTieEntry(int i) { return gnetTieEntryAt(gGoals[0].records[0], i); }
GnetDrawRecord* stsNetRecord(int detail) { return gGoals[0].records[detail ? 1 : 0]; }

void stsMakeNetPalettes() {
    stsFreeNetPalettes();
    // Both source textures must be registered first. Otherwise the palettes stay null and
    // stsDrawGoalNet uses the textures' own.
    if (!txmFind(kNetTexture) || !txmFind(kTieTexture)) return;
    for (int c = 0; c < 2; ++c) {
        u8 colour[3];
        stsGetNetColour(c + 1, colour);
        gPalettes[2 * c] = makePalette(kNetPalette[2 * c], kNetTexture, colour);
        gPalettes[2 * c + 1] = makePalette(kNetPalette[2 * c + 1], kTieTexture, colour);
    }
}

void stsFreeNetPalettes() {
    for (TexImage*& t : gPalettes) {
        if (!t) continue;
        // Unregisters only when the id still leads to this very image, so another image registered
        // under the same id is left alone.
        if (txmFind(t->id) == t) txmUnregister(t);
        memFree(t);
        t = nullptr;
    }
}

void stsSetupGoalNets() {
    // Existing records are reused, so a repeated setup does not allocate a second pair.
    GnetDrawRecord* full = gGoals[0].records[0] ? gGoals[0].records[0] : gnetCreateDrawRecord(0);
    GnetDrawRecord* coarse = gGoals[0].records[1] ? gGoals[0].records[1] : gnetCreateDrawRecord(1);
    for (int g = 0; g < 2; ++g) {
        GoalRecord& r = gGoals[g];
        r.culled = 0;
        r.records[0] = full;
        r.records[1] = coarse;
        for (int d = 0; d < 2; ++d) {
            GnetDrawRecord* rec = r.records[d];
            r.sizes[d] = rec ? mdrMeshSetSize(static_cast<const MeshSet*>(gnetStripsOf(rec))) +
                                   mdrMeshSize(static_cast<const MeshBlock*>(gnetTiesOf(rec))) + 576
                             : 0;
        }
        r.netPalette = kNetPalette[2 * g];
        r.tiePalette = kNetPalette[2 * g + 1];
        stsNetPlacement(g, r.placement.m);
    }
    stsMakeNetPalettes();
    gDrawFlag = 0;
    gnetBuild();
    // The first drive steps once more before it draws, so it shows the net after twenty-one steps.
    for (int i = 0; i < 20; ++i) gnetStep();
}

void stsDriveGoalNets() {
    gnetStep();
    gDrawn = 0;
    f32 box[27];
    for (int g = 0; g < 2; ++g) {
        cullBox(g, box);
        gGoals[g].culled = u32(stfxBoxCulled(0, box, 0));
    }
    // The step above has already run, so the net keeps moving while out of sight, and the drawn
    // mask stays 0. One goal in view is enough for both to be drawn.
    if (gGoals[0].culled && gGoals[1].culled) return;
    for (int g = 0; g < 2; ++g) {
        gDrawFlag = 1;
        stsDrawGoalNet(g, int(gDetail));
    }
}

void stsDrawGoalNet(int goal, int detail) {
    GoalRecord& r = gGoals[goal ? 1 : 0];
    GnetDrawRecord* rec = r.records[detail ? 1 : 0];
    if (!rec) return;
    // Kept as a copy because the view is replaced below. It has to be put back, or the second
    // goal's placement would be multiplied onto the first's.
    const ScePspFMatrix4 saved = *vwGetViewMatrix();
    ScePspFMatrix4 view;
    matMul(&view, r.placement, saved);
    vwSetViewMatrix(&view);
    mdrBeginList(0);
    mdrResetState();
    mdrNoAlphaTest();
    mdrApplyState();
    // Without the tinted palettes the nets take the textures' own.
    mdrBindTexMip(0, kNetTexture, gPalettes[0] ? r.netPalette : kNetTexture);
    mdrDrawMeshSet(static_cast<const MeshSet*>(gnetStripsOf(rec)));
    mdrBindTexLinear(kTieTexture, gPalettes[1] ? r.tiePalette : kTieTexture);
    mdrDrawMesh(static_cast<const MeshBlock*>(gnetTiesOf(rec)));
    mdrEndList();
    vwSetViewMatrix(&saved);
    gDrawn |= 1u << (goal ? 1 : 0);
}

void stsStopGoalNets() {
    // The simulation's points hold pointers into a draw record, so it is shut down before the
    // records are freed.
    gnetShutdown();
    gnetFreeDrawRecord(gGoals[0].records[0]);
    gnetFreeDrawRecord(gGoals[0].records[1]);
    gGoals[0] = gGoals[1] = GoalRecord{};
    stsFreeNetPalettes();
}

void stsSetNetDrawFlag(u32 x) { gDrawFlag = x; }
u32 stsNetsDrawnMask() { return gDrawn; }
