#include "sound/mp3_player.h"

namespace { int gNotice = 0; }
void mp3NotifySuspend() { gNotice = 1; }
void mp3NotifyResume() { gNotice = 2; }
int mp3PowerNotice() { return gNotice; }
