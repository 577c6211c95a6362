/*
 * Shows a five-team group table with a cross table of results, fading it in, holding it and fading
 * it out. cardOpen() clears the shared work record, copies the standings and head-to-head codes
 * into it, and then builds the layout, texts and emblems. The fill must come before the build,
 * because the emblem sprites take their teams from the filled rows. cardPoll() drives cardStep()
 * through steps 0 to 6, and cardClose() frees the nodes and layouts. gCard is null before the
 * first opening and after closing, and the functions test it for that.
 */
#include "screens/misc/standings_card.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "menu/mode_support.h"
#include "menu/node_arrays.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_standings.h"
#include "runtime/game_work.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/panel_kit.h"
#include "screens/misc/panel_texts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The 68 texts are the group title, 5 positions, 7 columns of a heading and 5 values, and 20
// cells: 1 + 5 + 42 + 20. The emblems number two per team.
constexpr int kTexts = 68, kEmblems = 10, kTeams = 5;
constexpr s32 kAnim[1] = {19};
constexpr u32 kCodeMsg[4] = {0, 0x36004b, 0x36004c, 0x36006e};
// Cross-table cells in node order: below the diagonal column by column, then above it.
constexpr u8 kCells[20][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}, {3, 2}, {4, 2}, {4, 3},
                              {0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};

// The fields are narrower than the values they come from, so cardFillTable() clamps before
// storing.
struct Row {
    u32 team;
    u8 wins, losses, draws, points;
    s16 goalsFor, goalsAgainst;
    u32 position;
};

struct CardWork {
    LdpLayouts* layouts;
    MnNodeArray* nodes;   // 0 the emblem sprite list, 1-68 texts
    MnTween tween;
    char cells[20][16];
    s32 step;
    s32 stage;
    MnCounter hold;
    u8 flags;   // bit 0 built, bit 1 emblem list made
    Row rows[kTeams];
    // Result codes by leg, at i * 5 + j for team i against team j. Codes run from 1 to 3; 0 means
    // nothing to show and also fills the diagonal.
    u8 legs[2][25];
    u8 twoLegs;
};
CardWork gWork;
CardWork* gCard = nullptr;
// One buffer per slot, so the text returned for one number is not overwritten by the next. The
// extra entry lets the slot number, which starts at 1, index directly.
char gNumbers[kTexts + 1][16];
char gGroup[128];

u8 clampByte(s32 v) { return u8(std::clamp(v, 0, 255)); }

// The text of node slot n over its part's message.
const char* slotText(int n, const char* msg) {
    if (!gCard) return msg;
    const Row* r = gCard->rows;
    char* out = gNumbers[n];
    auto number = [&](s32 v, s32 max, bool wide) {
        cardNumberText(v, max, wide, out, sizeof gNumbers[n]);
        return out;
    };
    if (n == 1) return ldpGroupText(gGroup, sizeof gGroup);
    if (n >= 2 && n <= 6) return number(s32(r[n - 2].position), 5, false);
    // Headings sit at 7, 13, 19 and so on up to 43. Slot 1 also fits this test, so the title has
    // to be handled before it.
    if (n % 6 == 1 && n <= 43) return msg;   // the column headings
    if (n >= 8 && n <= 12) return number(r[n - 8].wins, 99, true);
    if (n >= 14 && n <= 18) return number(r[n - 14].losses, 99, true);
    if (n >= 20 && n <= 24) return number(r[n - 20].draws, 99, true);
    if (n >= 26 && n <= 30) return number(r[n - 26].goalsFor, 999, true);
    if (n >= 32 && n <= 36) return number(r[n - 32].goalsAgainst, 999, true);
    if (n >= 38 && n <= 42) return number(r[n - 38].points, 999, true);
    // The subtraction is done in int and may go negative: 12 for and 15 against give -3.
    if (n >= 44 && n <= 48) return number(r[n - 44].goalsFor - r[n - 44].goalsAgainst, 999, true);
    if (n >= 49 && n <= 68) return gCard->cells[n - 49];
    return msg;
}

// The callback receives only the message, so the slot number is baked in as a template argument,
// giving each slot its own function.
template <int N> const char* textFn(const char* msg) { return slotText(N, msg); }

// Slots and layout parts run in different orders: losses are slots 14 to 18 at parts 0xa4 on,
// while draws are slots 20 to 24 at the lower parts 0x9e on. The ranges must stay in step with
// slotText().
constexpr u32 partOf(int n) {
    if (n == 1) return 0x8b;
    if (n <= 6) return u32(0x8c + n - 2);
    constexpr u32 kHeadings[7] = {0x97, 0xa3, 0x9d, 0xa9, 0xaf, 0x91, 0xb5};
    if (n % 6 == 1 && n <= 43) return kHeadings[(n - 7) / 6];
    if (n <= 12) return u32(0x98 + n - 8);
    if (n <= 18) return u32(0xa4 + n - 14);
    if (n <= 24) return u32(0x9e + n - 20);
    if (n <= 30) return u32(0xaa + n - 26);
    if (n <= 36) return u32(0xb0 + n - 32);
    if (n <= 42) return u32(0x92 + n - 38);
    if (n <= 48) return u32(0xb6 + n - 44);
    return u32(0xbb + n - 49);
}

template <size_t... I> constexpr std::array<MnNodeTextEntry, kTexts> makeTexts(std::index_sequence<I...>) {
    return {MnNodeTextEntry{int(I) + 1, textFn<int(I) + 1>, partOf(int(I) + 1)}...};
}
constexpr auto kTextTable = makeTexts(std::make_index_sequence<kTexts>{});

LayoutInst* inst() { return gCard && gCard->layouts ? gCard->layouts->inst[0] : nullptr; }
SpriteList* emblems() { return gCard ? ldpNodeSprites(mnNodeArrayGet(gCard->nodes, 0)) : nullptr; }
TextObj* text(int n) {
    MnNode* node = gCard ? mnNodeArrayGet(gCard->nodes, n) : nullptr;
    return node && node->kind == LYT_ATTACH_TEXT ? static_cast<TextObj*>(node->object) : nullptr;
}

// A negative alpha changes visibility but leaves the alpha of emblems and texts as it was, which
// the last step uses.
void showAll(int on, int alpha) {
    ldpLayoutsShow(gCard->layouts, on, alpha);
    if (SpriteList* l = emblems()) {
        sprListSetVisible(l, on);
        if (alpha >= 0) sprListSetAlpha(l, u8(alpha));
    }
    for (int n = 1; n <= kTexts; ++n)
        if (TextObj* t = text(n)) {
            txtSetVisible(t, u8(on));
            if (alpha >= 0) txtSetAlpha(t, u8(alpha));
        }
}

void cellTexts() {
    for (int c = 0; c < 20; ++c) {
        // Cell 4 is {2, 1}, so it reads index 2 * 5 + 1 = 11 in both legs.
        const int i = kCells[c][0], j = kCells[c][1];
        const u8 a = gCard->legs[0][i * 5 + j], b = gCard->legs[1][i * 5 + j];
        const char* first = a >= 1 && a <= 3 ? msgGetText(kCodeMsg[a]) : nullptr;
        const char* second = b >= 1 && b <= 3 ? msgGetText(kCodeMsg[b]) : nullptr;
        // The second leg falls back to two spaces when it has no code or an empty message; the
        // first is passed as null when it has no code.
        cardCellText(first, second && *second ? second : "  ", gCard->twoLegs != 0, gCard->cells[c]);
    }
}

void cardFillTable() {
    // Outside a competition this stays 1 and the rows stay zero, so the cells are made from empty
    // codes as a single leg.
    u32 legs = 1;
    if (gwbGameMode() == GAME_MODE_COMPETITION) {
        const u32 stage = lpoCurrentStage();
        u32 index[kTeams];
        for (u32 p = 0; p < kTeams; ++p) {
            // p is the place within the stage and t the index the standings use. The indices are
            // kept because the head-to-head lookup below needs them too.
            const u32 t = index[p] = lpoStageTeamIndexAt(stage, p);
            Row& r = gCard->rows[p];
            r.team = lpoStageTeamIdAt(stage, p);
            r.wins = clampByte(lpoStandingWins(t));
            r.draws = clampByte(lpoStandingDraws(t));
            r.losses = clampByte(lpoStandingLosses(t));
            r.points = clampByte(lpoStandingPoints(t));
            r.goalsFor = s16(std::clamp(lpoStandingGoalsFor(t), -32768, 32767));
            r.goalsAgainst = s16(std::clamp(lpoStandingGoalsAgainst(t), -32768, 32767));
            r.position = u32(lpoStandingLastResult(t));
        }
        legs = lpoStageLegs();
        // legs has room for two, so further legs are not read.
        for (u32 leg = 0; leg < std::min<u32>(legs, 2); ++leg)
            for (u32 i = 0; i < kTeams; ++i)
                for (u32 j = 0; j < kTeams; ++j) {
                    const u32 code = i == j ? 0 : lpoHeadToHead(index[i], index[j], leg);
                    // The range is tested before narrowing to u8; otherwise a code of 257 would
                    // turn into a valid-looking 1.
                    gCard->legs[leg][i * 5 + j] = u8(code >= 1 && code <= 3 ? code : 0);
                }
    }
    gCard->twoLegs = legs != 1 ? 1 : 0;
    cellTexts();
}

// Ids go in pairs, one team to each pair: ids 4 and 5 both show rows[2], at different parts.
void emblemSprite(Sprite* s, int id) {
    const u32 part = id % 2 == 0 ? 0x85 + u32(id / 2) : 0x8a + u32(id / 2);
    ldpEmblemSpriteTeam(s, gCard->rows[id / 2].team, inst(), part, 0x85);
}

void cardBuild() {
    if (gCard->flags & 1) return;
    gCard->layouts = ldpLayoutNodes(ldpSetValue(0), kAnim, 1);
    // Without a layout the built flag stays clear, so cardOpen() does not show the card and
    // cardClose() frees nothing.
    if (!inst()) return;
    lytSetLayer(inst(), kLdpPanelLayer);
    ldpLayoutsShow(gCard->layouts, 0, 255);
    gCard->nodes = mnNodeArrayCreate(kTexts + 1);
    mnNodeArrayAddTexts(gCard->nodes, inst(), kTextTable.data(), kTexts);
    for (int n = 1; n <= kTexts; ++n)
        if (TextObj* t = text(n)) txtSetVisible(t, 0), txtSetAlpha(t, u8(mnTweenValue(&gCard->tween)));
    if (MnNode* node = mnLayoutSpriteNode(inst(), 0x85, kEmblems)) {
        mnNodeArraySet(gCard->nodes, 0, node);
        gCard->flags |= 2;
        SpriteList* l = ldpNodeSprites(node);
        sprListSetLayer(l, kLdpPanelLayer);
        for (int id = 0; id < kEmblems; ++id) emblemSprite(static_cast<Sprite*>(sprListGetAt(l, id)), id);
    }
    gCard->flags |= 1;
}

// Returns 1 to move on and 0 to stay. Steps 1 and 5 wait for the fades; step 3 waits for the hold
// counter or the flag, and does not ask for the flag in the call where the counter ends.
int runStep() {
    switch (gCard->step) {
    case 0:
        showAll(1, 0);
        mnTweenSet(&gCard->tween, 255, 15);
        return 1;
    case 1: return mnTweenIsMoving(&gCard->tween) ? 0 : 1;
    case 2: showAll(1, 255); return 1;
    case 3: return mnCounterStep(&gCard->hold) || ldpFlagTake() ? 1 : 0;
    case 4: mnTweenSet(&gCard->tween, 0, 15); return 1;
    case 5: return mnTweenIsMoving(&gCard->tween) ? 0 : 1;
    case 6: showAll(0, -1); return 1;
    default: return 1;
    }
}

}  // namespace

void cardOpen(int value) {
    // Nothing is opened at stage value 0; with no card open, cardPoll() then reports the end at
    // once.
    if (mnLoadStageValue() == 0) return;
    gWork = {};
    gCard = &gWork;
    gCard->stage = mnLoadStageGet();
    cardFillTable();
    cardBuild();
    if (gCard->flags & 1) showAll(1, 255);
    // Loaded here but stepped only in step 3, so the fade in does not use up the hold time.
    mnCounterSet(&gCard->hold, ldpHoldLimit(value));
}

int cardStep() {
    if (!gCard || gCard->step > 6) return 1;
    const bool last = gCard->step == 6;
    if (runStep()) ++gCard->step;
    // Comes after the step, so a fade moves in the same call that starts it.
    if (mnTweenIsMoving(&gCard->tween)) cardSetAlpha(mnTweenStep(&gCard->tween));
    return last && gCard->step > 6 ? 1 : 0;
}

int cardPoll() {
    if (!gCard || gCard->step > 6) return 1;
    if (cardStep()) return 1;
    // cardStep() has run first, so in step 3 the flag is offered to the hold, which leads into the
    // fade out. Taken here, it ends the card at once without one.
    return ldpFlagTake() ? 1 : 0;
}

void cardClose() {
    if (!gCard) return;
    if (gCard->flags & 1) {
        ldpPanelFree(gCard->nodes, kTexts, gCard->layouts);
    }
    gWork = {};
    gCard = nullptr;
}

void cardSetAlpha(int alpha) {
    if (!gCard || !(gCard->flags & 1)) return;
    lytSetOpacity(inst(), alpha);
    if (SpriteList* l = emblems()) sprListSetAlpha(l, u8(alpha));
    for (int n = 1; n <= kTexts; ++n)
        if (TextObj* t = text(n)) txtSetAlpha(t, u8(alpha));
}

// Layout, texts and emblems have to move to the front together, or parts of the card would stay at
// their old depth and layer.
void cardSetZ() {
    if (!gCard || !(gCard->flags & 1)) return;
    lytSetDepth(inst(), kLdpFrontDepth);
    lytSetLayer(inst(), 1);
    for (int n = 1; n <= kTexts; ++n)
        if (TextObj* t = text(n)) txtSetDepth(t, kLdpFrontDepth), txtSetLayer(t, 1);
    if (SpriteList* l = emblems()) sprListSetDepth(l, kLdpFrontDepth), sprListSetLayer(l, 1);
}

const char* cardNodeText(int slot) {
    TextObj* t = text(slot);
    return t ? txtGetString(t) : nullptr;
}
int cardStepIndex() { return gCard ? gCard->step : -1; }
