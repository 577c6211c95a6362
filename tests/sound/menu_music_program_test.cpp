// The menu's music in a run of the whole program: row 0 from its top while
// the menu shows, with the jukebox log told of each start.
#include "support/program_rig.h"

#include "menu/jukebox_log.h"
#include "sound/bgm.h"
#include "sound/misc/palette_tint.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    u32 firstFrame = 0;
    u32 firstTrack = 0;
    int firstSong = -2;
    int rowCount = 0;
} gSeen;

void hook(u32 frame) {
    if (!gSeen.firstFrame && bgmIsPlaylistActive()) {
        gSeen.firstFrame = frame;
        gSeen.firstTrack = bgmPlaylistCurrent();
        gSeen.firstSong = mnJukeLogLastSong();
        gSeen.rowCount = bgmPlaylistCount(0);
    }
}

}  // namespace

TEST(MenuMusic, TheMenuPlaysRowZeroFromTheTop) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = Seen{};
    mnJukeLogReset();
    EXPECT_EQ(rig::runProgramUndrawn(disc, 700, hook), 0);
    EXPECT_GT(gSeen.firstFrame, 0u);
    EXPECT_EQ(gSeen.rowCount, 4);  // 74-77; the card has no music folder
    EXPECT_EQ(gSeen.firstTrack, 74u);
    EXPECT_EQ(gSeen.firstSong, 74);  // the now-playing callback the menu installs
    EXPECT_EQ(uiPaletteSaved(), 1);
    EXPECT_EQ(bgmPlaylistCount(7), 19);  // the jukebox
    EXPECT_EQ(bgmPlaylistCount(4), 3);
}
