// The engine's stoppages on a prepared match: two sides of eleven on the
// pitch, spread across it and standing, no stoppage running.
#pragma once

#include "match/match_rig.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_fouls.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

class StoppageRig : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(5));
        for (u32 id = 1; id <= 22; ++id) {
            MatchActor* a = mchActor(id);
            a->team = a->side = id <= 11 ? 0 : 1;
            a->sideFactor = id <= 11 ? 1 : -1;
            a->slot = u8((id - 1) % 11);
            a->controller->active = 1;
            a->pos[0] = f32(id <= 11 ? -1000 : 1000) - f32(id % 11) * 400.0f;
            a->pos[2] = f32(id % 11) * 700.0f - 3500.0f;
            a->runSpeed = 0;
        }
        gwbGet()->run.endsSwapped = 0;
        gmoFoulReset();
    }
    void TearDown() override {
        gmoFoulReset();
        matchrig::halt();
    }
};
