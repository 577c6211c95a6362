// Screen capture into an 8-bit texture: the picture over a grey and a black
// backdrop gives each pixel's opacity; shrunk, quantised and registered.
#include "console/log.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/frame_capture.h"
#include "gfx3d/texture_manager.h"
#include "runtime/colour_quantiser.h"
#include "runtime/heap.h"
#include "screens/misc/emblem_editor.h"
#include "screens/misc/emblem_editor_state.h"

#include <cfloat>
#include <cstring>

namespace {

constexpr u8 kGrey[4] = {160, 160, 160, 255}, kBlack[4] = {0, 0, 0, 255};
// What a pixel reads where nothing was drawn over the backdrop. The alpha of 128 is the value
// emdCaptureFrame writes into captured pixels, so all four bytes can be compared. Either grey
// counts as bare.
constexpr u8 kGreyOnly[2][4] = {{160, 160, 160, 128}, {152, 152, 152, 128}}, kBlackOnly[4] = {0, 0, 0, 128};
// Source rectangles count from the screen's corner, sprites from its centre: a source x of 0
// becomes -240.
constexpr f32 kHalfScreenW = 240.0f, kHalfScreenH = 136.0f;

// One capture's settings, buffers and progress. src is x, y, width and height; the fields ending
// in 2 are sizes raised to a power of two, and they give the buffers their row widths. request is
// raised by the steps and lowered by emdCaptureFrame once buffer is filled.
struct Capture {
    s32 step;
    u32 texId;
    u8* buffer;
    u8* grey;
    u8* black;
    u32 bytes;
    u8* indices;
    u8* palette;
    s16 src[4];
    s16 srcW2, srcH2;
    s16 dstW, dstH, dstW2, dstH2;
    u32 dstPixels;
    u16 count;
    u8 low, high;
    s32 request;
    f32 fx, fy;
    u8* resampled;
} gCap{};

struct Backdrop {
    SpriteList* list;
    Sprite* sprite;
    int layer;
    f32 depth;
} gBack{0, 0, 0, FLT_MAX};

// Rounds up to a power of two, at least 2: 100 gives 128, and 128 stays 128. Results fit s16 for n
// up to 16384.
s16 pow2(int n) {
    if (n < 0) return 0;
    int p = 2;
    while (p < n) p <<= 1;
    return s16(p);
}

void freeAll() {
    for (u8** p : {&gCap.buffer, &gCap.grey, &gCap.black, &gCap.indices, &gCap.palette, &gCap.resampled}) {
        void* v = *p;
        emdFree(v);
        *p = nullptr;
    }
}

// A source of 200 x 100 becomes 256 x 128, so each capture buffer takes 131072 bytes. On failure
// some buffers may already exist; the caller must run freeAll.
bool allocAll() {
    gCap.srcW2 = pow2(gCap.src[2]), gCap.srcH2 = pow2(gCap.src[3]);
    gCap.dstW2 = pow2(gCap.dstW), gCap.dstH2 = pow2(gCap.dstH);
    gCap.dstPixels = u32(gCap.dstW2) * u32(gCap.dstH2);
    gCap.bytes = u32(gCap.srcW2) * u32(gCap.srcH2) * 4;
    gCap.buffer = static_cast<u8*>(memAllocAlignedAny(128, gCap.bytes));
    if (!gCap.buffer) logf("emblem capture: no memory for the capture (%u bytes)", gCap.bytes);
    gCap.grey = static_cast<u8*>(emdAlloc(gCap.bytes, "the grey capture"));
    gCap.black = static_cast<u8*>(emdAlloc(gCap.bytes, "the black capture"));
    gCap.indices = static_cast<u8*>(emdCalloc(gCap.dstPixels, "the capture indices"));
    gCap.palette = static_cast<u8*>(emdCalloc(1024, "the capture palette"));
    return gCap.buffer && gCap.grey && gCap.black && gCap.indices && gCap.palette;
}

void resample() {
    const u32 bytes = gCap.dstPixels * 4;
    gCap.resampled = static_cast<u8*>(emdCalloc(bytes, "the shrunk capture"));
    if (!gCap.resampled) return;
    const f32 sy = 1.0f / gCap.fy, sx = 1.0f / gCap.fx;
    // Each target pixel averages a block of bw x bh source pixels. Halving gives 2 x 2 blocks; at
    // a step of 2.5 the blocks are 2 wide and start at columns 0, 2, 5 and 7. Step 0 refuses
    // enlarging, so a block is at least 1 pixel. Blocks wholly past the source come out as 0,
    // fully transparent.
    const int bh = int(sy), bw = int(sx);
    f32 rowAt = 0.0f;
    for (int i = 0; i < gCap.dstH2; ++i, rowAt += sy) {
        f32 colAt = 0.0f;
        for (int j = 0; j < gCap.dstW2; ++j, colAt += sx) {
            const int r0 = int(rowAt), c0 = int(colAt);
            u32 sum[4] = {0, 0, 0, 0}, n = 0;
            for (int r = r0; r < r0 + bh && r < gCap.srcH2; ++r)
                for (int c = c0; c < c0 + bw && c < gCap.srcW2; ++c) {
                    const u8* p = gCap.buffer + (size_t(r) * size_t(gCap.srcW2) + size_t(c)) * 4;
                    for (int k = 0; k < 4; ++k) sum[k] += p[k];
                    ++n;
                }
            u8* o = gCap.resampled + (size_t(i) * size_t(gCap.dstW2) + size_t(j)) * 4;
            for (int k = 0; k < 4; ++k) o[k] = u8(n ? sum[k] / n : 0);
        }
    }
    memFree(gCap.buffer);
    gCap.buffer = gCap.resampled;
    gCap.resampled = nullptr;
}

void scale() {
    gCap.fx = f32(gCap.dstW) / f32(gCap.src[2]);
    gCap.fy = f32(gCap.dstH) / f32(gCap.src[3]);
    // Equal sizes also have equal powers of two, so the buffer already has the row width quantise
    // expects.
    if (gCap.fx == 1.0f && gCap.fy == 1.0f) return;
    resample();
}

void quantise() {
    cqzReset();
    const u8 range[2] = {gCap.low, gCap.high};
    cqzSetRange(range);
    const CqzSize size{gCap.dstW2, gCap.dstH2};
    cqzQuantise(gCap.buffer, gCap.indices, gCap.palette, &size);
}

bool makeTexture() {
    // The old texture gives up the id before a new one is created under it.
    txhReleaseById(gCap.texId);
    TexImage* tex = txmCreate(nullptr, gCap.texId, kTexKindT8, gCap.dstW2, gCap.dstH2);
    if (!tex) {
        logf("emblem capture: no memory for texture %u", gCap.texId);
        return false;
    }
    // The capture's alpha runs from 0 to 128 and is stretched to the texture's 0 to 255: 64
    // becomes 128, 127 becomes 254 and 128 becomes 255.
    for (int e = 0; e < 256; ++e) {
        u8& a = gCap.palette[4 * e + 3];
        a = a >= 128 ? 255 : u8(2 * a);
    }
    txmSetPixels(tex, gCap.indices);
    txmWriteClut(tex, gCap.palette);
    if (!txhAcquire(tex)) {
        memFree(tex);
        return false;
    }
    return true;
}

}  // namespace

void emdCaptureAlpha(const u8* g, const u8* k, u8* out, u32 pixels) {
    for (u32 i = 0; i < pixels; ++i, g += 4, k += 4, out += 4) {
        // Tested first because a bare grey of 152 would otherwise come out of the sum below with
        // an opacity of 6 instead of 0.
        if ((std::memcmp(g, kGreyOnly[0], 4) == 0 || std::memcmp(g, kGreyOnly[1], 4) == 0) && std::memcmp(k, kBlackOnly, 4) == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        // The more backdrop shows through, the more the red values differ. A half-covered pixel
        // with red 200 reads 180 over grey and 100 over black: d is -127.5, a is 127 and half is
        // 63. Dividing the black capture by that opacity gives 203, close to the original 200.
        f32 d = 255.0f * (f32(k[0]) - f32(g[0])) / 160.0f;
        if (d < -255.0f) d = -255.0f;
        if (std::memcmp(g, k, 4) == 0) {
            std::memcpy(out, g, 4);
            continue;
        }
        // Clamped, not wrapped: a black capture brighter than the grey one is noise on an opaque pixel.
        const s32 t = s32(255.0f + d);
        const int a = t < 0 ? 0 : t > 255 ? 255 : t;
        const int half = a >> 1;
        out[3] = u8(half);
        for (int c = 0; c < 3; ++c) {
            // Nothing of the pixel is left to divide by, so it becomes white with alpha 0.
            if (half == 0) {
                out[c] = 255;
                continue;
            }
            const f32 v = 128.0f * f32(k[c]) / f32(half);
            out[c] = u8(v > 255.0f ? 255 : v < 0.0f ? 0 : s32(v));
        }
    }
}

// The buffers are freed before gCap is cleared, which would lose their pointers. Texture id,
// rectangle and size are cleared too, so they must be set after this call.
void emdCaptureReset() {
    emdBackdropCreate();
    freeAll();
    gCap = {};
    gCap.low = 0, gCap.high = 255, gCap.count = 256;
}

void emdCaptureTerm() {
    emdBackdropFree();
    freeAll();
    gCap.step = 0;
    gCap.request = 0;
    gCap.low = gCap.high = 0;
    gCap.count = 0;
}

void emdCaptureClear() {
    freeAll();
    gCap.step = 0;
    gCap.request = 0;
}

void emdCaptureSetTexId(u32 id) { gCap.texId = id; }
void emdCaptureSetRect(const s16* r) {
    if (r) std::memcpy(gCap.src, r, sizeof gCap.src);
}
void emdCaptureSetSize(EmdSize s) {
    gCap.dstW = s.w;
    gCap.dstH = s.h;
}
// Both ends are included: 16 to 255 gives a count of 240.
void emdCaptureRangeSet(EmdRange r) {
    const u16 n = u16(r.high - r.low + 1);
    gCap.count = n > 256 ? 256 : n;
    gCap.low = r.low, gCap.high = r.high;
}
void emdCaptureRangeGet(EmdRange* out) {
    if (out) *out = {gCap.low, gCap.high};
}

// The values are kept even without a list, and emdBackdropCreate applies them when it makes one.
void emdBackdropSetLayer(int layer, f32 depth) {
    gBack.layer = layer;
    gBack.depth = depth;
    if (gBack.list) {
        sprListSetLayer(gBack.list, layer);
        sprListSetDepth(gBack.list, depth);
    }
}
void emdBackdropShow(int on) {
    if (gBack.list) sprListSetVisible(gBack.list, on);
    if (gBack.sprite) sprSetVisible(gBack.sprite, on);
}
void emdBackdropSetColor(const u8* rgba) {
    if (gBack.sprite && rgba) sprSetColor(gBack.sprite, rgba);
}
void emdBackdropPlace() {
    if (!gBack.sprite) return;
    const f32 pos[4] = {f32(gCap.src[0]) - kHalfScreenW, f32(gCap.src[1]) - kHalfScreenH, 0, 0};
    const f32 rect[4] = {0, 0, f32(gCap.src[2]), f32(gCap.src[3])};
    sprSetPos(gBack.sprite, pos);
    sprSetRect(gBack.sprite, rect);
}
void emdBackdropCreate() {
    if (gBack.list) return;
    gBack.list = sprListNew();
    if (!gBack.list) {
        logf("emblem capture: no backdrop");
        return;
    }
    sprListSetKind(gBack.list, SPR_FLAT);
    gBack.sprite = sprListAdd(gBack.list);
    emdBackdropSetLayer(gBack.layer, gBack.depth);
    emdBackdropShow(0);
}
void emdBackdropFree() {
    if (gBack.list) sprListFree(gBack.list);
    gBack = {nullptr, nullptr, 0, FLT_MAX};
}

void emdCaptureRequest(int flag) { gCap.request = flag; }
int emdCaptureRequested() { return gCap.request; }
s32 emdCaptureStepNumber() { return gCap.step; }

// Call repeatedly: 0 means more to do, 1 finished, -1 failed. The steps run 0, 1, 10, 2, 20, 3, 4,
// 5, 6. Every end frees the buffers and leaves step 0, so the next call starts a new capture. The
// backdrop stays shown; hiding it takes a separate emdBackdropShow(0).
int emdCaptureStep() {
    switch (gCap.step) {
    case 0:
        if (gCap.src[2] <= 0 || gCap.src[3] <= 0 || gCap.dstW <= 0 || gCap.dstH <= 0 || gCap.dstW > gCap.src[2] ||
            gCap.dstH > gCap.src[3]) {
            logf("emblem capture: target %d x %d refused for a source of %d x %d", gCap.dstW, gCap.dstH, gCap.src[2],
                 gCap.src[3]);
            return -1;
        }
        gfxCaptureAhead();
        if (!allocAll()) {
            freeAll();
            return -1;
        }
        gCap.step = 1;
        return 0;
    case 1:
        emdBackdropPlace();
        emdBackdropSetColor(kGrey);
        emdBackdropShow(1);
        gCap.step = 10;
        return 0;
    // Steps 10 and 20 put one call between changing the backdrop and asking for the capture, so
    // that a frame can be drawn with the new colour first.
    case 10:
        gCap.request = 1;
        gCap.step = 2;
        return 0;
    case 2:
        if (gCap.request) return 0;
        // The black capture will land in the same buffer, so the grey one is copied away first.
        std::memcpy(gCap.grey, gCap.buffer, gCap.bytes);
        emdBackdropSetColor(kBlack);
        gCap.step = 20;
        return 0;
    case 20:
        gCap.request = 1;
        gCap.step = 3;
        return 0;
    case 3:
        if (gCap.request) return 0;
        std::memcpy(gCap.black, gCap.buffer, gCap.bytes);
        emdCaptureAlpha(gCap.grey, gCap.black, gCap.buffer, gCap.bytes / 4);
        gCap.step = 4;
        return 0;
    case 4:
        scale();
        if (!gCap.buffer) {
            freeAll();
            gCap.step = 0;
            return -1;
        }
        gCap.step = 5;
        return 0;
    case 5:
        quantise();
        gCap.step = 6;
        return 0;
    case 6: {
        const bool made = makeTexture();
        gCap.step = 7;
        if (!made) {
            freeAll();
            gCap.step = 0;
            return -1;
        }
        [[fallthrough]];
    }
    case 7:
    default:
        freeAll();
        gCap.step = 0;
        return 1;
    }
}

void emdCaptureFrame() {
    if (!gCap.request || !gCap.buffer) return;
    // The power-of-two area is captured, which can reach past the wanted rectangle. The surplus is
    // zeroed in both captures, so emdCaptureAlpha finds the pixels equal and copies them as
    // transparent.
    const f32 rect[4] = {f32(gCap.src[0]), f32(gCap.src[1]), f32(gCap.srcW2), f32(gCap.srcH2)};
    gfxCaptureRect(gCap.buffer, rect, 1);
    for (int y = 0; y < gCap.srcH2; ++y)
        for (int x = 0; x < gCap.srcW2; ++x) {
            u8* p = gCap.buffer + (size_t(y) * size_t(gCap.srcW2) + size_t(x)) * 4;
            if (y >= gCap.src[3] || x >= gCap.src[2]) std::memset(p, 0, 4);
            else p[3] = 128;
        }
    // Lowered last: steps 2 and 3 take this as the sign that the buffer is complete.
    gCap.request = 0;
}

void emdSelMaskUpdate() {
    if (gCap.request) emdCaptureFrame();
}
