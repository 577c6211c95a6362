// The crowd director on the host: console memory, a 30 fps match between two
// clubs, the engine's answers through its overrides, and every cue the crowd
// plays or stops and every stream it asks for recorded.
#pragma once

#include "console/memory.h"
#include "match/match_actors.h"
#include "menu/director_cues.h"
#include "overlays/game/game_crowd.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "screens/misc/match_end_flag.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_chant.h"
#include "sound/crowd_director.h"
#include "sound/crowd_processes.h"
#include "sound/match_sound.h"
#include "sound/sound_director.h"
#include "sound/sound_front.h"
#include "sound/sound_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace crig {

struct CueEvent {
    int play, cue;
};
struct StreamEvent {
    u32 file;
    int ch, ms;
};
inline std::vector<CueEvent> gCues;
inline std::vector<StreamEvent> gStreams;
inline void onCue(int play, int cue) { gCues.push_back({play, cue}); }
inline void onStream(u32 file, int ch, int ms) { gStreams.push_back({file, ch, ms}); }

struct CrowdRig : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        SD_resetState();   // sound off: stream channels idle, plays accepted
        sndStreamReset();
        GameWorkBlock* g = gwbGet();
        g->logicFrameRate = 30;
        g->gameMode = GAME_MODE_EXHIBITION;
        g->run.controlMode = 1;
        MatchSetup* s = mstSetup();
        s->teamId[0] = 68;
        s->teamId[1] = 69;
        s->matchCondition[0] = s->matchCondition[1] = 1;
        for (u32 i = 0; i < kActorCount; ++i) {
            MatchActor* a = mchActor(i);
            a->id = u8(i);
            a->team = i >= 12 ? 1 : 0;
            a->side = a->team;
            a->sideFactor = i >= 12 ? -1 : 1;
        }
        mchRun()->ballHolder = 255;
        gmoCrowdReset();
        matchEndedSet(0);
        sdirReset();
        *crwdFields() = CrowdFields{};
        crwdForceFullCrowd(0);
        rndSeed(1);
        flowSetMode(0, FLOW_MATCH);
        gCues.clear();
        gStreams.clear();
        sdirSetCueTrace(onCue);
        msndSetStreamTrace(onStream);
    }
    void TearDown() override {
        sdirSetCueTrace(nullptr);
        msndSetStreamTrace(nullptr);
        sdirReset();
    }
    // The crowd director as a match installs it, its ready hook passed.
    static void install() {
        crwdInit();
        sdirGet()->hookFlag = 0;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) sdirFrame();
    }
    static int plays(int cue) {
        return int(std::count_if(gCues.begin(), gCues.end(), [cue](const CueEvent& e) { return e.play && e.cue == cue; }));
    }
    static int stops(int cue) {
        return int(std::count_if(gCues.begin(), gCues.end(), [cue](const CueEvent& e) { return !e.play && e.cue == cue; }));
    }
    static GmoCrowdOverrides& over() { return *gmoCrowdOverrides(); }
};

}  // namespace crig
