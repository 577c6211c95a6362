#include "overlays/netlib/netlib_result.h"

// Until the library's result side comes, no session is open and no request waits.
s32 nloSessionFlag() { return 0; }
int nloResultPending() { return 0; }
int nloResultRequest() { return 0; }
void nloResultBegin() {}
void nloSendFlow(s32, s32, s32) {}
