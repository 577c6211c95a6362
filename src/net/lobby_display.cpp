#include "net/lobby_display.h"

// Nothing is shown until the network sessions build their lobby.
void lobbyDisplayStep() {}
