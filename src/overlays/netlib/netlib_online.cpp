#include "console/log.h"
#include "net/online.h"
#include "net/online_dialog.h"
#include "overlays/netlib/netlib_session.h"

// The online service: this build reaches none. Step 2 of an online session
// looks for it, shows the error with its code and closes the session.
namespace {
constexpr u32 kNoServiceCode = 0x80410d0c;
bool gReported = false;
}  // namespace

void nloStep2(s32) {
    if (onlGetKind() != kOnlKindOnline) {
        onlNextStep();
        return;
    }
    if (!gReported) {
        logf("netlib: no online service found, code 0x%08x", kNoServiceCode);
        onlSetErrorCode(kNoServiceCode);
        onlClearErrorAck();
        gReported = true;
    }
    if (!onlMessageDialog(kOnlMsgLinkLost)) return;
    gReported = false;
    onlClearErrorAck();
    nloSetScene(31);
    onlGoStep(11);
}
