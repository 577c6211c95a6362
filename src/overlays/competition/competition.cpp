/*
 * Serves player records, ability blocks and squad ids from one state block inside the area's
 * image. Each entry point fetches that block through live and answers null or 0 when the overlay
 * is not resident. Three overlays share the code and the function list, so whichever of them is
 * bound is accepted.
 */
#include "overlays/competition/competition.h"

#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"

namespace {

// Laid over the data part and runs on into the zero-initialised part: the first 64 bytes hold
// userTeam, special and the start of the roster.
struct CmoState {
    u32 userTeam;
    u8 special[kAbilityEntrySize];
    ModeRoster roster;
};

// Declared early because the table needs the functions' addresses, while the functions need the
// table to find their state.
const StandInFn* fns();
CmoState* live(const char* entry) { return stiState<CmoState>(kCmoArea, fns(), entry); }

void cmoInit() {
    if (CmoState* s = live("cmoInit")) s->userTeam = kRosterFirstTeam;
}

}  // namespace

void* cmoModePlayerRecord(u32 id) {
    CmoState* s = live("cmoModePlayerRecord");
    return s ? rosterRecord(&s->roster, id) : nullptr;
}

void* cmoPlayerAbilities(u32 id) {
    CmoState* s = live("cmoPlayerAbilities");
    return s ? rosterRecord(&s->roster, id) : nullptr;
}

void* cmoSpecialPlayerAbilities() {
    CmoState* s = live("cmoSpecialPlayerAbilities");
    return s ? s->special : nullptr;
}

// The id is pure arithmetic; the state is fetched only to refuse an answer while the overlay is
// away.
u32 cmoTeamPlayerId(u32 team, u32 slot) { return live("cmoTeamPlayerId") ? rosterPlayerId(team, slot) : 0; }

u32 cmoUserTeamPlayerId(u32 slot) {
    CmoState* s = live("cmoUserTeamPlayerId");
    return s ? rosterPlayerId(s->userTeam, slot) : 0;
}

// The competition's progress while it runs: a match of the programme is due.
u32 cpoProgressAnswer() { return live("cpoProgressAnswer") ? 1 : 0; }

namespace {

const StandInFn kCmoFns[] = {
    STI_FN(cmoInit),         STI_FN(cmoModePlayerRecord), STI_FN(cmoPlayerAbilities), STI_FN(cmoSpecialPlayerAbilities),
    STI_FN(cmoTeamPlayerId), STI_FN(cmoUserTeamPlayerId), STI_FN(cpoProgressAnswer),
};
// A position in kCmoFns: 0 is cmoInit, so the two must change together.
const u8 kCmoInits[] = {0};
const StandInFn* fns() { return kCmoFns; }

constexpr u32 kCmoData = 64;
constexpr u32 kCmoZero = sizeof(CmoState) - kCmoData;

}  // namespace

extern const StandIn kCmoLeagueCupStandIn{"leaguecup", 47, kCmoArea, kCmoFns, std::size(kCmoFns), kCmoInits, 1,
                                          kCmoData, kCmoZero, nullptr};
extern const StandIn kCmoDynastyStandIn{"dynastyleague", 48, kCmoArea, kCmoFns, std::size(kCmoFns), kCmoInits, 1,
                                        kCmoData, kCmoZero, nullptr};
extern const StandIn kCmoCareerStandIn{"darozazedu", 49, kCmoArea, kCmoFns, std::size(kCmoFns), kCmoInits, 1,
                                       kCmoData, kCmoZero, nullptr};
