// Until the network library pauses both consoles, the pause it is asked for
// is this console's own.
#include "overlays/netlib/netlib_pause.h"

#include "console/log.h"
#include "screens/misc/pause_menu.h"

int nloPauseRequest(int pad) {
    logf("netlib: pause asked on pad %d", pad);
    return PauseRequest(pad);
}
