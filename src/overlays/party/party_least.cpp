#include "overlays/party/party.h"

#include "net/session_data.h"

// Least forms: the session's menus are not there, so the session goes back to
// the menus at once.
void pyoSessionStep() { sessSetExitMenu(); }
void pyoSessionEnd() {}
s32 pyoNetSessionStep() { return 1; }
