// The song number the now-playing line keeps for a song handed to it.
#include "commentary/jukebox_song.h"
#include "menu/jukebox_log.h"

#include <gtest/gtest.h>

namespace {

TEST(JukeboxSong, GameSongsTakeTheirJukeboxNumberOthersLeaveTheLastOne) {
    MnJukeLogWork w{};
    w.song = 5;
    struct Case { int song, number; } cases[] = {
        {60, 0}, {53, 7}, {71, 18},      // first, middle, last of the table
        {52, 18}, {72, 18},              // not in the table: the number stays
        {int(0x80000003u), int(0x80000003u)},   // a user track id is kept as it is
        {54, 1},
    };
    for (const Case& c : cases) {
        mnJukeLogSetSong(&w, c.song);
        EXPECT_EQ(w.song, c.number) << c.song;
    }
    mnJukeLogSetSong(nullptr, 60);   // nothing to write to
}

}  // namespace
