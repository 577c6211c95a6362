// The replay control panel: the buttons that steer a replay, lit while held,
// a play or pause light, and a bar over the replay's 300-frame ring.
#pragma once

#include "console/types.h"

struct LayoutInst;
struct SpriteList;
struct Sprite;

inline constexpr u32 kMnReplayLayout = 0x102bd, kMnReplayLayoutA = 0x102a2;
inline constexpr int kMnReplayInstances = 17;

struct MnReplayPanel {
    u8 flags;            // bit 0 shown, bit 1 built, bit 2 playing
    LayoutInst** inst;   // 17, instance i plays animation i
    SpriteList* barList;
    Sprite* bar;
    f32 unit, height;
    u16 held;
    u16 changed;
    u32 lit;
    u16 counter;
};

void mnReplayPanelCreate();
void mnReplayPanelShow(int on, int a = 0, int b = 0);
void mnReplayPanelGuide(int on);
void mnReplayPanelStep(int pad);
void mnReplayPanelFree();
const MnReplayPanel& mnReplayPanel();
f32 mnReplayBarWidth(u16 frame, u16 first, f32 unit);   // 2 x unit x ((frame - first) mod 300 + 1) / 300
