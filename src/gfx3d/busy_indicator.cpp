/*
 * Draws the resume and busy symbols over the screen, each through its own small display list. The
 * images are generated once, copied into static memory and registered with the texture manager by
 * the first draw call, even if the symbol is off at that moment. The on and off functions only
 * change state; the draw functions count their calls to time the blinking and the palette turn.
 * While resuming is set, the busy symbol is neither drawn nor advanced.
 */
#include "gfx3d/busy_indicator.h"

#include "console/gu.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr u32 kListBytes = 256;
// One size serves both images, as 64 x 16 and 32 x 32 are both 1024 pixels, or 512 bytes at half a
// byte each.
constexpr u32 kImageBytes = 640;   // header, 16-entry palette, 512 bytes of 4-bit pixels

struct ResumeState {
    u32 resuming = 0, blinkOn = 0, blinkCount = 0;
    bool textureRegistered = false;
};
struct BusyState {
    u32 busyOn = 0, symbolOn = 0, busyCount = 0, busyColour = 0xffffffffu;
    bool textureRegistered = false;
};

ResumeState gResume;
BusyState gBusy;

struct Memory {
    u8* resumeList = nullptr;
    u8* busyList = nullptr;
    u8* resumeImage = nullptr;
    u8* busyImage = nullptr;
};

const std::array<u8, kImageBytes>& resumeImage();
const std::array<u8, kImageBytes>& busyImage();

// Allocates and fills the buffers on the first call only. The copies are what gets registered and
// drawn, while the constant images stay behind as the source for gfxIndicatorsReset. Textures need
// the 16-byte alignment.
Memory& memory() {
    static Memory m = [] {
        Memory r;
        r.resumeList = static_cast<u8*>(mem::staticAlloc(kListBytes, 16));
        r.busyList = static_cast<u8*>(mem::staticAlloc(kListBytes, 16));
        r.resumeImage = static_cast<u8*>(mem::staticAlloc(kImageBytes, 16));
        r.busyImage = static_cast<u8*>(mem::staticAlloc(kImageBytes, 16));
        std::memcpy(r.resumeImage, resumeImage().data(), kImageBytes);
        std::memcpy(r.busyImage, busyImage().data(), kImageBytes);
        return r;
    }();
    return m;
}

// ---- the built-in images, complete texture blocks

using Image = std::array<u8, kImageBytes>;

// Widths and heights are powers of two from 16 to 64 here.
int exponentOf(int v) {
    // Smallest n, at least 1, with 2^n >= v: for 16, 15 >> 4 is the first shift to give 0, so n is
    // 4.
    int n = 1;
    while (((v - 1) >> n) != 0) ++n;
    return n;
}

// Fills the header fields for a block with its palette at byte 64 and its pixels at byte 128, the
// offsets paletteEntry and setPixel write to. Both image widths give a bufferWidth of 2.
void header(Image& b, u32 id, int w, int h) {
    const u32 pixelBytes = u32(w / 2 * h);
    const u8 bufferWidth = u8((w + 127) / 128 * 2);
    wrU32(&b[0], 0x29857294u);
    wrU32(&b[4], 1);
    wrU32(&b[8], kImageBytes);
    wrU32(&b[12], id);
    wrU16(&b[16], 128);             // pixels after the 64-byte palette
    wrU16(&b[18], 64);
    wrU16(&b[20], u16(w));
    wrU16(&b[22], u16(h));
    b[24] = bufferWidth;
    b[25] = GU_PSM_T4;
    b[26] = u8(exponentOf(w));
    b[27] = u8(exponentOf(h));
    b[28] = 1;
    b[29] = GU_PSM_8888;
    b[30] = 8;
    b[31] = 2;
    // Sizes in units of 16 bytes: 512 bytes of pixels give 32, the palette gives 4.
    wrU32(&b[32], pixelBytes / 16);
    wrU32(&b[36], 64 / 16);
    wrU16(&b[40], u16(w));
    wrU16(&b[42], u16(h));
    b[44] = u8(bufferWidth + (w % 64 ? 1 : 0));
    b[45] = GU_PSM_T4;
    wrU16(&b[46], u16((pixelBytes / 16 + 31) >> 5));
    b[60] = 1;
}

void paletteEntry(Image& b, int i, u8 grey, u8 alpha) {
    u8* e = &b[64 + 4 * i];
    e[0] = e[1] = e[2] = grey;
    e[3] = alpha;
}

// Writes a 4-bit pixel into the swizzled layout: 16-byte by 8-row blocks.
void setPixel(Image& b, int w, int x, int y, u8 index) {
    // For w = 64, x = 35, y = 9: rowBytes is 32 and bx is 17, so the offset is 256 for the second
    // row of blocks, 128 for the second block, 16 for the line and 1 for the byte, 401 in all.
    const u32 rowBytes = u32(w / 2), bx = u32(x / 2);
    const u32 at = u32(y >> 3) * 8 * rowBytes + (bx >> 4) * 128 + u32(y & 7) * 16 + (bx & 15);
    u8& p = b[128 + at];
    // Two pixels share a byte, the even x in the low half, so the neighbour's half must be kept.
    p = (x & 1) ? u8((p & 0x0f) | (index << 4)) : u8((p & 0xf0) | (index & 0x0f));
}

// One byte per row, five bits wide, with bit 4 as the leftmost pixel.
constexpr u8 kGlyphs[6][7] = {
    {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11},  // R
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f},  // E
    {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e},  // S
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e},  // U
    {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
    {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f},  // E
};

Image buildResumeImage() {
    Image b{};
    header(b, kResumeTextureId, 64, 16);
    static const u8 kGreys[15] = {0x68, 0x7c, 0x8c, 0x9a, 0xa7, 0xb2, 0xbd, 0xc7,
                                  0xd0, 0xd9, 0xe1, 0xe9, 0xf0, 0xf8, 0xff};
    paletteEntry(b, 0, 0, 0);
    for (int i = 0; i < 15; ++i) paletteEntry(b, i + 1, kGreys[i], kGreys[i]);
    // The word in letters seven pixels high drawn twice as tall, with a soft shadow.
    for (int pass = 0; pass < 2; ++pass) {
        // The shadow goes first, one pixel right and down in index 2, so that the letters in index
        // 15 overwrite it where they overlap. The furthest shadow pixel is at x = 54, y = 15,
        // still inside the image.
        for (int g = 0; g < 6; ++g)
            for (int row = 0; row < 14; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (!((kGlyphs[g][row / 2] >> (4 - col)) & 1)) continue;
                    const int x = 9 + g * 8 + col + (pass == 0 ? 1 : 0);
                    const int y = 1 + row + (pass == 0 ? 1 : 0);
                    if (x < 64 && y < 16) setPixel(b, 64, x, y, pass == 0 ? 2 : 15);
                }
    }
    return b;
}

Image buildBusyImage() {
    Image b{};
    header(b, kBusyTextureId, 32, 32);
    // The background is opaque black, unlike the resume image, whose index 0 is fully transparent.
    paletteEntry(b, 0, 0, 0xff);
    static const u8 kGreys[8] = {1, 2, 3, 4, 0x33, 0x66, 0xcc, 0xff};
    for (int i = 0; i < 8; ++i) paletteEntry(b, i + 1, kGreys[i], 0xff);
    for (int i = 9; i < 16; ++i) paletteEntry(b, i, 0, 0);
    // Eight dots on a ring, clockwise from the top: the palette turn moves the bright ones round.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            u8 index = 0;
            for (int k = 0; k < 8; ++k) {
                // Steps of 45 degrees on a radius of 10. For k = 2 the centre is (26, 16), to the
                // right of the middle, so the order is clockwise with y pointing down.
                // Neighbouring centres are about 7.7 apart and the dots 6.6 wide, so no pixel
                // belongs to two dots.
                const f32 a = f32(k) * 0.78539816f;
                const f32 cx = 16.0f + 10.0f * std::sin(a), cy = 16.0f - 10.0f * std::cos(a);
                const f32 dx = f32(x) + 0.5f - cx, dy = f32(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= 3.3f * 3.3f) index = u8(1 + k);
            }
            setPixel(b, 32, x, y, index);
        }
    return b;
}

const Image& resumeImage() {
    static const Image b = buildResumeImage();
    return b;
}
const Image& busyImage() {
    static const Image b = buildBusyImage();
    return b;
}

// ---- drawing

struct Vertex {
    s16 x, y, z;
};
struct TexVertex {
    u16 u, v;
    s16 x, y, z;
};
// The GE derives the vertex stride from the format flags, so the structs must have no padding.
// Texture coordinates come before positions in its layout.
static_assert(sizeof(Vertex) == 6 && sizeof(TexVertex) == 10);

// The flag lives in the indicator's state, so resetting that state makes the next draw register
// the block again.
void registerOnce(bool& done, u8* block) {
    if (done) return;
    done = true;
    txmRegister(reinterpret_cast<TexImage*>(block));
}

// Opens the list and sets the state the symbol depends on, so the result does not hinge on what
// earlier lists left behind. Depth testing always passes and depth is not written, which keeps the
// symbol on top without disturbing the depth buffer.
void beginIndicator(u8* list, u32 textureId) {
    sceGuStart(GU_SEND, list, int(kListBytes));
    sceGuEnable(GU_BLEND);
    sceGuBlendFunc(0, 2, 3, 0, 0);
    sceGuTexWrap(1, 1);
    sceGuDisable(GU_ALPHA_TEST);
    sceGuDepthFunc(1);
    sceGuDepthMask(1);
    sceGuTexFilter(0, 0);
    sceGuScissor(0, 0, 480, 272);
    sceGuDisable(GU_CULL_FACE);
    sceGuTexFunc(0, 1);
    sceGuShadeModel(0);
    gfxBindTexture(textureId, textureId);
}

// Turns texturing off for the plain black backing, so callers must enable it again before drawing
// the symbol.
void box(s16 x0, s16 y0, s16 x1, s16 y1) {
    sceGuDisable(GU_TEXTURE_2D);
    sceGuColor(0xff000000u);
    // The vertices are taken from the open list itself and therefore count towards kListBytes.
    auto* v = static_cast<Vertex*>(sceGuGetMemory(2 * sizeof(Vertex)));
    if (!v) return;
    v[0] = {x0, y0, 0};
    v[1] = {x1, y1, 0};
    sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
}

// In 2D mode texture coordinates are in texels. Both callers pass a rectangle of the image's own
// size, giving one texel per pixel, and the colour tints the image.
void symbol(u32 colour, u16 tw, u16 th, s16 x0, s16 y0, s16 x1, s16 y1) {
    sceGuColor(colour);
    auto* v = static_cast<TexVertex*>(sceGuGetMemory(2 * sizeof(TexVertex)));
    if (!v) return;
    v[0] = {0, 0, x0, y0, 0};
    v[1] = {tw, th, x1, y1, 0};
    sceGuDrawArray(GU_SPRITES, GU_TEXTURE_16BIT | GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
}

void endIndicator(u8* list) {
    sceGuFinish();
    sceGuSendList(0, list, nullptr);
}

}  // namespace

// Starting visible with a cleared count gives the first blink phase its full length.
void gfxResumeBegin() {
    gResume.resuming = 1;
    gResume.blinkCount = 0;
    gResume.blinkOn = 1;
}
void gfxResumeEnd() { gResume.resuming = 0; }
int gfxIsResuming() { return int(gResume.resuming); }

void gfxBusyIndicatorOn() {
    gBusy.busyOn = 1;
    gBusy.busyCount = 0;
    gBusy.symbolOn = 1;
}
void gfxBusyIndicatorOff() { gBusy.busyOn = 0; }
int gfxBusyIndicatorIsOn() { return int(gBusy.busyOn); }

void gfxDrawResumeIndicator(int fast) {
    Memory& m = memory();
    registerOnce(gResume.textureRegistered, m.resumeImage);
    if (!gResume.resuming) return;
    gResume.blinkCount += 1;
    // Switches on every 30th call, or every 15th when fast. The count keeps running, so a change
    // of fast takes effect at the next multiple.
    if (gResume.blinkCount % (fast ? 15u : 30u) == 0) gResume.blinkOn ^= 1;
    beginIndicator(m.resumeList, kResumeTextureId);
    // The backing is drawn in the dark phase too, so the symbol blinks against steady black.
    box(404, 0, 480, 30);
    sceGuEnable(GU_TEXTURE_2D);
    if (gResume.blinkOn) symbol(0xff70e000u, 64, 16, 416, 6, 480, 22);
    endIndicator(m.resumeList);
}

void gfxDrawBusyIndicator(int fast) {
    Memory& m = memory();
    registerOnce(gBusy.textureRegistered, m.busyImage);
    if (gResume.resuming || !gBusy.busyOn) return;
    gBusy.busyCount += 1;
    // The palette turns once every four calls, or every two when fast; the pixels themselves stay
    // as they are.
    if (gBusy.busyCount % (fast ? 2u : 4u) == 0) {
        txmRotateClut8(kBusyTextureId);
        gBusy.busyCount = 0;
    }
    beginIndicator(m.busyList, kBusyTextureId);
    box(436, 0, 480, 46);
    sceGuEnable(GU_TEXTURE_2D);
    if (gBusy.symbolOn) symbol(gBusy.busyColour, 32, 32, 442, 6, 474, 38);
    endIndicator(m.busyList);
}

int gfxResumeBlinkOn() { return int(gResume.blinkOn); }

// Returns the working copy that is registered and drawn, or null for any other id. It may be
// called before the first draw, as memory() builds the images on demand.
const void* gfxIndicatorImage(u32 textureId) {
    Memory& m = memory();
    if (textureId == kResumeTextureId) return m.resumeImage;
    if (textureId == kBusyTextureId) return m.busyImage;
    return nullptr;
}

// Restores the images as built and clears all state, including the registration flags.
void gfxIndicatorsReset() {
    Memory& m = memory();
    std::memcpy(m.resumeImage, resumeImage().data(), kImageBytes);
    std::memcpy(m.busyImage, busyImage().data(), kImageBytes);
    gResume = ResumeState{};
    gBusy = BusyState{};
}
