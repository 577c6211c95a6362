/*
 * Keeps one record of a stage number, its team ids and two event-kind flags, reached through
 * stage(), which looks it up on first use and sets both flags to 255 whenever it finds ready at 0.
 */
#include "competition/stage_teams.h"

#include "console/memory.h"

#include <algorithm>

namespace {

struct StageTeams {
    u8 ready;
    u8 flagA, flagB;
    u8 pad;
    u32 stage;
    u32 count;
    u16 teams[kCompStageTeamsMax];
};
StageTeams* gStage = nullptr;

// In console memory, so that a new boot starts without data again.
StageTeams* stage() {
    if (!gStage) gStage = mem::staticRecord<StageTeams>();
    if (!gStage->ready) {
        gStage->ready = 1;
        gStage->flagA = gStage->flagB = 255;
    }
    return gStage;
}

}  // namespace

int mdaEventKindFlag() { return stage()->flagA; }
int mdbEventKindFlag() { return stage()->flagB; }
u32 compCupTeamCount(u32 n) { return n == stage()->stage ? stage()->count : 0; }
u32 compCurrentStage() { return stage()->stage; }
u32 compStageTeamId(u32 index) { return index < stage()->count ? stage()->teams[index] : 0xffff; }

void compSetEventKindFlags(u8 blockA, u8 blockB) {
    stage()->flagA = blockA;
    stage()->flagB = blockB;
}

void compSetStageTeams(u32 n, const u16* teams, u32 count) {
    StageTeams* s = stage();
    s->stage = n;
    s->count = teams ? std::min(count, kCompStageTeamsMax) : 0;
    // With null teams the count is 0, so the record's own array merely serves as a source that is
    // not null.
    std::copy_n(teams ? teams : s->teams, s->count, s->teams);
}
