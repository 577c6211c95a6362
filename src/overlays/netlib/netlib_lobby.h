// The network library's lobby answers that the options screens ask during a
// lobby match. Least forms: no lobby match on this build.
#pragma once

int nloIsLobbyMatch();   // 1 during a match arranged in a lobby
int nloLobbyCheckA();    // 1 when a screen may close
int nloLobbyCheckB();    // 1 when a screen may open
