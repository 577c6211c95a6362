// The match engine in its area, the game work reset (30 logic frames a second,
// F = 2) and the 3D camera at its defaults: the match camera's world.
#pragma once

#include "match/match_rig.h"

#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "players/character_record.h"
#include "players/match_characters.h"
#include "players/match_rate.h"

#include <gtest/gtest.h>

#include <vector>

// Gives each camera test a prepared match, known camera settings and a log of mode changes. SetUp
// boots the rig, sets the camera defaults, then installs the mode callback and observer before
// resetting the match camera. Tests then pose the ball and actors with setBall and place, run the
// camera, and read the result through eye, target and changes.
class CameraFixture : public ::testing::Test {
public:
    std::vector<std::pair<int, int>> changes;
    // A captureless lambda serves as the observer, so it reaches the running fixture through this
    // pointer, which must be set before the observer is installed.
    static CameraFixture* self;

    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(1));
        camInit();
        camSetDefaults();
        self = this;
        MatchCameraSettings* s = mcmSettings();
        s->modeCallback = mcmChangeMode;
        mcmSetModeObserver([](int from, int to) { self->changes.emplace_back(from, to); });
        mcmReset();
        // Drops any change the reset reported, so a test's log starts with its own first request.
        changes.clear();
        s->cameraType = 2;
        s->zoomLevel = 0;
        s->focusUser = kFocusNone;
        s->shot = 0;
        s->holdFrames = 0;
        s->smoothWeight = 0.0f;
        s->leadOffset = 0;
        MatchRunState* r = mchRun();
        r->landingX = 32767;
        r->lastToucher = 0;
        r->markedActor = 0;
        r->situation = 0;
        setBall(0.0f, -28.0f, 0.0f);
    }
    void TearDown() override {
        // Removed first, so no later mode change writes into a fixture that is gone.
        mcmSetModeObserver(nullptr);
        matchrig::halt();
    }

    static void setBall(f32 x, f32 y, f32 z) {
        BallState* b = balGet();
        b->x = x, b->y = y, b->z = z;
    }
    static MatchActor* place(u32 id, f32 x, f32 z) {
        MatchActor* a = mchActor(id);
        a->pos[0] = x, a->pos[2] = z;
        a->runSpeed = 0;
        // Ids from 12 up play for side 1: id 15 gets side 1 and factor -1, id 7 side 0 and factor
        // 1.
        a->side = id >= 12 ? 1 : 0;
        a->sideFactor = a->side ? -1 : 1;
        // a placed player is a built, shown figure
        CharacterRecord* c = chrMatchCharacter(id);
        if (!c && id < 23) c = chrCreate(id);
        if (c) c->modelState = 2, c->shown = 1;
        return a;
    }
    static Vec4 eye() {
        Vec4 v;
        camGetEye(&v);
        return v;
    }
    static Vec4 target() {
        Vec4 v;
        camGetTarget(&v);
        return v;
    }
};
inline CameraFixture* CameraFixture::self = nullptr;
