#include "screens/setup/setup_flow.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/ball_list.h"
#include "football/database.h"
#include "football/match_team_data.h"
#include "football/squads.h"
#include "football/teams.h"
#include "football/user_data.h"
#include "competition/career_players.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "match/match_players.h"
#include "match/match_users.h"
#include "matchview/match_start.h"
#include "menu/menu_resources.h"
#include "menu/now_loading.h"
#include "menu/options_menu.h"
#include "menu/sample_menu.h"
#include "menu/screen_position.h"
#include "menu/screen_transition.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "overlays/enter/enter.h"
#include "overlays/enter/enter_cues.h"
#include "sound/crowd_entry.h"
#include "screens/misc/match_end_flag.h"
#include "sound/bgm.h"
#include "sound/match_sound.h"
#include "sound/sound_director.h"
#include "overlays/select/select.h"
#include "overlays/select/select_leave.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "runtime/settings.h"
#include "screens/setup/entrance.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/match_load.h"
#include "screens/setup/training.h"
#include "screens/setup/match_start.h"
#include "screens/setup/setup_helpers.h"
#include "screens/setup/team_select_road.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/pad_sides.h"
#include "football/user_record.h"
#include "screens/setup/adhoc_menu_entry.h"
#include "net/online.h"

namespace {
MatchSetup* gSetup = nullptr;
u32 gMenuFrames = 0;

constexpr TeamId kFirstClub = 67, kLastClub = 201;
constexpr TeamId kFirstOwnSide = 68;   // the data set's own sides begin here
constexpr u32 kRowMsg[kMnSampleRows] = {0x7a0002, 0x7a0003, 0x7a000a, 0x7a000b,
                                        0x7a0014, 0x7a0016, 0x7a0018, 0x7a001a, 0x7a001d, 0x7a001e, 0, 0, 0};   // the common menu messages
const char* const kRowFallback[kMnSampleRows] = {"Play a match", "Install data", "Help",    "Clubs",
                                                 "Career",       "League",       "Options", "Screen position", "Edit emblem",
                                                 "Training", "Wireless match", "Party", "Online", "Settings"};
constexpr s32 kCareerWorkOverlay = 16;   // holds block A and writes its pointer words
constexpr s32 kLeagueProgOverlay = 17, kLeagueWorkOverlay = 19;
// The sample match loads behind the Now-Loading screen. It opens as the match
// is chosen and closes as the entrance begins, without holding either up: the
// match keeps the frames it has always started on.
bool gLoadingClosing = false;

// The options and the screen position run in the menu's place: the menu
// loads what they draw with (and keeps it), runs the screen until it hands
// back through the menu's leave entry, and opens again under the uncovering.
enum MenuScreen { kNoScreen, kScreenLoading, kScreenOptions, kScreenPosition, kScreenReturning };
MenuScreen gScreen = kNoScreen;
MenuScreen gScreenWanted = kNoScreen;
u32 gLastMenuRefresh = 0;
bool gTeamTablesAsked = false;
constexpr u32 kVisitGap = 4;   // refreshes

void loadScreenResources() {
    lytLoadGroupCur(kMstMenuLayoutGroup);
    const u32 msg = langFileId(int(kMstOptionsMsgSlot)), tex = langTexFileId(int(kMstOptionsTexSlot));
    if (!msgFindTable(msg)) msgLoad(msg, nullptr);
    if (!txhFileFind(tex)) txhFileLoadHeaps(tex, nullptr);
}

// Entry 0 of the main menu's options switches the two-legged exhibition
// (match option 17) where it is chosen; its text names the state.
constexpr u32 kTwoLegsOffMsg = 0x30013, kTwoLegsOnMsg = 0x30014;
constexpr s32 kMenuOptionsFlags = kMnOptionsSampleFlags | 1;

u8* twoLegsOption() {
    u8* o = dbUserDataMatchOptions();
    return o ? o + 17 : nullptr;
}

void twoLegsRowText() {
    const u8* o = twoLegsOption();
    mnOptionsSetEntry0Msg(o && *o ? kTwoLegsOnMsg : kTwoLegsOffMsg);
}

// 1 when the row was chosen: the option switches and the menu opens again on it.
int twoLegsRowStep() {
    const MnOptionsState& st = mnOptionsState();
    if (st.hubStep != 5 || st.entry != 0) return 0;
    if (u8* o = twoLegsOption()) {
        *o = *o ? 0 : 1;
        logf("options: two-legged exhibition %s", *o ? "on" : "off");
    } else {
        logf("options: no user data; the two-legged exhibition stays off");
    }
    twoLegsRowText();
    mnOptionsAbandon();
    return 1;
}

// 1 while a screen has the menu's place.
int menuScreenStep() {
    switch (gScreen) {
    case kNoScreen: return 0;
    case kScreenLoading:
        if (!fileAllDone()) return 1;
        gScreen = gScreenWanted;
        if (gScreen == kScreenOptions) {
            mnOptionsSetFlags(kMenuOptionsFlags);
            twoLegsRowText();
        }
        return 1;
    case kScreenOptions:
        if (twoLegsRowStep()) return 1;
        if (mnOptionsStep(nullptr, 0, 0, 0) == 1 || sloTakeLeave()) {
            mnOptionsAbandon();
            gScreen = kScreenReturning;
        }
        return 1;
    case kScreenPosition:
        if (mnScreenPosStep() == 1) {
            sloTakeLeave();
            gScreen = kScreenReturning;
        }
        return 1;
    case kScreenReturning:
        // still covered: a title picture of another variant comes in first,
        // and its change uncovers the menu
        if (mstTitleChangeDue() ? mstTitleChangeRun() == 1 : mnTransFadeIn() == 1) gScreen = kNoScreen;
        return 0;   // the menu is open again under the uncovering
    }
    return 0;
}

// The sample match: the data set's own two sample sides, or the first two
// clubs with a squad when it has none for them.
bool chooseSampleClubs(MatchSetup* s) {
    u16 clubs[2];
    if (mstSampleClubs(clubs, 2, 0) != 2) return false;
    s->teamId[0] = clubs[0];
    s->teamId[1] = clubs[1];
    return true;
}

}  // namespace

int mstSampleClubs(u16* out, int count, int source) {
    int n = 0;
    const auto take = [&](TeamId from, TeamId to) {
        for (TeamId t = from; t <= to && n < count; ++t)
            if (dbSquadPlayerId(t, 0, source) != 0) out[n++] = t;
    };
    take(kFirstOwnSide, kLastClub);
    take(kFirstClub, kFirstOwnSide - 1);
    return n;
}

namespace {

bool setUpSampleMatch();
// The quick road: the match is chosen and flow mode 5 prepares and loads it at once.
void startSampleMatch() {
    if (!setUpSampleMatch()) return;
    mstMenuDataDrop();
    flowSetMode(0, FLOW_MATCH_PREP);
}

// Exit request 6: the career starts once its work overlay holds a cleared block A.
int startCareerWhenReady() {
    if (ovlGetAreaOverlay(5) != kCareerWorkOverlay || !ovlIsAreaReady(5)) {
        flowOvlLoad(kCareerWorkOverlay);
        return 0;
    }
    if (!fileAllDone()) return 0;
    gwbSetGameMode(GAME_MODE_CAREER);
    mdaClearModeData();
    logf("setup: career chosen");
    flowSetMode(0, FLOW_MODE_A_HUB);
    return 1;
}
// Exit request 5: the league starts once its programme and work overlays are
// in; the programme runs it in flow mode 7.
int startLeagueWhenReady() {
    if (!flowOvlLoad(kLeagueProgOverlay) || !flowOvlLoad(kLeagueWorkOverlay) || !fileAllDone()) return 0;
    // SQUARE on the row asked for the group match of game mode 14.
    const bool group = gwbGameMode() == GAME_MODE_COMPETITION;
    if (!group) gwbSetGameMode(GAME_MODE_LEAGUE);
    logf("setup: %s chosen", group ? "group match" : "league");
    flowSetMode(0, FLOW_LEAGUE_PROG);
    return 1;
}

// The set-up of the sample match: two clubs, one user, a full crowd and the
// kits as the kit select offers them first (clash-free). The game work is
// cleared first, keeping the game mode and the set-up.
bool setUpSampleMatch() {
    MatchSetup* s = mstSetup();
    if (!chooseSampleClubs(s)) {
        logf("setup: no two clubs with squads; no match");
        return false;
    }
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    mstPadSidesSingleUser();
    s->matchCondition[0] = s->matchCondition[1] = 1;
    kitChooseOutfieldKits();
    mstSetUpModeMatch(s->teamId[0], s->teamId[1]);
    logf("setup: match chosen: %s v %s", dbTeamName(s->teamId[0], 0, 0), dbTeamName(s->teamId[1], 0, 0));
    return true;
}

// The road through the set-up screens: the set-up, the game work cleared for
// the match, then the menu's start step prepares it and flow mode 5 loads it
// behind the pre-match screen.
void startSetUpMatch() {
    const u8 mode = GAME_MODE_EXHIBITION;
    gwbReset();
    gwbSetGameMode(mode);
    mchSetupDefaultUsers();
    if (!setUpSampleMatch()) return;
    gwbGet()->run.controlMode = 1;   // a human on side 0
    mstMenuExitSet(MST_EXIT_START_MATCH);
}
}  // namespace

void mstSetUpModeMatch(u16 home, u16 away) {
    MatchSetup* s = mstSetup();
    s->teamId[0] = home;
    s->teamId[1] = away;
    // The chants need the music channel.
    bgmPlaylistStop();
    // The team tables come with language data file 1, loaded for the match.
    mtdTeamTablesSetDestinations();
    if (!dbLangDataLoad(kTableFile)) logf("setup: the team tables could not be loaded; default tables stand");
}

MatchSetup* mstSetup() {
    if (!gSetup) {
        gSetup = mem::staticRecord<MatchSetup>();
        gSetup->ball = kBallNone;
    }
    return gSetup;
}
void flowModeMainMenu() {
    // Each visit starts at the screen the way back asks for. A visit is a run
    // of frames in this mode without a gap.
    const u32 now = sysBlock().frameCounter;
    if (gLastMenuRefresh == 0 || now - gLastMenuRefresh > kVisitGap) {
        mstMenuSetBranches({startLeagueWhenReady, startCareerWhenReady});
        mstMenuModeRestart();
        // a way out that did not pass the router left its request behind
        mstMenuExitSet(MST_EXIT_SET_UP);
    }
    gLastMenuRefresh = now;
    gMenuFrames++;
    // Back from a match: the Now-Loading screen that covered the way out closes first.
    if (mnNowLoadingIsActive()) gLoadingClosing = true;
    if (gLoadingClosing) {
        if (mnNowLoadingClose(0) != 1) return;
        gLoadingClosing = false;
    }
    // The set-up menus' overlay answers the main menu once the visit's first
    // steps have made it ready.
    if (!mstMenuModeEntryStep()) return;
    // The router: the set-up and the entry run beside the menu's own frame,
    // the other requests in its place.
    const bool menuRuns = mstMenuExit() <= MST_EXIT_MENU;
    if (mstMenuExitStep()) return;
    if (!menuRuns || mstMenuExit() > MST_EXIT_MENU) return;
    if (mstSelectRoadFrame()) return;
    if (menuScreenStep()) return;
    if (mstAdhocMenuStep()) return;
    // The screen's own question and popups take the pad while they are up.
    if (sloInstalling() || !mnSampleMenuBusy()) sloMenuFrame();
    // The main menu finishes the boot (the common menu resources and the
    // standard parts) and puts the menu font set in place; its screen opens
    // after that, and until then the set-up menu answers alone.
    const bool partsUp = sysBootFinish() == 1 && mnFontSetSwitch(0) == 1;
    // The music waits for the standard parts: the now-playing line that
    // names each new song is one of them, and the font switch restarts it.
    if (partsUp && !sloInstalling() && !bgmIsBusy()) bgmPlaylistPlayFromTop(0);
    // A pending achievement notice holds the menu until it is closed.
    if (partsUp && urecNoticeStep() == 0) return;
    const bool ready = partsUp && mnSampleMenuPrepare();
    // The visit's entry sets the select menus' header up hidden: the menu's
    // own header comes after it, also when the menu's pictures stayed up.
    if (ready && !mnSampleMenuIsOpen() && mstMenuExit() == MST_EXIT_MENU) {
        const char* rows[kMnSampleRows];
        for (int i = 0; i < kMnSampleRows; ++i) rows[i] = msgGetText(kRowMsg[i]) ? msgGetText(kRowMsg[i]) : kRowFallback[i];
        mnSampleMenuOpen(rows, kMnSampleRows, int(sloCursor()));
    }
    mstMenuDataIdleStep(mnSampleMenuIsOpen());
    mnSampleMenuSetEnabled(!sloInstalling());
    mnSampleMenuFrame();
    mnSampleMenuTakeCancelled();
    const int decided = mnSampleMenuIsOpen() ? mnSampleMenuTakeDecided()
                        : padAllPressed(0, PSP_CTRL_CROSS) ? int(sloCursor())
                                                           : -1;
    if (!sloInstalling() && decided == int(SLO_ENTRY_PLAY)) {
        mnSampleMenuClose();
        if (mstSelectRoadBegin(0)) return;
        mnNowLoadingOpen(0);
        startSampleMatch();
    }
    if (!sloInstalling() && decided == kMnSamplePlayFull) {
        mnSampleMenuClose();
        if (mstSelectRoadBegin(1)) return;
        startSetUpMatch();
    }
    if (!sloInstalling() && decided == int(SLO_ENTRY_CAREER)) {
        mnSampleMenuClose();
        mstMenuExitSet(MST_EXIT_CAREER);
        if (mstMenuExitStep()) return;
    }
    if (!sloInstalling() && decided == int(SLO_ENTRY_LEAGUE)) {
        mnSampleMenuClose();
        mstMenuExitSet(MST_EXIT_COMPETITION);
        if (mstMenuExitStep()) return;
    }
    if (!sloInstalling() && decided < 0 && mnSampleMenuIsOpen() && !mnSampleMenuBusy() &&
        mnSampleMenuCursor() == int(SLO_ENTRY_LEAGUE) && padAllPressed(0, PSP_CTRL_SQUARE)) {
        mnSampleMenuClose();
        gwbSetGameMode(GAME_MODE_COMPETITION);
        mstMenuExitSet(MST_EXIT_COMPETITION);
        if (mstMenuExitStep()) return;
    }
    if (!sloInstalling() && (decided == int(SLO_ENTRY_OPTIONS) || decided == int(SLO_ENTRY_SCREEN_POS))) {
        mnSampleMenuClose();
        loadScreenResources();
        gScreenWanted = decided == int(SLO_ENTRY_OPTIONS) ? kScreenOptions : kScreenPosition;
        gScreen = kScreenLoading;
        logf("setup: %s chosen", decided == int(SLO_ENTRY_OPTIONS) ? "options" : "screen position");
    }
    if (!sloInstalling() && decided == int(SLO_ENTRY_WIRELESS)) {
        mnSampleMenuClose();
        mstAdhocMenuBegin();
    }
    if (!sloInstalling() && decided == int(SLO_ENTRY_PARTY)) {
        mnSampleMenuClose();
        mstAdhocPartyBegin();
    }
    if (!sloInstalling() && decided == int(SLO_ENTRY_ONLINE)) {
        mnSampleMenuClose();
        onlMenuStart();
    }
    if (mstTrainingMenuStep(!sloInstalling() && decided == int(SLO_ENTRY_TRAINING))) return;
    if (!sloInstalling() && decided == int(SLO_ENTRY_EDIT)) {
        mnSampleMenuClose();
        mstMenuExitSet(MST_EXIT_EDIT);
        mstMenuExitStep();
    }
}

void mstMatchPrepare() {
    if (gwbGameMode() == GAME_MODE_EXHIBITION) crwdCueSetup();   // the entry chain starts afresh
    // The mode that asked for the match gets it back at the end.
    const u8 mode = gwbGameMode();
    gwbReset();
    gwbSetGameMode(mode);
    mstMatchUsersAfterReset();
    // The match start after the reset, which would otherwise clear the side records.
    mstSampleMatchStart();
    gwbGet()->run.controlMode = 1;   // a human on side 0
    gmoCrowdReset();
    matchEndedSet(0);
    sdirReset();
    msndSceneSetUp();
}

// Match preparation: the engine takes area 10, the game work is reset for the
// match, then the match start sequence loads what the match needs and hands
// over to the match mode.
int mstPrepStep() {
    if (mstLoadState()->fullRoad) {
        const int r = mstPrepStepFull();
        if (r) mstLoadState()->fullRoad = 0;
        return r;
    }
    static bool loading = false;   // the reset is done; the start sequence runs
    if (!loading) {
        if (!flowOvlLoad(kGmoOverlay) || !fileAllDone() || !dbLangDataPollAll()) return 0;
        mstMatchPrepare();
        loading = true;
    }
    const s32 before = flowMatchStartStepNumber();
    flowMatchStartStep();
    if (before != 5) return 0;
    loading = false;
    // The match begins with the teams' entrance when the match options ask for it.
    const int entrance = mstEntranceDecide();
    if (entrance) flowSetMode(0, FLOW_ENTER);
    // without an entrance to give them up, the menu's pictures go before the match loads
    else mnSampleMenuDropTextures();
    return entrance ? 2 : 1;
}

// The entrance show: the teams come out while the crowd's entry chain plays
// its sounds and streams.
int mstEntranceShowFrame() {
    // The entrance is seen: the loading screen is asked to close every frame
    // until it is gone, and the entrance's scene loads in the memory it leaves. A match chosen before the
    // menu made the screen's spinner picture gets it here, for its last frames.
    if (mnNowLoadingIsActive()) {
        gLoadingClosing = true;
        mnSampleMenuLoadingPictures();
    }
    if (gLoadingClosing && mnNowLoadingClose(0) == 1) {
        gLoadingClosing = false;
        mnSampleMenuLoadingPicturesDrop();
    }
    // once the screen is gone the menu's pictures give their memory to the match
    if (!mnNowLoadingIsActive()) mnSampleMenuDropTextures();
    // the show begins over its scene: the stadium and both teams
    if (!enoSceneIsUp()) return 0;
    const int done = enoShowFrame();
    crwdAmbienceFrame();
    sdirFrame();
    return done && !crwdEntryHold() ? 1 : 0;
}

// The team tables of language file 1 load once a run, while the start hub
// first leaves the title: the loader is idle then, so nothing that waits for
// it later waits longer.
void mstPrepReset() { gTeamTablesAsked = false; }
void mstDataSetHook() {}
void mstHubHook() {
    if (!gTeamTablesAsked) gTeamTablesAsked = mstLangSlotsSetUp() != 0;
}
int mstPrepCheck() { return 0; }
void mstMatchSetupHook() {}
u32 mstMenuFrames() { return gMenuFrames; }
namespace { u8 gStartKind = 0; }
u8 mstMatchStartKind() { return gStartKind; }
void mstSetMatchStartKind(u8 kind) { gStartKind = kind; }
