// A console with the football database holding two small clubs, the match
// engine in its area and the game work reset: a match that runs in-process.
// Shared by the match tests and the match benchmark, so it needs no test framework.
#pragma once

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/name_alias.h"
#include "football/players.h"
#include "football/squads.h"
#include "gfx3d/fade.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "matchview/ball_trail.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "overlays/game/game.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"
#include "screens/setup/match_prepare.h"
#include "screens/setup/match_start.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <string>
#include <vector>

namespace matchrig {

inline constexpr u32 kHeapBase = 0x09400000, kHeapEnd = 0x09C00000, kScratch = 0x09300000;
inline constexpr TeamId kHome = 68, kAway = 69;
inline constexpr u32 kSquad = 16;

inline void boot() {
    mem::init();
    mem::reset();
    kernel::boot();
    memInit();
    memCreateHeap(1, kHeapBase, kHeapEnd);
    memSetCurrentHeap(1);
    ovlInit();
    dbResetAll();
    dbNameAliasReset();
    trlReset();   // the last match's trail record went with the memory
}

inline void halt() {
    fileStopThreads();
    memShutdown();
    kernel::halt();
}

// Player ids 1-16 for the home club, 17-32 away; abilities 40 + a spread.
inline void installClubs() {
    u8* img = static_cast<u8*>(memCalloc(1, 1, kDbFileSize));
    dbInstallDatabaseFile(img);
    dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_A);
    dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_B);
    for (u32 t = 0; t < 2; ++t)
        for (u32 slot = 0; slot < kSquad; ++slot) {
            const u32 id = 1 + t * kSquad + slot;
            PlayerRecord* r = dbPlayerRecord(id, 0);
            if (!r) continue;
            const char name[] = {'P', char('A' + t), char('a' + slot), 0};
            for (u32 i = 0; name[i]; ++i) r->name[2 * i] = u8(name[i]);
            for (u32 k = 2; k < 28; ++k) r->abilities.bytes[k] = u8(40 + (id * 7 + k * 3) % 50);
            r->abilities.bytes[36] = u8(20 + id % 30);
            dbSquadSetPlayerId(t ? kAway : kHome, slot, u16(id));
            dbSetSquadShirtNumber(t ? kAway : kHome, slot, 1, u8(slot + 1));
        }
}

// A stand-in in its area, as the loader leaves it (initialisers run).
inline bool loadOverlay(s32 overlay) {
    const StandIn* s = stiForOverlay(overlay);
    if (!s) return false;
    const std::vector<u8> image = stiImageBuild(*s);
    std::memset(mem::ptr(kScratch), 0, image.size() + 0x10000);
    std::memcpy(mem::ptr(kScratch), image.data(), image.size());
    return ovlRestoreAndInit(overlay, mem::ptr(kScratch)) == 1;
}

inline bool loadEngine() { return loadOverlay(kGmoOverlay); }

// Database, engine and squads ready; the flow at the match reset.
inline bool prepare(u32 seed) {
    installClubs();
    if (!loadEngine()) return false;
    prgInstallHooks();
    gwbReset();
    gmoRandomSeed(seed);
    rndSeed(seed);   // the players' conditions of the day
    MatchSetup* s = mstSetup();
    s->teamId[0] = kHome;
    s->teamId[1] = kAway;
    mstPrepareMatch();
    gmoFlowBegin();
    return true;
}

// Frames until the match is over (or the limit); the frames run.
inline u32 play(u32 maxFrames) {
    u32 n = 0;
    while (n < maxFrames && !gwbGet()->run.matchOver) {
        mchFrame();
        fadeRequestTask();
        ++n;
    }
    return n;
}

// The match's own lines of a run from a seed, up to its end (the rig booted afresh).
inline std::vector<std::string> playedLines(u32 seed) {
    halt();
    boot();
    logCapture(true);
    logClearCaptured();
    if (!prepare(seed)) return {};
    play(40000);
    std::vector<std::string> out;
    for (const std::string& l : logCaptured())
        if (l.rfind("game:", 0) == 0) out.push_back(l);
    return out;
}

}  // namespace matchrig
