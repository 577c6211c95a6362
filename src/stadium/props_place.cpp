// Where props stand and what they play: rows in front of the stands, the
// group of five in front of the camera, props turned to their actors, props
// placed at an actor with its colours, and the kinds' per-frame steps.
#include "stadium/props.h"

#include "gfx3d/camera.h"
#include "gfx3d/model_instance.h"
#include "match/match_actors.h"
#include "matchview/extra_slots.h"
#include "matchview/motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
constexpr f32 kTurn = 2 * kPi;

u32 gStream = 0x2545F491u;
const u8* (*gPalette)(u32) = nullptr;
u16 (*gAngle)(f32, f32, u32) = nullptr;

// The props' own stream: the match engine's draws stay as they are.
u32 draw(u32 n) {
    u32 s = gStream;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    gStream = s ? s : 1;
    return n ? s % n : 0;
}

f32 wrapTurn(f32 a) {
    a = std::fmod(a, kTurn);
    return a < 0 ? a + kTurn : a;
}

// Position (match units) and heading of an actor or an extra model slot.
bool actorAt(u32 actor, f32 pos[3], u16* heading) {
    if (actor < 23) {
        MatchActor* a = mchActor(actor);
        if (!a) return false;
        f32 p[4];
        mchGetActorPos(a, p);
        pos[0] = p[0], pos[1] = p[1], pos[2] = p[2];
        *heading = mchGetActorAngle(a);
        return true;
    }
    const ExtraModelSlot* s = actor - 23 < kExtraSlots ? rtbExtraModelSlot(actor - 23) : nullptr;
    if (!s || !s->character) return false;
    pos[0] = s->pos[0], pos[1] = s->pos[1], pos[2] = s->pos[2];
    *heading = s->facing;
    return true;
}

void toScene(const f32 m[3], f32 out[3]) {
    out[0] = -m[0] / 5;
    out[1] = m[1] / 5;
    out[2] = m[2] / 5;
}

}  // namespace

void stsPropsSeed(u32 seed) { gStream = seed ? seed : 1; }
void stsPropSetPaletteSource(const u8* (*fn)(u32)) { gPalette = fn; }
void stsPropSetAngleSource(u16 (*fn)(f32, f32, u32)) { gAngle = fn; }

void stsPropSetAngles(PropRecord* p, f32 x, f32 y, f32 z) {
    if (p && p->instance) p->instance->euler = Vec4{x, y, z, 0};
}

void stsPropSetPlacement(PropRecord* p, const f32* pos) {
    if (!p || !p->instance || !pos) return;
    p->instance->position = Vec4{pos[0], pos[1], pos[2], 1};
    for (int i = 0; i < 3; ++i) p->matrix[12 + i] = pos[i];
    p->matrix[15] = 1;
}

void stsPropPlace(PropRecord* p, u32 anim, u32 actor, const u8* colours, const PropPlacement* placement, int loop,
                  f32 yaw, int) {
    if (!p || !p->instance) return;
    ModelInstance* inst = p->instance;
    f32 angle = yaw, pos[3] = {0, 0, 0};
    if (placement) {
        angle = wrapTurn(angle + placement->yaw);
        for (int i = 0; i < 3; ++i) pos[i] = placement->pos[i];
    }
    const u8* palette = nullptr;
    f32 at[3];
    u16 heading = 0;
    if (actor != kPropNoActor && actorAt(actor, at, &heading)) {
        angle = wrapTurn(angle + f32(heading) * kTurn / 65536 + kPi / 2);
        f32 s[3];
        toScene(at, s);
        for (int i = 0; i < 3; ++i) pos[i] += s[i];
        palette = gPalette ? gPalette(actor) : nullptr;
    }
    inst->euler = Vec4{0, angle, 0, 0};
    stsPropSetPlacement(p, pos);
    if (p->state == 0) {
        if (!stsChanStartAnim(p, anim, 0)) {
            inst->enabled = 0;
            return;
        }
        inst->enabled = 1;
        stsChanSetSpeed(p, motFrameFactor());
        u32 joints = 0;
        f32* c = stsInstJointColours(inst, &joints);
        for (u32 j = 0; c && colours && palette && j < joints; ++j) {
            // 0xff: a dark joint at the palette's own alpha (its first entry's)
            const u8 k = colours[j];
            const u8* e = palette + 4 * (k == 0xff ? 0 : k & 15);
            if (k == 0xff) c[4 * j] = c[4 * j + 1] = c[4 * j + 2] = 0.125f;
            else c[4 * j] = f32(e[0]) / 255, c[4 * j + 1] = f32(e[1]) / 255, c[4 * j + 2] = f32(e[2]) / 255;
            c[4 * j + 3] = f32(e[3]) / 255;
        }
        p->state = 1;
        return;
    }
    const f32 end = p->chan.end;
    stsPropAdvance(p, loop);
    p->chan.end = end;
}

// Two rows of four, the back row higher and behind, each on its own animation.
void stsPropsPlaceRows() {
    const f32 origin[3] = {0, 2000, 0};
    for (int i = 0; i < 8; ++i) {
        PropRecord* p = stsProp(i);
        if (!p->instance) continue;
        const int col = i % 4;
        const bool back = i >= 4;
        const f32 pos[3] = {origin[0] + 88.0f * f32(col), origin[1] - (back ? 100.0f : 0.0f),
                            origin[2] - (back ? 150.0f : 0.0f)};
        stsPropSetPlacement(p, pos);
        if (p->state == 0) {
            if (stsChanStartAnim(p, u32(back ? (col + 1) % 4 : col), 0)) p->instance->enabled = 1;
            stsChanSetSpeed(p, motFrameFactor());
            p->state = 1;
        }
    }
}

void stsPropsCreateGroup() {
    stsPropsRemoveAll();
    for (int i = 0; i < 5; ++i) {
        PropRecord* p = stsProp(15 + i);
        p->ordinal = u8(i);
        stsPropCreate(p, 0, 8, u32(17 + i), nullptr);
    }
    stsPropsPlaceGroup();
}

void stsPropsPlaceGroup() {
    if (!stsProp(15)->instance) return;
    Vec4 d{}, e{};
    camGetDir(&d);
    camGetEye(&e);
    // the camera works in match units
    const f32 dir[3] = {d.x, d.y, d.z}, eye[3] = {e.x, e.y, e.z};
    // A longer lens than the fixed shots' would fill the picture with the five:
    // they step back with it, so that they stand as large as in a fixed shot.
    const f32 k = std::max(camGetFocal() / 1031.25f, 1.0f);
    const f32 fwd[3] = {800 * k * dir[0], 800 * k * dir[1], 800 * k * dir[2]};
    const f32 base[3] = {eye[0] + fwd[0], eye[1] + fwd[1] + 500, eye[2] + fwd[2]};
    f32 lat[3] = {0, 0, 200 * k}, yaw = 0;
    if (std::fabs(fwd[0]) > std::fabs(fwd[2])) {
        lat[0] = 200 * k, lat[2] = 0;
        yaw = fwd[0] > 0 ? -kPi / 2 : kPi / 2;
    } else {
        yaw = fwd[2] > 0 ? 0 : kPi;
    }
    static const f32 kCD[5][2] = {{0.75f, 0}, {-0.2f, 0}, {-1, 0.5f}, {0.5f, 1}, {0.9f, 1}};
    static const u16 kMotions[4] = {1213, 1284, 1322, 1214};
    for (int i = 0; i < 5; ++i) {
        PropRecord* p = stsProp(15 + i);
        if (!p->instance) continue;
        const f32 c = kCD[i][0], dd = kCD[i][1];
        f32 m[3], s[3];
        for (int k = 0; k < 3; ++k) m[k] = base[k] + c * lat[k] + dd * (fwd[k] + (k == 1 ? 120.0f : 0.0f));
        // a camera nearer the ground than 500 would put them under the pitch
        if (m[1] > 0) m[1] = 0;
        toScene(m, s);
        stsPropSetPlacement(p, s);
        p->instance->euler = Vec4{0, yaw, 0, 0};
        p->motion = kMotions[draw(4)];
        const f32 start = f32(1000 + draw(3000));
        p->instance->enabled = 1;
        stsChanStartMotion(p, p->motion, start);
        p->loops = 0;
        p->state = 1;
    }
}

void stsPropsStepGroup() {
    for (int i = 15; i < 20; ++i) {
        PropRecord* p = stsProp(i);
        if (!p->instance) continue;
        stsPropAdvance(p, 0);
        if (p->motion == 1284) stsPropMotionStep(p, 20, 140, 0);
        else stsPropMotionStep(p, 0x8000, 0x8000, 0);
    }
}

void stsPropsFaceActors() {
    if (!gAngle) return;
    for (int i = 0; i < 10; ++i) {
        PropRecord* p = stsProp(i);
        if (!p->instance || p->param == kPropNoActor || p->param >= 28) continue;
        const Vec4& pos = p->instance->position;
        const u16 a = gAngle(-pos.x * 5, pos.z * 5, p->param);
        const f32 yaw = -(f32(a) * kTurn / 65536 - kPi / 2);
        stsPropSetAngles(p, 0, yaw, kPi);
    }
}

void stsPropsStep() {
    for (int i = 0; i < kPropRecords; ++i) {
        PropRecord* p = stsProp(i);
        if (p->instance) stsPropKindStep(p);
    }
}
