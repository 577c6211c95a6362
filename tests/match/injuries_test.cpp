// Injuries: the level rule, the injury check on a scripted stream, the
// seven-player floor, and injuries in whole matches of the engine stand-in.
#include "match_rig.h"

#include "console/log.h"
#include "football/match_team_data.h"
#include "match/injuries.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

InjuryRecord rec(u8 kind, u8 row, u8 length, u8 healing = 0) { return InjuryRecord{kind, row, length, healing, {}}; }

TEST(InjuryLevels, ValuesInSinglePrecision) {
    struct Case {
        InjuryRecord r;
        u32 value;
        int full, current;
    };
    const Case cases[] = {
        {rec(10, 5, 3), 54, 2, 2},      // 1.8f x 30 is 54 in single precision
        {rec(10, 5, 3, 1), 54, 2, 0},   // healing 1 takes column 2
        {rec(4, 2, 4), 18, 1, 1},       // 1.2 x 15, a light injury
        {rec(0, 4, 3), 9, 1, 1},        // 0.9f x 10 is 9
        {rec(3, 0, 5, 9), 9, 1, 0},     // healing past the length counts as column 0
        {rec(31, 5, 5), 0, 0, 0},       // kind, row and length outside the tables read as none
        {rec(2, 6, 5), 0, 0, 0},
        {rec(2, 5, 6), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r.kind) << "/" << int(c.r.row) << "/" << int(c.r.length));
        EXPECT_EQ(mchInjuryValue(&c.r), c.value);
        EXPECT_EQ(mchGetInjuryLevel(&c.r), c.full);
        EXPECT_EQ(mchInjuryLevelOf(&c.r, 1), c.current);
    }
    const InjuryRecord r = rec(10, 5, 3, 1);
    EXPECT_EQ(mchInjuryValueFifth(&r), 10u);
    EXPECT_EQ(mchInjuryLengthFor(&r, 0, 1), 2);
    EXPECT_EQ(mchInjuryLengthFor(&r, 54, 0), 3);
    EXPECT_EQ(mchInjuryLengthFor(&r, 500, 0), 5);
}

TEST(InjuryLevels, CodesByType) {
    const InjuryRecord serious = rec(10, 5, 3), healed = rec(10, 5, 3, 1), light = rec(4, 2, 4);
    EXPECT_EQ(mchInjuryCode(&serious, 1), 3);
    EXPECT_EQ(mchInjuryCode(&light, 2), 5);
    EXPECT_EQ(mchInjuryCode(&healed, 3), 8);    // full 2, current 0
    EXPECT_EQ(mchInjuryCode(&light, 3), 0);     // entry 4
    EXPECT_EQ(mchInjuryCode(&serious, 3), 0);   // entry 8 lies past the table
    EXPECT_EQ(mchInjuryCode(&serious, 4), 0);
}

class Injuries : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(1));
        mchSetupActors();
        mchResetInjuryPending();
        mchSetInjurySwitch(1);
        for (u32 side = 0; side < 2; ++side)
            for (u32 s = 0; s < 32; ++s) {
                MatchPlayer* p = mchPlayer(side, s);
                mchClearInjuryState(p);
                p->strain = 0;
                p->abilities.bytes[28] &= 0x3f;   // tolerance bits 0: bonus 2
            }
    }
    void TearDown() override {
        logCapture(false);
        matchrig::halt();
    }
    static MatchPlayer* playerOf(u32 actor) { return mchPlayer(mchActor(actor)->team, mchActor(actor)->slot); }
    static u32 scriptLeft() {
        const GmoEngine* e = gmoEngine("test");
        return e->scriptCount - e->scriptPos;
    }
};

// The draws in their order: the two kinds, the noise of C, the discarded
// draw, the threshold, e, the row, and the healing chance.
TEST_F(Injuries, ContactCheckOnAScriptedStream) {
    const u32 a = 3, b = 14;
    mchActor(b)->actionState = 20;
    // C = 100 x (0 + 0 + 120 + 0 + 30 / 3) / 590.6666 = 22.0; e = 150 / 100 gives length 3; row 5 at 24 of 25
    const u32 script[] = {3, 10, 0, 1234, 7, 150, 24, 5};
    gmoRandomScript(script, 8);
    EXPECT_EQ(mchContactInjuryCheck(a, b, 50, 30), 1);
    EXPECT_EQ(scriptLeft(), 0u);
    const MatchPlayer* p = playerOf(b);
    EXPECT_EQ(p->injury.kind, 10);   // B's kind from the contact record
    EXPECT_EQ(p->injury.row, 5);
    EXPECT_EQ(p->injury.length, 3);
    EXPECT_EQ(p->injury.healing, 0);
    EXPECT_EQ(p->injuryEvent.allowedLevel, 0);
    EXPECT_EQ(p->injuryEvent.eventDone, 1);
    EXPECT_EQ(p->contactLoad, 30);
    EXPECT_EQ(playerOf(a)->contactLoad, 10);   // the first load a fifth
    const InjuryWork* w = mchInjuryWork();
    EXPECT_EQ(w->contact.kindA, 3u);
    EXPECT_EQ(w->down.active, 1);
    EXPECT_EQ(w->injured.active, 1);
    EXPECT_EQ(w->down.actor, b);
    EXPECT_EQ(w->injured.slot, mchActor(b)->slot);
    // his abilities now carry the serious injury
    EXPECT_NE(std::memcmp(p->abilities.bytes, p->baseAbilities.bytes, 36), 0);
}

TEST_F(Injuries, NoCheckWhenTheRulesSayNo) {
    const u32 a = 3, b = 14;
    mchActor(b)->actionState = 20;
    const u32 none[] = {0, 0, 0, 0, 7, 150, 24, 5};
    EXPECT_EQ(mchContactInjuryCheck(a, b, 50, 15), 0);   // a second load below 16: no check
    EXPECT_EQ(mchContactInjuryCheck(a, b, 0, 30), 0);
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"switch off", [] { mchSetInjurySwitch(0); }},
        {"one-team mode", [] { gwbSetGameMode(GAME_MODE_TRAINING); }},
        {"standing", [] { mchActor(14)->actionState = 0; }},
        {"already serious", [] { playerOf(14)->injury = rec(10, 5, 3); }},
        {"seven left, no changes", [] {
             for (u32 id = 12; id <= 15; ++id) playerOf(id == 14 ? 16 : id)->inPlay = 0;
             gmoEngine("test")->changes[1] = kGmoSubstitutions;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        mchActor(b)->actionState = 20;
        c.set();
        gmoRandomScript(none, 8);
        mchContactInjuryCheck(a, b, 50, 30);
        EXPECT_EQ(mchInjuryWork()->down.active, 0);
        EXPECT_EQ(playerOf(b)->injury.length, c.what[0] == 'a' ? 3 : 0);
    }
}

TEST_F(Injuries, GoingDownWithoutAnInjury) {
    mchActor(14)->actionState = 70;
    // e below 0.5: no injury; 1 in 30 goes down all the same
    const u32 script[] = {0, 1234, 2, 0};
    gmoRandomScript(script, 4);
    EXPECT_EQ(mchInjuryCheck(14), 1);
    EXPECT_EQ(mchInjuryWork()->down.active, 1);
    EXPECT_EQ(mchInjuryWork()->injured.active, 0);
    EXPECT_EQ(playerOf(14)->injury.length, 0);
    EXPECT_EQ(mchInjuryCheck(14), 0);   // one down at a time
}

TEST_F(Injuries, TheFloorKeepsTwoOfThreeOn) {
    // team 0: 8 in play, three of them seriously hurt and healed for now, no changes used
    const u32 first = mchActor(1)->team == 0 ? 1 : 12;
    for (u32 k = 8; k < 11; ++k) playerOf(first + k)->inPlay = 0;
    for (u32 k = 1; k <= 3; ++k) playerOf(first + k)->injury = rec(10, 5, 3, 1);
    const u32 script[] = {0, 0};
    gmoRandomScript(script, 2);
    mchInjuryKeepSeven(0, 0);
    int kept = 0;
    for (u32 k = 1; k <= 3; ++k) kept += playerOf(first + k)->injuryEvent.keepOn;
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(scriptLeft(), 0u);
    mchInjuryKeepSeven(1, 0);   // a non-zero first argument does nothing
}

TEST_F(Injuries, TreatmentHealsBackToTheAllowedLevelAndEndingItMayRemove) {
    MatchPlayer* p = playerOf(5);
    p->injury = rec(10, 5, 3);
    p->injuryEvent.treatWait = p->injuryEvent.treatWait2 = 1;
    mchInjuryTreat(5);
    EXPECT_EQ(p->injuryEvent.treatWait2, 0);
    EXPECT_EQ(p->injury.healing, 1);
    EXPECT_EQ(mchInjuryLevelOf(&p->injury, 1), 0);
    EXPECT_EQ(mchInjuryTreatState(p, 0), 1);
    const MatchActor* a = mchActor(5);
    mchInjuryEndTreatment(a->team, a->slot, 1);
    EXPECT_EQ(p->injuryEvent.treatWait, 0);
    EXPECT_EQ(p->injury.healing, 0);
    EXPECT_EQ(p->inPlay, 0);   // serious again: off
}

// Whole matches: at least one seed sees a player hurt at a challenge, treated
// and replaced; the log's kind, row and length give its level; each seed
// plays the same twice.
using matchrig::playedLines;

TEST_F(Injuries, SeededMatchesHurtTreatAndReplace) {
    bool replaced = false;
    for (u32 seed = 1; seed <= 40 && !replaced; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> lines = playedLines(seed);
        for (size_t i = 0; i < lines.size(); ++i) {
            char name[32];
            unsigned team, kind, row, length;
            int level;
            if (std::sscanf(lines[i].c_str(), "game: %31s of team %u hurt (kind %u, row %u, length %u, level %d)", name,
                            &team, &kind, &row, &length, &level) != 6)
                continue;
            const InjuryRecord r = rec(u8(kind), u8(row), u8(length));
            EXPECT_EQ(mchGetInjuryLevel(&r), level) << lines[i];
            const std::string change = "game: change for team " + std::to_string(team) + ": ";
            for (size_t k = i + 1; k < lines.size() && !replaced; ++k) {
                if (lines[k].rfind(change, 0) != 0 || lines[k].find(std::string(name) + " (injured)") == std::string::npos)
                    continue;
                replaced = true;
                // the substitute holds his order position, the injured player is out
                int pos = -1;
                ASSERT_NE(lines[k].find(" at position "), std::string::npos);
                pos = std::stoi(lines[k].substr(lines[k].find(" at position ") + 13));
                const u32 side = team == matchrig::kHome ? 0 : 1;
                const SideTeamRecord* t = mtdSideTeam(int(side));
                const MatchPlayer* sub = mchPlayer(side, t->order[pos]);
                EXPECT_NE(lines[k].find(std::string(sub->name) + " on for "), std::string::npos);
                bool off = false;
                for (u32 s = 0; s < 32; ++s)
                    off = off || (std::string(mchPlayer(side, s)->name) == name && mchPlayer(side, s)->inPlay == 0);
                EXPECT_TRUE(off);
            }
        }
        if (replaced) {
            EXPECT_EQ(playedLines(seed), lines);
        }
    }
    EXPECT_TRUE(replaced);
}

}  // namespace
