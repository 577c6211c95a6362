#include "overlays/netlib/netlib_setup_view.h"

namespace {
struct View {
    int lobbyShown = 0;
    int counting = 0;
    int shown = 0;
    s32 seconds = 0;
    int mode = 0, enabled = 0;
    f32 depth = 0;
};
View gView;
}  // namespace

int nloLobbyReady() { return 1; }
int nloLobbyShown() { return gView.lobbyShown; }
void nloLobbyShow(int on) { gView.lobbyShown = on != 0; }
void nloCountdownStart(s32 seconds) {
    gView.seconds = seconds;
    gView.counting = 1;
}
void nloCountdownStop() { gView.counting = 0; }
void nloCountdownShow(int on) { gView.shown = on != 0; }
void nloCountdownSetDepth(f32 depth) { gView.depth = depth; }
void nloViewMode(int mode) { gView.mode = mode; }
void nloViewEnable(int on) { gView.enabled = on; }
int nloCountdownActive() { return gView.counting; }
s32 nloCountdownSeconds() { return gView.seconds; }
int nloCountdownShownNow() { return gView.shown; }
int nloExitReady() { return 1; }
void nloAuctionTick() {}
