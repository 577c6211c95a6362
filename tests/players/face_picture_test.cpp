// The players' faces in the friendly's close views (a goal's shot of its
// scorer, the shots round the kick-off): a head drawn large, seen from the
// front, shows skin in a human tone, shaded in several steps, not flat or
// mixed colours. The run ends at the first such face.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/view.h"
#include "players/character_record.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr u32 kCap = 9000;        // frames: the whole friendly, for its goals' close shots
constexpr int kCloseUp = 14;      // a head at least this many pixels tall is looked at

struct Seen {
    u32 frame = 0;                 // the first frame with a face
    u32 heads = 0;                 // heads drawn large enough to look at
    int bestSkin = 0, bestShades = 0;
};
Seen gSeen;

// A point of the head box (model units, y down, the face at +z) through the
// head joint and the instance.
void headPoint(const ModelInstance* in, const ScePspFMatrix4& joint, f32 y, f32 z, f32 out[3]) {
    const f32* j = joint.m;
    f32 m[3];
    for (int c = 0; c < 3; ++c) m[c] = y * j[4 + c] + z * j[8 + c] + j[12 + c];
    const Mat4& w = in->world;
    for (int c = 0; c < 3; ++c) out[c] = m[0] * w.m[0][c] + m[1] * w.m[1][c] + m[2] * w.m[2][c] + w.m[3][c];
}

// Whether the face at `front` looks towards the camera from `back` (the back
// of the head): the screen view's depth falls from back to front by most of
// their distance.
bool facesTheCamera(const f32 front[3], const f32 back[3]) {
    const ScePspFMatrix4* m = vwGetScreenViewMatrix();
    const f32 grad[3] = {m->m[3], m->m[7], m->m[11]};   // the depth's change by a scene unit
    f32 fall = 0, along = 0, g = 0;
    for (int c = 0; c < 3; ++c) fall += (back[c] - front[c]) * grad[c], along += (back[c] - front[c]) * (back[c] - front[c]), g += grad[c] * grad[c];
    return fall > 0.6f * std::sqrt(along * g);
}

bool toPixel(const f32 p[3], f32* x, f32* y) {
    const ScePspFMatrix4* m = vwGetScreenViewMatrix();
    f32 q[4];
    for (int k = 0; k < 4; ++k) q[k] = p[0] * m->m[k] + p[1] * m->m[4 + k] + p[2] * m->m[8 + k] + m->m[12 + k];
    if (q[3] <= 0) return false;
    const f32 s[2] = {q[0] / q[3], q[1] / q[3]};
    f32 px[2];
    vwScreenValueToPixel(s, px);
    *x = px[0], *y = px[1];
    return true;
}

// A human skin tone, lit or shaded: red over green over blue, a hue of
// 8-40 degrees, neither grey nor a strong colour.
bool skinToned(u16 p) {
    const int r = (p & 31) << 3, g = (p >> 5 & 31) << 3, b = (p >> 10 & 31) << 3;
    if (r < 64 || !(r > g && g > b)) return false;
    const float hue = 60.0f * float(g - b) / float(r - b), saturation = float(r - b) / float(r);
    return hue >= 8 && hue <= 40 && saturation >= 0.15f && saturation <= 0.7f;
}

// The middle of each large face on screen: its skin-toned share and shades.
void lookAtHeads(u32 frame) {
    for (u32 a = 1; a < 23; ++a) {
        const CharacterRecord* c = chrByIndex(a);
        const ModelInstance* in = c ? c->instance.get() : nullptr;
        const MdiPartSlot* drawn = in && in->enabled ? in->drawnPart.get() : nullptr;
        if (!drawn || !drawn->work || !drawn->model || mdlJointCount(drawn->model.get()) < 19) continue;
        const ScePspFMatrix4& joint = mdlWorkMatrices(drawn->work.get())[16];
        f32 top[3], middle[3], front[3], back[3], chin[3], tx, ty, mx, my, cx, cy;
        headPoint(in, joint, -10.5f, 0, top);
        headPoint(in, joint, -5.0f, 0, middle);
        headPoint(in, joint, -5.0f, 4.5f, front);
        headPoint(in, joint, -5.0f, -4.5f, back);
        headPoint(in, joint, 0.5f, 0, chin);
        if (!facesTheCamera(front, back)) continue;
        if (!toPixel(top, &tx, &ty) || !toPixel(middle, &mx, &my) || !toPixel(chin, &cx, &cy)) continue;
        const f32 tall = std::hypot(cx - tx, cy - ty);
        const int half = int(tall * 0.3f);
        if (tall < kCloseUp || mx - half < 0 || mx + half >= 480 || my - half < 0 || my + half >= 272) continue;
        ++gSeen.heads;
        int skin = 0, all = 0;
        std::set<u16> shades;
        for (int y = int(my) - half; y <= int(my) + half; ++y)
            for (int x = int(mx) - half; x <= int(mx) + half; ++x) {
                const u16 p = rig::shownPixel(x, y) & 0x7fff;
                ++all;
                if (skinToned(p)) ++skin, shades.insert(p);
            }
        const int share = skin * 100 / all;
        if (share > gSeen.bestSkin || (share == gSeen.bestSkin && int(shades.size()) > gSeen.bestShades))
            gSeen.bestSkin = share, gSeen.bestShades = int(shades.size());
        if (share >= 50 && shades.size() >= 6 && !gSeen.frame) gSeen.frame = frame;
    }
}

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (flowGetMode(0) != FLOW_MATCH || gSeen.frame) return;
    lookAtHeads(frame);
    if (gSeen.frame) sysRequestExit();   // the run ends where it saw a face
}

TEST(FacePicture, AHeadSeenCloseShowsSkinInAHumanToneWithShading) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    EXPECT_EQ(rig::runProgram(disc, kCap, hook), 0);
    ASSERT_GT(gSeen.heads, 0u) << "no head was seen close in " << kCap << " frames";
    EXPECT_NE(gSeen.frame, 0u) << "of " << gSeen.heads << " heads seen close the best was " << gSeen.bestSkin
                               << "% skin-toned in " << gSeen.bestShades << " shades";
}

}  // namespace
