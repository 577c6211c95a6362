#include "net/online_session_flag_least.h"

// No online session runs yet.
int onlGetSessionFlag() { return 0; }
