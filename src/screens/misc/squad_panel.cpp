// The squad list panel: one side's team name, emblem and a row per available
// player with a position glyph and two name pictures.
#include "football/match_team_data.h"
#include "football/name_text_lists.h"
#include "football/position_ratings.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "menu/mode_support.h"
#include "menu/node_arrays.h"
#include "menu/sprite_tools.h"
#include "menu/ui_colour.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/misc/loading_panel_pages.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/panel_kit.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>

namespace {

// The 37 sprites are one emblem plus three columns of 12 rows (1 + 3 * 12). A fill asks for only
// 11 rows: on side 0 a twelfth row of names A would land on part 39 + 11 = 50, which is the first
// part of names B.
constexpr int kSprites = 37, kRows = 12, kShownRows = 11;
constexpr int kEmblem = 0, kNamesB = 1, kNamesA = 13, kGlyphs = 25;
// Column parts by side: emblem (the list's part), names B, names A, glyphs.
constexpr u32 kParts[2][4] = {{38, 50, 39, 61}, {72, 84, 73, 95}};

// One static record serves both sides, so entering one side replaces the other. gPanel points at
// it from enter() to ldpSquadLeave() and is null otherwise, which is what the public functions
// test.
struct SquadPanel {
    LdpLayouts* layouts;
    MnNodeArray* nodes;   // 0 the sprite list, 1 the team name
    MnTween tween;
    // Indexed by sprite, not by row. column() writes it and the show loops read it back, so a row
    // left empty stays hidden when the panel appears.
    u8 rowShown[kSprites];
    s32 step;
    s32 kind;
    MnCounter hold;
    s32 holdValue;
    u8 flags;   // bit 0 built, bit 1 sprite node present
    s32 side;
    s32 rows;
    // -1 marks a row without a glyph; column() then leaves its glyph sprite hidden.
    s32 glyphs[kRows];
    s32 slots[kRows];
    u32 available;
    u32 indices[23];
};
SquadPanel gRecord;
SquadPanel* gPanel = nullptr;

// Text callback of node 1: it ignores the message passed in and asks for the name of the panel's
// current side.
const char* teamName(const char*) { return gPanel ? ldpSideTeamName(gPanel->side) : ""; }

// Kind 15 shows side 1 in side 0's places.
int partSide() { return gPanel->side == 1 && gPanel->kind == 15 ? 0 : gPanel->side; }
LayoutInst* inst() { return gPanel && gPanel->layouts ? gPanel->layouts->inst[0] : nullptr; }
SpriteList* sprites() { return gPanel ? ldpNodeSprites(mnNodeArrayGet(gPanel->nodes, 0)) : nullptr; }
Sprite* sprite(int i) { return sprites() ? static_cast<Sprite*>(sprListGetAt(sprites(), i)) : nullptr; }
TextObj* name() {
    MnNode* n = gPanel ? mnNodeArrayGet(gPanel->nodes, 1) : nullptr;
    return n && n->kind == LYT_ATTACH_TEXT ? static_cast<TextObj*>(n->object) : nullptr;
}
bool built() { return gPanel && (gPanel->flags & 1); }

// Layout, sprite list and text object are faded by separate calls, so they must be set together to
// look like one panel.
void opacity(int a) {
    if (!built()) return;
    lytSetOpacity(inst(), a);
    if (SpriteList* l = sprites()) sprListSetAlpha(l, u8(a));
    if (TextObj* t = name()) txtSetAlpha(t, u8(a));
}

void showParts(int on) {
    lytSetVisible(inst(), on);
    if (SpriteList* l = sprites()) sprListSetVisible(l, on);
    if (TextObj* t = name()) txtSetVisible(t, u8(on));
}

void nameColour(Sprite* s) {
    static const int kLit[3] = {6, 14, 15};
    int kind = gPanel->kind;
    // Kind 0 defers to the match set-up's panelSetKind. Kinds 6, 14 and 15 then take colour 1
    // unless special flag A is set; other kinds take colour 0.
    if (kind == 0 && mstSetup()) kind = mstSetup()->panelSetKind;
    bool lit = false;
    for (int k : kLit) lit = lit || kind == k;
    u8 c[4];
    mnUiColorGet(lit && !mmsGetSpecialFlagA() ? 1 : 0, c);
    sprSetColor(s, c);
}

void emblemRow() {
    Sprite* s = sprite(kEmblem);
    ldpEmblemSprite(s, gPanel->side, inst(), kParts[partSide()][0], kParts[partSide()][0]);
    ldpSpriteCornerAlphaAll(s, 0, 153);
}

// One column of rows: first sprite, its part and what each row shows.
void column(int first, int column) {
    const u32 listPart = kParts[partSide()][0], part = kParts[partSide()][column];
    for (int r = 0; r < kRows; ++r) {
        Sprite* s = sprite(first + r);
        // Cleared before the checks below, so each early continue leaves the row marked as not
        // shown.
        gPanel->rowShown[first + r] = 0;
        if (!s) continue;
        sprSetVisible(s, 0);
        if (r >= gPanel->rows) continue;
        const int slot = gPanel->slots[r];
        if (first == kGlyphs) {
            if (gPanel->glyphs[r] < 0) continue;
            const f32 size[2] = {f32(mnBtnIconGlyphW()), f32(mnBtnIconGlyphH())};
            mnSpritePlaceAtPart(s, inst(), part + u32(r), listPart, size);
            mnBtnIconSetGlyph(s, gPanel->glyphs[r]);
        } else {
            const TextTexture* t = first == kNamesA ? ntxPlayerNameItem(gPanel->side, slot) : ntxShirtNumberItem(gPanel->side, slot);
            if (!t) continue;
            // Names A use alignment 2 on both sides. Names B use 0 on side 0, and on side 1 too in
            // a competition; otherwise side 1 uses 2.
            const int align = first == kNamesA ? 2 : (gPanel->side == 0 || gwbGameMode() == GAME_MODE_COMPETITION ? 0 : 2);
            mnNodeFitTextTexture(s, t, inst(), part + u32(r), listPart, align, nullptr);
            nameColour(s);
        }
        // Read back instead of set to 1: the sprite was hidden above, so the row counts as shown
        // only if placing or fitting it made it visible.
        gPanel->rowShown[first + r] = sprIsVisible(s) ? 1 : 0;
    }
}

void applySprites() {
    emblemRow();
    gPanel->rowShown[kEmblem] = 1;
    column(kNamesB, 1);
    column(kNamesA, 2);
    column(kGlyphs, 3);
}

void ldpSquadLayout() {
    const s32 anim[1] = {gPanel->side == 1 && gwbGameMode() != GAME_MODE_COMPETITION ? 9 : 8};
    gPanel->layouts = ldpLayoutNodes(ldpSetValue(0), anim, 1);
    if (LayoutInst* l = inst()) {
        lytSetVisible(l, 0);
        lytSetPlayState(l, 1);
        lytSetDepth(l, -60000.0f);
    }
}

void ldpSquadBuild() {
    if (!gPanel || (gPanel->flags & 1)) return;
    ldpSquadLayout();
    if (!inst()) return;
    gPanel->nodes = mnNodeArrayCreate(2);
    // Same rule as partSide(): with kind 15, side 1 takes side 0's text box.
    const u32 box = gPanel->side == 0 || gPanel->kind == 15 ? 105 : 106;
    const MnNodeTextEntry text[1] = {{1, teamName, box}};
    mnNodeArrayAddTexts(gPanel->nodes, inst(), text, 1);
    if (TextObj* t = name()) {
        txtSetVisible(t, 0);
        txtSetLayer(t, kLdpPanelLayer);
        txtSetAlpha(t, u8(mnTweenValue(&gPanel->tween)));
    }
    if (MnNode* n = mnLayoutSpriteNode(inst(), kParts[partSide()][0], kSprites)) {
        mnNodeArraySet(gPanel->nodes, 0, n);
        sprListSetLayer(ldpNodeSprites(n), kLdpPanelLayer);
        gPanel->flags |= 2;
    }
    std::fill(gPanel->rowShown, gPanel->rowShown + kSprites, u8(0));
    // Set last, so a panel whose layout could not be made stays unbuilt and opacity() and the
    // closing step pass over it.
    gPanel->flags |= 1;
}

void ldpSquadShowAll() {
    showParts(1);
    for (int i = 0; i < kSprites; ++i)
        if (Sprite* s = sprite(i)) sprSetVisible(s, gPanel->rowShown[i]);
    opacity(255);
}

// The order matters: the list sets available and indices, the rows turn those into slots and
// glyphs, and the sprites are drawn from these. It ends visible at opacity 0, ready for the fade
// in.
int ldpSquadFill() {
    ldpSquadList();
    ldpSquadRows(0, kShownRows);
    applySprites();
    showParts(1);
    for (int i = 0; i < kSprites; ++i)
        if (Sprite* s = sprite(i)) sprSetVisible(s, gPanel->rowShown[i]);
    opacity(0);
    mnCounterSet(&gPanel->hold, gPanel->holdValue);
    return 1;
}

// Returns 1 to move on and 0 to stay on the step. Steps 1 to 3 fade in, 4 holds until the counter
// ends or the flag is taken, 5 to 7 fade out and hide.
int runStep() {
    switch (gPanel->step) {
    case 1: mnTweenSet(&gPanel->tween, 255, 15); return 1;
    case 2: return mnTweenIsMoving(&gPanel->tween) ? 0 : 1;
    case 3: ldpSquadShowAll(); return 1;
    case 4: return mnCounterStep(&gPanel->hold) || ldpFlagTake() ? 1 : 0;
    case 5: mnTweenSet(&gPanel->tween, 0, 15); return 1;
    case 6: return mnTweenIsMoving(&gPanel->tween) ? 0 : 1;
    case 7:
        if (built()) showParts(0);
        return 1;
    default: return 1;
    }
}

// Clearing the record also puts the step back to 0. The layout and emblem are prepared here but
// kept hidden; the rows wait for the first ldpSquadStep(), whose fill loads the hold counter from
// holdValue.
void enter(int value, int side) {
    gRecord = {};
    gPanel = &gRecord;
    gPanel->side = side;
    gPanel->kind = mnLoadStageGet();
    ldpSquadBuild();
    if (built()) {
        opacity(255);
        lytSetVisible(inst(), 0);
        emblemRow();
        for (int i = 0; i < kSprites; ++i)
            if (Sprite* s = sprite(i)) sprSetVisible(s, 0);
        mnTweenSet(&gPanel->tween, 0, 0);
    }
    gPanel->holdValue = ldpHoldLimit(value);
}

}  // namespace

void ldpSquadList() {
    if (gPanel) gPanel->available = ldpSideAvailable(gPanel->side, ldpSquadScanCount(), gPanel->indices);
}

void ldpSquadRows(int first, int max) {
    if (!gPanel) return;
    const SideTeamRecord* team = mtdSideTeam(gPanel->side);
    const SideTacticsRecord* tactics = mtdSideTactics(gPanel->side);
    // With 18 available, first 0 and max 11 give 11 rows, while first 11 gives min(11, 7) = 7. A
    // first beyond the list goes negative and becomes 0, and kRows keeps the writes inside slots
    // and glyphs.
    const int rows = std::clamp(std::min(max, int(gPanel->available) - first), 0, kRows);
    gPanel->rows = rows;
    for (int r = 0; r < rows; ++r) {
        const u32 i = gPanel->indices[first + r];
        // An index is a place in the team's order; the entry there is the slot that the name and
        // number lookups take.
        gPanel->slots[r] = team ? team->order[i] : 0;
        // The bench shows no position glyph: its players have no place in the formation.
        gPanel->glyphs[r] = i <= 10 && tactics ? mnPositionGlyph(pabPositionLabel(tactics->curCodes[i])) : -1;
    }
}

int ldpSquadStep() {
    if (!gPanel) return 1;
    if (gPanel->step == 0) {
        if (!ldpSquadFill()) return 0;
        gPanel->step = 1;
    }
    if (gPanel->step <= 7 && runStep()) ++gPanel->step;
    // Runs after the step, so a fade started by step 1 or 5 already moves in the same call.
    if (mnTweenIsMoving(&gPanel->tween)) opacity(mnTweenStep(&gPanel->tween));
    return gPanel->step >= 8 ? 1 : 0;
}

void ldpSquadEnter(int value) { enter(value, 0); }
void ldpSquadEnter1(int value) { enter(value, 1); }

// Without a panel it reports the end at once. Otherwise it ends when step 8 is reached or a skip
// is taken, and the skip is not asked for once the steps are done.
int ldpSquadPoll() {
    if (!gPanel) return 1;
    if (ldpSquadStep()) return 1;
    return ldpSkipTake() ? 1 : 0;
}

void ldpSquadLeave() {
    if (!gPanel) return;
    if (built()) {
        ldpPanelFree(gPanel->nodes, 1, gPanel->layouts);
    }
    gRecord = {};
    gPanel = nullptr;
}

int ldpSquadIsVisible() { return inst() ? lytIsVisible(inst()) : 0; }
int ldpSquadRowCount() { return gPanel ? gPanel->rows : 0; }
int ldpSquadRowShown(int sprite) { return gPanel && sprite >= 0 && sprite < kSprites ? gPanel->rowShown[sprite] : 0; }
