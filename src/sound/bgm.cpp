#include "sound/bgm.h"

namespace { int gRow = -1; }
int bgmIsBusy() { return gRow >= 0; }
int bgmPlaylistPlay(int row) {
    gRow = row;
    return 1;
}
void bgmPlaylistStop() { gRow = -1; }
int bgmPlaylistRow() { return gRow; }
