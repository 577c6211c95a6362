/*
 * Turns raw pad blocks into button masks. After padInit, padFrame takes the eight pads in turn:
 * padReadSlot refreshes the slot's block and copies it into the pad's PadState, then padDerive
 * compares the new held mask with the last one. The getters return that stored result. Slots are
 * configured lazily, so the first read that finds a pad delivers no data.
 */
#include "runtime/pad.h"

#include "runtime/platform.h"

#include <cstring>

namespace {

struct PadSlot {
    u32 state;      // 0 not configured, 6 configured and readable
    u8 block[32];
};

PadSlot gSlots[8];
u8 gEnableMask = 0;
u8 gConnectedMask = 0;
PadState gPads[8];
// Slot = port * 4 + sub-slot, so pads 0 and 1 are the first sub-slots of the two ports: pad 1
// gives slot 4.
constexpr int kPadSlot[8] = {0, 4, 1, 2, 3, 5, 6, 7};

struct RepeatPreset { u32 delay, interval; };
// Preset 1 {14, 4} fires on the press, then at counts 16, 20, 24: above the delay and a multiple
// of the interval.
constexpr RepeatPreset kPresets[6] = {{1, 1}, {14, 4}, {14, 1}, {0, 4}, {1, 2}, {3, 5}};
int gPreset = 0;
u32 gRepeatDelay = 0;
u32 gRepeatInterval = 0;

void emptyHook() {}
PadHook gHook = nullptr;

// Pressure index in the block for PadButtons bits 4..15.
constexpr int kPressureOf[16] = {-1, -1, -1, -1, 2, 0, 3, 1, 10, 11, 8, 9, 4, 5, 6, 7};

void driverOpen() {
    while (pltPadStart() != 1) {}
    pltPadLibInit();
    for (int s = 0; s < 8; ++s) pltPadPortOpen(s / 4, s % 4);
    std::memset(gSlots, 0, sizeof gSlots);
    gEnableMask = 0;
    gConnectedMask = 0;
}

// The earlier library's mode query. With the platform's answers (mode 4, no
// analog entry in the id table) the slot is configured at once.
void configureSlot(int slot) {
    int port = slot / 4, sub = slot % 4;
    int id = pltPadInfoMode(port, sub, 1, 0);
    int ext = pltPadInfoMode(port, sub, 2, 0);
    if (ext > 0) id = ext;
    if (id == 4 || id == 5) {
        int n = pltPadInfoMode(port, sub, 4, -1);
        for (int i = 0; i < n; ++i) {
            if (pltPadInfoMode(port, sub, 4, i) == 7) break;  // analog set-up is never reached here
        }
    }
    // Set whatever the queries answer, so the next read of this slot fetches data.
    gSlots[slot].state = 6;
}

}  // namespace

int padEnableDefault() {
    // The bits are slots, not pads: 0x11 enables slots 0 and 4, which are pads 0 and 1.
    gEnableMask = 0x11;
    return gEnableMask;
}

void padInit() {
    // Clears the enable mask, so padEnableDefault has to come later or no pad would be read.
    driverOpen();
    padSetRepeatPreset(1);
    padEnableDefault();
    gHook = emptyHook;
}

void padShutdown() {
    pltPadLibEnd();
    std::memset(gSlots, 0, sizeof gSlots);
    gEnableMask = 0;
    gConnectedMask = 0;
    gPreset = 0;
    gRepeatDelay = gRepeatInterval = 0;
}

void padReadSlot(int pad, PadState* st) {
    int slot = kPadSlot[pad & 7];
    PadSlot& s = gSlots[slot];
    u8* b = s.block;
    // Stays 0xff, meaning no data, unless pltReadPad succeeds; the old button bytes may still be
    // in the block.
    b[0] = 0xff;
    if (!(gEnableMask >> slot & 1)) {
        s.state = 0;
    } else if (pltPadGetState(slot / 4, slot % 4) == 0) {
        // A pad that returns must pass through configureSlot again, which costs one read without
        // data.
        s.state = 0;
    } else if (s.state == 6) {
        if (pltReadPad(slot / 4, slot % 4, b) == 0) b[0] = 0xff;
    } else {
        configureSlot(slot);
    }
    // Without stick data the axes are centred, which padDerive takes as no direction.
    if ((b[1] >> 4) != 7) b[4] = b[5] = b[6] = b[7] = 128;
    if (b[1] != 0x79) {
        // Buttons are active low: bytes 0xff, 0xbf give 0x4000, PAD_CROSS, so b[14] becomes 255.
        u16 down = u16(~(b[2] | b[3] << 8));
        static const u32 kDigital[8] = {PAD_RIGHT, PAD_LEFT, PAD_UP, PAD_DOWN,
                                        PAD_TRIANGLE, PAD_CIRCLE, PAD_CROSS, PAD_SQUARE};
        for (int i = 0; i < 8; ++i) b[8 + i] = (down & kDigital[i]) ? 255 : 0;
    }
    st->status = b[0];
    st->buttons = u16(b[2] | b[3] << 8);
    st->rightX = b[4];
    st->rightY = b[5];
    st->leftX = b[6];
    st->leftY = b[7];
    std::memcpy(st->pressure, b + 8, 12);
}

// Run once per read: a second call would copy held into prevHeld and wipe the pressed and released
// edges.
void padDerive(int pad) {
    PadState& p = gPads[pad & 7];
    p.prevHeld = p.held;
    p.prevExtHeld = p.extHeld;
    if (p.status != 0) {
        // A failed read counts as everything up, so buttons held until then are reported as
        // released.
        p.held = 0;
        p.extHeld = 0;
        std::memset(p.analog, 0, sizeof p.analog);
    } else {
        p.held = u16(~p.buttons);
        u8 axes[4] = {p.leftX, p.leftY, p.rightX, p.rightY};
        u8 dir[8] = {};
        for (int a = 0; a < 4; ++a) {
            int d = int(axes[a]) - 128;
            // Offsets up to 64 are dead zone. Beyond it the doubled value fills a byte: axis 193
            // gives 131, 63 gives 129, and 0 and 255 both give 255. The smallest result is 129,
            // the threshold for extHeld below.
            if (d >= -64 && d <= 64) d = 0;
            if (d > 0) dir[a * 2 + 1] = u8(2 * d + 1);
            else if (d < 0) dir[a * 2] = u8(-2 * d - 1);
        }
        for (int n = 0; n < 16; ++n) {
            bool down = p.held >> n & 1;
            if (kPressureOf[n] < 0) p.analog[n] = down ? 255 : 0;
            else p.analog[n] = down ? p.pressure[kPressureOf[n]] : 0;
        }
        p.extHeld = p.held;
        for (int k = 0; k < 8; ++k) {
            p.analog[16 + k] = dir[k];
            if (dir[k] >= 129) p.extHeld |= 1u << (16 + k);
        }
    }
    p.pressed = p.held & ~p.prevHeld;
    p.released = p.prevHeld & ~p.held;
    p.extPressed = p.extHeld & ~p.prevExtHeld;
    p.extReleased = p.prevExtHeld & ~p.extHeld;
    // Any change, even a release or a stick direction, restarts the count for the whole pad.
    if ((p.held == 0 && p.extHeld == 0) || p.held != p.prevHeld || p.extHeld != p.prevExtHeld) {
        p.repeat = p.pressed;
        p.extRepeat = p.extPressed;
        p.repeatCounter = 0;
    } else {
        p.repeatCounter += 1;
        p.repeat = p.extRepeat = 0;
        // The interval test also keeps the modulo from dividing by zero after padShutdown.
        if (p.repeatCounter > gRepeatDelay && gRepeatInterval && p.repeatCounter % gRepeatInterval == 0) {
            p.repeat = p.held;
            p.extRepeat = p.extHeld;
        }
    }
}

void padReadAll() {
    for (int pad = 0; pad < 8; ++pad) {
        padReadSlot(pad, &gPads[pad]);
        padDerive(pad);
    }
}

void padFrame() { padReadAll(); }

u32 padGetPressed(int pad) { return gPads[pad & 7].pressed; }
u32 padGetReleased(int pad) { return gPads[pad & 7].released; }
u32 padGetHeld(int pad) { return gPads[pad & 7].held; }
u32 padGetRepeat(int pad) { return gPads[pad & 7].repeat; }
u32 padGetExtPressed(int pad) { return gPads[pad & 7].extPressed; }
u32 padGetExtReleased(int pad) { return gPads[pad & 7].extReleased; }
u32 padGetExtHeld(int pad) { return gPads[pad & 7].extHeld; }
u32 padGetExtRepeat(int pad) { return gPads[pad & 7].extRepeat; }
int padGetAnalog(int pad, int index) { return index >= 0 && index < 24 ? gPads[pad & 7].analog[index] : 0; }

int padAllPressed(int pad, u32 mask) { return (padGetPressed(pad) & mask) == mask; }
int padAllHeld(int pad, u32 mask) { return (padGetHeld(pad) & mask) == mask; }
int padAllRepeat(int pad, u32 mask) { return (padGetRepeat(pad) & mask) == mask; }
int padTestExtPressed(int pad, int bit) { return padGetExtPressed(pad) >> (bit & 31) & 1; }
int padTestExtReleased(int pad, int bit) { return padGetExtReleased(pad) >> (bit & 31) & 1; }
int padTestExtHeld(int pad, int bit) { return padGetExtHeld(pad) >> (bit & 31) & 1; }
int padTestExtRepeat(int pad, int bit) { return padGetExtRepeat(pad) >> (bit & 31) & 1; }

void padSetRepeatPreset(int preset) {
    // An invalid number leaves the current preset in force.
    if (preset < 0 || preset > 5) return;
    gPreset = preset;
    gRepeatDelay = kPresets[preset].delay;
    gRepeatInterval = kPresets[preset].interval;
}

// Bits are slot numbers as of the last read, so pad 1 appears as bit 4.
int padGetConnectedMask() {
    gConnectedMask = 0;
    for (int s = 0; s < 8; ++s)
        if (gSlots[s].state) gConnectedMask |= u8(1u << s);
    return gConnectedMask;
}

void padSetHook(PadHook hook) { gHook = hook; }

// Points at the live record, which the next read overwrites.
const PadState* padGetState(int pad) { return &gPads[pad & 7]; }
