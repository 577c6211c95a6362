#include "net/save_request.h"

#include "net/online.h"

// The word is the session's save request: the close step and the party set it.
void netSaveRequestSet() { sessSetSaveRequest(1); }
int netSaveRequestTake() {
    const int r = sessSaveRequest() ? 1 : 0;
    sessSetSaveRequest(0);
    return r;
}
