// What the host decides for both consoles: its squad changes (substitutions
// and the formation from the in-match screen) are made in a follower's squad,
// and its shoot-out kicks are a follower's. Both ends run in this process.
#include "match/match_rig.h"

#include "console/log.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "net/block_transfer.h"
#include "net/match_sync_events.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_shootout.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

class HostDecides : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        nloSetMatchRole(0);
        nloSetSendHook(nullptr);
        nbxClose();
        nloMatchTrafficReset();
        gmoShootoutOnDraw(0);
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // The match in a game mode, with the traffic's block transfer open.
    bool start(u8 mode) {
        matchrig::installClubs();
        if (!matchrig::loadEngine()) return false;
        prgInstallHooks();
        gwbReset();
        gwbSetGameMode(mode);
        gmoRandomSeed(5);
        rndSeed(5);
        MatchSetup* s = mstSetup();
        s->teamId[0] = matchrig::kHome;
        s->teamId[1] = matchrig::kAway;
        mstPrepareMatch();
        gmoFlowBegin();
        nbxOpen();
        nbxResetStep();
        nloMatchTrafficReset();
        nsyEventsReset();
        nloSetSendHook([](int, const u8*, int) { return 0; });
        e = gmoEngine("test");
        return e != nullptr;
    }
    void follow() {
        gmoJoinBlockList();
        nloSetMatchRole(2);
        logClearCaptured();
    }
    // A note from the host as the block transfer carries it.
    void fromHost(Bytes body) {
        Bytes b = {kGmoEventBlockKind, 0, next++, kNsyNoteBlock};
        b.insert(b.end(), body.begin(), body.end());
        nloRouteTraffic(1, b.data(), int(b.size()));
    }
    static size_t linesWith(const std::string& text) {
        size_t n = 0;
        for (const std::string& l : logCaptured()) n += l.find(text) != std::string::npos;
        return n;
    }
    // A squad note's body from +4, laid out by hand: kind, side, change kind,
    // formation, 32 order bytes, 11 codes, 20 coordinates, a zero, 32 u16 ids.
    static Bytes squadNote(u8 side, u8 changeKind, u8 formation, const u8* order, const u8* codes, const u8* coords) {
        Bytes b = {kNsyNoteSquad, side, changeKind, formation};
        b.insert(b.end(), order, order + 32);
        b.insert(b.end(), codes, codes + 11);
        b.insert(b.end(), coords, coords + 20);
        b.push_back(0);
        for (int i = 0; i < 32; ++i) {
            const MatchPlayer* p = mchPlayer(side, order[i] & 31);
            const u16 id = p ? p->playerId : 0;
            b.push_back(u8(id));
            b.push_back(u8(id >> 8));
        }
        return b;
    }
    GmoEngine* e = nullptr;
    u8 next = 1;
};

// The host's substitution (its bench player at place 3) is made here too, once:
// the order, the count and the change line are the host's.
TEST_F(HostDecides, TheHostsChangeIsMadeInTheFollowersSquad) {
    ASSERT_TRUE(start(0));
    follow();
    SideTeamRecord* t = mtdSideTeam(1);
    const SideTacticsRecord* st = mtdSideTactics(1);
    u8 order[32];
    std::memcpy(order, t->order, 32);
    const u8 off = order[3], on = order[12];
    std::swap(order[3], order[12]);
    const Bytes note = squadNote(1, GMO_CHANGE_PLANNED, st->curFormation, order, st->curCodes, st->curCoords);
    ASSERT_EQ(note.size() + 4, size_t(kNsySquadSize));
    fromHost(note);
    EXPECT_EQ(std::memcmp(t->order, order, 32), 0);
    EXPECT_EQ(e->changes[1], 1);
    EXPECT_EQ(e->changes[0], 0);
    EXPECT_EQ(linesWith(std::string("on for ") + mchPlayer(1, off)->name + " (made on the host) at position 3"), 1u);
    EXPECT_EQ(linesWith(mchPlayer(1, on)->name), 1u);
    EXPECT_EQ(linesWith("net: squad of side 1 from peer 1 taken: 1 change"), 1u);
    EXPECT_EQ(gwbGet()->run.sideEntryIndex[1], 1);   // its substitution record written
    // The same squad again changes nothing.
    fromHost(note);
    EXPECT_EQ(e->changes[1], 1);
    EXPECT_EQ(linesWith("taken: 0 changes"), 1u);

    // The formation alone: two places swap within the eleven, new codes.
    u8 codes[11];
    std::memcpy(codes, st->curCodes, 11);
    codes[5] = 17;
    std::swap(order[1], order[2]);
    fromHost(squadNote(1, 0, 2, order, codes, st->curCoords));
    EXPECT_EQ(std::memcmp(t->order, order, 32), 0);
    EXPECT_EQ(st->curCodes[5], 17);
    EXPECT_EQ(st->curFormation, 2);
    EXPECT_EQ(e->changes[1], 1);
    EXPECT_EQ(linesWith("taken: 0 changes, order and formation the host's"), 1u);
}

// A follower's own planned and half-time changes are not made: the host's come.
TEST_F(HostDecides, AFollowerMakesNoChangesOfItsOwn) {
    ASSERT_TRUE(start(0));
    follow();
    SideTeamRecord* t = mtdSideTeam(0);
    u8 was[32];
    std::memcpy(was, t->order, 32);
    ASSERT_TRUE(mtdSubPlanAdd(0, t->order[12], t->order[4], 0, MTD_PLAN_ANY));
    EXPECT_EQ(gmoPlannedChangesStep(e), 0u);
    gmoSideStateClear(1);
    EXPECT_EQ(std::memcmp(t->order, was, 32), 0);
    EXPECT_EQ(e->changes[0] + e->changes[1], 0);
}

// Bad squads are dropped and logged, and the squad stays as it was.
TEST_F(HostDecides, BadSquadsAreDropped) {
    ASSERT_TRUE(start(0));
    follow();
    const SideTeamRecord* t = mtdSideTeam(0);
    const SideTacticsRecord* st = mtdSideTactics(0);
    u8 was[32];
    std::memcpy(was, t->order, 32);
    const Bytes good = squadNote(0, 0, 0, t->order, st->curCodes, st->curCoords);
    auto with = [&](int at, u8 v) {
        Bytes b = good;
        b[size_t(at)] = v;
        return b;
    };
    Bytes twice = good;
    twice[4 + 7] = twice[4 + 6];
    Bytes shortNote(good.begin(), good.end() - 1);
    struct Case {
        const char* what;
        Bytes body;
        const char* line;
    } cases[] = {
        {"side 2", with(1, 2), "net: squad note of 136 bytes dropped"},
        {"change kind 4", with(2, 4), "net: squad note of 136 bytes dropped"},
        {"formation 3", with(3, 3), "net: squad note of 136 bytes dropped"},
        {"a byte short", shortNote, "net: squad note of 135 bytes dropped"},
        {"squad byte 32", with(4 + 5, 32), "squad byte 32 at place 5"},
        {"squad byte 255", with(4 + 0, 255), "squad byte 255 at place 0"},
        {"a squad byte twice", twice, "at place 7"},
        {"place code 41", with(36 + 4, 41), "place code 41 at place 4"},
        {"an unknown player id", with(68 + 2 * 4, 0xEF), "dropped: player id"},
    };
    for (const Case& c : cases) {
        logClearCaptured();
        fromHost(c.body);
        EXPECT_EQ(linesWith(c.line), 1u) << c.what;
        EXPECT_EQ(linesWith("taken"), 0u) << c.what;
        EXPECT_EQ(std::memcmp(t->order, was, 32), 0) << c.what;
    }
    EXPECT_EQ(e->changes[0], 0);
}

// The host tells a side's squad once it changed, never at the match's first
// step, and our writer lays it out as the table says.
TEST_F(HostDecides, TheHostTellsASquadOnceItChanged) {
    ASSERT_TRUE(start(0));
    nloSetMatchRole(1);
    const u8 pad[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0, 0, 128, 128};
    nloRouteTraffic(1, pad, sizeof pad);
    EXPECT_EQ(nsyHostEventsStep(), 0);
    EXPECT_EQ(nsyHostEventsStep(), 0);
    gmoChangeSwap(e, 1, 3, 12, GMO_CHANGE_PLANNED, "test");
    EXPECT_EQ(nsyHostEventsStep(), 1);
    EXPECT_EQ(nsyHostEventsStep(), 0);
    NsySquad q{};
    ASSERT_EQ(nsyEngineSquad(1, &q), 1);
    EXPECT_EQ(q.changeKind, GMO_CHANGE_PLANNED);
    u8 b[kNsySquadSize];
    ASSERT_EQ(nsyBuildSquad(b, sizeof b, q), kNsySquadSize);
    const SideTacticsRecord* st = mtdSideTactics(1);
    const Bytes byHand = squadNote(1, GMO_CHANGE_PLANNED, st->curFormation, mtdSideTeam(1)->order, st->curCodes, st->curCoords);
    EXPECT_EQ(Bytes(b + 4, b + kNsySquadSize), byHand);
    EXPECT_EQ(b[3], kNsyNoteBlock);
}

// A follower's shoot-out is the host's: each run-up waits for the host's kick
// and takes its kicker and outcome, so the tally and the winner are the host's
// whatever this console's own stream would have drawn.
TEST_F(HostDecides, AFollowersShootOutFollowsTheHostsKicks) {
    ASSERT_TRUE(start(GAME_MODE_FULL_LOAD));
    // The series begins as the host's does; from its first step on this
    // console follows (the host's course of play is another test's).
    u32 frames = 0;
    while (frames < 2000 && !gmoShootoutRuns()) mchFrame(), fadeRequestTask(), ++frames;
    ASSERT_EQ(gmoFlowGet(2), GMO_SERIES_WALK);
    follow();
    const u8 end[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
    nloRouteTraffic(1, end, sizeof end);   // the host's match end holds nothing here
    // The host's kicks: team 0 scores three, team 1 misses three; the second
    // kicker of each side is its player at place 7 (actor 8 or 19).
    auto key = [](u32 actor) { return u8(mchActor(actor)->team * 32 + mchActor(actor)->slot); };
    struct HostKick {
        u32 actor;
        u8 aim, zone, result;
    } host[] = {{11, 0, 3, 1}, {22, 1, 1, 0}, {8, 2, 0, 1}, {19, 3, 3, 2}, {10, 4, 5, 1}, {21, 5, 2, 0}};
    auto tell = [&](u8 n) {
        const HostKick& k = host[n];
        Bytes b = {kNsyNoteKick, n, key(k.actor), k.aim, k.zone, k.result, 0x2C, 0x01};   // aim 300 across
        fromHost(b);
    };
    // A kick of the wrong side and a result 3 are dropped.
    fromHost({kNsyNoteKick, 0, u8(32 + 1), 0, 0, 1, 0, 0});
    fromHost({kNsyNoteKick, 0, 1, 0, 0, 3, 0, 0});
    EXPECT_EQ(linesWith("net: shoot-out kick of 12 bytes from peer 1 dropped"), 2u);
    EXPECT_EQ(nsyHostKickOf(0), nullptr);
    for (u8 n = 0; n < 3; ++n) tell(n);
    auto kicksLogged = [&] { return linesWith("game: shoot-out kick "); };
    while (frames < 20000 && kicksLogged() < 3) mchFrame(), fadeRequestTask(), ++frames;
    ASSERT_EQ(kicksLogged(), 3u);
    for (u32 f = 0; f < 150; ++f) mchFrame(), fadeRequestTask();   // five seconds: the fourth waits
    EXPECT_EQ(kicksLogged(), 3u);
    for (u8 n = 3; n < 6; ++n) tell(n);
    while (frames < 40000 && !linesWith("game: shoot-out won")) mchFrame(), fadeRequestTask(), ++frames;
    static const char* const kSaid[] = {"is saved", "scores", "misses"};
    const u32 tally[6][2] = {{1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}};
    for (u32 n = 0; n < 6; ++n) {
        const std::string line = "game: shoot-out kick " + std::to_string(n + 1) + ": team " +
                                 std::to_string(n & 1 ? matchrig::kAway : matchrig::kHome) + ", player " +
                                 std::to_string(mchActor(host[n].actor)->slot) + " " + kSaid[host[n].result] + ": " +
                                 std::to_string(tally[n][0]) + " - " + std::to_string(tally[n][1]);
        EXPECT_EQ(linesWith(line), 1u) << line;
    }
    EXPECT_EQ(linesWith("game: shoot-out won by team " + std::to_string(matchrig::kHome) + ", 3 - 0 after 6 kicks"), 1u);
    EXPECT_EQ(gmoShootoutWinner(), 0);
    EXPECT_EQ(linesWith("drawn here"), 0u);
}

}  // namespace
