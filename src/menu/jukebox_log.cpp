#include "menu/jukebox_log.h"

// Until the log's window is here it only remembers the song.
namespace { int gSong = -1; }

void mnJukeLogReset() { gSong = -1; }
void mnJukeLogShow(int song) { gSong = song; }
int mnJukeLogLastSong() { return gSong; }
