/*
 * A state machine advanced one step per call of mdaRunner. States 1 to 6 bring in four overlays,
 * each waiting for the file loader before the next is asked for; state 7 runs the career frame
 * until the exit byte is set; states 8 to 11 wait for files, release the areas, save where needed
 * and choose the next flow mode. All of it rests on the single gRunner and on the exit byte kept
 * outside it, so the exit byte must stay valid until the last step has read it.
 */
#include "competition/career_runner.h"

#include "competition/mode_blocks.h"
#include "competition/mode_settings.h"
#include "football/match_ball_setup.h"
#include "football/match_image_slots.h"
#include "menu/now_loading.h"
#include "overlays/career/career.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "screens/setup/match_ball.h"
#include "sound/menu_stream_flag.h"

#include <cstring>

namespace {

constexpr OverlayId kCareerCommon = 39, kCareerScreens = 36, kCareerWork = 49, kSelect1 = 26;
constexpr OverlayId kLeagueProg = 17, kLeagueWork = 19;

struct Runner {
    u8 state;
    u8 byteA, byteB;
    u32 word;
    u8 leagueLoads;   // bit 0 league_prog, bit 1 league_work: loads taken
    const void* keptCommon;
    const void* keptCareer;
};
Runner gRunner{};

// A kept image is used up by its first restore: the pointer is cleared, so the next pass through
// the same state loads the overlay normally.
void loadOrRestore(OverlayId overlay, const void*& kept) {
    if (kept) {
        ovlRestoreAndInit(overlay, kept);
        kept = nullptr;
    } else {
        ovlLoad(overlay);
    }
}

// Exit values 2, 3 and 4 have their own targets; any other value, 1 included, goes to the main
// menu. State returns to 0 so that the next entry starts with the default case.
void leaveToNextMode() {
    faoCareerExit();
    switch (mdaExitByte()) {
    case 4: {
        const u8 ball = mdaGetBallChoice();
        mstSetSetupBall(ball);
        timgSetMatchBall(ball);
        flowSetMode(0, FLOW_ENDING);
        break;
    }
    case 3:
        gwbSetGameMode(GAME_MODE_TRAINING);
        flowSetMode(0, FLOW_SETUP_SUB);
        break;
    case 2: flowSetMode(0, FLOW_MATCH_PREP); break;
    default: flowSetMode(0, FLOW_MAIN_MENU); break;
    }
    gRunner.state = 0;
}

}  // namespace

void mdaRunner() {
    Runner& r = gRunner;
    switch (r.state) {
    case 1:
        loadOrRestore(kCareerCommon, r.keptCommon);
        r.state = 2;
        break;
    case 2:
        if (!fileAllDone()) break;
        ovlLoad(kCareerScreens);
        r.state = 3;
        break;
    case 3:
        if (!fileAllDone()) break;
        loadOrRestore(kCareerWork, r.keptCareer);
        mdaSetActiveWord(1);
        r.state = 4;
        break;
    case 4:
        if (fileAllDone()) r.state = 5;
        break;
    case 5:
        ovlLoad(kSelect1);
        r.state = 6;
        break;
    case 6:
        if (fileAllDone()) r.state = 7;
        break;
    case 7:
        if (mdaExitByte() > 0) {
            mnNowLoadingOpen(0);
            r.state = 8;
        } else {
            faoCareerFrame();
        }
        break;
    case 8:
        if (fileAllDone()) r.state = 9;
        break;
    case 9:
        faoCareerLeave();
        ovlReleaseArea(3);
        ovlReleaseArea(9);
        ovlReleaseArea(10);
        ovlClearArea(13);
        mdaSetActiveWord(0);
        // Exit 1 with a zero word saves at once and frees areas 5 and 6 before the two league
        // overlays are loaded in state 10. Every other exit saves only under the flag test below
        // and skips those loads.
        if (mdaExitByte() == 1 && r.word == 0) {
            faoCareerSave();
            ovlClearArea(5);
            ovlClearArea(6);
            r.state = 10;
        } else {
            if (mmsGetSpecialFlagA() == 4 && sdirFlagSet() == 0) faoCareerSave();
            r.state = 11;
        }
        break;
    case 10:
        // A load taken once is not asked again: a second ask of a loading
        // area is refused and would hold the runner here.
        if (!(r.leagueLoads & 1) && ovlLoad(kLeagueProg) == 1) r.leagueLoads |= 1;
        if (!(r.leagueLoads & 2) && ovlLoad(kLeagueWork) == 1) r.leagueLoads |= 2;
        if (r.leagueLoads == 3) {
            r.leagueLoads = 0;
            leaveToNextMode();
        }
        break;
    case 11: leaveToNextMode(); break;
    default:
        // State 0 lands here. The state becomes 1 before the call to itself, so the recursion is
        // one level deep and the first overlay is requested in this same call.
        if (u8* b = mdaBlock()) std::memset(b, 0, 12);
        mdaSetExitByte(0);
        r.state = 1;
        mdaRunner();
        break;
    }
}

u8 mdaRunnerState() { return gRunner.state; }
u8 mdaRunnerExitChoice() { return mdaExitByte(); }
void mdaSetRunnerByteA(u8 v) { gRunner.byteA = v; }
void mdaSetRunnerByteB(u8 v) { gRunner.byteB = v; }
u8 mdaRunnerByteA() { return gRunner.byteA; }
u8 mdaRunnerByteB() { return gRunner.byteB; }
void mdaSetRunnerWord(u32 v) { gRunner.word = v; }
u32 mdaRunnerWord() { return gRunner.word; }

// Only the pointers are stored, so the images must stay in memory until states 1 and 3 have
// restored them.
void mdaKeepCareerImages(const void* common, const void* career) {
    gRunner.keptCommon = common;
    gRunner.keptCareer = career;
}

void mdaRunnerReset() { gRunner = Runner{}; }
