#include "players/match_characters.h"

#include "console/memory.h"

namespace {
MatchCharacter* gChars = nullptr;
}

MatchCharacter* chrMatchCharacter(u32 actor) {
    if (actor >= 23) return nullptr;
    if (!gChars) gChars = static_cast<MatchCharacter*>(mem::staticAlloc(23 * sizeof(MatchCharacter)));
    return &gChars[actor];
}

void chrSetShown(u32 actor, int shown) {
    if (MatchCharacter* c = chrMatchCharacter(actor)) c->shown = shown ? 1 : 0;
}

void chrUpdateBodyShape(u32) {}

void chrRelease(u32 actor) {
    if (MatchCharacter* c = chrMatchCharacter(actor)) c->releases++;
}

// One extra-motion file per entry, in the motion category.
u32 motExtraFileKey(u32 n) { return 0x20200 + n; }
