// What the host decides for both consoles: its squad changes (substitutions
// and the formation from the in-match screen) are made in a follower's squad,
// and its shoot-out kicks are a follower's. Both ends run in this process.
#include "match/match_rig.h"

#include "console/log.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_users.h"
#include "net/adhoc_msg.h"
#include "net/block_transfer.h"
#include "net/match_sync_events.h"
#include "runtime/pad.h"
#include "screens/setup/formation_advice.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_changes.h"
#include "overlays/formation/formation.h"
#include "overlays/formation/formation_advice_entries.h"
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
        nloSetSendHook([this](int peer, const u8* d, int n) {
            sent.push_back({peer, Bytes(d, d + n)});
            return 0;
        });
        e = gmoEngine("test");
        return e != nullptr;
    }
    // Either role joins the block list as the match frame does.
    void follow() {
        gmoJoinBlockList();
        nloSetMatchRole(2);
        logClearCaptured();
    }
    void lead() {
        gmoJoinBlockList();
        nloSetMatchRole(1);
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
    // formation, 32 order bytes, 11 codes, 20 coordinates, a zero, 32 u16 ids,
    // then the three formation blocks' 11 instruction bytes each and their 11
    // support bytes each (the side's own blocks unless given).
    static Bytes squadNote(u8 side, u8 changeKind, u8 formation, const u8* order, const u8* codes, const u8* coords,
                           const SideTacticsRecord* blocks = nullptr) {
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
        if (!blocks) blocks = mtdSideTactics(side);
        for (u32 at : {kFbValueA, kFbValueB})
            for (int f = 0; f < 3; ++f) b.insert(b.end(), blocks->formations[f] + at, blocks->formations[f] + at + 11);
        return b;
    }
    // The match up to its shoot-out, this console following from the series'
    // first step on; the host's match end holds nothing here. The frames run.
    u32 toShootoutFollowing() {
        u32 frames = 0;
        while (frames < 2000 && !gmoShootoutRuns()) mchFrame(), fadeRequestTask(), ++frames;
        EXPECT_EQ(gmoFlowGet(2), GMO_SERIES_WALK);
        follow();
        const u8 end[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
        nloRouteTraffic(1, end, sizeof end);
        return frames;
    }
    // The formation screen's overlay in, and a pad to press buttons on.
    bool screenUp() {
        if (!matchrig::loadOverlay(kFmoOverlay)) return false;
        padInit();
        return true;
    }
    static void press(u16 held) {
        PadState* p = const_cast<PadState*>(padGetState(0));
        p->status = 0;
        p->buttons = u16(~held);
        padDerive(0);
    }
    // One poll of the in-match screen per press, a release before each.
    static int pressEach(std::initializer_list<u16> buttons) {
        int r = 0;
        for (u16 b : buttons) {
            press(0);
            fmoSessionPoll();
            press(b);
            r = fmoSessionPoll();
        }
        return r;
    }
    // The note blocks the block transfer sends peer 1 over some frames, each
    // acknowledged as it goes so that the next one follows.
    std::vector<Bytes> notesSent() {
        std::vector<Bytes> notes;
        for (int f = 0; f < 40; ++f) {
            sent.clear();
            nbxSendNext();
            for (const Sent& m : std::vector<Sent>(sent)) {
                if (m.peer != 1 || m.bytes.size() < 5 || m.bytes[3] == 0) continue;
                if (m.bytes[3] == kNsyNoteBlock) notes.push_back(m.bytes);
                const u8 ack[4] = {kNbxAckKind, 0, m.bytes[2], 0};
                nloRouteTraffic(1, ack, sizeof ack);
            }
        }
        return notes;
    }
    struct Sent {
        int peer;
        Bytes bytes;
    };
    std::vector<Sent> sent;
    GmoEngine* e = nullptr;
    u8 next = 1;
};

// The screen edits the side this console plays: a console whose member is on
// side 1 plans and opens the advice page for side 1 only, and a single
// console edits the home side whatever its pad's side.
TEST_F(HostDecides, TheScreenEditsTheConsolesOwnSide) {
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(screenUp());
    const s32 role = am_role, child = am_child_index;
    struct Case {
        const char* what;
        int matchRole;
        s32 amRole, amChild;
        int user;   // the console's own member's user, put on side 1
        int side;   // the side it edits
    } cases[] = {
        {"a single console", 0, 0, -1, 0, 0},
        {"the host on side 1", 1, 1, -1, 0, 1},
        // The match's host here too, so that its plan stands at once.
        {"member 1, the first guest", 1, 2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const u8 planned[2] = {mtdSubCounters(0)[0], mtdSubCounters(1)[0]};
        nloSetMatchRole(c.matchRole);
        am_role = c.amRole;
        am_child_index = c.amChild;
        for (int u = 0; u < 2; ++u) mchUser(u)->side = u == c.user ? 1 : 0;
        EXPECT_EQ(fmoEditSide(), c.side) << c.what;
        fmoSessionBegin(1, -1);
        pressEach({u16(PAD_SQUARE)});
        EXPECT_EQ(mtdSubCounters(c.side)[0], planned[c.side] + 1) << c.what;
        EXPECT_EQ(mtdSubCounters(1 - c.side)[0], planned[1 - c.side]) << c.what;
        fmoSessionEnd();
    }
    // The advice page of the last console opens on side 1's data.
    fmoSessionBegin(1, -1);
    logClearCaptured();
    pressEach({u16(PAD_L1)});
    EXPECT_EQ(linesWith("formation: the advice page opens"), 1u);
    const FmaWork* w = static_cast<const FmaWork*>(fmoSideWork(1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->side, 1);
    EXPECT_EQ(std::memcmp(w->data.order, mtdSideTeam(1)->order, 32), 0);
    fmoSessionEnd();
    // A console whose member plays no side edits nothing.
    mchUser(0)->side = 255;
    am_role = 1;
    EXPECT_EQ(fmoEditSide(), -1);
    am_role = role;
    am_child_index = child;
    padShutdown();
}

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

    // The instruction and support bytes of every block are the host's too.
    SideTacticsRecord host = *st;
    host.formations[0][kFbValueA + 4] ^= 0x44;
    host.formations[2][kFbValueA + 9] = 0x90;
    host.formations[1][kFbValueB + 7] = u8(2 - host.formations[1][kFbValueB + 7] % 3);
    fromHost(squadNote(1, 0, 2, order, codes, st->curCoords, &host));
    EXPECT_EQ(linesWith("taken: 0 changes, order and formation the host's"), 2u);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(std::memcmp(st->formations[f], host.formations[f], kFormationBlockSize), 0) << f;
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
        {"side 2", with(1, 2), "net: squad note of 202 bytes dropped"},
        {"change kind 4", with(2, 4), "net: squad note of 202 bytes dropped"},
        {"formation 3", with(3, 3), "net: squad note of 202 bytes dropped"},
        {"a byte short", shortNote, "net: squad note of 201 bytes dropped"},
        {"squad byte 32", with(4 + 5, 32), "squad byte 32 at place 5"},
        {"squad byte 255", with(4 + 0, 255), "squad byte 255 at place 0"},
        {"a squad byte twice", twice, "at place 7"},
        {"place code 41", with(36 + 4, 41), "place code 41 at place 4"},
        {"an unknown player id", with(68 + 2 * 4, 0xEF), "dropped: player id"},
        {"support byte 3", with(165 + 11 + 4, 3), "support byte 3 in block 1 slot 4"},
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
    // An instruction byte alone is a change to tell.
    mtdSideTactics(0)->formations[1][kFbValueA + 6] ^= 0x10;
    EXPECT_EQ(nsyHostEventsStep(), 1);
    EXPECT_EQ(nsyHostEventsStep(), 0);
}

// A follower's shoot-out is the host's: each run-up waits for the host's kick
// and takes its kicker and outcome, so the tally and the winner are the host's
// whatever this console's own stream would have drawn.
TEST_F(HostDecides, AFollowersShootOutFollowsTheHostsKicks) {
    ASSERT_TRUE(start(GAME_MODE_FULL_LOAD));
    // The series begins as the host's does (the host's course of play is
    // another test's).
    u32 frames = toShootoutFollowing();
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

// A guest's screen asks the host: its planned change and the advice page's
// squad go out as blocks to the host (peer 1), nothing changes here until the
// host's note comes back, and the host's accepted plan is planned here too. A
// console that plays no side is refused; the host's own screen plans at once.
TEST_F(HostDecides, AGuestsScreenAsksTheHost) {
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(screenUp());
    const s32 role = am_role, child = am_child_index;
    am_role = 2, am_child_index = 0;   // the first guest: user 1, on side 1
    mchUser(1)->side = 1;
    const u8 planned[2] = {mtdSubCounters(0)[0], mtdSubCounters(1)[0]};
    u8 order[32];
    std::memcpy(order, mtdSideTeam(1)->order, 32);
    follow();
    fmoSessionBegin(1, -1);
    pressEach({u16(PAD_SQUARE)});
    std::vector<Bytes> asks = notesSent();
    ASSERT_EQ(asks.size(), 1u);
    const Bytes change = asks[0];
    ASSERT_EQ(change.size(), size_t(kNsyChangeSize));
    EXPECT_EQ(change[4], kNsyNoteChange);
    EXPECT_EQ(change[5], 1);   // its own side
    EXPECT_EQ(linesWith("formation: change asked of the host: "), 1u);
    EXPECT_EQ(mtdSubCounters(1)[0], planned[1]);   // not until the host says so
    // The host's note with the plan: planned here too, once.
    fromHost(Bytes(change.begin() + 4, change.end()));
    fromHost(Bytes(change.begin() + 4, change.end()));
    EXPECT_EQ(mtdSubCounters(1)[0], planned[1] + 1);
    EXPECT_EQ(mtdSubCounters(0)[0], planned[0]);
    EXPECT_EQ(linesWith("net: the host planned a change for side 1: "), 1u);
    fmoSessionEnd();

    // The advice page's squad: two of the eleven swap places.
    FmaWork* w = static_cast<FmaWork*>(fmoSideWork(1));
    fmoAdviceFillSide(w, 1);
    std::swap(w->data.order[1], w->data.order[2]);
    EXPECT_EQ(fmoAdviceAskHost(w, 1), 1);
    asks = notesSent();
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].size(), size_t(kNsySquadSize));
    EXPECT_EQ(asks[0][4], kNsyNoteAskSquad);
    EXPECT_EQ(std::memcmp(mtdSideTeam(1)->order, order, 32), 0);
    // The same bytes reach the host (this engine), which takes them.
    nloSetMatchRole(1);
    mchUser(1)->pad = 1;
    Bytes ask = asks[0];
    ask[2] = 200;   // a fresh block index for the host's reader
    nloRouteTraffic(1, ask.data(), int(ask.size()));
    EXPECT_EQ(linesWith("net: squad of side 1 from peer 1 taken: 0 changes, order and formation"), 1u);
    EXPECT_EQ(mtdSideTeam(1)->order[1], order[2]);

    // A guest console whose member plays no side is refused.
    nloSetMatchRole(2);
    mchUser(1)->side = 255;
    logClearCaptured();
    fmoSessionBegin(1, -1);
    int r = pressEach({u16(PAD_TRIANGLE), u16(PAD_SQUARE), u16(PAD_L1)});
    EXPECT_EQ(r, 0);
    EXPECT_EQ(linesWith("formation: the advice page refused: this console plays no side"), 2u);
    EXPECT_EQ(linesWith("formation: a planned change refused: this console plays no side"), 1u);
    EXPECT_EQ(linesWith("formation: the advice page opens"), 0u);
    for (u32 i = 0; i < kFmoSessionPolls && r == 0; ++i) r = fmoSessionPoll();
    EXPECT_EQ(r, 1);
    fmoSessionEnd();

    // The host's own screen plans its side at once.
    nloSetMatchRole(1);
    am_role = 1;
    mchUser(0)->side = 0;
    fmoSessionBegin(1, -1);
    pressEach({u16(PAD_SQUARE)});
    EXPECT_EQ(mtdSubCounters(0)[0], planned[0] + 1);
    fmoSessionEnd();
    am_role = role, am_child_index = child;
    padShutdown();
}

// The host checks a guest's asks: its own side only, squad bytes 0-31 with
// this match's player ids, the eleven kept in a squad, a change within the
// rules and the three substitutions. A taken plan goes to every follower, a
// taken squad in the host's next squad note; a refused ask changes nothing.
TEST_F(HostDecides, TheHostChecksAGuestsAsks) {
    ASSERT_TRUE(start(0));
    lead();
    const u8 pad[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0, 0, 128, 128};
    nloRouteTraffic(1, pad, sizeof pad);
    mchUser(1)->pad = 1;   // peer 1's user plays side 1
    mchUser(1)->side = 1;
    EXPECT_EQ(nsyHostEventsStep(), 0);   // the squads as they begin
    const SideTeamRecord* t = mtdSideTeam(1);
    auto id = [](int side, u8 slot) { return u16(mchPlayer(u32(side), slot)->playerId); };
    // A change ask laid out by hand: kind, side, in, out, minute, 0, two u16 ids.
    auto changeAsk = [&](u8 side, u8 in, u8 out, u16 inId, u16 outId) {
        return Bytes{kNsyNoteChange, side, in, out, 70, 0, u8(inId), u8(inId >> 8), u8(outId), u8(outId >> 8)};
    };
    const u8 bench = t->order[12], starter = t->order[4];
    struct Case {
        const char* what;
        Bytes ask;
        const char* line;
        u8 plans;   // side 1's plans after it
        bool told;  // the follower is told the plan
    } changes[] = {
        {"the other side", changeAsk(0, mtdSideTeam(0)->order[12], mtdSideTeam(0)->order[4], id(0, mtdSideTeam(0)->order[12]),
                                      id(0, mtdSideTeam(0)->order[4])),
         "side 0 from peer 1 refused: the peer does not play that side", 0, false},
        {"squad byte 32", changeAsk(1, 32, starter, 1, id(1, starter)), "is not squad byte 32's here", 0, false},
        {"an unknown player id", changeAsk(1, bench, starter, u16(id(1, bench) ^ 0x5A5), id(1, starter)),
         "is not squad byte", 0, false},
        {"a starter for a starter", changeAsk(1, t->order[3], starter, id(1, t->order[3]), id(1, starter)),
         "refused: the substitute cannot come on", 0, false},
        {"a good one", changeAsk(1, bench, starter, id(1, bench), id(1, starter)), "net: change for side 1 from peer 1 planned: ", 1, true},
        {"the same player again", changeAsk(1, t->order[13], starter, id(1, t->order[13]), id(1, starter)),
         "refused: one of the two is in a planned change already", 1, false},
    };
    const u8 at = mtdSubCounters(1)[0];
    for (const Case& c : changes) {
        logClearCaptured();
        fromHost(c.ask);
        EXPECT_EQ(linesWith(c.line), 1u) << c.what;
        EXPECT_EQ(mtdSubCounters(1)[0], at + c.plans) << c.what;
        EXPECT_EQ(mtdSubCounters(0)[0], 0) << c.what;
        const std::vector<Bytes> told = notesSent();
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.what;
        if (c.told) {
            EXPECT_EQ(Bytes(told[0].begin() + 4, told[0].end()), c.ask) << c.what;
        }
    }
    // A fourth substitution: two made and one planned leave none.
    e->changes[1] = 2;
    logClearCaptured();
    fromHost(changeAsk(1, t->order[13], t->order[5], id(1, t->order[13]), id(1, t->order[5])));
    EXPECT_EQ(linesWith("refused: no substitutions left"), 1u);
    EXPECT_EQ(mtdSubCounters(1)[0], at + 1);

    // Squad asks: the squad note's layout with kind 6.
    auto squadAsk = [&](u8 side, const u8* ord) {
        Bytes b = squadNote(side, 0, mtdSideTactics(side)->curFormation, ord, mtdSideTactics(side)->curCodes,
                            mtdSideTactics(side)->curCoords);
        b[0] = kNsyNoteAskSquad;
        return b;
    };
    u8 swapped[32], benchOn[32];
    std::memcpy(swapped, t->order, 32);
    std::swap(swapped[1], swapped[2]);
    std::memcpy(benchOn, t->order, 32);
    std::swap(benchOn[3], benchOn[12]);
    Bytes badId = squadAsk(1, swapped);
    badId[68 + 2 * 6] ^= 0x5A;
    u8 was[32];
    std::memcpy(was, t->order, 32);
    struct SquadCase {
        const char* what;
        Bytes ask;
        const char* line;
    } squads[] = {
        {"the other side", squadAsk(0, mtdSideTeam(0)->order), "squad of side 0 from peer 1 refused: the peer does not play that side"},
        {"a bench player in the eleven", squadAsk(1, benchOn), "refused: its eleven are not the match's"},
        {"an unknown player id", badId, "dropped: player id"},
    };
    for (const SquadCase& c : squads) {
        logClearCaptured();
        fromHost(c.ask);
        EXPECT_EQ(linesWith(c.line), 1u) << c.what;
        EXPECT_EQ(std::memcmp(t->order, was, 32), 0) << c.what;
        EXPECT_EQ(nsyHostEventsStep(), 0) << c.what;   // nothing to tell
    }
    logClearCaptured();
    fromHost(squadAsk(1, swapped));
    EXPECT_EQ(linesWith("net: squad of side 1 from peer 1 taken"), 1u);
    EXPECT_EQ(std::memcmp(t->order, swapped, 32), 0);
    EXPECT_EQ(e->changes[1], 2);
    // Echoed in the host's next squad note, to the follower too.
    EXPECT_EQ(nsyHostEventsStep(), 1);
    const std::vector<Bytes> told = notesSent();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0][4], kNsyNoteSquad);
    EXPECT_EQ(told[0][5], 1);
    EXPECT_EQ(std::memcmp(told[0].data() + 8, swapped, 32), 0);

    // The host's own notes and events from a guest are not read.
    logClearCaptured();
    fromHost({kNsyNoteAddedTime, 1, 3, 0});
    EXPECT_EQ(linesWith("net: note of kind 2 from peer 1 dropped"), 1u);
    Bytes ev(kGmoEventBlockSize, 0);
    ev[0] = kGmoEventBlockKind, ev[2] = 230, ev[3] = kGmoEventBlock, ev[4] = GMO_EV_GOAL;
    const u32 events = gmoEvEnd();
    nloRouteTraffic(1, ev.data(), int(ev.size()));
    EXPECT_EQ(gmoEvEnd(), events);
    EXPECT_EQ(linesWith("game: event block from peer 1 dropped"), 1u);
}

// A host whose kick never comes: the run-up waits ten seconds for it, then
// the kick is drawn here and the series goes on; the next kick waits again.
TEST_F(HostDecides, AFollowerDrawsAKickItsHostHasNotToldInTenSeconds) {
    ASSERT_TRUE(start(GAME_MODE_FULL_LOAD));
    u32 frames = toShootoutFollowing();
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    auto kicksLogged = [&] { return linesWith("game: shoot-out kick "); };
    // Up to the first run-up: it starts waiting on its first step.
    while (frames < 20000 && gmoFlowGet(2) != GMO_SERIES_KICK) mchFrame(), fadeRequestTask(), ++frames;
    ASSERT_EQ(gmoFlowGet(2), GMO_SERIES_KICK);
    for (u32 f = 0; f < rate * 10 - rate / 2; ++f) mchFrame(), fadeRequestTask();
    EXPECT_EQ(kicksLogged(), 0u);   // nine and a half seconds: still waiting
    for (u32 f = 0; f < rate * 3; ++f) mchFrame(), fadeRequestTask();
    EXPECT_EQ(linesWith("game: shoot-out kick 1: the host's did not come, drawn here"), 1u);
    EXPECT_EQ(linesWith("game: shoot-out kick 1: team "), 1u);   // the drawn kick is taken
    // The second run-up waits its own ten seconds, and takes the host's kick when it comes.
    while (frames < 40000 && gmoFlowGet(2) != GMO_SERIES_KICK) mchFrame(), fadeRequestTask(), ++frames;
    for (u32 f = 0; f < rate * 5; ++f) mchFrame(), fadeRequestTask();
    EXPECT_EQ(linesWith("game: shoot-out kick 2: "), 0u);
    const u8 key = u8(mchActor(22)->team * 32 + mchActor(22)->slot);
    fromHost({kNsyNoteKick, 1, key, 1, 1, 0, 0x2C, 0x01});
    for (u32 f = 0; f < rate * 3; ++f) mchFrame(), fadeRequestTask();
    EXPECT_EQ(linesWith("game: shoot-out kick 2: the host's did not come"), 0u);
    // The host's kicker and outcome.
    EXPECT_EQ(linesWith("game: shoot-out kick 2: team " + std::to_string(matchrig::kAway) + ", player " +
                        std::to_string(mchActor(22)->slot) + " is saved"),
              1u);
}

}  // namespace
