/*
 * Turns render-state words in the earlier console's layout into sceGu calls, and controller and
 * clock readings into that console's byte records. The pltTranslate functions are pure bit work,
 * and the pltGs functions pass their results to the library. Depth writing is the exception:
 * pltGsTest and pltGsZbuf just raise a shared flag, which reaches the library when
 * pltApplyDepthMask is called. Pad reading also keeps state, since the stick's last direction
 * decides how the next sample is read.
 */
#include "runtime/platform.h"

#include "console/ctrl.h"
#include "console/display.h"
#include "console/gu.h"
#include "console/kernel.h"
#include "console/rtc.h"
#include "console/utility.h"

#include <cstring>

namespace {

// Graphics library state codes.
constexpr int kGuAlphaTest = 0;
constexpr int kGuBlend = 4;

// The console's controller bits (positive logic).
constexpr u32 kCtrlSelect = 0x000001, kCtrlStart = 0x000008, kCtrlUp = 0x000010, kCtrlRight = 0x000020,
              kCtrlDown = 0x000040, kCtrlLeft = 0x000080, kCtrlLTrigger = 0x000100,
              kCtrlRTrigger = 0x000200, kCtrlTriangle = 0x001000, kCtrlCircle = 0x002000,
              kCtrlCross = 0x004000, kCtrlSquare = 0x008000, kCtrlHold = 0x020000;

// Sticky: state words can set it but not clear it, so it holds until pltClearDepthMask.
u32 gDepthMask = 0;
// While 0, the next pad block reports no stick direction and sets this back to 1.
u32 gStickArmed = 0;
s32 gStickDir = 0;

// Indexed by the register's compare code, giving the library's code for the same test: 5 (greater
// or equal) becomes 7.
constexpr int kAlphaFunc[8] = {0, 1, 4, 5, 2, 7, 6, 3};
constexpr int kDepthFunc[4] = {0, 1, 7, 6};
constexpr int kMinFilter[8] = {0, 1, 4, 6, 5, 7, 0, 0};

}  // namespace

PltTestState pltTranslateTest(u32 low) {
    PltTestState t{};
    t.alphaEnable = int(low & 1);
    t.alphaFunc = kAlphaFunc[(low >> 1) & 7];
    t.alphaRef = int((low >> 4) & 0xff);
    u32 failMode = (low >> 12) & 3;
    // A test that never passes, with fail mode 1, still draws colour but no depth. It becomes an
    // always-passing draw with depth writes masked: 0x1001 gives alphaEnable 0, alphaFunc 1,
    // setsDepthMask 1.
    if (failMode == 1 && t.alphaFunc == 0) {
        t.alphaEnable = 0;
        t.alphaFunc = 1;
        t.setsDepthMask = 1;
    }
    t.depthFunc = kDepthFunc[(low >> 17) & 3];
    return t;
}

PltBlendState pltTranslateAlpha(u32 low) {
    PltBlendState b{};
    // Just the low byte selects the equation. Factor 10 takes the fixed colour, and 0xffffff there
    // means one, so 0x48 adds the source times its alpha to the unchanged destination.
    switch (low & 0xff) {
    case 0x44: b = {1, 0, 2, 3, 0, 0}; break;
    case 0x48: b = {1, 0, 2, 10, 0, 0xffffff}; break;
    case 0x68: b = {1, 0, 10, 10, 0xffffff, 0xffffff}; break;
    case 0xa1: b = {1, 2, 10, 10, 0xffffff, 0xffffff}; break;
    default: break;  // 0x2a and anything else: blending off
    }
    return b;
}

void pltTranslateTex1(u32 low, int* minFilter, int* magFilter) {
    *magFilter = int((low >> 5) & 1);
    *minFilter = kMinFilter[(low >> 6) & 7];
}

void pltTranslateClamp(u32 low, int* u, int* v) {
    *u = (low & 3) == 1 ? 1 : 0;
    *v = ((low >> 2) & 3) == 1 ? 1 : 0;
}

PltRect pltTranslateScissor(u32 xWord, u32 yWord) {
    int x0 = int(xWord & 0x7ff), x1 = int((xWord >> 16) & 0x7ff);
    int y0 = int(yWord & 0x7ff), y1 = int((yWord >> 16) & 0x7ff);
    // The end coordinates are inclusive, so the last column is 479: an x word of 0x01ff0000 gives
    // x1 = 511, cut to 479, and a width of 480.
    if (x1 > 479) x1 = 479;
    if (y1 > 271) y1 = 271;
    // A start past the end collapses to a size of one, which the check below turns into the whole
    // screen.
    if (x0 > x1) x0 = x1;
    if (y0 > y1) y0 = y1;
    // A rectangle narrower or lower than two pixels scissors the whole screen.
    if (x1 - x0 + 1 < 2 || y1 - y0 + 1 < 2) return PltRect{0, 0, 480, 272};
    return PltRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void pltGsTest(u32 low, u32) {
    PltTestState t = pltTranslateTest(low);
    if (t.setsDepthMask) gDepthMask = 1;
    sceGuAlphaFunc(t.alphaFunc, t.alphaRef, 0xff);
    if (t.alphaEnable) sceGuEnable(kGuAlphaTest);
    else sceGuDisable(kGuAlphaTest);
    sceGuDepthFunc(t.depthFunc);
}

void pltGsAlpha(u32 low, u32) {
    PltBlendState b = pltTranslateAlpha(low);
    // With blending off the factors aren't sent, so the library keeps the previous ones.
    if (!b.enable) {
        sceGuDisable(kGuBlend);
        return;
    }
    sceGuEnable(kGuBlend);
    sceGuBlendFunc(b.op, b.src, b.dst, b.srcFix, b.dstFix);
}

void pltGsZbuf(u32, u32 high) {
    if (high & 1) gDepthMask = 1;
}

void pltGsTex1(u32 low) {
    int mn, mg;
    pltTranslateTex1(low, &mn, &mg);
    sceGuTexFilter(mn, mg);
}

void pltGsClamp(u32 low, u32) {
    int u, v;
    pltTranslateClamp(low, &u, &v);
    sceGuTexWrap(u, v);
}

void pltGsScissor(u32 xWord, u32 yWord) {
    PltRect r = pltTranslateScissor(xWord, yWord);
    sceGuScissor(r.x, r.y, r.w, r.h);
}

void pltClearDepthMask() { gDepthMask = 0; }
void pltApplyDepthMask() { sceGuDepthMask(int(gDepthMask)); }
u32 pltGetDepthMaskFlag() { return gDepthMask; }

u32 pltPs2ColorToRgba(u32 r, u32 g, u32 b, u32 a) {
    // Full intensity is 128 in the source colours, so channels are doubled and capped: 64 gives
    // 128, 127 gives 254, 128 and above give 255. Red ends up in the lowest byte.
    auto ch = [](u32 c) -> u32 {
        c &= 0xff;
        return c < 128 ? c * 2 : 255;
    };
    return ch(a) << 24 | ch(b) << 16 | ch(g) << 8 | ch(r);
}

int pltPadStart() {
    sceCtrlSetSamplingCycle(0);
    sceCtrlSetSamplingMode(1);
    gStickArmed = 1;
    gStickDir = 0;
    return 1;
}

// Needs room for 32 bytes; those from 8 on stay 0xff.
void pltBuildPadBlock(const PltCtrlSample& s, u8* block) {
    std::memset(block, 0xff, 32);
    block[0] = 0;
    block[1] = 0x73;
    static const struct { u32 ctrl; u16 bit; } kMap[] = {
        {kCtrlSelect, 1u << 0},    {kCtrlStart, 1u << 3},     {kCtrlUp, 1u << 4},
        {kCtrlRight, 1u << 5},     {kCtrlDown, 1u << 6},      {kCtrlLeft, 1u << 7},
        {kCtrlLTrigger, 1u << 10}, {kCtrlRTrigger, 1u << 11}, {kCtrlTriangle, 1u << 12},
        {kCtrlCircle, 1u << 13},   {kCtrlCross, 1u << 14},    {kCtrlSquare, 1u << 15},
    };
    u16 buttons = 0;
    for (auto m : kMap)
        if (s.buttons & m.ctrl) buttons |= m.bit;
    u8 x = s.x, y = s.y;
    // With the hold bit set the stick reads as centred, but the buttons still pass through.
    if (s.buttons & kCtrlHold) x = y = 128;
    if (gStickArmed == 0) {
        gStickArmed = 1;
        gStickDir = 0;
    } else if (x < 48) {
        buttons |= 1u << 8;
        gStickDir = -1;
    } else if (x >= 209) {
        buttons |= 1u << 9;
        gStickDir = 1;
    } else if (gStickDir == -1 && x < 64) {
        // The stick has hysteresis so it doesn't flicker at the edge: left starts below 48 and
        // lasts until x reaches 64, right starts at 209 and lasts until x drops below 193. At x =
        // 60 left is reported only if it was already held.
        buttons |= 1u << 8;
    } else if (gStickDir == 1 && x >= 193) {
        buttons |= 1u << 9;
    } else {
        gStickDir = 0;
    }
    // The block uses negative logic, low byte first: cross alone is 0x4000, inverted 0xbfff,
    // stored as 0xff then 0xbf.
    u16 inv = u16(~buttons);
    block[2] = u8(inv & 0xff);
    block[3] = u8(inv >> 8);
    block[4] = 128;
    block[5] = 128;
    block[6] = x;
    block[7] = y;
}

int pltReadPad(int, int, u8* block) {
    SceCtrlData d{};
    sceCtrlReadBufferPositive(&d, 1);
    pltBuildPadBlock(PltCtrlSample{u32(d.Buttons), u8(d.Lx), u8(d.Ly)}, block);
    return 32;
}

void pltPadStickArm() { gStickArmed = 1; }
void pltPadStickReset() { gStickArmed = 0; }
int pltPadLibInit() { return 0; }
int pltPadPortOpen(int, int) { return 0; }
int pltPadLibEnd() { return 1; }
int pltPadGetState(int port, int slot) { return port == 0 && slot == 0 ? 6 : 0; }

int pltPadInfoMode(int, int, int term, int index) {
    switch (term) {
    case 1:
    case 2: return 4;
    case 4: return index == -1 ? 1 : 0;
    default: return 0;
    }
}

int pltMcPortCheck(int) { return 1; }

int pltReadClock(u8* record) {
    ScePspDateTime t{};
    // On failure the record is left untouched, so callers must check for 0 before using it.
    if (sceRtcGetCurrentClockLocalTime(&t) < 0) return 0;
    record[0] = 0;
    record[1] = u8(t.second);
    record[2] = u8(t.minute);
    record[3] = u8(t.hour);
    record[5] = u8(t.day);
    record[6] = u8(t.month);
    record[7] = u8(t.year % 100);
    return 1;
}

void pltDcacheWritebackRange(const void* start, const void* end) {
    auto a = reinterpret_cast<std::uintptr_t>(start), b = reinterpret_cast<std::uintptr_t>(end);
    // An end at or before the start gives a length of 0 instead of a huge wrapped one.
    sceKernelDcacheWritebackRange(start, b > a ? u32(b - a) : 0);
}

int pltGetSystemLanguage() {
    int v = 0;
    sceUtilityGetSystemParamInt(8, &v);
    return v;
}

int pltSetVblankHandler(int slot, void* handler, void* arg) {
    constexpr int kVblankIntr = 30;
    // A null handler means removal. Otherwise the handler is registered first and then enabled,
    // and a negative registration result is returned without enabling.
    if (!handler) return sceKernelReleaseSubIntrHandler(kVblankIntr, slot);
    int r = sceKernelRegisterSubIntrHandler(kVblankIntr, slot, handler, arg);
    if (r < 0) return r;
    return sceKernelEnableSubIntr(kVblankIntr, slot);
}

void pltResetForTest() {
    gDepthMask = 0;
    gStickArmed = 0;
    gStickDir = 0;
}
