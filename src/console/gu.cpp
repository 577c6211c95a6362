// The display-list library over the software GE.
#include "console/gu.h"

#include "console/ge/ge.h"
#include "console/log.h"
#include "console/memory.h"

#include <cmath>
#include <cstring>

#if __has_include("console/display.h")
#include "console/display.h"
#define QAL_HAVE_DISPLAY 1
#else
// The display service shows the buffer of the last swap; until it is linked, swaps only record.
int sceDisplaySetFrameBuf(void* topaddr, int bufferwidth, int pixelformat, int sync) __attribute__((weak));
#define QAL_HAVE_DISPLAY 0
#endif

namespace {

// One list being built. Commands fill the bytes from start up to cur; overflow stays set, and
// dropped keeps counting, until sceGuStart resets the record.
struct ListContext {
    u32 start = 0, cur = 0, end = 0;   // end: first byte past the room given
    bool open = false;
    bool overflow = false;
    u32 dropped = 0;
};

constexpr u32 kTailRoom = 8;   // FINISH and END always fit

struct GuState {
    ListContext ctx[3];
    // Index into ctx of the selected list, or -1 when none is selected.
    int cid = -1;
    // buffers
    int drawPsm = GU_PSM_5551;
    u32 drawPtr = 0, drawWidth = 512;
    // The defaults stack three 16-bit surfaces: 512 pixels x 272 lines x 2 bytes = 0x44000, so the
    // shown buffer follows the drawn one and depth starts at 0x88000.
    u32 dispPtr = 0x44000, dispWidth = 512, dispW = 480, dispH = 272;
    u32 depthPtr = 0x88000, depthWidth = 512;
    bool displayOn = false;
    // clears and depth range
    u32 clearColor = 0, clearDepth = 0, clearStencil = 0;
    // Near may be larger than far, as here; sendDepthRange sorts the pair before sending the
    // limits.
    int depthNear = 65535, depthFar = 0;
    u32 depthOffset = 0;
    int scX0 = 0, scY0 = 0, scX1 = 479, scY1 = 271;
    // Bit n mirrors state n, so sceGuGetStatus can answer without reading the GE.
    u32 states = 1u << GU_SCISSOR_TEST;
    // Last word for command 0xC9. sceGuTexFunc owns the low bits and GU_FRAGMENT_2X owns bit 16,
    // so each must keep the other's part.
    u32 tfunc = 0;
    void (*finishCb)(int) = nullptr;
    void (*signalCb)(int) = nullptr;
    u32 lastBad = 0;   // address of the last list that could not be finished
};

GuState g;

// Drops the low 8 mantissa bits so that a float fits a 24-bit argument: 1.0f is 0x3F800000 and
// becomes 0x3F8000.
u32 f24(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b >> 8;
}

// Null when no list is open. The writers below then do nothing, though state kept in g is still
// updated.
inline ListContext* cur() { return (g.cid >= 0 && g.ctx[g.cid].open) ? &g.ctx[g.cid] : nullptr; }

// Logs on the first overflow of a list, as the flag then stays set.
void noteOverflow(ListContext& c) {
    if (!c.overflow)
        logf("gu: display list at 0x%08x is full (%u bytes); further commands are dropped", c.start, c.end - c.start);
    c.overflow = true;
}

__attribute__((noinline, cold)) void dropCommand(ListContext& c) {
    noteOverflow(c);
    c.dropped++;
}

// Every state call writes its word here: inlined, the common case is a check and a store.
[[gnu::always_inline]] inline void put(u32 cmd, u32 arg) {
    ListContext* c = cur();
    if (!c) return;
    // The last 8 bytes are held back for sceGuFinishId: a 16-byte list takes two commands here.
    // Overflow is tested first, so after one drop no later command gets in, even if there is room.
    if (c->overflow || c->cur + 4 > c->end - kTailRoom) [[unlikely]] {
        dropCommand(*c);
        return;
    }
    // The command number takes the top byte and the argument the low 24 bits.
    wrU32(mem::ptr<u8>(c->cur), (cmd << 24) | (arg & 0xFFFFFF));
    c->cur += 4;
}
void putf(u32 cmd, float f) { put(cmd, f24(f)); }

u32 addrOf(const void* p) { return mem::addrOf(p); }

// Splits an address over two words, base first because the command after it takes its upper bits
// from there. 0x08812340 goes out as 0x080000, then 0x812340.
void sendAddress(u32 cmd, u32 addr) {
    put(0x10, (addr >> 8) & 0x0F0000);
    put(cmd, addr & 0xFFFFFF);
}

// Both corners are inclusive, with y from bit 10 up and x below it.
void sendScissor() {
    put(0xD4, u32(g.scY0) << 10 | u32(g.scX0));
    put(0xD5, u32(g.scY1) << 10 | u32(g.scX1));
}

// Maps depth to a centre and a half-range. With near 65535 and far 0, z is 32767 and the scale is
// 32767 - 65535 = -32768. The offset moves the centre but not the scale or the limits.
void sendDepthRange() {
    const int mx = g.depthNear + g.depthFar;
    const int z = mx / 2;
    putf(0x44, float(z - g.depthNear));
    putf(0x47, float(z + int(g.depthOffset)));
    // The limits need the smaller value first, whichever way the range runs.
    const int lo = g.depthNear < g.depthFar ? g.depthNear : g.depthFar;
    const int hi = g.depthNear < g.depthFar ? g.depthFar : g.depthNear;
    put(0xD6, u32(lo));
    put(0xD7, u32(hi));
}

// Reduces the recorded address to an offset within 2 MB of EDRAM, so an offset and a full EDRAM
// address give the same buffer. The pixel format is that of the draw buffer, since none is kept
// for the display. A null buffer blanks the screen.
void showDisplay() {
#if !QAL_HAVE_DISPLAY
    // A weak function that was not linked has a null address, so it must be tested before the
    // call.
    if (!sceDisplaySetFrameBuf) return;
#endif
    if (g.displayOn)
        sceDisplaySetFrameBuf(mem::ptr<void>(mem::kEdramBase + (g.dispPtr & 0x1FFFFF)), int(g.dispWidth), g.drawPsm, 1);
    else
        sceDisplaySetFrameBuf(nullptr, 0, 0, 1);
}

// Looks up the callback when it fires, so sceGuSetCallback can change it without registering with
// the GE again.
void finishTrampoline(int id, void*) { if (g.finishCb) g.finishCb(id); }
void signalTrampoline(int id, void*) { if (g.signalCb) g.signalCb(id); }

// Gives the smallest n for which 1 << n reaches v, at most 15: 480 gives 9, and 1 or less gives 0.
int log2Up(int v) {
    int n = 0;
    while ((1 << n) < v && n < 15) ++n;
    return n;
}

// Enable command for each state number. The two zero entries belong to states that setState
// handles before it reaches the table.
constexpr u8 kStateCmd[22] = {0x22, 0x23, 0, 0x24, 0x21, 0x1D, 0x20, 0x1F, 0x1C, 0x1E, 0x17,
                              0x18, 0x19, 0x1A, 0x1B, 0x25, 0x26, 0x27, 0x28, 0x51, 0x38, 0};

// The mirror bit changes even when no list is open to take the command.
void setState(int state, bool on) {
    if (state < 0 || state > 21) return;
    if (on) g.states |= 1u << state; else g.states &= ~(1u << state);
    if (state == GU_SCISSOR_TEST) {
        if (on) {
            sendScissor();
        } else {
            // Scissoring off means a 480 x 272 rectangle. The caller's own rectangle stays in g
            // and is sent again when the test is enabled.
            put(0xD4, 0);
            put(0xD5, (271u << 10) | 479u);
        }
        return;
    }
    if (state == GU_FRAGMENT_2X) {
        g.tfunc = on ? (g.tfunc | 0x10000) : (g.tfunc & ~0x10000u);
        put(0xC9, g.tfunc);
        return;
    }
    put(kStateCmd[state], on ? 1 : 0);
}

}  // namespace

namespace gu {
// With no list selected this reports on the GU_SEND context, whose flags outlive sceGuFinishId and
// last until that context is started again.
bool overflowed() {
    const int id = g.cid >= 0 ? g.cid : GU_SEND;
    return g.ctx[id].overflow;
}
u32 droppedWords() {
    const int id = g.cid >= 0 ? g.cid : GU_SEND;
    return g.ctx[id].dropped;
}
}  // namespace gu

// Replaces the whole state, including program callbacks and open lists, so sceGuSetCallback has to
// come after this.
void sceGuInit() {
    g = GuState{};
    ge::reset();
    ge::setFinishCallback(finishTrampoline, nullptr);
    ge::setSignalCallback(signalTrampoline, nullptr);
}

void sceGuTerm() {}

void sceGuStart(int cid, void* list, int size) {
    if (cid < 0 || cid > 2) return;
    ListContext& c = g.ctx[cid];
    c = ListContext{};
    const u32 a = addrOf(list);
    // Commands are whole words, so the start is rounded down to 4 bytes, and a given size counts
    // from the rounded address.
    c.start = c.cur = a & ~3u;
    // A negative size means no stated limit: the room runs to the end of main memory or of EDRAM,
    // depending on where the list lies.
    if (size < 0) {
        const u32 limit = mem::contains(a) && a >= mem::kMainBase ? mem::kMainEnd : mem::kEdramEnd;
        c.end = limit;
    } else {
        c.end = c.start + u32(size);
    }
    if (!mem::contains(c.start, c.end > c.start ? c.end - c.start : 1) || c.end - c.start < kTailRoom) {
        logf("gu: list at 0x%08x with %d bytes of room cannot be built", a, size);
        // A rejected list is still opened, but full and with no room. Later commands are then
        // counted as dropped, and sceGuFinishId knows it by its zero length.
        c.overflow = true;
        c.end = c.start;
    }
    c.open = true;
    g.cid = cid;
}

// Returns the list's size in bytes, counting the two closing words, or 0 if there was nothing to
// finish. A list that overflowed is still closed and keeps the commands that fitted.
int sceGuFinishId(unsigned int id) {
    ListContext* c = cur();
    if (!c) return 0;
    if (c->end - c->start < kTailRoom) {
        c->open = false;
        g.lastBad = c->start;
        return 0;
    }
    // Written directly, because put refuses the 8 reserved bytes these two words use. The id is
    // cut to 16 bits.
    wrU32(mem::ptr<u8>(c->cur), 0x0F000000u | (id & 0xFFFF));
    wrU32(mem::ptr<u8>(c->cur + 4), 0x0C000000u);
    c->cur += 8;
    c->open = false;
    const int size = int(c->cur - c->start);
    const int cid = g.cid;
    // Deselected before a direct list runs, so if a callback starts a list during the run, its
    // selection is not wiped afterwards.
    g.cid = -1;
    if (cid == GU_DIRECT) ge::runList(c->start);
    return size;
}

int sceGuFinish() { return sceGuFinishId(0); }

int sceGuSendList(int, const void* list, void*) {
    const u32 a = addrOf(list);
    // Zero is the initial value of lastBad and stands for no failed list.
    if (a == g.lastBad && a != 0) {
        logf("gu: list at 0x%08x was never finished; not sent", a);
        return -1;
    }
    ge::runList(a);
    return 0;
}

int sceGuSync(int, int) { return 0; }

// Carves the block out of the open list itself and puts a jump over it, so the data lives as long
// as the list memory. With cur at 0x1000, 24 bytes give a block at 0x1008 and commands resume at
// 0x1020.
void* sceGuGetMemory(int size) {
    ListContext* c = cur();
    if (!c || size < 0) return nullptr;
    const u32 n = (u32(size) + 3) & ~3u;
    // Counted in 64 bits so that a huge size cannot wrap around. The extra 8 bytes are the two
    // jump words, which therefore cannot be dropped below.
    if (c->overflow || u64(c->cur) + 8 + n > u64(c->end) - kTailRoom) {
        noteOverflow(*c);
        c->dropped++;
        return nullptr;
    }
    const u32 block = c->cur + 8;
    const u32 after = block + n;
    put(0x10, (after >> 8) & 0x0F0000);
    put(0x08, after & 0xFFFFFF);
    c->cur = after;
    return mem::ptr<void>(block);
}

void sceGuCallList(const void* list) { sendAddress(0x0A, addrOf(list)); }

// Returns the callback that was replaced, or null for an unknown signal number.
void* sceGuSetCallback(int signal, void (*callback)(int)) {
    void (*old)(int) = nullptr;
    if (signal == GU_CALLBACK_FINISH) { old = g.finishCb; g.finishCb = callback; }
    else if (signal == GU_CALLBACK_SIGNAL) { old = g.signalCb; g.signalCb = callback; }
    return reinterpret_cast<void*>(old);
}

// Also records the buffer for sceGuSwapBuffers and showDisplay; sceGuDrawBufferList sends the same
// commands but leaves that record alone.
void sceGuDrawBuffer(int psm, void* fbp, int fbw) {
    g.drawPsm = psm;
    g.drawPtr = addrOf(fbp);
    g.drawWidth = u32(fbw);
    sceGuDrawBufferList(psm, fbp, fbw);
}

void sceGuDrawBufferList(int psm, void* fbp, int fbw) {
    const u32 a = addrOf(fbp);
    put(0xD2, u32(psm));
    put(0x9C, a & 0xFFFFFF);
    // Address bits 24 to 31 share the word with the width: 0x04044000 at width 512 gives 0x040200.
    put(0x9D, ((a >> 8) & 0xFF0000) | (u32(fbw) & 0xFFFF));
}

void sceGuDispBuffer(int width, int height, void* dispbp, int dispbw) {
    // The size is not passed to the display; sceGuClear uses it as the area to fill.
    g.dispW = u32(width);
    g.dispH = u32(height);
    g.dispPtr = addrOf(dispbp);
    g.dispWidth = u32(dispbw);
    if (g.displayOn) showDisplay();
}

void sceGuDepthBuffer(void* zbp, int zbw) {
    const u32 a = addrOf(zbp);
    g.depthPtr = a;
    g.depthWidth = u32(zbw);
    put(0x9E, a & 0xFFFFFF);
    put(0x9F, ((a >> 8) & 0xFF0000) | (u32(zbw) & 0xFFFF));
}

// Exchanges the addresses but not the widths, so both buffers need the same width. Returns the new
// draw buffer and writes no command.
void* sceGuSwapBuffers() {
    const u32 t = g.drawPtr;
    g.drawPtr = g.dispPtr;
    g.dispPtr = t;
    showDisplay();
    return mem::ptr<void>(g.drawPtr);
}

int sceGuDisplay(int state) {
    const int was = g.displayOn ? 1 : 0;
    g.displayOn = state != 0;
    showDisplay();
    return was;
}

// The registers hold sixteenths of a pixel: 1808 is sent as 28928.
void sceGuOffset(unsigned int x, unsigned int y) {
    put(0x4C, x << 4);
    put(0x4D, y << 4);
}

// Sends half sizes around the centre. The height is negated because clip-space y points up while
// screen lines count down: 480 x 272 gives 240 and -136.
void sceGuViewport(int cx, int cy, int width, int height) {
    putf(0x42, float(width >> 1));
    putf(0x43, float(-(height >> 1)));
    putf(0x45, float(cx));
    putf(0x46, float(cy));
}

void sceGuDepthRange(int near, int far) {
    g.depthNear = near;
    g.depthFar = far;
    sendDepthRange();
}

void sceGuDepthOffset(unsigned int offset) {
    g.depthOffset = offset;
    sendDepthRange();
}

// Turns a size into an inclusive corner: x 0 with width 480 ends at 479. An empty or negative size
// becomes one pixel. With the test disabled, the rectangle is kept for later.
void sceGuScissor(int x, int y, int w, int h) {
    g.scX0 = x;
    g.scY0 = y;
    g.scX1 = x + w - 1;
    g.scY1 = y + h - 1;
    if (g.scX1 < g.scX0) g.scX1 = g.scX0;
    if (g.scY1 < g.scY0) g.scY1 = g.scY0;
    if (g.states & (1u << GU_SCISSOR_TEST)) sendScissor();
}

void sceGuSetDither(const ScePspIMatrix4* m) {
    for (int r = 0; r < 4; ++r) {
        u32 row = 0;
        // Packs a row as signed 4-bit values, column 0 lowest; -4 becomes 0xC.
        for (int c = 0; c < 4; ++c) row |= (u32(m->m[r * 4 + c]) & 0xF) << (4 * c);
        put(0xE2 + u32(r), row);
    }
}

// The three clear values are plain state read by sceGuClear, so they can be set with no list open.
void sceGuClearColor(unsigned int color) { g.clearColor = color; }
void sceGuClearDepth(unsigned int depth) { g.clearDepth = depth; }
void sceGuClearStencil(unsigned int stencil) { g.clearStencil = stencil; }

// Clears by drawing one screen-sized sprite with clear mode on. Its two vertices sit in the list,
// so with no open list or too little room nothing is cleared.
void sceGuClear(int flags) {
    // Must match the vertex type passed below: a 32-bit colour, then three 16-bit coordinates,
    // padded to 12 bytes by the colour's alignment.
    struct ClearVertex { u32 colour; s16 x, y; u16 z; u16 pad; };
    static_assert(sizeof(ClearVertex) == 12);
    auto* v = static_cast<ClearVertex*>(sceGuGetMemory(2 * sizeof(ClearVertex)));
    if (!v) return;
    // The stencil value travels in the alpha byte: stencil 0x80 with colour 0xFF0000 gives
    // 0x80FF0000.
    const u32 colour = (g.clearColor & 0xFFFFFF) | (g.clearStencil << 24);
    v[0] = {colour, 0, 0, u16(g.clearDepth), 0};
    v[1] = {colour, s16(g.dispW), s16(g.dispH), u16(g.clearDepth), 0};
    put(0xD3, (u32(flags & 7) << 8) | 1);
    sceGuDrawArray(GU_SPRITES, GU_COLOR_8888 | GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
    // Clear mode has to end here, or the next draws would be taken as clears.
    put(0xD3, 0);
}

void sceGuEnable(int state) { setState(state, true); }
void sceGuDisable(int state) { setState(state, false); }
void sceGuSetAllStatus(int status) {
    for (int i = 0; i < 22; ++i) setState(i, (status >> i) & 1);
}
int sceGuGetStatus(int state) { return (state >= 0 && state < 22) ? int((g.states >> state) & 1) : 0; }

// The first word resets the upload index to 0, and the values then stream through the next command
// number. View, model and texture matrices send 12 values, leaving out the fourth of each row.
void sceGuSetMatrix(int type, const ScePspFMatrix4* m) {
    switch (type) {
    case GU_PROJECTION:
        put(0x3E, 0);
        for (int i = 0; i < 16; ++i) putf(0x3F, m->m[i]);
        break;
    case GU_VIEW: case GU_MODEL: case GU_TEXTURE: {
        const u32 sel = type == GU_VIEW ? 0x3C : type == GU_MODEL ? 0x3A : 0x40;
        put(sel, 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) putf(sel + 1, m->m[i * 4 + j]);
        break;
    }
    default: break;
    }
}

void sceGuBoneMatrix(unsigned int index, const ScePspFMatrix4* m) {
    // The bones share one array of 12 values each, so bone 2 starts at 24.
    put(0x2A, (index & 7) * 12);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) putf(0x2B, m->m[i * 4 + j]);
}

void sceGuMorphWeight(int index, float weight) {
    if (index >= 0 && index < 8) putf(0x2C + u32(index), weight);
}

// Each light has three consecutive position registers: x of light 2 goes to 0x63 + 6 = 0x69.
void sceGuLight(int light, int type, int components, const ScePspFVector3* position) {
    if (light < 0 || light > 3) return;
    const u32 kind = components == GU_DIFFUSE_AND_SPECULAR ? 1 : (components == 8 ? 2 : 0);
    put(0x5F + u32(light), (u32(type & 3) << 8) | kind);
    putf(0x63 + 3 * u32(light), position->x);
    putf(0x64 + 3 * u32(light), position->y);
    putf(0x65 + 3 * u32(light), position->z);
}

// The component is a set of bits, so one call can give the same colour to several terms.
void sceGuLightColor(int light, int component, unsigned int color) {
    if (light < 0 || light > 3) return;
    const u32 base = 0x8F + 3 * u32(light);
    if (component & GU_AMBIENT) put(base, color & 0xFFFFFF);
    if (component & GU_DIFFUSE) put(base + 1, color & 0xFFFFFF);
    if (component & GU_SPECULAR) put(base + 2, color & 0xFFFFFF);
}

void sceGuLightAtt(int light, float a0, float a1, float a2) {
    if (light < 0 || light > 3) return;
    putf(0x7B + 3 * u32(light), a0);
    putf(0x7C + 3 * u32(light), a1);
    putf(0x7D + 3 * u32(light), a2);
}

void sceGuLightSpot(int light, const ScePspFVector3* d, float exponent, float cutoff) {
    if (light < 0 || light > 3) return;
    putf(0x6F + 3 * u32(light), d->x);
    putf(0x70 + 3 * u32(light), d->y);
    putf(0x71 + 3 * u32(light), d->z);
    // Exponent and cutoff have one register per light, so they step by 1 where the direction steps
    // by 3.
    putf(0x87 + u32(light), exponent);
    putf(0x8B + u32(light), cutoff);
}

void sceGuLightMode(int mode) { put(0x5E, u32(mode)); }

// An argument holds 24 bits, so alpha needs its own command: 0x80402010 goes out as 0x402010 and
// 0x80.
void sceGuAmbient(unsigned int color) {
    put(0x5C, color & 0xFFFFFF);
    put(0x5D, color >> 24);
}

void sceGuAmbientColor(unsigned int color) {
    put(0x55, color & 0xFFFFFF);
    put(0x58, color >> 24);
}

// Mode bits 1, 2 and 4 choose ambient, diffuse and specular. Alpha is sent with the ambient part
// alone.
void sceGuMaterial(int mode, unsigned int color) {
    if (mode & 1) sceGuAmbientColor(color);
    if (mode & 2) put(0x56, color & 0xFFFFFF);
    if (mode & 4) put(0x57, color & 0xFFFFFF);
}

void sceGuColor(unsigned int color) { sceGuMaterial(7, color); }

// The alpha bytes are dropped, so the material alpha set earlier stays in force.
void sceGuModelColor(unsigned int emissive, unsigned int ambient, unsigned int diffuse, unsigned int specular) {
    put(0x54, emissive & 0xFFFFFF);
    put(0x55, ambient & 0xFFFFFF);
    put(0x56, diffuse & 0xFFFFFF);
    put(0x57, specular & 0xFFFFFF);
}

void sceGuSpecular(float power) { putf(0x5B, power); }
void sceGuColorMaterial(int components) { put(0x53, u32(components) & 7); }

// Sends the far distance and the reciprocal of the range, which spares the GE a division: near 10
// and far 110 give 110 and 0.01.
void sceGuFog(float near, float far, unsigned int color) {
    const float d = far - near;
    putf(0xCD, far);
    putf(0xCE, d != 0.0f ? 1.0f / d : 0.0f);   // equal distances: full fog
    put(0xCF, color & 0xFFFFFF);
}

void sceGuShadeModel(int mode) { put(0x50, mode ? 1 : 0); }
void sceGuFrontFace(int order) { put(0x9B, order ? 1 : 0); }

void sceGuTexMode(int tpsm, int maxmips, int a2, int swizzle) {
    put(0xC2, (u32(maxmips & 7) << 16) | (u32(a2 & 0xFF) << 8) | u32(swizzle & 1));
    put(0xC3, u32(tpsm));
    sceGuTexFlush();
}

void sceGuTexImage(int mipmap, int width, int height, int tbw, const void* tbp) {
    if (mipmap < 0 || mipmap > 7) return;
    const u32 a = addrOf(tbp);
    put(0xA0 + u32(mipmap), a & 0xFFFFFF);
    put(0xA8 + u32(mipmap), ((a >> 8) & 0x0F0000) | (u32(tbw) & 0xFFFF));
    // Sizes are sent as powers of two, rounded up: a width of 480 is sent as 9, meaning 512.
    put(0xB8 + u32(mipmap), u32(log2Up(height)) << 8 | u32(log2Up(width)));
    sceGuTexFlush();
}

void sceGuTexFunc(int tfx, int tcc) {
    // Keeps bit 16, which GU_FRAGMENT_2X sets through setState.
    g.tfunc = (g.tfunc & 0x10000) | (u32(tcc & 1) << 8) | u32(tfx & 7);
    put(0xC9, g.tfunc);
}

void sceGuTexEnvColor(unsigned int color) { put(0xCA, color & 0xFFFFFF); }
void sceGuTexFilter(int min, int mag) { put(0xC6, (u32(mag & 7) << 8) | u32(min & 7)); }
void sceGuTexWrap(int u, int v) { put(0xC7, (u32(v & 1) << 8) | u32(u & 1)); }
void sceGuTexScale(float u, float v) { putf(0x48, u); putf(0x49, v); }
void sceGuTexOffset(float u, float v) { putf(0x4A, u); putf(0x4B, v); }

void sceGuTexMapMode(int mode, unsigned int a1, unsigned int a2) {
    put(0xC0, u32(mode & 3));
    put(0xC1, ((a2 & 3) << 8) | (a1 & 3));
}

void sceGuTexProjMapMode(int mode) { put(0xC0, (u32(mode & 3) << 8)); }

// The bias is a signed byte in sixteenths: 1.5 becomes 24, -0.5 becomes 0xF8, and 8.0 is held at
// 127.
void sceGuTexLevelMode(unsigned int mode, float bias) {
    int off = int(std::lround(bias * 16.0f));
    off = off < -128 ? -128 : (off > 127 ? 127 : off);
    put(0xC8, (u32(off & 0xFF) << 16) | (mode & 3));
}

void sceGuTexSlope(float slope) { putf(0xD0, slope); }
void sceGuTexFlush() { put(0xCB, 0); }
void sceGuTexSync() { put(0xCC, 0); }

void sceGuClutMode(unsigned int cpsm, unsigned int shift, unsigned int mask, unsigned int start) {
    put(0xC5, ((start & 31) << 16) | ((mask & 0xFF) << 8) | ((shift & 31) << 2) | (cpsm & 3));
}

// The address goes first, because the last command starts the load from it.
void sceGuClutLoad(int blocks, const void* cbp) {
    const u32 a = addrOf(cbp);
    put(0xB0, a & 0xFFFFFF);
    put(0xB1, (a >> 8) & 0x0F0000);
    put(0xC4, u32(blocks) & 0x3F);
}

void sceGuAlphaFunc(int func, int value, int mask) {
    put(0xDB, (u32(mask & 0xFF) << 16) | (u32(value & 0xFF) << 8) | u32(func & 7));
}
void sceGuDepthFunc(int function) { put(0xDE, u32(function & 7)); }
void sceGuDepthMask(int mask) { put(0xE7, mask ? 1 : 0); }
void sceGuStencilFunc(int func, int ref, int mask) {
    put(0xDC, (u32(mask & 0xFF) << 16) | (u32(ref & 0xFF) << 8) | u32(func & 7));
}
void sceGuStencilOp(int fail, int zfail, int zpass) {
    put(0xDD, (u32(zpass & 7) << 16) | (u32(zfail & 7) << 8) | u32(fail & 7));
}

// Both fixed colours are sent whatever factors are chosen.
void sceGuBlendFunc(int op, int src, int dest, unsigned int srcfix, unsigned int destfix) {
    put(0xDF, (u32(op & 7) << 8) | (u32(dest & 0xF) << 4) | u32(src & 0xF));
    put(0xE0, srcfix & 0xFFFFFF);
    put(0xE1, destfix & 0xFFFFFF);
}

void sceGuPixelMask(unsigned int mask) {
    put(0xE8, mask & 0xFFFFFF);
    put(0xE9, mask >> 24);
}

// A zero type or null pointer sends nothing and leaves the GE's current value in use. The
// primitive word comes last because it starts the draw. Counts are cut to 16 bits.
void sceGuDrawArray(int prim, int vtype, int count, const void* indices, const void* vertices) {
    if (vtype) put(0x12, u32(vtype));
    if (indices) sendAddress(0x02, addrOf(indices));
    if (vertices) sendAddress(0x01, addrOf(vertices));
    put(0x04, (u32(prim & 7) << 16) | (u32(count) & 0xFFFF));
}

// Follows the same rules as sceGuDrawArray, but the control point counts have just 8 bits each.
void sceGuDrawSpline(int vtype, int ucount, int vcount, int uedge, int vedge, const void* indices, const void* vertices) {
    if (vtype) put(0x12, u32(vtype));
    if (indices) sendAddress(0x02, addrOf(indices));
    if (vertices) sendAddress(0x01, addrOf(vertices));
    put(0x06, (u32(vedge & 3) << 18) | (u32(uedge & 3) << 16) | (u32(vcount & 0xFF) << 8) | u32(ucount & 0xFF));
}

void sceGuPatchDivide(unsigned int ulevel, unsigned int vlevel) { put(0x36, ((vlevel & 0xFF) << 8) | (ulevel & 0xFF)); }

void sceGuPatchPrim(int prim) {
    // An unlisted primitive falls back to 0, the same as triangles.
    const u32 p = prim == GU_TRIANGLE_STRIP ? 0 : prim == GU_LINE_STRIP ? 1 : prim == GU_POINTS ? 2 : 0;
    put(0x37, p);
}
