#include "sound/bgm.h"

// Until the keyed lists are here no key names a list.
int bgmListFind(u32) { return -1; }
int bgmListPlay(u32) { return -1; }
int bgmListStop(int) { return 0; }
int bgmListIsActive() { return 0; }
void bgmListSetPendingVolume(u32, int) {}
void bgmListInit() {}
int bgmListUpdate() { return 0; }
