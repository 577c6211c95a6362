// The song number the jukebox now-playing line keeps: a game song's index
// in the jukebox track table, or a user track id as it is.
#pragma once

struct MnJukeLogWork;

// A song not in the table leaves the number of the song shown before.
void mnJukeLogSetSong(MnJukeLogWork* log, int song);
