/*
 * Keeps the names, values, panel states and lobby view of a pause view in gView, where the getters
 * read them back, while each accepted setter call also adds a line of text to gCalls until
 * nloPauseViewReset empties it.
 */
#include "overlays/netlib/netlib_pause_view.h"

#include <cstring>

namespace {

struct PauseView {
    char names[2][kNloNameChars + 1];   // left, right
    s32 values[2];
    s32 panels[2];
    s32 lobbyView;
};

PauseView gView{{"", ""}, {0, 0}, {0, 0}, 0};
std::vector<std::string> gCalls;

// strncpy writes no terminator when the name fills the limit, so it is set by hand. A null name is
// stored as an empty one.
void setName(int at, const char* name, const char* what) {
    std::strncpy(gView.names[at], name ? name : "", kNloNameChars);
    gView.names[at][kNloNameChars] = 0;
    gCalls.push_back(std::string(what) + " " + gView.names[at]);
}

}  // namespace

// Only the low bit counts: user 2 reads the left name, user 3 the right.
const char* nloUserName(int user) { return gView.names[user & 1]; }
void nloSetLeftName(const char* name) { setName(0, name, "left"); }
void nloSetRightName(const char* name) { setName(1, name, "right"); }
s32 nloSideValueA() { return gView.values[0]; }
s32 nloSideValueB() { return gView.values[1]; }
void nloSetSideValueA(s32 v) {
    gView.values[0] = v;
    gCalls.push_back("sideA " + std::to_string(v));
}
void nloSetSideValueB(s32 v) {
    gView.values[1] = v;
    gCalls.push_back("sideB " + std::to_string(v));
}
void nloSetPanelState(int panel, s32 state) {
    if (panel < 0 || panel > 1) return;
    gView.panels[panel] = state;
    gCalls.push_back("panel " + std::to_string(panel) + " " + std::to_string(state));
}
s32 nloPanelState(int panel) { return panel >= 0 && panel <= 1 ? gView.panels[panel] : 0; }
void nloSetLobbyView(s32 mode) {
    gView.lobbyView = mode;
    gCalls.push_back("view " + std::to_string(mode));
}
s32 nloLobbyView() { return gView.lobbyView; }

std::vector<std::string>& nloPauseViewCalls() { return gCalls; }
void nloPauseViewReset(const char* a, const char* b, s32 va, s32 vb) {
    // Zeroing comes first because it supplies the terminators for names cut by strncpy below.
    gView = PauseView{};
    std::strncpy(gView.names[0], a ? a : "", kNloNameChars);
    std::strncpy(gView.names[1], b ? b : "", kNloNameChars);
    gView.values[0] = va;
    gView.values[1] = vb;
    gCalls.clear();
}
