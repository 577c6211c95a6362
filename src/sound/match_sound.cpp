/*
 * Runs the sound side of a match: a voice bank, the crowd and hook set-up, background streams, the
 * scene preset and the sound code that the crowd scenes write. A voice bank load ends in a
 * callback that stores the block and passes it to the sound driver, while msndLoadStep advances
 * the driver's work by one step a call. A full match start installs the hooks, then the events and
 * then each side's kit handlers. The load state, the latch and the preset override live in one
 * shared record.
 */
#include "sound/match_sound.h"

#include "commentary/lifecycle.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_front.h"
#include "sound/sound_sfx.h"

#include "commentary/commentary.h"
#include "competition/mode_queries.h"
#include "console/log.h"
#include "football/crowd_queries.h"
#include "football/database.h"
#include "football/kits.h"
#include "net/session_data.h"
#include "overlays/game/game_crowd.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "screens/setup/ending_queries.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_director.h"
#include "sound/crowd_entry.h"
#include "sound/match_hooks.h"
#include "sound/sound_director.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_setters.h"

namespace {

struct MatchSound {
    volatile int voiceBankActive = 0;
    volatile u32 voiceBlock = 0;
    int special = 0;
    u32 ends = 0;
    u8 matchSoundFlag = 0;
    int latch = 0;
    // 38 equals kNoPreset and means that no override is pending.
    int presetOverride = 38;
};

constexpr int kNoPreset = 38;

void ambKickoff(int, int) { crwdAmbKickoff(); }
void ambReset(int, int) { crwdAmbReset(); }
void ambArmA(int, int) { crwdAmbArmA(); }
void ambArmB(int, int) { crwdAmbArmB(); }
void ambTick(int, int) { crwdAmbTick(); }

bool quietTeam(TeamId t) {
    const TeamId b = dbBaseTeamId(t);
    return (b >= 52 && b <= 58) || (b >= 233 && b <= 241);
}

void sideKits(int side) {
    MatchSoundFn k[3];
    switch (tkitSpecialKit(u32(side))) {
    case 3: k[0] = nullptr, k[1] = nullptr, k[2] = gmoKitHandlerFn(2); break;
    case 2: k[0] = gmoKitHandlerFn(0), k[1] = gmoKitHandlerFn(3), k[2] = nullptr; break;
    case 1: k[0] = gmoKitHandlerFn(1), k[1] = nullptr, k[2] = nullptr; break;
    case 0: k[0] = k[1] = k[2] = nullptr; break;
    // Leaves the side's handlers as they are, whereas each known case rewrites all three kinds,
    // nulls included, so no handler of an earlier kit survives.
    default: return;
    }
    for (int kind = 0; kind < 3; ++kind) mhkSetSide(side, kind, k[kind]);
}

MatchSound M;

void voiceBankLoaded(const FileLoadResult* r) { msndVoiceBankLoaded(r ? r->data : 0); }

}  // namespace

int msndLoadVoiceBank() {
    M.voiceBlock = 0;
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    const int r = fileLoadEx(kVoiceBankFile, voiceBankLoaded, nullptr, 0, &o);
    M.special = 100;
    return r;
}

s32 msndFreeVoiceBank() {
    const s32 r = memFree(reinterpret_cast<void*>(uintptr_t(M.voiceBlock)));
    M.voiceBlock = 0;
    return r;
}

u32 msndVoiceBankBlock() { return M.voiceBlock; }

void msndArmVoiceBankLoad() { M.voiceBankActive = 1; }

int msndLoadStep() {
    // The bank load goes first: special steps wait until it reports 0, and the call that sees this
    // 0 returns it without running a special step.
    if (M.voiceBankActive) {
        const int r = SD_loadBankStep();
        if (r == 0) M.voiceBankActive = 0;
        return r;
    }
    return SD_specialStep();
}

void msndRequestSpecial101() {
    SD_dispatchSpecial(101);
    M.special = 101;
}

void msndStartupA() {}
void msndStartupB(int) {}
void msndStart() {}
void msndBootStart() { msndRequestSpecial101(); }
void msndVoiceBankLoaded(u32 block) {
    M.voiceBlock = block;
    // The block goes into array 100 before special 100 is dispatched, so the address is in place
    // when the special begins.
    SD_arraySet(100, 0, reinterpret_cast<void*>(uintptr_t(block)));
    SD_dispatchSpecial(100);
}

void msndMatchStart() {
    cmtStart();
    crwdInit();
    mhkInstall(gmoMatchSoundHooks());
    crwdCueSetup();
}

void msndMatchStartFull() {
    SD_call(0x22000101);
    msndMatchStart();
    if (M.matchSoundFlag) M.matchSoundFlag = 0;
    const MatchSetup* s = mstSetup();
    // Voices are refused only when both teams are in the quiet ranges; one such team is not
    // enough.
    sfxAllowVoices(quietTeam(s->teamId[0]) && quietTeam(s->teamId[1]) ? 0 : 1);
    EventTable t{};
    for (int i = 0; i < kMatchEvents; ++i) t.events[i] = gmoMatchSoundEvent(i);
    // Entries 11 to 15 are overwritten after the loop, so the ambience functions replace whatever
    // gmoMatchSoundEvent gave there. mhkSetEvents then copies the local table.
    t.events[11] = ambKickoff;
    t.events[12] = ambReset;
    t.events[13] = ambArmA;
    t.events[14] = ambArmB;
    t.events[15] = ambTick;
    mhkSetEvents(&t);
    sideKits(0);
    sideKits(1);
}

void msndMarkMatchSound() {
    if (!M.matchSoundFlag) M.matchSoundFlag = 1;
}
u8 msndMatchSoundFlag() { return M.matchSoundFlag; }

int msndFadeBgm() {
    if (!SD_isBgmBusy(1)) return 0;
    SD_stopStream(1, 500);
    return 1;
}
int msndBgmBusy() { return SD_isBgmBusy(1); }
int msndBgmIdle() { return SD_isBgmBusy(1) ? 0 : 1; }
int msndChannelBusy(int ch) { return SD_isBgmBusy(ch); }
namespace {
void (*gStreamTrace)(u32, int, int) = nullptr;
}
void msndSetStreamTrace(void (*fn)(u32, int, int)) { gStreamTrace = fn; }

int msndStopChannel(int ch, int ms) {
    // A stop is traced as stream 0 with its fade time, a start as the stream number with -1.
    if (gStreamTrace) gStreamTrace(0, ch, ms);
    return SD_stopStream(ch, ms);
}
int msndStopBgmSlow() { return SD_stopStream(1, 1000); }

namespace {
// Both limits are exclusive: streams 81 to 582 are refused.
bool refusedInTraining(u32 file) { return gwbGameMode() == GAME_MODE_TRAINING && file > 80 && file < 583; }
}  // namespace

int msndPlayBgm(u32 file) {
    if (SD_isBgmBusy(1) || refusedInTraining(file)) return 0;
    if (gStreamTrace) gStreamTrace(file, 1, -1);
    return SD_playStream(file, 1, 4, 0);
}

int msndPlayOn(u32 file, int ch, int type, int fadeMs) {
    if (SD_isBgmBusy(ch) || refusedInTraining(file)) return 0;
    if (gStreamTrace) gStreamTrace(file, ch, -1);
    const int r = SD_playStream(file, ch, type, fadeMs);
    logf("sound: stream %u on channel %d (type %d)", file, ch, type);
    return r;
}

// Value 2 is a test-and-set: the first call returns 1 and later ones return 0 until another call
// stores 0. Other values are just stored, so storing 1 blocks the next request.
int mnSeEnableOnce(int v) {
    if (v == 2) {
        if (M.latch != 0) return 0;
        M.latch = 1;
        return 1;
    }
    M.latch = v;
    return 0;
}

void mnSeCodeSet(int code) {
    // The crowd scenes return 0 for no change, so zero must not reach the stored code.
    if (code != 0) *sndSoundCodeAddr() = u32(code);
}

void msndSceneSetUp() {
    MatchSetup* s = mstSetup();
    s->weather = 0;
    s->userSetting0 = 0;
    stsSetFastDraw(sysIsNetSession() && sysPowerQuery() == 0 ? 1 : 0);
    switch (gwbGameMode()) {
    case GAME_MODE_USER_MUSIC: msndSceneMode10(); break;
    case 0: case 7: case 16: case 17: case 1: case 2: case 4: case 13: case 14: msndSceneStandard(); break;
    case GAME_MODE_TRAINING:
        if (mstSubModeTop() == 0 || mstSubModeTop() == 1) msndSceneStandard();
        break;
    default: break;
    }
}

namespace {
void sceneConditions() {
    const MatchSetup* s = mstSetup();
    stsSetConditions(s->stadium, s->weather == 1, s->night != 0, cndIsCold() == 1);
}
void extraModels() {
    const MatchSetup* s = mstSetup();
    stsSetExtraModel(s->matchCondition[0], s->matchCondition[1]);
}
}  // namespace

void msndSceneStandard() {
    // The conditions go in first because the preset search reads the stadium from stsConditions.
    sceneConditions();
    msndSceneVariantOnly();
    extraModels();
}

void msndSceneMode10() {
    sceneConditions();
    u8 preset = 0;
    stsGetScenePreset(&preset);
    stsSetSceneVariant(preset == 14 ? 2 : 1);
    extraModels();
}

void msndSceneVariantOnly() {
    int preset;
    if (mmsGetSpecialFlagA() && gwbGameMode() != GAME_MODE_TRAINING) {
        stsSetSceneVariant(2);
        preset = 14;
    } else {
        stsSetSceneVariant(1);
        preset = kNoPreset;
    }
    // Flag B outranks the 14 of flag A but keeps its variant 2. When either flag has set a preset
    // the search is skipped, and a pending override stays pending.
    if (mmsGetSpecialFlagB()) preset = 11;
    if (preset == kNoPreset) preset = msndScenePreset();
    stsSetScenePreset(preset);
}

int msndScenePreset() {
    const MatchSetup* s = mstSetup();
    const u32 stadium = stsConditions()->stadium;
    int team = kNoPreset;
    switch (dbBaseTeamId(s->teamId[0])) {
    case 124: team = stadium == 10 ? 19 : kNoPreset; break;
    case 117: team = stadium == 10 ? 18 : kNoPreset; break;
    case 44: team = 3; break;
    case 26: team = 31; break;
    case 15: team = 29; break;
    case 8: team = 27; break;
    default: break;
    }
    int mode = kNoPreset;
    const auto byAnswer = [](int a) { return a == 2 ? 37 : a == 4 ? 13 : a == 3 ? 12 : kNoPreset; };
    switch (gwbGameMode()) {
    case GAME_MODE_CUP: {
        const int c = mdbCurrentCompetition();
        mode = c == 26 ? 13 : c == 24 ? 12 : c == 20 ? 37 : kNoPreset;
        break;
    }
    case GAME_MODE_CAREER_LEAGUE:
        if (mdbCurrentCompetition() == 28) mode = byAnswer(0);
        break;
    case GAME_MODE_CAREER:
        if (mdaCurrentEvent() == 0) mode = byAnswer(mdaSeasonByte9());
        break;
    default: break;
    }
    int st;
    switch (stadium) {
    case 1: st = 15; break;
    case 2: st = 16; break;
    // Stadium presets outrank the others, so stadiums 3, 4 and 10 look at the team or mode here:
    // base team 15 gives 29 in stadium 3, and failing that mode 13 gives 13.
    case 3: st = team == 29 ? 29 : mode == 13 ? 13 : 3; break;
    case 4: st = mode == 12 ? 1 : 3; break;
    case 5: st = 17; break;
    case 10: st = team == 18 || team == 19 ? team : 3; break;
    case 11: case 15: case 22: st = 3; break;
    case 13: st = 20; break;
    case 16: st = 21; break;
    case 17: st = 22; break;
    case 18: st = 23; break;
    case 19: st = 24; break;
    case 20: st = 25; break;
    case 21: st = 26; break;
    default: st = kNoPreset; break;
    }
    // Fast draw discards the stadium's choice, leaving the team and then the mode to decide.
    // Stadium 1 with base team 44 gives 15 normally, but 3 under fast draw.
    if (stsIsFastDraw() == 1) st = kNoPreset;
    int preset = st != kNoPreset ? st : team != kNoPreset ? team : mode;
    if (preset == kNoPreset && gwbGameMode() == 17) {
        static constexpr int kStage[5] = {kNoPreset, 33, 34, 36, 35};
        // Remainder 0 leaves no preset and falls through to the setting below; a source of 7 gives
        // index 2, preset 34.
        preset = kStage[sessStageKindSource() % 5];
    }
    if (preset == kNoPreset) {
        switch (cfgGet(1)) {
        case 13: preset = 7; break;
        case 10: preset = 9; break;
        case 4: preset = 10; break;
        case 3: preset = 8; break;
        case 2: preset = 6; break;
        case 1: preset = 5; break;
        case 0: preset = 4; break;
        default: break;
        }
    }
    if (preset == kNoPreset) preset = 1;
    // Comes last, so it beats all the rules above, and it is spent by this one call.
    if (M.presetOverride != kNoPreset) {
        preset = M.presetOverride;
        M.presetOverride = kNoPreset;
    }
    return preset;
}

// Passing 38 cancels a pending override.
void msndSetPresetOverride(int preset) { M.presetOverride = preset; }
void msndTraceGoalVoiceLanguage() {
    static constexpr const char* kTexts[] = {
        "SOUND GAOL VOICE SET (TQLANGUAGE_ENGLISH)\n", "SOUND GAOL VOICE SET (TQLANGUAGE_FRENCH)\n",
        "SOUND GAOL VOICE SET (TQLANGUAGE_GERMAN)\n", "SOUND GAOL VOICE SET (TQLANGUAGE_ITALIAN)\n",
        "SOUND GAOL VOICE SET (TQLANGUAGE_SPANISH)\n", "SOUND GAOL VOICE SET (TQLANGUAGE_ENGLISH(JAPAN))\n"};
    const u32 l = cfgGet(1);
    // 8 shares text 0; 6, 7 and anything above 8 print nothing.
    const u32 i = l == 8 ? 0 : l;
    if (i < 6) dbgPrintf("%s", kTexts[i]);
}

// Does not itself clear the hook registry: hooks, events and side handlers remain until something
// else replaces them.
void msndMatchEnd() {
    M.ends++;
    SD_call(0x22000029);
    SD_call(0x22000107);
    sfxResetPlaylistPick(0);
}

u32 msndMatchEndCount() { return M.ends; }
