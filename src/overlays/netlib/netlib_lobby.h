// The network library's lobby answers that the options screens ask during a
// lobby match: in one the library's lobby view does the screens' fades.
#pragma once

int nloIsLobbyMatch();   // 1 during a match arranged in the online lobby
// 1 once the lobby view covers the screen (a screen may close) or has
// uncovered it (a screen may open). The view moves at the library's next
// tick; outside a lobby match both answer 1 at once.
int nloLobbyCheckA();
int nloLobbyCheckB();
