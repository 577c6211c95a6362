#include "sound/sound_cues.h"

// Weak: the sound front end answers once it is built.
__attribute__((weak)) void SD_call(u32) {}
__attribute__((weak)) int bgmPlaylistParam(int) { return 0; }
