// Start-up on the sample disc: the team tables of language file 1 are in
// before the menu opens (team 68's role slots are the disc's, not the
// defaults), and the menu opens on the frame every pad script counts from.
#include "support/program_rig.h"

#include "football/database.h"
#include "football/match_team_data.h"
#include "runtime/flow_state.h"

#include <gtest/gtest.h>

namespace {

u32 gMenuFrame = 0;
int gRoles[6] = {};

void hook(u32 frame) {
    if (flowGetMode(0) != FLOW_MAIN_MENU || gMenuFrame) return;
    gMenuFrame = frame;
    for (int r = 0; r < 5; ++r) gRoles[r] = mtdTeamRoleSlot(TeamId(68), r);
    gRoles[5] = mtdTeamExtraRoleSlot(TeamId(68));
}

TEST(StartUpTablesRun, TheTeamTablesLoadBeforeTheMenuWithoutMovingIt) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    gMenuFrame = 0;
    ASSERT_EQ(rig::runProgramUndrawn(rig::sampleDisc(), 500, hook), 0);
    EXPECT_EQ(gMenuFrame, 476u);
    const int disc[6] = {9, 10, 7, 3, 10, 6};   // qal-db dump --team 68
    for (int r = 0; r < 6; ++r) EXPECT_EQ(gRoles[r], disc[r]) << r;
    EXPECT_EQ(dbLangDataFailedFiles() & 2u, 0u) << "language file 1 failed";
}

}  // namespace
