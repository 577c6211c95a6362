#include "overlays/career/career.h"

#include "competition/career_save.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/career_tables.h"
#include "competition/mode_blocks.h"
#include "screens/setup/setup_flow.h"
#include "console/utility_savedata.h"
#include "football/save_files.h"
#include "console/log.h"
#include "runtime/overlay.h"
#include "overlays/career/season_build.h"
#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"

#include <cstdio>
#include <cstring>
#include <vector>


namespace {

constexpr u32 kScriptKinds = 23, kScriptWeeks = 53;

constexpr u32 kAbilitiesAt = 52;   // the ability block inside a player record

// The career's own players are the mode players 0x7000-0x701F, kept in block
// A's player list (saved with the season). The squads of the mode teams
// 202-241, 23 a team, run through them in order while they last.
constexpr u32 kOwnFirst = kModeOwnFirstPlayer, kOwnPlayers = kModeOwnPlayers;
// Seasons saved before the move named the same players 6000 onwards.
constexpr u32 kOldFirst = kRosterFirstPlayer, kOldLast = kRosterFirstPlayer + kRosterPlayers - 1;

// Block A's list entry: name-call number, ability block, name, shirt name, id.
constexpr u32 kEntryAbilities = 4, kEntryName = 76, kEntryShirtName = 108, kEntryId = 126;

u32 ownSquadPlayerId(u32 team, u32 slot) {
    if (team < kRosterFirstTeam || team >= kRosterFirstTeam + kRosterTeams || slot >= kRosterSquad) return 0;
    const u32 k = (team - kRosterFirstTeam) * kRosterSquad + slot;
    return k < kOwnPlayers ? kOwnFirst + k : 0;
}

struct FaoState {
    u32 situation;
    u32 scripted;   // 1: the calendar answers from the script below
    u32 frames;     // career frames run, the seed of the quick results
    u8 script[kScriptKinds][kScriptWeeks][2];   // round from 1 in bits 0-5, leg in bits 6-7
    u32 careerPlayer;   // one of the own players
    u32 bitQueries[5];
    u8 careerRecord[kPlayerRecordSize];
    ModeFlags flags;
    u8 settingsRecord[kFaoSettingsRecordBytes];
    u32 roundAnswerSet, roundAnswer;   // a test's answer to the round query
};

struct FaoScreenState {
    u32 ownSide;
    u32 ownSlot;
    u32 ratedSlots;   // line-up slots 0-17 that get a rating, one bit each; 0: the first eleven
};

const StandInFn* fns();
const StandInFn* screenFns();
FaoState* live(const char* entry) { return stiState<FaoState>(kFaoArea, fns(), entry); }
ModeFlags* flagsOf(FaoState* s) { return s ? &s->flags : nullptr; }

void faoInit() {
    if (FaoState* s = live("faoInit")) s->careerPlayer = kOwnFirst;
}

void putText(u8* field, u32 chars, const char* text) {
    for (u32 i = 0; i < chars && text[i]; ++i) wrU16(field + 2 * i, u8(text[i]));
}

}  // namespace

// The own players missing from block A's list take its free entries, each
// with a name and a working set of abilities.
void faoMakeOwnPlayers() {
    u32 entry = 0;
    for (u32 k = 0; k < kOwnPlayers; ++k) {
        if (mdaCareerPlayerIndex(kOwnFirst + k) != 255) continue;
        u8* p = nullptr;
        for (; entry < kOwnPlayers && !p; ++entry)
            if (u8* e = mdaCareerPlayerPtr(u8(entry)); e && rdU16(e + kEntryId) == 0) p = e;
        if (!p) return;
        std::memset(p, 0, kCareerPlayerBytes);
        wrU32(p, 0xffff);
        u8* a = p + kEntryAbilities;
        for (u32 i = 2; i <= 27; ++i) a[i] = u8(45 + (k * 11 + i * 7) % 40);
        a[28] = a[29] = 0;
        char name[16];
        std::snprintf(name, sizeof name, "Cadet %u", k + 1);
        putText(p + kEntryName, 16, name);
        std::snprintf(name, sizeof name, "CADET%u", k + 1);
        std::memcpy(p + kEntryShirtName, name, std::strlen(name));
        wrU16(p + kEntryId, u16(kOwnFirst + k));
    }
}


// No player of the career is numbered 6000-6919 any more.
void* faoModePlayerRecord(u32) {
    live("faoModePlayerRecord");
    return nullptr;
}

void* faoCareerPlayerRecord() {
    FaoState* s = live("faoCareerPlayerRecord");
    if (!s) return nullptr;
    // One of the own players: his record as block A's list holds it.
    if (const void* r = mdaCareerPlayerById(s->careerPlayer) ? mdaCareerPlayerRecord(s->careerPlayer) : nullptr)
        std::memcpy(s->careerRecord, r, kPlayerRecordSize);
    return s->careerRecord;
}

void* faoPlayerRecord(u32 id) {
    FaoState* s = live("faoPlayerRecord");
    if (!s) return nullptr;
    if (id >= kOwnFirst && id < kOwnFirst + kOwnPlayers)
        if (u8* e = mdaCareerPlayerById(id)) return e + kEntryAbilities;
    return id == s->careerPlayer ? s->careerRecord + kAbilitiesAt : nullptr;
}

u32 faoSquadPlayerId(u32 team, u32 pos) { return live("faoSquadPlayerId") ? ownSquadPlayerId(team, pos) : 0; }
u32 faoSquadShirt(u32 team, u32 pos) {
    return live("faoSquadShirt") && ownSquadPlayerId(team, pos) ? pos + 1 : 0;
}

u32 faoTeamPlayerInfo(u32 team, u32 slot) { return live("faoTeamPlayerInfo") ? ownSquadPlayerId(team, slot) : 0; }

u32 faoTeamShirtNumber(u32 team, u32 slot) {
    return live("faoTeamShirtNumber") && ownSquadPlayerId(team, slot) ? slot + 1 : 255;
}

u32 faoMovedPlayerId(u32 id) {
    if (id < kOldFirst || id > kOldLast) return id;
    const u32 k = id - kOldFirst;
    return k < kOwnPlayers ? kOwnFirst + k : 0;
}

void faoMoveSavedPlayerIds() {
    auto move = [](u8* at) {
        if (at) wrU16(at, u16(faoMovedPlayerId(rdU16(at))));
    };
    for (u32 slot = 0; slot < kModeTeamSlots; ++slot)
        for (u32 pos = 0; pos < kSquadSize; ++pos) move(mdaSquadEntry(slot, pos));
    for (u32 n = 0; n < kCareerPlayers; ++n)
        if (u8* e = mdaCareerPlayerPtr(u8(n))) move(e + kEntryId);
    mdaSetRecHalf372(u16(faoMovedPlayerId(mdaCareerPlayerId())));
}

u32 faoSituationCode() {
    FaoState* s = live("faoSituationCode");
    return s ? s->situation : 14;
}

int faoModeBit0(u32 id) { return modeBit(flagsOf(live("faoModeBit0")), id, 0); }
int faoModeBit1(u32 id, u32) { return modeBit(flagsOf(live("faoModeBit1")), id, 1); }
int faoModeBit3(u32 id, u32) { return modeBit(flagsOf(live("faoModeBit3")), id, 3); }
int faoModeBit4(u32 id, u32) { return modeBit(flagsOf(live("faoModeBit4")), id, 4); }
void faoModeBit1Next(u32, u32) {
    if (FaoState* s = live("faoModeBit1Next")) s->bitQueries[1]++;
}
void faoModeBit3Next(u32, u32) {
    if (FaoState* s = live("faoModeBit3Next")) s->bitQueries[3]++;
}
void faoModeBit4Next(u32, u32) {
    if (FaoState* s = live("faoModeBit4Next")) s->bitQueries[4]++;
}
s32 faoModeValueA(u32 id, u32) { return modeValueA(flagsOf(live("faoModeValueA")), id); }
s32 faoModeValueB(u32 id) { return modeValueB(flagsOf(live("faoModeValueB")), id); }
u32 faoModeValueC(u32 id) { return modeValueC(flagsOf(live("faoModeValueC")), id); }

void faoSetCareerPlayer(u32 id) {
    if (FaoState* s = live("faoSetCareerPlayer")) s->careerPlayer = id;
}

void faoSetModeData(u32 id, u8 bits, s32 a, s32 b, u32 c) {
    modeSetData(flagsOf(live("faoSetModeData")), id, bits, a, b, c);
}

namespace {
SeasonDate dateOf(FaoState* s, u32 kind, u32 week, u32 day) {
    if (!s) return {};
    if (!s->scripted) return faoSeasonDate(kind, week, day);
    if (kind >= kScriptKinds || week >= kScriptWeeks || day > 1) return {};
    const u8 v = s->script[kind][week][day];
    return {v != 0, u8(v & 0x3f), u8(v >> 6)};
}
}  // namespace

void faoScriptCalendar(u32 kind, u32 week, u32 day, u8 round, u8 leg) {
    FaoState* s = live("faoScriptCalendar");
    if (!s || kind >= kScriptKinds || week >= kScriptWeeks || day > 1) return;
    s->scripted = 1;
    s->script[kind][week][day] = u8((round & 0x3f) | (leg & 3) << 6);
}

u32 faoRoundQuery(u32 round) {
    FaoState* s = live("faoRoundQuery");
    if (!s) return 0;
    if (s->roundAnswerSet) return s->roundAnswer;
    // The player's club's round code in its league: 0 not played, 1 won, 2 lost, 3 drawn.
    u8* rec = compRecord();
    const u8 i = rec ? compStageIndexOfSlot(0, mdaMatchSlot1()) : 255;
    return i == 255 ? 0 : compRoundCode(rec + kCompRoundCodes, i, round);
}

void faoScriptRoundAnswer(int on, u32 value) {
    if (FaoState* s = live("faoScriptRoundAnswer")) s->roundAnswerSet = on ? 1 : 0, s->roundAnswer = value;
}

u32 faoGroupQueryA(u32 kind, u32 week, u32 day) {
    return dateOf(live("faoGroupQueryA"), kind, week, day).match ? 1 : 0;
}
u32 faoGroupQueryB(u32 kind, u32 week, u32 day) { return dateOf(live("faoGroupQueryB"), kind, week, day).round; }
u32 faoGroupQueryC(u32 kind, u32 week, u32 day) { return dateOf(live("faoGroupQueryC"), kind, week, day).leg; }
u32 faoGroupQueryD(u32 week, u32 day, u32 club) {
    return live("faoGroupQueryD") && day == 0 ? faoSeasonLeagueOpponent(week, club) : 255;
}

extern const StandIn kFaoStandIn;

namespace {
constexpr u32 kSeasonClubs = 4;
// The first own league match of a visit is played in full, the later ones are
// quick results, which keeps a whole season short; so is its first own cup
// match.
constexpr u32 kFullMatchesPerVisit = 1;
constexpr u32 kCupMatchesPerVisit = 1;

bool seasonUnderWay() {
    const u8* rec = compRecord();
    return rec && rec[kCompStageCount] != 0;
}

// The companion record names the match; the runner leaves for it on exit 2.
void sendOwnMatch(u32 cup) {
    const u8* c = mdaCompanion();
    if (!c) return;
    const u16 home = mdaTeamSlotTeamId(c[kCompanionSide0Slot]), away = mdaTeamSlotTeamId(c[kCompanionSide0Slot + 1]);
    mstSetUpModeMatch(home, away);
    faoOwnMatchSent(cup);
    logf("career: own match, slot %u v slot %u (team %u v team %u)", c[kCompanionSide0Slot],
         c[kCompanionSide0Slot + 1], home, away);
    mdaExitRequest2();
}
}

// A season left unfinished on the card goes on; a finished one makes way
// for a new season.
// A refused file is named and stays on the card until the next season's save.
void loadSavedSeason() {
    const u32 size = mdaCareerSaveSize();
    std::vector<u8> image(size);
    // a season saved before the check trailer is a plain image of the whole size
    const s32 n = saveDlgRead(kSaveFolder, kCareerSaveName, image.data(), size, size);
    if (n == SAVEDLG_ERR_NOT_FOUND) return;
    if (n < 0) {
        logf("career: %s refused: %s; a new season starts", kCareerSaveName, saveDlgErrorText(n));
        return;
    }
    if (!mdaCareerLoadImage(image.data(), u32(n))) {
        logf("career: %s refused: not a season image (%d bytes); a new season starts", kCareerSaveName, n);
        return;
    }
    faoMoveSavedPlayerIds();
    const u8* rec = compRecord();
    if (rec && rec[kCompStageCount] && !compStagePlayed(0)) {
        logf("career: season loaded at round %u", compStageRecord(0)->currentRound);
        return;
    }
    compClear();
    cupClearRecord();
}

void faoCareerFrame() {
    FaoState* s = live("faoCareerFrame");
    if (!s) return;
    // Back from the own match the season is still in block A.
    if (s->frames == 0 && !seasonUnderWay()) loadSavedSeason();
    if (s->frames == 0) faoMakeOwnPlayers();
    FaoOwnMatch own{};
    u8 goals[2] = {0, 0}, cup = 0, shootout[2] = {0, 0};
    const u32 taken = faoOwnMatchTake(goals, &cup, shootout);
    if (taken == 2) own = {FAO_OWN_RESULT, {goals[0], goals[1]}, cup, {shootout[0], shootout[1]}, 0};
    else if (taken == 1) logf("career: the own match gave no result; a quick one stands");
    else if (faoFullMatches() < kFullMatchesPerVisit) own.mode = FAO_OWN_PLAY;
    own.cupPlay = faoCupMatches() < kCupMatchesPerVisit ? 1 : 0;
    const int r = faoSeasonStep(kSeasonClubs, ++s->frames, own);
    if (r == 1) mdaExitRequest1();
    else if (r == 2 || r == 3) sendOwnMatch(r == 3 ? 1 : 0);
}

void faoCareerLeave() {
    if (live("faoCareerLeave")) logf("career: leaving");
}

// The runner asks these two after it has released the career's areas: the
// image is still in place (bound) though no longer ready.
bool stillInPlace() { return stiBound(kFaoArea) == &kFaoStandIn && ovlGetAreaOverlay(kFaoArea) == kFaoOverlay; }

void faoCareerSave() {
    if (!stillInPlace()) return;
    std::vector<u8> image(mdaCareerSaveSize());
    const u32 n = mdaCareerSaveImage(image.data(), u32(image.size()));
    const SaveDlgFile file{kCareerSaveName, image.data(), n};
    u32 generation = 0;
    const s32 r = n ? saveDlgWrite(kSaveFolder, &file, 1, &generation) : SAVEDLG_ERR_ARG;
    if (r == SAVEDLG_OK) logf("career: season saved, %u bytes, generation %u", n, generation);
    else logf("career: season not saved: %s; the card keeps its last season, the season stays in block A", saveDlgErrorText(r));
}

void faoCareerExit() {
    if (stillInPlace()) logf("career: exit %u", mdaExitByte());
}

int faoIsOwnPlayer(u32 side, u32 slot) {
    auto* s = stiState<FaoScreenState>(kFaoScreenArea, screenFns(), "faoIsOwnPlayer");
    return s && s->ownSide == side && s->ownSlot == slot ? 1 : 0;
}

// The season runs from August: week 0 is in month 8, and months past 12
// belong to the next year.
u32 faoWeekToMonth(u32 week) {
    if (!live("faoWeekToMonth")) return 0;
    return 8 + (week > 52 ? 52 : week) * 12 / 53;
}

// No special scene stands before the career's matches.
u32 faoSceneQuery() { return live("faoSceneQuery") ? 1 : 0; }

u8* faoSettingsRecordPtr() {
    FaoState* s = live("faoSettingsRecordPtr");
    return s ? s->settingsRecord : nullptr;
}

int faoIsRatedPlayer(u32 side, u32 slot) {
    auto* s = stiState<FaoScreenState>(kFaoScreenArea, screenFns(), "faoIsRatedPlayer");
    if (!s || side > 1 || slot >= 18) return 0;
    return s->ratedSlots ? (s->ratedSlots >> slot & 1) : slot < 11 ? 1 : 0;
}

namespace {

const StandInFn kFaoFns[] = {
    STI_FN(faoInit),         STI_FN(faoModePlayerRecord), STI_FN(faoCareerPlayerRecord), STI_FN(faoPlayerRecord),
    STI_FN(faoTeamPlayerInfo), STI_FN(faoTeamShirtNumber), STI_FN(faoSituationCode),   STI_FN(faoModeBit0),
    STI_FN(faoModeBit1),     STI_FN(faoModeBit1Next),     STI_FN(faoModeBit3),           STI_FN(faoModeBit3Next),
    STI_FN(faoModeBit4),     STI_FN(faoModeBit4Next),     STI_FN(faoModeValueA),         STI_FN(faoModeValueB),
    STI_FN(faoModeValueC),   STI_FN(faoGroupQueryA),      STI_FN(faoGroupQueryB),        STI_FN(faoGroupQueryC),
    STI_FN(faoGroupQueryD),  STI_FN(faoScriptCalendar),   STI_FN(faoSquadPlayerId),      STI_FN(faoSquadShirt),
    STI_FN(faoCareerFrame),  STI_FN(faoCareerLeave),      STI_FN(faoCareerSave),         STI_FN(faoCareerExit),
    STI_FN(faoWeekToMonth),  STI_FN(faoSceneQuery),       STI_FN(faoSettingsRecordPtr),
};
const u8 kFaoInits[] = {0};
const StandInFn kFaoScreenFns[] = {STI_FN(faoIsOwnPlayer), STI_FN(faoIsRatedPlayer)};
const StandInFn* fns() { return kFaoFns; }
const StandInFn* screenFns() { return kFaoScreenFns; }

}  // namespace

extern const StandIn kFaoStandIn{"darozazedu_common", kFaoOverlay, kFaoArea, kFaoFns, std::size(kFaoFns), kFaoInits, 1,
                                 64, sizeof(FaoState) - 64, nullptr};
extern const StandIn kFaoScreenStandIn{"darozazedu2", kFaoScreenOverlay, kFaoScreenArea, kFaoScreenFns, 2, nullptr, 0,
                                       sizeof(FaoScreenState), 0, nullptr};
