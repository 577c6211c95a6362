/*
 * Runs the set-up menu's cursor and install step, its playlists, the opened screen and the list of
 * menu files asked for. Apart from sloSetInstallCalls, the entry points fetch the overlay's state
 * with live() and do nothing or give a fixed answer when there is none. sloMenuFrame moves the
 * cursor and, once install data is chosen, hands its frames to the registered install step until
 * that returns 1. Files are requested, polled with sloResourceStepDone, then taken or released;
 * unloading goes through sloUnloadStart, sloUnloadDone and sloUnloadFinish in that order.
 */
#include "overlays/select/select.h"
#include "overlays/select/select_resources.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "runtime/pad.h"
#include "menu/jukebox_log.h"
#include "sound/bgm.h"
#include "sound/misc/palette_tint.h"
#include "sound/sound_front.h"
#include "sound/sound_output.h"
#include "sound/user_music.h"

namespace {

// The data install belongs to the program, which registers it at start-up.
SloInstallCalls gInstall{};

// With no call registered the step answers 1, so an install ends on its first frame.
int installStep() { return gInstall.step ? gInstall.step() : 1; }
int installSetting() { return gInstall.setting ? gInstall.setting() : 0; }

struct SloState {
    u32 pendingSteps;  // frames the pending step still needs
    u32 cursor;
    u32 installing;
    u32 shown;
    u32 musicReady;
    s32 openedScreen;
    u32 openedWord;
    u32 menuStepAnswer;
    u32 resources;
    u32 unloading;
    ModeRoster roster;
    u32 listCount;                   // the menu data this overlay loaded
    MnResEntry list[kSloResListMax];
};

// The menu closes itself before the install dialog takes the screen.
constexpr u32 kCloseSteps = 8;
// The menus' header title, as the menu's visit shows it.
constexpr u32 kHeaderTitle = 0x12C0019;

const StandInFn* fns();
SloState* live(const char* entry) { return stiState<SloState>(kSloArea, fns(), entry); }

// The jukebox card names the song that has just started: a card song by its
// tag's texts, a game song by its file.
void nowPlaying(u32 file) {
    mnJukeLogShow(int(file));
    // The top bit marks a card song and the low nine bits give its track: 0x80000005 is card track
    // 5. Without the bit the whole value is the song file.
    if (!(file & 0x80000000u)) {
        logf("jukebox: song file %u", file);
        return;
    }
    const int track = int(file & 0x1ff);
    const char* title = mp3GetTrackTitle(track);
    const char* artist = mp3GetTrackArtist(track);
    logf("jukebox: card song %d: \"%s\" by \"%s\"", track, title ? title : "", artist ? artist : "");
}

// Fills a row with fixed tracks, then (when asked) the card's own tracks.
void fillRow(int row, const u32* files, int n, bool withCard) {
    const int card = withCard ? mp3GetTrackCount() : 0;
    // Row 0 with four menu tunes and ten card songs gets 14 places: the tunes at 0 to 3, the card
    // songs at 4 to 13. If the row cannot be made, no track is set.
    if (bgmPlaylistAlloc(row, n + card, 1) != 1 || bgmPlaylistSetCount(row, n + card) != 1) return;
    for (int i = 0; i < n; ++i) bgmPlaylistSetTrack(row, i, files[i]);
    for (int i = 0; i < card; ++i) bgmPlaylistSetTrack(row, n + i, u32(i) | 0x80000000u);
}

// The menu's playlists: row 0 the menu tunes and the card's music, row 4 the
// menu music that its sound id names, row 7 the jukebox.
void setUpMusic() {
    static constexpr u32 kMenu[4] = {74, 75, 76, 77};
    static constexpr u32 kOther[3] = {78, 79, 80};
    SD_convertMusicTagsIfPresent();
    // Eight rows are needed because the jukebox uses row 7.
    if (bgmPlaylistTableAlloc(8) != 1) return;
    fillRow(0, kMenu, 4, true);
    fillRow(4, kOther, 3, false);
    if (bgmPlaylistAlloc(7, kBgmJukeTracks, 1) == 1 && bgmPlaylistSetCount(7, kBgmJukeTracks) == 1)
        for (int i = 0; i < kBgmJukeTracks; ++i) bgmPlaylistSetJukeTrack(i, 7, i);
    bgmSetNowPlayingCallback(nowPlaying);
    logf("select: menu music: %d tracks in row 0, %d from the card", bgmPlaylistCount(0), mp3GetTrackCount());
}

}  // namespace

void sloSetInstallCalls(const SloInstallCalls& calls) { gInstall = calls; }

void* sloPlayerRecord(u32 id) {
    SloState* s = live("sloPlayerRecord");
    return s ? rosterRecord(&s->roster, id) : nullptr;
}

// The roster lookup takes no state; live() is only asked so that a call without one gives 0.
u32 sloSquadPlayerId(u32 team, u32 slot) { return live("sloSquadPlayerId") ? rosterPlayerId(team, slot) : 0; }

// Each call uses up one step, so it counts frames only when polled once a frame: with pendingSteps
// at 8, eight calls answer 0 and the ninth 1.
int sloStepDone() {
    SloState* s = live("sloStepDone");
    if (!s) return 0;
    if (s->pendingSteps) {
        s->pendingSteps--;
        return 0;
    }
    return 1;
}

u32 sloHeaderTitle() { return live("sloHeaderTitle") ? kHeaderTitle : 0; }

void sloMenuFrame() {
    SloState* s = live("sloMenuFrame");
    if (!s) return;
    if (!s->shown) {
        s->shown = 1;
        logf("select: set-up menu (entries: play, install data, help, clubs, career, league, options, screen position)");
    }
    // The untinted menu palette, before the first theme is applied to it.
    if (!uiPaletteSaved()) uiSavePalette();
    if (!s->musicReady) {
        // Set before the work, so a set-up that fails is not tried again on the next frame.
        s->musicReady = 1;
        setUpMusic();
    }
    if (s->installing) {
        // While the install runs the pad is not read, and the frame it ends on returns as well, so
        // the cursor stays put.
        if (installStep() != 1) return;
        s->installing = 0;
        int bound = 0;
        for (int i = 0; i < kArcBinderSlots; ++i) bound += arcSlot(i).installed;
        logf("select: install ended; installed-data setting %d, %d archives bound from the installed copies",
             installSetting(), bound);
        return;
    }
    // One action a frame: UP wins over DOWN and DOWN over CROSS. The cursor stops at both ends; it
    // is unsigned, so going below 0 would wrap.
    if (padAllPressed(0, PSP_CTRL_UP) && s->cursor > 0) {
        s->cursor--;
        SD_call(kSoundMenuCursor);
    } else if (padAllPressed(0, PSP_CTRL_DOWN) && s->cursor + 1 < SLO_ENTRIES) {
        s->cursor++;
        SD_call(kSoundMenuCursor);
    } else if (padAllPressed(0, PSP_CTRL_CROSS) && s->cursor == SLO_ENTRY_INSTALL) {
        SD_call(kSoundMenuDecide);
        logf("select: install data chosen");
        // The flag makes later frames run the install, while pendingSteps makes sloStepDone answer
        // 0 for the closing frames.
        s->installing = 1;
        s->pendingSteps = kCloseSteps;
    }
}

u32 sloCursor() {
    SloState* s = live("sloCursor");
    return s ? s->cursor : 0;
}

int sloInstalling() {
    SloState* s = live("sloInstalling");
    return s && s->installing ? 1 : 0;
}

void sloOpenScreen(int screen) {
    SloState* st = live("sloOpenScreen");
    if (!st) return;
    st->openedScreen = screen + 1;   // kept 1-based: the zeroed area means none
    logf("select: screen %d opened", screen);
}
void sloMenuPrepare() {
    if (live("sloMenuPrepare")) logf("select: menu prepared");
}
void sloMenuBegin() {
    if (live("sloMenuBegin")) logf("select: menu begun");
}
int sloOpenedScreen() {
    SloState* s = live("sloOpenedScreen");
    // A zeroed state gives -1, no screen; screen 0 is stored as 1 and comes back as 0.
    return s ? s->openedScreen - 1 : -1;
}
void sloSetOpened(int word) {
    if (SloState* s = live("sloSetOpened")) s->openedWord = u32(word);
}
int sloOpened() {
    SloState* s = live("sloOpened");
    return s ? int(s->openedWord) : 0;
}
int sloMenuStep() {
    SloState* s = live("sloMenuStep");
    if (!s) return 0;
    // Reading clears the answer, so one sloMenuStepSet is reported once and later calls get 0.
    const int r = int(s->menuStepAnswer);
    s->menuStepAnswer = 0;
    return r;
}
void sloMenuStepSet(int answer) {
    if (SloState* s = live("sloMenuStepSet")) s->menuStepAnswer = u32(answer);
}
void sloResourceReset() {
    // Only the count of requests starts over; the list and its listCount are left as they are.
    if (SloState* s = live("sloResourceReset")) s->resources = 0;
}
void sloResourceRequest(u32 kind, u32 id) {
    SloState* s = live("sloResourceRequest");
    if (!s) return;
    s->resources++;
    sloResListAdd(s->list, &s->listCount, kind, id);
}
void sloResourceRequestIn(u32 kind, u32 id, const s32* heaps) {
    SloState* s = live("sloResourceRequestIn");
    if (!s) return;
    s->resources++;
    // A non-null heaps needs at least three entries, as the third is the one passed on; a null
    // pointer passes -1 instead.
    sloResListAdd(s->list, &s->listCount, kind, id, heaps ? heaps[2] : -1);
}
int sloResourceCount() {
    SloState* s = live("sloResourceCount");
    return s ? int(s->resources) : 0;
}
int sloResourceStepDone() {
    SloState* s = live("sloResourceStepDone");
    return s && sloResListLoaded(s->list, s->listCount) ? 2 : 0;
}
void sloReleaseFile(u32 kind, u32 id) {
    if (SloState* s = live("sloReleaseFile")) sloResListDrop(s->list, &s->listCount, kind, id);
}
int sloTakeFile(u32 kind, u32 id, MnResEntry* out) {
    SloState* s = live("sloTakeFile");
    return s ? sloResListTake(s->list, &s->listCount, kind, id, out) : 0;
}
void sloUnloadStart() {
    if (SloState* s = live("sloUnloadStart")) s->unloading = 1;
}
int sloUnloadDone() {
    SloState* s = live("sloUnloadDone");
    // Without a state there is nothing to wait for. With one, both sloUnloadStart and finished
    // file loading are needed, so polling without the start keeps answering 0.
    return !s || (s->unloading && fileAllDone()) ? 1 : 0;
}
void sloUnloadFinish(int) {
    SloState* s = live("sloUnloadFinish");
    if (!s) return;
    s->unloading = 0;
    sloResListRelease(s->list, &s->listCount);
}

namespace {

const StandInFn kSloFns[] = {STI_FN(sloPlayerRecord), STI_FN(sloSquadPlayerId), STI_FN(sloStepDone),
                             STI_FN(sloMenuFrame),    STI_FN(sloCursor),        STI_FN(sloInstalling),
                             STI_FN(sloOpenScreen),   STI_FN(sloOpenedScreen),  STI_FN(sloSetOpened),
                             STI_FN(sloOpened),       STI_FN(sloMenuStep),      STI_FN(sloMenuStepSet),
                             STI_FN(sloResourceReset), STI_FN(sloResourceRequest), STI_FN(sloResourceCount),
                             STI_FN(sloResourceStepDone), STI_FN(sloUnloadStart), STI_FN(sloUnloadDone),
                             STI_FN(sloUnloadFinish), STI_FN(sloReleaseFile), STI_FN(sloMenuPrepare),
                             STI_FN(sloMenuBegin), STI_FN(sloResourceRequestIn), STI_FN(sloTakeFile),
                             STI_FN(sloHeaderTitle)};
const StandInFn* fns() { return kSloFns; }

}  // namespace

// The sizes 64 and sizeof(SloState) - 64 together cover the whole state, so the state must not
// become smaller than 64 bytes.
extern const StandIn kSloStandIn{"select", kSloOverlay, kSloArea, kSloFns, std::size(kSloFns), nullptr, 0, 64,
                                 sizeof(SloState) - 64, nullptr};
