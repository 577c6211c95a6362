#include "cmt_rig.h"

#include "commentary/match_info.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "players/officials.h"
#include "runtime/settings.h"
#include "runtime/game_work.h"
#include "commentary/queries.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "screens/setup/setup_flow.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"

namespace {

// A name-call block byte by byte: count 3, table at 8 whose entry 0 names the
// pair of entries 1 (index array) and 2 (records); record 0 empty.
std::vector<u8> nameCallBlock(const std::vector<std::pair<u32, std::array<u32, 4>>>& recs, u32 extraRecords = 0) {
    const u32 indexAt = 20, recordsAt = indexAt + kNameCallIndexCount * 4;
    std::vector<u8> b(recordsAt + 16 * (recs.size() + 1 + extraRecords), 0);
    auto w32 = [&](u32 at, u32 v) { std::memcpy(&b[at], &v, 4); };
    auto w16 = [&](u32 at, u16 v) { std::memcpy(&b[at], &v, 2); };
    w32(0, 3);
    w32(4, 8);
    w32(8, 12);
    w32(12, indexAt);
    w32(16, recordsAt);
    for (u32 r = 0; r < recs.size(); ++r) {
        w16(indexAt + 4 * recs[r].first, u16(1000 + r));   // the first column: sound language 5's
        w16(indexAt + 4 * recs[r].first + 2, u16(r + 1));
        for (u32 k = 0; k < 4; ++k) w32(recordsAt + 16 * (r + 1) + 4 * k, recs[r].second[k]);
    }
    return b;
}

class Context : public ::testing::Test {
protected:
    crig::Rig rig;
};

TEST_F(Context, NameCallBlocksAreCheckedBeforeUse) {
    const auto good = nameCallBlock({{7, {111, 112, 0, 114}}, {6417, {120, 0, 0, 0}}});
    ASSERT_TRUE(cmtNameCallBlockValid(good.data(), u32(good.size())));
    s32 r[4];
    EXPECT_EQ(cmtNameCallRecord(good.data(), u32(good.size()), 0, 7, r), 1);
    EXPECT_EQ(r[0], 111);
    EXPECT_EQ(r[2], -1);   // a word 0 is no sample
    EXPECT_EQ(r[3], 114);
    EXPECT_EQ(cmtNameCallRecord(good.data(), u32(good.size()), 0, 6417, r), 1);
    EXPECT_EQ(cmtNameCallRecord(good.data(), u32(good.size()), 0, 6418, r), 0);
    EXPECT_EQ(cmtNameCallRecord(good.data(), u32(good.size()), 0, 8, r), 0);   // record 0: nothing
    // Language 5 reads the first column, whose record numbers lie past the records here.
    EXPECT_EQ(cmtNameCallRecord(good.data(), u32(good.size()), 5, 7, r), 0);
    struct Bad {
        const char* what;
        u32 at, value;
        u32 size;
    } bad[] = {
        {"too few entries", 0, 2, 0},
        {"table past the end", 4, 0x7fffffff, 0},
        {"entry 0 not the pair", 8, 16, 0},
        {"index array past the end", 12, u32(good.size()) - 100, 0},
        {"records past the end", 16, u32(good.size()), 0},
        {"cut short", 0, 3, 100},
    };
    for (const Bad& b : bad) {
        std::vector<u8> f = good;
        std::memcpy(&f[b.at], &b.value, 4);
        if (b.size) f.resize(b.size);
        EXPECT_FALSE(cmtNameCallBlockValid(f.data(), u32(f.size()))) << b.what;
        EXPECT_EQ(cmtNameCallFill(f.data(), u32(f.size())), -1) << b.what;
    }
}

TEST_F(Context, NamesAndShirtNumbersOfTheBallHolder) {
    // The ball holder is actor 9: side 0, slot 8, shirt 9, name samples from the table.
    MatchActor* a = mchActor(9);
    a->team = 0;
    a->slot = 8;
    gwbGet()->run.touchHistory[0] = 9;
    MatchPlayer* p = mchPlayer(0, 8);
    p->shirtNo = 9;
    p->nameCallSlots[0] = 150000;
    p->nameCallSlots[1] = -1;
    s32 out = 0;
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 1, 1, nullptr), 1);
    EXPECT_EQ(out, 150000);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 2, 1, nullptr), 0);
    EXPECT_EQ(out, -1);
    crig::Rig::soundSettings()[6] = 2;   // shirt numbers
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 1, 1, nullptr), 1);
    EXPECT_EQ(out, 135159 + 9);
    EXPECT_EQ(cmtResolveVariable(&out, 2, 2, 1, 1, nullptr), 0);   // side argument 2 takes no number
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 3, 1, nullptr), 0);   // who 3 has no number
    crig::Rig::soundSettings()[6] = 1;   // no player calls
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 1, 1, nullptr), 0);
    // Selectors that name no valid player find nothing.
    crig::Rig::soundSettings()[6] = 0;
    CommentaryContext* c = cmtGetContext();
    c->sayTeam = 2;
    c->saySlot = 0;
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 1, 16, nullptr), 0);
    c->sayTeam = 0;
    c->saySlot = 32;
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 1, 16, nullptr), 0);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 1, 24, nullptr), 0);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 2, 5, 1, nullptr), 0);   // who 5
}

TEST_F(Context, ScoreCountAndFamilySamples) {
    CommentaryContext* c = cmtGetContext();
    c->scoreBase[1] = 140767;
    c->countBase[2] = 140737;
    c->countB = 4;
    // Which 1, order 3, side 0 on 1 and side 1 on 3 goals, as the engine reports them.
    s32 out = 0;
    cmtScoreSample(&out, 6, 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(cmtCountSample(&out, 2, 3), 1);
    EXPECT_EQ(out, 140737 + 6);
    EXPECT_EQ(cmtCountSample(&out, 2, 0), 1);
    EXPECT_EQ(out, 140737);
    c->familyC[1] = 140709;
    c->familyCRange[1] = 7;
    for (int i = 0; i < 300; ++i) {
        cmtResolveVariable(&out, 0, 7, 1, 0, nullptr);
        ASSERT_NE(out, 140714);
        ASSERT_GE(out, 140709);
        ASSERT_LE(out, 140715);
    }
    // Slots outside the families and team-name words past 9 give no sample.
    EXPECT_EQ(cmtResolveVariable(&out, 0, 7, 3, 0, nullptr), 0);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 6, 8, 0, nullptr), 0);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 5, 9, 0, nullptr), 0);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 1, 10, 0, nullptr), 0);
}

TEST_F(Context, FeaturedPhrasesAreNotSaidTwiceInARow) {
    CommentaryContext* c = cmtGetContext();
    c->featuredSide = 1;
    c->featuredSlot = 4;
    c->lastFeature = 255;
    for (auto& p : c->featuredPlayerSample)
        for (s32& w : p) w = -1;
    c->featuredPlayerSample[4][4] = 151005;    // index 5
    c->featuredPlayerSample[4][26] = 151027;   // index 27
    s32 out = 0;
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 5, 5), 1);
    EXPECT_EQ(out, 151005);
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 5, 5), 0);
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 27, 5), 1);
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 27, 5), 1);
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 29, 5), 0);
    c->featuredSide = 0;   // the player is not on the featured side
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 27, 5), 1);   // selector 5 takes the featured side itself
    c->featuredSide = 255;
    EXPECT_EQ(cmtFeaturedSample(&out, 0, 27, 5), 0);
}

// Language 5 names the match's referee: his record's name sound past the
// name samples' base; other languages have no referee sample.
TEST_F(Context, TheRefereesNameSampleInLanguageFive) {
    mstSetup()->officials[0] = 10;
    const OfficialRecord* r = aprGetOfficialRecord(10);
    ASSERT_NE(r, nullptr);
    struct { u32 language; s32 want; } cases[] = {{5, s32(r->nameSound) + 150516}, {4, -1}};
    for (auto c : cases) {
        cfgSet(0, c.language);
        cmtBuildContext(nullptr);
        EXPECT_EQ(cmtGetContext()->refereeName, c.want) << c.language;
    }
    mstSetup()->officials[0] = 200;   // no such official: no sample
    cfgSet(0, 5);
    cmtBuildContext(nullptr);
    EXPECT_EQ(cmtGetContext()->refereeName, -1);
    cfgSet(0, 0);
}

TEST_F(Context, NumberBasesAndTheDefaultNameCall) {
    EXPECT_EQ(cmtNumberBaseOf(3, 0), 135002);
    EXPECT_EQ(cmtNumberBaseOf(9, 1), 141022);
    EXPECT_EQ(cmtNumberBaseOf(9, 4), 0);
    EXPECT_EQ(cmtNumberBaseOf(10, 0), -1);
    EXPECT_EQ(cmtNumberBaseOf(11, 0), -1);   // no row past the table
    EXPECT_EQ(cmtNameCallFileIdOf(3), 74396u);
    EXPECT_EQ(cmtNameCallFileIdOf(8), 74392u);
    EXPECT_EQ(cmtNameCallFileIdOf(6), 0u);
    EXPECT_EQ(cmtNameCallFileIdOf(40), 0u);
}

TEST_F(Context, MatchInformationQueries) {
    CommentaryMatchInfo info{};
    struct { u32 round, last; s32 cls; } classes[] = {
        {0, 255, 7}, {0, 9, 2}, {9, 9, 6}, {1, 9, 3}, {4, 9, 4}, {8, 9, 5}, {1, 1, 6},
        {1, 2, 4},   // three rounds: thirds of one round
        {1, 3, 4}, {2, 4, 5},
        {0, 1, 2},   // two rounds: the first and the last, no thirds to divide by
    };
    for (auto c : classes) EXPECT_EQ(cmiLeagueClass(c.round, c.last), c.cls) << c.round << "/" << c.last;
    info.derbyLevel = 1;
    info.teamId[0] = 119;
    info.teamId[1] = 115;
    EXPECT_EQ(cmiIsDerbyPair(&info, 1), 1);
    info.teamId[1] = 116;
    EXPECT_EQ(cmiIsDerbyPair(&info, 1), 0);
    EXPECT_EQ(cmiIsDerbyPair(&info, 0), 1);
    s32 v = 9;
    EXPECT_EQ(cmiObjective(&v, &info, 2), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(cmiResultBits(&v, &info, 255), 0);
    EXPECT_EQ(v, 0);
    // A player without a memo entry.
    mchActor(3)->team = 1;
    mchActor(3)->slot = 4;
    mchPlayer(1, 4)->playerId = 321;
    EXPECT_EQ(cmiPlayerLastGoals(&info, 3), 255);
    EXPECT_EQ(cmiPlayerScoringRun(&info, 3), 0);
    EXPECT_EQ(cmiPlayerLineupCodeAt(&info, 1, 4), 238);
    EXPECT_EQ(cmiPlayerLastStatB(&info, 3), 255);
    EXPECT_EQ(cmiPlayerLastStatC(&info, 3), 255);
    EXPECT_EQ(cmiPlayerGoalDrought(&info, 3), 255);
    EXPECT_EQ(cmiPlayerFlagsAt(&info, 1, 4, ~0u), 0u);
    info.players[1][5].playerId = 321;
    info.players[1][5].lastGoals = 2;
    info.players[1][5].lastStatB = 4;
    info.players[1][5].lastStatC = 1;
    info.players[1][5].goalDrought = 7;
    info.players[1][5].flags = 0x800001;
    EXPECT_EQ(cmiPlayerLastGoals(&info, 3), 2);
    EXPECT_EQ(cmiPlayerLastStatB(&info, 3), 4);
    EXPECT_EQ(cmiPlayerLastStatC(&info, 3), 1);
    EXPECT_EQ(cmiPlayerGoalDrought(&info, 3), 7);
    EXPECT_EQ(cmiPlayerFlagsAt(&info, 1, 4, 0x800000), 0x800000u);
    // a side's plans and standing; none for a side above 1
    info.side[1].strategyByte = 3;
    info.side[1].outlookCode = 12;
    info.side[1].groupOutlook = 5;
    info.side[1].decisiveCode = 9;
    info.side[1].position = 2;
    info.side[1].rivalLevel = 4;
    u8 strategy = 0;
    s32 outlook = 0;
    EXPECT_EQ(cmiStrategyAndOutlook(&strategy, &outlook, &info, 1), 1);
    EXPECT_EQ(strategy, 3);
    EXPECT_EQ(outlook, 12);
    EXPECT_EQ(cmiGroupOutlook(&v, &info, 1), 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(cmiDecisiveCode(&v, &info, 1), 1);
    EXPECT_EQ(v, 9);
    const u8* pos = nullptr;
    EXPECT_EQ(cmiPositionBlock(&pos, &info, 1), 1);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[3], 4);
    EXPECT_EQ(cmiDecisiveCode(&v, &info, 2), 0);
    info.temperatureClass = 3;
    info.humidityClass = 1;
    info.comfortClass = 2;
    EXPECT_EQ(cmiTemperatureClass(&v, &info), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(cmiHumidityClass(&v, &info), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(cmiComfortClass(&v, &info), 1);
    EXPECT_EQ(v, 2);
    info.kind = 13;
    info.koRound = 5;
    EXPECT_EQ(cmiIsFinal(&info), 1);
    info.kind = 12;
    EXPECT_EQ(cmiContinuesEarlierStage(&info), 0);
}

}  // namespace

namespace {

class ContextSelectors : public ::testing::Test {
protected:
    crig::Rig rig;
    void TearDown() override {
        std::memset(&gwbGet()->run, 0, sizeof(MatchRunState));
        std::memset(gmoMatchState(), 0, sizeof(GmoMatchStateRecord));
        mrlReset();
        gwbSetGameMode(0);
    }
};

TEST_F(ContextSelectors, SubjectsFromTheEngineRecordsAndTheRunState) {
    for (u32 a = 1; a < 23; ++a) {
        mchActor(a)->team = a < 12 ? 0 : 1;
        mchActor(a)->slot = u8(a < 12 ? a - 1 : a - 12);
    }
    u8* h = gmoPresentationState()->history[0];
    std::memset(h, 0, kGmoHistoryEntries * 64);
    h[4 + 32] = 14;                          // the newest entry's target
    gmoMatchState()->focusActor[1] = 20;
    gwbGet()->run.workActor = 3;
    struct { u32 what; u8 team, slot; } cases[] = {{19, 1, 2}, {12, 1, 8}, {13, 0, 2}};
    for (auto c : cases) {
        u8 t = 9, s = 9;
        EXPECT_EQ(cmtFindSubject(&t, &s, c.what, nullptr), 1) << c.what;
        EXPECT_EQ(t, c.team) << c.what;
        EXPECT_EQ(s, c.slot) << c.what;
    }
    // Side and slot of the event: the engine names no side (side 1) and no
    // tactic byte, so the side's first entry is read: slot 0.
    u8 t = 9, s = 9;
    EXPECT_EQ(cmtFindSubject(&t, &s, 17, nullptr), 1);
    EXPECT_EQ(t, 1);
    // The empty side service gives nobody.
    EXPECT_EQ(cmtFindSubject(&t, &s, 24, nullptr), 0);
    EXPECT_EQ(t, 255);
}

TEST_F(ContextSelectors, SidesFromTheStateRecordAndTheSummary) {
    gmoMatchState()->sideByte = 3;   // bit 0: side 1
    struct { u32 sel; u8 side; } cases[] = {
        {26, 1}, {27, 0},
        {11, 1}, {12, 0},   // no summary: both teams 0, so team 1 is not smaller
        {21, 0}, {28, 0},
    };
    for (auto c : cases) {
        u8 s = 9;
        cmtPickSide(&s, c.sel);
        EXPECT_EQ(s, c.side) << c.sel;
    }
    CommentaryContext* ctx = cmtGetContext();
    ctx->teamName[0][8] = 146000;
    ctx->teamName[1][8] = 146001;
    s32 out = 0;
    cmtPickTeamNameSide(ctx, &out, 14);
    EXPECT_EQ(out, 146001);
    cmtPickTeamNameSide(ctx, &out, 16);   // the side service names no side
    EXPECT_EQ(out, -1);
    // Variable kind 15: no subject, so the team of the kept subject side.
    ctx->teamName[1][0] = 146101;
    ctx->subjectSide = 1;
    EXPECT_EQ(cmtResolveVariable(&out, 0, 15, 1, 1, nullptr), 1);
    EXPECT_EQ(out, 146101);
    EXPECT_EQ(cmtResolveVariable(&out, 0, 15, 2, 1, nullptr), 0);
}

TEST_F(ContextSelectors, CountsFromTheRulesAndTheWeather) {
    CommentaryContext* c = cmtGetContext();
    c->countBase[1] = 140722;
    c->countBase[4] = 141121;
    c->countBase[5] = 141180;
    mrlStartSlotRules();
    mrlSetSideByte(0, 3);
    gwbGet()->run.controlMode = 1;   // the user plays side 0
    s32 out = 0;
    EXPECT_EQ(cmtCountSample(&out, 1, 5), 1);
    EXPECT_EQ(out, 140722 + 3);
    mrlRecord()[320] = 20;   // past the family of 16
    EXPECT_EQ(cmtCountSample(&out, 1, 6), 0);
    cndSetTemperature(21.7f);
    EXPECT_EQ(cmtCountSample(&out, 4, 0), 1);
    EXPECT_EQ(out, 141121 + 21 + 11);
    EXPECT_EQ(cmtCountSample(&out, 5, 0), 1);
    EXPECT_EQ(out, 141180 + cndHumidity() - 6);
    c->countBase[4] = -1;   // a phrase set without the family
    EXPECT_EQ(cmtCountSample(&out, 4, 0), 0);
}

TEST_F(ContextSelectors, CompetitionSamplesNeedTheirTables) {
    CommentaryContext* c = cmtGetContext();
    c->refereeName = 150600;
    PhraseItem item{};
    auto op14 = [&](u32 a) {
        item.main = 14u << 24 | a;
        s32 out = 0;
        cmtResolveMain(&out, -1, -1, &item, nullptr);
        return out;
    };
    EXPECT_EQ(op14(19), 150600);
    // The voice data carries no career lists or bases: nothing to say.
    for (u32 a : {0u, 2u, 5u, 12u, 15u, 16u, 17u, 20u}) EXPECT_EQ(op14(a), -1) << a;
}

}  // namespace

namespace {

class Builder : public ::testing::Test {
protected:
    crig::Rig rig;
    void TearDown() override {
        mrlReset();
        mstSetup()->legFlag = mstSetup()->legValue = mstSetup()->legKind = 0;
        gwbSetGameMode(0);
    }
};

TEST_F(Builder, KnockoutAndVenueCodes) {
    struct { u32 entrants, r; s32 cls, ko, name; } ko[] = {
        {2, 0, 1, 5, 6},    // a final of two
        {16, 2, 4, 3, 4},
        {16, 1, 4, 1, 3},
        {32, 3, 5, 3, 4},
        {8, 1, 3, 1, 4},
        {4, 2, 2, 5, 6},
        {4, 0, 2, 0, 0},
    };
    for (auto c : ko) {
        const s32 cls = cmiBracketClassOf(c.entrants);
        EXPECT_EQ(cls, c.cls) << c.entrants;
        const s32 k = cmiKoRoundOf(cls, c.r, 0, true);
        EXPECT_EQ(k, c.ko) << c.entrants << "/" << c.r;
        EXPECT_EQ(cmiRoundNameOf(k, cls), c.name) << c.entrants << "/" << c.r;
    }
    // Four entrants, round 1: a semi-final outside the career in competitions 8, 64 and 66.
    EXPECT_EQ(cmiKoRoundOf(2, 1, 64, false), 4);
    EXPECT_EQ(cmiKoRoundOf(2, 1, 64, true), 1);
    EXPECT_EQ(cmiRoundNameOf(8, 5), 7);
    struct { u8 code, flag; s32 venue; } venues[] = {{1, 0, 1}, {2, 1, 2}, {3, 0, 0}, {0, 1, 3}, {0, 0, 4}};
    for (auto v : venues) EXPECT_EQ(cmiVenueOf(v.code, v.flag), v.venue) << int(v.code);
}

TEST_F(Builder, AFriendlyBuildsItsCodesFromTheSetUp) {
    static CommentaryMatchInfo info{};
    info.friendlyCount = 5;
    MatchSetup* s = mstSetup();
    s->legFlag = 1;   // venue code 0 with its flag: venue 3
    s->legValue = 1;
    s->weather = 1;
    cndSetTemperature(30.0f);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(cmiBuild(&info), 1);
    EXPECT_EQ(info.kind, kMatchFriendly);
    EXPECT_EQ(info.friendlyCount, 8);   // once per build
    EXPECT_EQ(info.venue, 3);
    EXPECT_EQ(info.setupFlag, 1);
    EXPECT_EQ(info.competition, 67);
    EXPECT_EQ(info.round, 255);
    EXPECT_EQ(info.leagueClass, 1);
    EXPECT_EQ(info.koRound, 0);
    EXPECT_EQ(info.weather, 2);
    EXPECT_EQ(info.prevWeather, 2);
    EXPECT_EQ(info.temperatureClass, 3);
    EXPECT_EQ(info.stageTarget, 30000);
    EXPECT_EQ(info.objective[0], 15);   // game mode 0
    // A level first leg: both sides at state 3.
    mrlStartTwoLegTie(1, 0, 1, 2, 2, 0);
    cmiBuild(&info);
    EXPECT_EQ(info.firstLegState[0], 3);
    mrlStartTwoLegTie(1, 0, 1, 3, 1, 0);
    cmiBuild(&info);
    EXPECT_EQ(info.firstLegState[0], 1);
    EXPECT_EQ(info.firstLegState[1], 2);
}

}  // namespace

namespace {

TEST_F(Builder, ObjectivesFromTheRuleSlots) {
    static CommentaryMatchInfo info{};
    gwbSetGameMode(GAME_MODE_CUP);
    mrlStartSlotRules();
    cmiBuild(&info);
    EXPECT_EQ(info.objective[0], 15);   // no rule slot in play
    mrlInitSlot(0, 4, 1);
    cmiBuild(&info);
    EXPECT_EQ(info.objective[0], 12);   // slot 4 in state 1 decides last
    mrlInitSlot(0, 4, 2);
    mrlSetSlotFlagB(0, 4, 1);
    cmiBuild(&info);
    EXPECT_EQ(info.objective[0], 7);    // only its flag B
    mrlInitSlot(0, 1, 2);
    mrlSetSlotFlagA(0, 1, 1);
    cmiBuild(&info);
    EXPECT_EQ(info.objective[0], 8);    // rule kind 1 with flag A
    EXPECT_EQ(info.objective[1], 15);
    mrlInitSlot(0, 0, 3);
    cmiBuild(&info);
    EXPECT_EQ(info.objective[0], 10);   // slot 0 at 3 overrides
}

}  // namespace
