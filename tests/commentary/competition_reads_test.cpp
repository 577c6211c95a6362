// What the commentary reads of the running competition: the verdict line's
// ban (a caution count equal to the competition's code, in the competitive
// kinds only), a player the competition already knows (its value above 0) on
// one to three cautions, and the class of the sides' slot pair.
#include "../competition/mode_rig.h"
#include "overlays/overlay_rig.h"
#include "said_trace.h"

#include "commentary/foul_watch.h"
#include "commentary/lines_followups.h"
#include "commentary/watchers_entries.h"
#include "commentary/match_info.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "competition/career_calendar.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_codes.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"

extern const StandIn kLpoStandIn;

namespace {

constexpr u32 kOffender = 14, kId = 6005;

class CompReads : public ovlrig::Rig {
protected:
    CommentaryTask pool[kCmtPoolSize];
    MatchPlayer* p = nullptr;
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kLpoStandIn);
        ASSERT_EQ(loadNow(kLpoOverlay), 1);
        moderig::layBlocks(true);
        cmtTaskInit(pool, kCmtPoolSize);
        std::memset(cmiGet(), 0, sizeof *cmiGet());
        cmtFoulRecordReset(1);
        MatchActor* a = mchActor(kOffender);
        a->team = a->side = 1;
        a->slot = 2;
        p = mchPlayer(1, 2);
        p->playerId = kId;
        cmiGet()->players[1][0].playerId = kId;   // the offender's memo entry
        FoulRecord* f = cmtFoulRecord();
        f->offender = kOffender;
        f->victim = 5;
        f->team = 1;
        said::gSaid.clear();
        cmtSetSayTrace(said::trace);
    }
    void TearDown() override {
        cmtSetSayTrace(nullptr);
        cmtTaskShutdown();
        gwbSetGameMode(0);
        ovlrig::Rig::TearDown();
    }
    // The verdict line said for a player on `cautions` cautions; its bits.
    std::vector<s32> verdict(u32 cautions) {
        p->carriedCounts[0] = u8(cautions);
        said::gSaid.clear();
        CommentaryTask* t = cmtTaskCreate(0x80000056, cmtSayFoulVerdictAlt, 3, nullptr);
        EXPECT_NE(t, nullptr);
        if (!t) return {};
        cmtTaskRun();
        EXPECT_EQ(said::gSaid.size(), 1u);
        return said::gSaid.empty() ? std::vector<s32>{} : said::gSaid.back().bits;
    }
    static bool has(const std::vector<s32>& bits, s32 b) { return std::find(bits.begin(), bits.end(), b) != bits.end(); }
};

TEST_F(CompReads, TheCodeBansOnlyInTheCompetitiveKinds) {
    struct Case {
        u8 mode;
        s32 kind, leagueClass, competition;
        u32 cautions;
        bool ban;
    } cases[] = {
        {GAME_MODE_LEAGUE, 6, 0, 11, 5, true},     // a league's code is 5
        {GAME_MODE_LEAGUE, 6, 0, 11, 3, false},
        {GAME_MODE_LEAGUE, 1, 0, 11, 5, false},    // a friendly bans no one
        {GAME_MODE_LEAGUE, 6, 6, 11, 5, false},    // nor does league class 6
        {GAME_MODE_CUP, 13, 0, 2, 3, true},        // a cup's code is 3
        {GAME_MODE_CUP, 8, 0, 0, 3, true},         // so is a group's
        {GAME_MODE_CUP, 12, 0, 2, 5, false},
        {GAME_MODE_CAREER, 6, 0, 0, 5, true},      // block A's league
        {GAME_MODE_CAREER, 11, 0, 4, 3, true},
    };
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        cmiGet()->kind = c.kind;
        cmiGet()->leagueClass = c.leagueClass;
        cmiGet()->competition = c.competition;
        const std::vector<s32> bits = verdict(c.cautions);
        for (s32 b : {53, 54}) EXPECT_EQ(has(bits, b), c.ban) << int(c.mode) << " kind " << c.kind << " bit " << b;
    }
    // Without block B there is no code, so no caution count, not even 0, bans.
    moderig::setWord(moderig::areaBase(6) + kModeBlockBPointersOffset, 0);
    EXPECT_EQ(mdaCompetitionCodeB(11), 0);
    gwbSetGameMode(GAME_MODE_LEAGUE);
    cmiGet()->kind = 6;
    EXPECT_FALSE(has(verdict(0), 53));
    EXPECT_EQ(mdaCompetitionCodeB(-1) + mdaCompetitionCodeB(kCompetitionCount), 0);
}

TEST_F(CompReads, AKnownPlayerOnOneToThreeCautions) {
    gwbSetGameMode(GAME_MODE_CAREER_LEAGUE);
    cmiGet()->kind = 1;
    for (u16 cs : {0, 1}) {
        lpoSetPlayerValues(kId, cs, 0, 0);
        s32 out = -1;
        EXPECT_EQ(cmiPlayerCompStat(&out, cmiGet(), kOffender), 1);
        EXPECT_EQ(out, cs);
        for (u32 s = 0; s <= 4; ++s) {
            const std::vector<s32> bits = verdict(s);
            for (u32 i = 0; i < 3; ++i)
                EXPECT_EQ(has(bits, s32(50 + i)), cs > 0 && s == i + 1) << "cs " << cs << " S " << s << " bit " << 50 + i;
        }
    }
    // A player without a memo entry has no value.
    cmiGet()->players[1][0].playerId = 0;
    s32 out = -1;
    cmiPlayerCompStat(&out, cmiGet(), kOffender);
    EXPECT_EQ(out, 0);
}

TEST_F(CompReads, TheSlotPairClass) {
    gwbSetGameMode(GAME_MODE_CAREER);
    const u32 companion = ovlrig::kScratch;
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 8, companion);
    struct Case {
        u8 a, b;
        s32 cls;
    } cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 1}, {3, 4, 1}, {1, 3, 255}, {1, 0, 255}};
    for (const Case& c : cases) {
        mem::ptr<u8>(companion)[kCompanionSide0Slot] = c.a;
        mem::ptr<u8>(companion)[kCompanionSide0Slot + 1] = c.b;
        s32 out = -1;
        EXPECT_EQ(cmiSlotPairClass(&out), 1);
        EXPECT_EQ(out, c.cls) << int(c.a) << "," << int(c.b);
    }
    // Without the companion record neither side has a slot.
    moderig::setWord(moderig::areaBase(5) + kModeBlockAPointersOffset + 8, 0);
    s32 out = -1;
    cmiSlotPairClass(&out);
    EXPECT_EQ(out, 255);
}

}  // namespace
