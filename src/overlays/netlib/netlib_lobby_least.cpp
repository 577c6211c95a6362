#include "overlays/netlib/netlib_lobby.h"

// Without a lobby nothing holds a screen back.
int nloIsLobbyMatch() { return 0; }
int nloLobbyCheckA() { return 1; }
int nloLobbyCheckB() { return 1; }
