// The engine in its area and the game work reset (30 logic frames a second,
// F = 2), with every actor out of play unless a test brings one in.
#pragma once

#include "match_rig.h"

#include "match/ball_step.h"
#include "match/match_actors.h"
#include "players/match_rate.h"

#include <gtest/gtest.h>

class BallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::loadEngine());
        prgInstallHooks();
        gwbReset();
        for (int i = 0; i < kActorCount; ++i) mchActors()[i].controller->active = 0;
        mchClearTouchHistory();
        balReset();
        balGet()->rollDamping = 80.0f;
    }
    void TearDown() override { matchrig::halt(); }

    static BallMotion motion(u8 state, s32 speed, s32 spin, f32 vert, f32 y) {
        BallMotion m{};
        m.state = state;
        m.speed = speed;
        m.spin = spin;
        m.vertSpeed = vert;
        m.y = y;
        return m;
    }

    // An actor of side 0 in play at (x, z) facing along +x.
    static MatchActor* actor(u32 id, f32 x, f32 z) {
        MatchActor* a = mchActor(id);
        a->controller->active = 1;
        a->controller->motion = 0;
        a->id = u8(id);
        a->side = id >= 12 ? 1 : 0;
        a->team = a->side;
        a->slot = u8((id - 1) % 11);
        a->sideFactor = a->side ? -1 : 1;
        a->sideAngle = u16(a->side * 32768);
        a->posCode = a->slot;
        a->pos[0] = x;
        a->pos[2] = z;
        return a;
    }
};
