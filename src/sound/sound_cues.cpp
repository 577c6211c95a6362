#include "sound/sound_cues.h"

// Weak: the playlists answer once they are built.
__attribute__((weak)) int bgmPlaylistParam(int) { return 0; }
