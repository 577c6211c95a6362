#include "gfx2d/render_queue.h"

#include "console/gu.h"
#include "runtime/heap.h"

#include <algorithm>
#include <vector>

namespace {

struct Layer {
    std::vector<RenderEntry*> entries;
};

u32 gFrameFlags = 0xFFFFFFFFu;
FrameNode* gHead = nullptr;
FrameNode* gTail = nullptr;
Layer gLayers[kRqLayers];

// Depth map of a 2D depth to the GU depth with the default view distances.
constexpr f32 kNear = 1.0f, kFar = 1024.0f + 1024.0f;
constexpr f32 kZMin = 0.0f, kZMax = 65535.0f;
const f32 kA = (kZMin * kFar - kZMax * kNear) / (kFar - kNear);
const f32 kB = kNear * kFar * (kZMax - kZMin) / (kFar - kNear);

// A display list is open when the GU hands out list memory.
bool listOpen() { return sceGuGetMemory(0) != nullptr; }

}  // namespace

void rqInit() {
    rqResetFrameFlags();
    rqResetFrameNodes();
    for (auto& l : gLayers) l.entries.clear();
}

void rqResetFrameFlags() { gFrameFlags = 0xFFFFFFFFu; }
u32 rqGetFrameFlags() { return gFrameFlags; }
void rqSetFrameFlags(u32 flags) { gFrameFlags = flags; }
f32 rqGetHalfWidth() { return 240.0f; }
f32 rqGetHalfHeight() { return 136.0f; }

FrameNode* rqAddFrameNode(void* object, RqUpdateFn update) {
    if (!object || !update) return nullptr;
    auto* n = static_cast<FrameNode*>(memCallocAny(1, sizeof(FrameNode)));
    if (!n) return nullptr;
    n->object = object;
    n->update = update;
    n->prev = gTail;
    (gTail ? gTail->next : gHead) = n;
    gTail = n;
    return n;
}

void rqFreeFrameNode(FrameNode* n) {
    if (!n) return;
    (n->prev ? n->prev->next : gHead) = n->next;
    (n->next ? n->next->prev : gTail) = n->prev;
    memFree(n);
}

void rqResetFrameNodes() { gHead = gTail = nullptr; }

void rqRunFrameNodes() {
    gLayers[4].entries.clear();   // filed there, never drawn: not kept across frames
    if (!(gFrameFlags & 1)) return;
    for (FrameNode* n = gHead; n;) {
        FrameNode* next = n->next;
        n->update(n->object);
        n = next;
    }
}

RenderEntry* rqEntryNew() { return static_cast<RenderEntry*>(memCallocAny(1, sizeof(RenderEntry))); }

// A queued entry leaves its layer when it is freed, so no pass meets it again.
void rqEntryFree(RenderEntry* e) {
    if (!e) return;
    for (auto& l : gLayers) l.entries.erase(std::remove(l.entries.begin(), l.entries.end(), e), l.entries.end());
    memFree(e);
}

int rqEntrySet(RenderEntry* e, void* object, RqDrawFn draw) {
    if (!e || !object || !draw) return 0;
    e->object = object;
    e->draw = draw;
    return 1;
}

void rqEntrySetSize(RenderEntry* e, s32 size) {
    if (e) e->size = size;
}

int rqEnqueue(RenderEntry* e, int layer, s32 size, f32 depth) {
    if (!e) return 0;
    int l = layer & 0xFF;
    if (l >= 5) l = 4;
    e->depth = depth;
    e->size = size;
    e->layer = u8(l);
    gLayers[l].entries.push_back(e);
    return 1;
}

int rqDefaultLayer() { return 0; }

int rqLayerCount(int layer) { return layer >= 0 && layer < kRqLayers ? int(gLayers[layer].entries.size()) : 0; }

// The state every 2D pass starts from: alpha blending over the picture, texels
// with alpha 0 left out, textures modulated by the colour, clamped, unfiltered.
void rqApplyDefaults() {
    sceGuDisable(GU_DEPTH_TEST);
    sceGuDisable(GU_CULL_FACE);
    sceGuEnable(GU_BLEND);
    sceGuBlendFunc(0 /* add */, 2 /* source alpha */, 3 /* one minus source alpha */, 0, 0);
    sceGuEnable(GU_ALPHA_TEST);
    sceGuAlphaFunc(6 /* greater */, 0, 0xFF);
    sceGuEnable(GU_TEXTURE_2D);
    sceGuTexFunc(0 /* modulate */, 1 /* rgba */);
    sceGuTexFilter(0, 0);
    sceGuTexWrap(1, 1);
}

void rqDrawLayerNow(int layer) {
    if (layer < 0 || layer >= 4) return;
    rqApplyDefaults();
    auto& v = gLayers[layer].entries;
    std::stable_sort(v.begin(), v.end(), [](const RenderEntry* a, const RenderEntry* b) { return a->depth > b->depth; });
    std::vector<RenderEntry*> run;
    run.swap(v);
    for (RenderEntry* e : run) e->draw(e->object);
}

namespace {
// Without an open display list the pass draws nothing, but the layer is
// emptied all the same, as every pass does.
void pass(int layer) {
    if (gLayers[layer].entries.empty()) return;
    if (!listOpen()) {
        gLayers[layer].entries.clear();
        return;
    }
    rqDrawLayerNow(layer);
}
}  // namespace

void rqDrawLayer0() { pass(0); }
void rqDrawLayer1() { pass(1); }
void rqDrawLayer2() { pass(2); }
void rqDrawLayer3() { pass(3); }

void rqTranslateVerts(ScreenVertex* out, const f32 (*v)[4], const f32* origin, int count) {
    const f32 ox = origin ? origin[0] : 0.0f, oy = origin ? origin[1] : 0.0f, oz = origin ? origin[2] : 0.0f;
    for (int i = 0; i < count; ++i) {
        f32 z = std::clamp(v[i][2] + oz, kNear, kFar);
        out[i].x = s32(16.0f * (v[i][0] + ox + 2048.0f));
        out[i].y = s32(16.0f * (v[i][1] + oy + 2048.0f));
        out[i].z = s32(kA + kB / z);
        out[i].w = s32(z);
    }
}
