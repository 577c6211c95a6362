/*
 * Turns the menu's choices into the values a match starts with: squads, tactics, kits, derby
 * level, ball and conditions. A mask of random flags says which conditions are drawn, and its ball
 * flag also keeps the user's ball setting from replacing a drawn ball. Preparation ends with the
 * mode's own rules, so these have the last word on ball, night and weather. The menu's start step
 * prepares first, then waits for the menu data to unload, and only then changes the flow mode.
 */
#include "screens/setup/match_prepare.h"

#include "players/menu_models.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/match_start.h"

#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/career_record.h"
#include "competition/mode_settings.h"
#include "console/log.h"
#include "football/ball_list.h"
#include "football/database.h"
#include "football/lineups.h"
#include "football/match_ball_setup.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/side_swap.h"
#include "football/strategy_keys.h"
#include "football/teams.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "menu/now_loading.h"
#include "runtime/overlay.h"
#include "sound/match_sound.h"
#include "net/online.h"
#include "overlays/select1/select1_tables.h"
#include "screens/setup/match_officials.h"
#include "players/special_match.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "screens/setup/ending_queries.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/match_ball.h"
#include "screens/setup/match_start.h"
#include "screens/setup/setup_flow.h"

namespace {
// The last entry, with stadium 255, is outside both the random draw and the home stadium search,
// which stay within 0-23.
MstStadiumPick gPicks[kMstStadiumPicks] = {
    {0, 23, {}, 20687, {}}, {0, 14, {}, 20675, {}}, {0, 5, {}, 20665, {}},  {0, 20, {}, 20684, {}},
    {0, 2, {}, 20662, {}},  {0, 13, {}, 20674, {}}, {0, 4, {}, 20664, {}},  {0, 1, {}, 20661, {}},
    {0, 21, {}, 20685, {}}, {0, 10, {}, 20671, {}}, {0, 11, {}, 20672, {}}, {0, 19, {}, 20682, {}},
    {0, 17, {}, 20680, {}}, {0, 18, {}, 20681, {}}, {0, 16, {}, 20679, {}}, {0, 3, {}, 20663, {}},
    {0, 12, {}, 20673, {}}, {0, 15, {}, 20678, {}}, {0, 7, {}, 20667, {}},  {0, 9, {}, 20669, {}},
    {0, 22, {}, 20686, {}}, {0, 6, {}, 20666, {}},  {0, 8, {}, 20668, {}},  {0, 0, {}, 20660, {}},
    {0, 255, {}, 20688, {}},
};
// One bit for each random choice: 0 stadium, 1 night, 2 winter, 3 weather, 4 officials, 5 and 6
// the two match conditions, 7 ball, 8 panel set.
u16 gMask = 0;
// 0 runs the preparation, 1 waits for the menu data to unload.
int gStartStep = 0;

// A refused draw is repeated; a table that refuses everything ends the draw
// after this many tries.
constexpr int kMaxDraws = 4096;

bool maskBit(int n) { return gMask >> n & 1; }
bool rollMode() {
    const u8 m = gwbGameMode();
    return m == GAME_MODE_EXHIBITION || m == GAME_MODE_TRAINING || m == GAME_MODE_FULL_LOAD;
}
// Without a user data block the option reads as 0, as does a setting below.
u8 option(int n) {
    const u8* o = dbUserDataMatchOptions();
    return o ? o[n] : 0;
}
u8 setting(int n) {
    const u8* s = reinterpret_cast<const u8*>(dbUserDataSettings());
    return s ? s[n] : 0;
}
u8 drawnBall() {
    mstRollRandomBall();
    return mstSetup()->ball;
}
bool teamIs(int side, TeamId base) { return dbBaseTeamId(mstSetup()->teamId[side]) == base; }
}  // namespace

MstStadiumPick* mstStadiumPickTable() { return gPicks; }
u16 mstRandomMask() { return gMask; }
void mstRandomFlagSet(int n, int on) {
    // Outside the three roll modes the mask is left as it was. Any value of on other than 1 clears
    // the bit.
    if (n < 0 || n > 8 || !rollMode()) return;
    if (on == 1) gMask = u16(gMask | 1u << n);
    else gMask = u16(gMask & ~(1u << n));
}

void mstRollRandomConditions() {
    if (!rollMode()) return;
    MatchSetup* s = mstSetup();
    if (maskBit(0)) {
        for (int i = 0; i < kMaxDraws; ++i) {
            const int r = mstDraw(24);
            const int at = r + 1 >= 24 ? 23 : r + 1;
            // Entry 16 is stadium 12, refused while special flag B is set. A refused entry is
            // drawn again, and if every try is refused the old stadium stays. A draw of 5 gives
            // entry 6, stadium 4.
            if ((mmsGetSpecialFlagB() && at == 16) || gPicks[at].excluded) continue;
            s->stadium = gPicks[at].stadium;
            break;
        }
    }
    if (maskBit(1)) s->night = u8(mstDraw(2));
    if (maskBit(2)) s->winter = u8(mstDraw(2));
    const int m = maskBit(2) ? 0 : 255;
    // A drawn weather is read back from the condition record; otherwise s->weather keeps its
    // value.
    if (maskBit(3)) {
        cndSetUpForStadium(s->weather, 0, 0, m);
        s->weather = cndRecordAll()->weather;
    } else cndSetUpForStadium(s->weather, 255, 0, m);
    if (maskBit(4)) mstChooseMatchOfficials();
    if (maskBit(5)) s->matchCondition[0] = u8(mstDraw(4));
    if (maskBit(6)) s->matchCondition[1] = u8(mstDraw(4));
    if (maskBit(7)) s->ball = drawnBall();
    if (maskBit(8)) {
        for (int i = 0; i < kMaxDraws; ++i) {
            const int k = mstDraw(15);
            // Kinds 11-14 need an unlock, 12 for example number 199, and a locked one is drawn
            // again. Kinds 0-10 are open.
            const int need = k == 12 ? 199 : k == 11 ? 198 : k == 13 ? 197 : k == 14 ? 196 : -1;
            if (need >= 0 && !unlIsUnlocked(u32(need))) continue;
            s->panelSetKind = s1oPanelKindTable()[k];
            break;
        }
    }
    if (s->stadium == 0) {
        s->matchCondition[0] = s->matchCondition[1] = 0;
    } else if (gwbGameMode() != GAME_MODE_TRAINING) {
        for (int i = 0; i < 2; ++i) {
            // Outside training this replaces the draws made above for bits 5 and 6, and an undrawn
            // condition comes from the user's options, with a stored 4 cut to 3. Training keeps
            // the earlier draws.
            u8 v = maskBit(5 + i) ? u8(mstDraw(4)) : option(11 + i);
            s->matchCondition[i] = v == 4 ? 3 : v;
        }
    }
}

// The ball rules form one chain in which the first match wins. The stadium 0 rule and the
// hand-over of the ball come after it because they depend on its result.
void mstApplyModeMatchParams() {
    MatchSetup* s = mstSetup();
    const u8 mode = gwbGameMode();
    s->userSetting0 = setting(0);
    s->entranceOn = option(15);
    const int special8 = rtbBallPick(8, 0), special256 = rtbBallPick(256, 0);
    const bool nightBall = (mode == GAME_MODE_LEAGUE && (mdbCurrentCompetition() == 63 || mdbCurrentCompetition() == 64)) ||
                           (mode == GAME_MODE_CAREER_LEAGUE && mdbIsCompetition36to38()) ||
                           (mode == GAME_MODE_CAREER && (mdaCurrentEvent() == 14 || mdaCurrentEvent() == 15));
    if (nightBall) {
        s->night = 1;
        s->weather = 0;
        s->ball = u8(rtbBallPick(16, 0));
    } else if (mmsGetSpecialFlagA() == 1) {
        s->night = 1;
        s->weather = 0;
        // Any other home team keeps the ball that is already in the record.
        if (teamIs(0, 339) || teamIs(0, 148)) s->ball = u8(rtbBallPick(16, 0));
    } else if (mmsGetSpecialFlagB()) {
        s->ball = u8(rtbBallPick(64, 0));
        if (mode == GAME_MODE_LEAGUE && mdbEventStageCheck()) s->stadium = 12;
    } else if (mode != GAME_MODE_TRAINING && flowGetMode(0) != FLOW_ATTRACT &&
               (mode == GAME_MODE_CUP || mode == GAME_MODE_LEAGUE || mode == GAME_MODE_CAREER_LEAGUE ||
                mode == GAME_MODE_COMPETITION)) {
        // The competition's stored ball is the start value. Competitions 24 and 20 force their
        // special ball and store it back; 25 and 21 use ball 9 without storing it.
        s->ball = mdbGetBallChoice();
        if (mode == GAME_MODE_CUP) {
            switch (mdbCurrentCompetition()) {
            case 24: s->ball = u8(special8); mdbSetBallChoice(s->ball); break;
            case 20: s->ball = u8(special256); mdbSetBallChoice(s->ball); break;
            case 25: case 21: s->ball = 9; break;
            default: break;
            }
        }
    } else if (mode == GAME_MODE_CAREER && flowGetMode(0) != FLOW_ATTRACT) {
        u8 ball = mdaGetBallChoice();
        // The two special balls are not used in a career: ball 9 takes their place, and the stored
        // choice changes too unless the season state byte is 1.
        if (ball == special8 || ball == special256) {
            ball = 9;
            if (mdaSeasonStateByte() != 1) mdaSetBallChoice(9);
        }
        s->ball = ball;
    } else {
        // A ball already drawn through mask bit 7 is kept. Otherwise the user's setting counts,
        // and its random value draws one now.
        if (!maskBit(7)) {
            s->ball = setting(1);
            if (s->ball == kBallRandom) s->ball = drawnBall();
        }
        if (teamIs(0, 76)) s->ball = u8(rtbBallPick(2, 0));
    }
    // Overrides the night set by the rules above, so it has to follow them.
    if (s->stadium == 0) s->night = s->weather = 0;
    dbSetMatchBall(s->ball);
    s->userSetting2 = setting(2);
    if (mode == GAME_MODE_TRAINING) mchSetDoubleStep(mstSubModeTop() == 2 ? setting(3) : 0);
    else mchSetDoubleStep(setting(3));
    mtdStrategyKeysCopyForMatch();
}

void mstSetDerbyLevel(u16 a, u16 b) {
    // Cleared first, so a pair that is not in the table is left without a derby.
    mrlSetDerbyLevel(0);
    const s32 ba = dbBaseTeamId(a), bb = dbBaseTeamId(b);
    for (const S1oDerbyPair* p = s1oDerbyPairTable();; ++p) {
        // Either order of the two teams matches, on base team ids. The entry with teamA -1 ends
        // the table.
        if ((p->teamA == ba && p->teamB == bb) || (p->teamA == bb && p->teamB == ba)) {
            mrlSetDerbyLevel(int(p->level));
            return;
        }
        if (p->teamA == -1) return;
    }
}

int mstStadiumIndexOfTeam(u16 team) {
    const u8 home = dbTeamHomeStadium(team, 0);
    for (int i = 0; i < 24; ++i)
        if (gPicks[i].stadium == home) return i;
    // A home stadium not in the table gives 0, the same answer as a match on the first entry.
    return 0;
}

int mstMatchOptionPick(int which) {
    if (gwbGameMode() != GAME_MODE_EXHIBITION || sysIsNetSession()) return 0;
    return option(which ? 21 : 20);
}

void mstPrepareMatch() {
    MatchSetup* s = mstSetup();
    mrlReset();
    const u8 mode = gwbGameMode();
    const bool competition =
        mode == GAME_MODE_CUP || mode == GAME_MODE_LEAGUE || mode == GAME_MODE_CAREER_LEAGUE || mode == GAME_MODE_CAREER;
    // Competition modes skip the derby table, and the level is left as mrlReset leaves it.
    if (!competition) mstSetDerbyLevel(s->teamId[0], s->teamId[1]);
    // The competition modes' stand-ins build no squads of their own: the
    // squad hooks answer from the mode's records, so the same build serves.
    mchSetupMatchSquads();
    mtdPrepareMatchPlayers();
    mtdLoadSideTactics(0, s->teamId[0]);
    mtdLoadSideTactics(1, s->teamId[1]);
    mtdClearLineupChanged();
    kitChooseAll();
    // Comes last because it may replace the stadium, ball, night and weather held in the record.
    mstApplyModeMatchParams();
    logf("setup: match prepared: teams %u v %u, SideKitChoice %u %u, RefereeKitChoice %u, ball %u, derby %d",
         u32(s->teamId[0]), u32(s->teamId[1]), u32(s->sideKitChoice[0]), u32(s->sideKitChoice[1]), u32(s->officialsKit),
         u32(s->ball), mrlHasDerby());
}

// Builds squads, players and kits again but leaves tactics, derby level, ball and conditions as
// they are.
void mstPrepareMatchQuick() {
    mchSetupMatchSquads();
    mtdPrepareMatchPlayers();
    kitChooseAll();
}

int mstRefereeKit() { return kitChooseRefereeKit(); }

int mstMenuStartMatchStep() {
    const u8 mode = gwbGameMode();
    // The preparation runs once; later calls go straight to the unload wait and return 0 until it
    // is over.
    if (gStartStep == 0) {
        if (mode == GAME_MODE_TRAINING || mode == GAME_MODE_FULL_LOAD || mode == GAME_MODE_USER_MUSIC) mnNowLoadingOpen(0);
        msndSceneSetUp();
        mstStartMatchPrepare(mode != GAME_MODE_USER_MUSIC);
        if (mode != GAME_MODE_USER_MUSIC) mstMatchStartSides();
        gStartStep = 1;
        return 0;
    }
    if (!mstMenuDataUnloadStep()) return 0;
    mmsReleaseAll();
    // Both the step and the exit request go back to 0, so the next visit to the menu starts
    // afresh.
    gStartStep = 0;
    mstMenuExitSet(0);
    ovlClearArea(OverlayAreaId(10));
    s32 next = FLOW_MATCH_PREP;
    if (mode == GAME_MODE_USER_MUSIC) next = FLOW_KIT_TEXTURES;
    else if (mode == GAME_MODE_FULL_LOAD) next = FLOW_MATCH_RELOAD;
    else if (mode == GAME_MODE_TRAINING) next = FLOW_SETUP_SUB;
    // Tells flow mode 5 to load the match in full. The other modes clear overlay areas 2, 3, 8 and
    // 9 here instead.
    if (next == FLOW_MATCH_PREP) mstLoadState()->fullRoad = 1;
    if (next != FLOW_MATCH_PREP)
        for (int area : {2, 3, 8, 9}) ovlClearArea(OverlayAreaId(area));
    flowSetMode(0, next);
    return 1;
}
