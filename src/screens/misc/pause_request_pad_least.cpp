#include "screens/misc/pause_request_pad.h"

// Until the in-match screens note it, the main user's pad paused.
u8& pauseRequestPad() {
    static u8 pad = 0;
    return pad;
}
