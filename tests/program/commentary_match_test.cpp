// A match on the sample disc starts, runs and ends the commentary; a say in
// the match reaches the voice channel with a sample the language's archive holds.
#include "support/program_rig.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "console/ctrl.h"
#include "overlays/game/game_crowd.h"
#include "runtime/archive.h"
#include "sound/sound_front.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
    u32 startFrame = 0, gateFrame = 0, endFrame = 0, sayFrame = 0, busyFrame = 0;
    int said = -1;
    int names = -1;
    u32 lastSerial = 0, newEntries = 0;
    std::vector<int> samples;
    CmtStartReport start{};
};
Seen gSeen;

void voice(int command, int sample, int, int, int) {
    if (command == 0) gSeen.samples.push_back(sample);
}

void hook(u32 frame) {
    ctrl::setInput(frame >= 485 && frame < 488 ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (cmtRunning() && !gSeen.startFrame) {
        gSeen.startFrame = frame;
        gSeen.start = cmtLastStart();
    }
    if (cmtRunning() && !gSeen.gateFrame && !cmtTaskGateShut()) gSeen.gateFrame = frame;
    if (gSeen.gateFrame && !gSeen.sayFrame && frame > gSeen.gateFrame + 10) {
        gSeen.sayFrame = frame;
        gSeen.names = cmtNameCallFilledCount();
        gSeen.said = cmtSayEvent1(1);
    }
    // The engine's new history entries the commentary should have copied: one a frame at most,
    // none while a presentation shows (its lines may run into play).
    const u8* h = gmoPresentationState()->history[0];
    const u32 type = rdU32(h + 4), serial = rdU32(h + 28);
    if (cmtRunning() && gSeen.gateFrame && serial != gSeen.lastSerial && type != 0 && type != 16 && !cmtInStoppage())
        gSeen.newEntries++;
    gSeen.lastSerial = serial;
    if (gSeen.sayFrame && !gSeen.busyFrame && SD_voiceCmd(0, 6, 0, 0, 0, 0, 0)) gSeen.busyFrame = frame;
    if (gSeen.startFrame && !gSeen.endFrame && !cmtRunning()) {
        gSeen.endFrame = frame;
        sysSetFrameLimit(frame + 60);   // the match is over: a second more, then the run ends
    }
}

TEST(CommentaryMatch, AMatchStartsRunsAndEndsTheCommentary) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    cmtSetVoiceTrace(voice);
    EXPECT_EQ(rig::runProgramUndrawn(disc, 7000, hook), 0);
    cmtSetVoiceTrace(nullptr);
    ASSERT_GT(gSeen.startFrame, 485u);
    // The program's default sound language is 4: its image, row 4, its name-call file.
    EXPECT_EQ(gSeen.start.image, 66);
    EXPECT_EQ(gSeen.start.row, 4);
    EXPECT_EQ(gSeen.start.nameFile, cmtNameCallFileIdOf(4));
    EXPECT_EQ(gSeen.names, 44);   // both squads of the sample match have records
    ASSERT_GT(gSeen.gateFrame, gSeen.startFrame);
    EXPECT_EQ(gSeen.said, 1);
    ASSERT_FALSE(gSeen.samples.empty());
    // event 1's line, after the ball holder's name when someone holds the ball
    const size_t line = gSeen.samples[0] == 0x2E803 ? 0 : 1;
    ASSERT_GT(gSeen.samples.size(), line);
    EXPECT_EQ(gSeen.samples[line], 0x2E803);
    if (line) {
        EXPECT_GE(gSeen.samples[0], 0x2E840);
        EXPECT_LT(gSeen.samples[0], 0x2E840 + 192);
    }
    EXPECT_GT(gSeen.busyFrame, gSeen.sayFrame) << "the voice track never played the line";
    EXPECT_GT(gSeen.endFrame, gSeen.busyFrame);
    EXPECT_GT(gSeen.newEntries, 0u);
    EXPECT_EQ(cmtEventLogCopied(), gSeen.newEntries);   // the match ended and shut the commentary down
}

}  // namespace
