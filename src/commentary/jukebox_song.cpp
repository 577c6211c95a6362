/*
 * Negative numbers are stored unchanged; others are looked up, and the first matching track's
 * index is stored.
 */
#include "commentary/jukebox_song.h"

#include "menu/jukebox_log.h"
#include "sound/bgm.h"

void mnJukeLogSetSong(MnJukeLogWork* log, int song) {
    if (!log) return;
    if (song < 0) {
        log->song = song;
        return;
    }
    for (int i = 0; i < kBgmJukeTracks; ++i)
        if (bgmJukeTrack(i) == u32(song)) {
            log->song = i;
            return;
        }
}
