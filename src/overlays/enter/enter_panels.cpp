#include "overlays/enter/enter_panels.h"

#include "runtime/game_work.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/standings_card.h"

namespace {
// Panels 2-16; each holds for its enter value's limit, or ends at the first
// poll without one.
struct Panel {
    int hold, limit;
    bool in;
};
Panel gPanels[17];
Panel* at(int n) { return n >= 0 && n <= 16 ? &gPanels[n] : nullptr; }
// In a group match slot 14 is the group's standings card.
constexpr int kCardSlot = 14;
bool card(int n) { return n == kCardSlot && gwbGameMode() == GAME_MODE_COMPETITION; }
}  // namespace

void enoPanelEnter(int n, int value) {
    if (card(n)) return cardOpen(value);
    if (Panel* p = at(n)) *p = Panel{0, ldpHoldLimit(value), true};
}
int enoPanelPoll(int n) {
    if (card(n)) return cardPoll();
    Panel* p = at(n);
    if (!p || !p->in) return 1;
    if (ldpSkipTake()) return 1;
    return p->limit <= 0 || ++p->hold >= p->limit ? 1 : 0;
}
void enoPanelLeave(int n) {
    if (card(n)) return cardClose();
    if (Panel* p = at(n)) p->in = false;
}
void enoPageCommand(int, int) {}
void enoPageFrame(int) {}
