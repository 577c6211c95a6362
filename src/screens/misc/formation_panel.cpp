// The formation panel: one side's starters as markers, number plates and
// names on a pitch the layout draws in perspective; the markers move in,
// then the labels, then the whole panel holds and fades out.
#include "football/match_team_data.h"
#include "football/name_text_lists.h"
#include "football/position_ratings.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/texture_handle.h"
#include "menu/mode_support.h"
#include "menu/node_arrays.h"
#include "menu/sprite_tools.h"
#include "menu/ui_colour.h"
#include "players/special_match.h"
#include "screens/misc/loading_panel_pages.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/panel_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One emblem at index 0, then three sprites for each of up to 11 starters: plate 3j + 1, name 3j +
// 2, marker 3j + 3.
constexpr int kSprites = 34;
constexpr s32 kAnims[2][3] = {{10, 13, 12}, {11, 13, 12}};
// The two-entry tables are indexed by side.
constexpr u32 kListPart[2] = {106, 113}, kNamePart[2] = {107, 108}, kPitch[2] = {107, 114}, kCorner0[2] = {108, 115};
constexpr u32 kPlatePart = 121, kNameAnchor = 122, kMarkerPart = 120;
// One texture rectangle for each result of lineOf, in that order.
constexpr s16 kMarkerUv[4][4] = {{2, 63, 12, 12}, {2, 48, 12, 12}, {2, 33, 12, 12}, {2, 18, 12, 12}};
constexpr s16 kPlateUv[4] = {32, 68, 96, 26};

// Two kinds of index meet here: base is indexed by starter number (0-10), while players is indexed
// by drawing position and holds starter numbers. shown and rects go by sprite index. Enter and
// leave both zero the whole record, so step 0 is where each showing begins.
struct FormPanel {
    LdpLayouts* layouts;
    MnNodeArray* nodes;   // 0 the sprite list, 1 the team name
    MnTween tweenA, tweenB;
    u8 shown[kSprites];
    // Where each sprite ends up once its move is complete, as x, y, width, height.
    f32 rects[kSprites][4];
    s32 step, kind;
    MnCounter counter;
    s32 holdValue;
    s32 frames, noted;   // polls since enter; the poll the animation began on
    u8 flags;            // bit 0 built, bit 1 sprite node present
    s32 side;
    // Offsets from the sprite's anchor part; zero leaves the sprite at the anchor.
    f32 base[11][2];
    u32 players[11];
    s32 count;
};
FormPanel gRecord;
FormPanel* gPanel = nullptr;

const char* teamName(const char*) { return gPanel ? ldpSideTeamName(gPanel->side) : ""; }
LayoutInst* inst(int i = 0) { return gPanel && gPanel->layouts && i < gPanel->layouts->count ? gPanel->layouts->inst[i] : nullptr; }
SpriteList* sprites() { return gPanel ? ldpNodeSprites(mnNodeArrayGet(gPanel->nodes, 0)) : nullptr; }
Sprite* sprite(int i) { return sprites() ? static_cast<Sprite*>(sprListGetAt(sprites(), i)) : nullptr; }
// The node's kind is checked before the cast, because a node may carry an object other than a
// text.
TextObj* name() {
    MnNode* n = gPanel ? mnNodeArrayGet(gPanel->nodes, 1) : nullptr;
    return n && n->kind == LYT_ATTACH_TEXT ? static_cast<TextObj*>(n->object) : nullptr;
}
bool built() { return gPanel && (gPanel->flags & 1); }

int lineOf(int code) {
    const int label = pabPositionLabel(code);
    return label <= 0 ? 0 : label <= 5 ? 1 : label <= 12 ? 2 : 3;
}

TexHandle* plateTexture() { return txhFind(mmsGetSpecialFlagA() ? 20226 : mmsGetSpecialFlagB() ? 20227 : 20225); }

void opacity(int a) {
    if (!built()) return;
    for (int i = 0; i < gPanel->layouts->count; ++i) lytSetOpacity(inst(i), a);
    if (SpriteList* l = sprites()) sprListSetAlpha(l, u8(a));
    if (TextObj* t = name()) txtSetAlpha(t, u8(a));
}

void showAll(int on) {
    ldpLayoutsShow(gPanel->layouts, on, -1);
    if (SpriteList* l = sprites()) sprListSetVisible(l, on);
    if (TextObj* t = name()) txtSetVisible(t, u8(on));
}

// The labels (plates and names, offsets 1 and 2) or the markers (3) at alpha a.
void labelAlpha(int offset, u8 a) {
    for (int j = 0; j < gPanel->count; ++j)
        if (Sprite* s = sprite(3 * j + offset)) sprSetAlpha(s, a);
}

// Gives the part's x and y relative to the side's list part, the frame the sprites are placed in.
// Width and height are left alone, and without a list part rectangle the position stays as read.
void anchorRect(u32 part, f32* r) {
    mnAnchorRectRel(r, inst(), part, nullptr, nullptr);
    f32 o[4];
    if (mnAnchorRectRel(o, inst(), kListPart[gPanel->side], nullptr, nullptr)) r[0] -= o[0], r[1] -= o[1];
}

// Slides one of the three sprites of every starter from its anchor part (t = 0) to its final
// rectangle (t = 1). offset must be 1-3, as it indexes kParts too.
void ldpFormMoveAll(int offset, f32 t) {
    static constexpr u32 kParts[4] = {0, kPlatePart, kNameAnchor, kMarkerPart};
    for (int j = 0; j < gPanel->count; ++j) {
        const int i = 3 * j + offset;
        Sprite* s = sprite(i);
        // Sprites that place has not reached have no target rectangle and are passed over.
        if (!s || !gPanel->shown[i]) continue;
        f32 from[4] = {};
        anchorRect(kParts[offset], from);
        // The start takes the final size, so the sprite moves without being scaled.
        from[2] = gPanel->rects[i][2], from[3] = gPanel->rects[i][3];
        mnSpriteRectLerp(s, from, gPanel->rects[i], t);
    }
}

// t must stay within 0 to 1, since 255 * t is cut to a byte: 0.5 gives alpha 127.
void ldpFormFadeLabels(f32 t) {
    ldpFormMoveAll(1, t);
    ldpFormMoveAll(2, t);
    labelAlpha(1, u8(255.0f * t));
    labelAlpha(2, u8(255.0f * t));
}

// The sprite, already at its anchor part, moved by starter k's marker base.
void place(int i, int k) {
    Sprite* s = sprite(i);
    if (!s) return;
    // The size is read back from the corners, so the texture must be set first. A second call
    // without putting the sprite back at its anchor would add the base twice.
    const f32 w = s->corners[1][0] - s->corners[0][0], h = s->corners[2][1] - s->corners[0][1];
    const f32 moved[4] = {s->corners[0][0] + gPanel->base[k][0], s->corners[0][1] + gPanel->base[k][1], w, h};
    sprSetRect(s, moved);
    // The target lies 20 below the rectangle just set; ldpFormMoveAll is what brings the sprite
    // there.
    gPanel->rects[i][0] = moved[0], gPanel->rects[i][1] = moved[1] + 20.0f;
    gPanel->rects[i][2] = w, gPanel->rects[i][3] = h;
    gPanel->shown[i] = 1;
    sprSetVisible(s, 1);
}

// Dresses the emblem and each starter's three sprites, then lets place shift them by the starter's
// base. ldpFormPositions must have filled the bases before this.
void applySprites() {
    const SideTeamRecord* team = mtdSideTeam(gPanel->side);
    const SideTacticsRecord* tactics = mtdSideTactics(gPanel->side);
    Sprite* emblem = sprite(0);
    ldpEmblemSprite(emblem, gPanel->side, inst(), kListPart[gPanel->side], kListPart[gPanel->side]);
    gPanel->shown[0] = 1;
    TexHandle* plates = plateTexture();
    u8 lit[4];
    mnUiColorGet(1, lit);
    for (int j = 0; j < gPanel->count; ++j) {
        const u32 k = gPanel->players[j];
        // The starter number goes through the team's order to reach the squad slot that the name
        // is looked up by.
        const int slot = team ? team->order[k] : 0;
        f32 r[4];
        if (Sprite* s = sprite(3 * j + 1)) {
            anchorRect(kPlatePart, r);
            mnSpriteSetTexAt(s, plates, kPlateUv, &r[2], inst(), kPlatePart, kListPart[gPanel->side]);
            place(3 * j + 1, int(k));
        }
        if (Sprite* s = sprite(3 * j + 2)) {
            // Without a name texture the sprite is not placed, so its shown entry stays 0 and
            // later moves skip it.
            if (const TextTexture* t = ntxPlayerNameItem(gPanel->side, slot)) {
                const f32 size[2] = {90.0f, 0.0f};
                mnNodeFitTextTexture(s, t, inst(), kNameAnchor, kListPart[gPanel->side], 1, size);
                sprSetColor(s, lit);
                place(3 * j + 2, int(k));
            }
        }
        if (Sprite* s = sprite(3 * j + 3)) {
            anchorRect(kMarkerPart, r);
            const int line = tactics ? lineOf(tactics->curCodes[k]) : 0;
            mnSpriteSetTexAt(s, plates, kMarkerUv[line], &r[2], inst(), kMarkerPart, kListPart[gPanel->side]);
            place(3 * j + 3, int(k));
        }
    }
}

// Fills base for all 11 starters. Starter 0 gets a fixed spot at its own end; the other ten are
// mapped from the tactics' coordinates, sorted outwards from the centre, spread, and written back
// under their starter numbers.
void ldpFormPositions() {
    const int side = gPanel->side;
    const SideTacticsRecord* st = mtdSideTactics(side);
    f32 A[4] = {};
    anchorRect(kPitch[side], A);
    LdpPoint p[4], raw[4];
    for (int i = 0; i < 4; ++i) {
        f32 r[4] = {};
        anchorRect(kCorner0[side] + u32(i), r);
        raw[i] = p[i] = {r[0], r[1]};
    }
    // Mapping uses a pitch widened by 20 on both sides, while raw keeps the drawn corners for the
    // edge that ldpFormSpread works with.
    p[0].x -= 20, p[2].x -= 20, p[1].x += 20, p[3].x += 20;
    if (side == 0) A[1] += 17;
    A[3] -= 20;
    // Centred across the pitch, at its top for side 0 and at its bottom for side 1.
    gPanel->base[0][0] = A[0] + A[2] / 2, gPanel->base[0][1] = A[1] + A[3] * f32(side);
    // Without tactics the other ten bases stay zero.
    if (!st) return;
    int defenders = 0, code4 = -1;
    for (int k = 0; k < 11; ++k) {
        const int label = pabPositionLabel(st->curCodes[k]);
        if (label >= 1 && label <= 5) ++defenders;
        if (st->curCodes[k] == 4) code4 = k;
    }
    // With exactly four labels in 1-5 and one starter on code 4, the other nine mapped starters
    // move 10 away from their own end, which leaves the code 4 starter the deeper one.
    const bool shift = code4 >= 0 && defenders == 4;
    LdpFormMarker m[10];
    int order[10], n = 0;
    for (int k = 1; k <= 10; ++k) {
        // The coordinates are depth and width pairs for starters 1-10, so starter k's pair begins
        // at 2 * (k - 1); starter 0 has none.
        const f32 depth = st->curCoords[2 * (k - 1)], width = st->curCoords[2 * (k - 1) + 1];
        // Side 0 counts depth down from the top, side 1 up from the bottom. With A[1] 100, A[3]
        // 240 and depth 12 the rows are 160 and 280.
        f32 row = side == 0 ? A[1] + A[3] / 48.0f * depth : A[1] + A[3] - A[3] / 48.0f * depth;
        if (shift && k != code4) row += side == 0 ? 10.0f : -10.0f;
        f32 column = ldpFormMap(p, depth, width);
        if (side == 1) column = -column;
        // In order of the column's distance from the centre line.
        int at = n;
        // At equal distance the later starter goes in front. The order matters because
        // ldpFormSpread tests a marker against those before it, so the innermost ones get their
        // places first.
        for (int e = 0; e < n; ++e)
            if (std::fabs(m[e].column) >= std::fabs(column)) {
                at = e;
                break;
            }
        // order moves along with m, so that each spread marker can be traced back to its starter.
        for (int e = n; e > at; --e) m[e] = m[e - 1], order[e] = order[e - 1];
        m[at] = {column, row, st->curCoords[2 * (k - 1) + 1]};
        order[at] = k;
        ++n;
    }
    // Without the second layout the plate size stays 0, and then just markers on the very same
    // point count as overlapping.
    f32 plate[4] = {};
    if (inst(1)) mnAnchorRectRel(plate, inst(1), kPlatePart, nullptr, nullptr);
    ldpFormSpread(m, n, side, plate[2], plate[3], raw[1], raw[3]);
    for (int e = 0; e < n; ++e) gPanel->base[order[e]][0] = m[e].column, gPanel->base[order[e]][1] = m[e].row;
}

// Creates the layouts and the two nodes, hidden at first. The built bit is set last, so when no
// layouts come back built() stays false and ldpFormStep ends the panel at once.
void ldpFormBuild() {
    if (!gPanel || (gPanel->flags & 1)) return;
    gPanel->layouts = ldpLayoutNodes(ldpSetValue(0), kAnims[gPanel->side], 3);
    if (!gPanel->layouts) return;
    lytSetPlayState(inst(), 1);
    ldpLayoutsShow(gPanel->layouts, 0, 255);
    gPanel->nodes = mnNodeArrayCreate(2);
    const MnNodeTextEntry text[1] = {{1, teamName, kNamePart[gPanel->side]}};
    mnNodeArrayAddTexts(gPanel->nodes, inst(), text, 1);
    if (TextObj* t = name()) txtSetLayer(t, kLdpPanelLayer);
    if (MnNode* n = mnLayoutSpriteNode(inst(), kListPart[gPanel->side], kSprites)) {
        mnNodeArraySet(gPanel->nodes, 0, n);
        sprListSetLayer(ldpNodeSprites(n), kLdpPanelLayer);
        gPanel->flags |= 2;
    }
    gPanel->flags |= 1;
}

// Share of a 20-poll animation that has passed since noted: 5 polls give 0.25, 20 or more give 1.
f32 fraction() { return f32(std::min(gPanel->frames - gPanel->noted, 20)) / 20.0f; }

// Sets the finished look outright, whatever the reveal had reached, so that a cut-short animation
// and a completed one hold the same picture.
void showFull() {
    showAll(1);
    opacity(255);
    // The last frame is count - 1, held at 0 for a layout without frames.
    if (LayoutInst* l = inst()) lytSetFrame(l, s16(std::max(lytGetFrameCount(l) - 1, 0)));
    ldpFormMoveAll(3, 1.0f);
    ldpFormFadeLabels(1.0f);
    labelAlpha(3, 255);
}

// Steps 0-3 fade the panel in, 4-6 wait, 7 brings up the markers, 8-9 the plates and names, 20-21
// hold, 22-23 fade out and 24 hides everything; 25 is the end. A request taken in step 4, 7 or 9
// jumps to 20, the full picture. ldpFormStep goes by p.step, not by the result.
int runStep() {
    FormPanel& p = *gPanel;
    switch (p.step) {
    case 0:
    case 1:
        showAll(1);
        opacity(0);
        mnTweenSet(&p.tweenB, 255, 15);
        p.step = 2;
        return 0;
    case 2:
        if (mnTweenIsMoving(&p.tweenB)) {
            opacity(mnTweenStep(&p.tweenB));
            // Repeated after each opacity call, which sets the whole sprite list's alpha; plates,
            // names and markers are to wait for their own steps.
            for (int o = 1; o <= 3; ++o) labelAlpha(o, 0);
            return 0;
        }
        p.step = 3;
        return 0;
    case 3:
        opacity(255);
        for (int o = 1; o <= 3; ++o) labelAlpha(o, 0);
        p.step = 4;
        return 0;
    case 4:
        if (ldpFlagTake()) p.step = 20;
        else mnCounterSet(&p.counter, 10), p.step = 5;
        return 0;
    case 5:
        if (mnCounterStep(&p.counter)) p.step = 6;
        return 0;
    case 6:
        lytSetPlayState(inst(), 2);
        mnCounterSet(&p.counter, 20);
        // fraction() counts from here, so it has to be noted anew before each of the two reveals.
        p.noted = p.frames;
        p.step = 7;
        return 0;
    case 7:
        if (ldpFlagTake()) {
            p.step = 20;
            return 0;
        }
        // The markers already stand at their final place; just their alpha rises with the
        // fraction.
        ldpFormMoveAll(3, 1.0f);
        labelAlpha(3, u8(255.0f * fraction()));
        if (mnCounterStep(&p.counter)) p.step = 8;
        return 0;
    case 8:
        mnCounterSet(&p.counter, 20);
        p.noted = p.frames;
        p.step = 9;
        return 0;
    case 9:
        if (ldpFlagTake()) {
            p.step = 20;
            return 0;
        }
        ldpFormFadeLabels(fraction());
        if (mnCounterStep(&p.counter)) p.step = 10;
        return 0;
    case 10: p.step = 20; return 0;
    case 20:
        mnCounterSet(&p.counter, p.holdValue);
        showFull();
        mnTweenSet(&p.tweenA, 255, 0);
        p.step = 21;
        return 0;
    case 21:
        if (ldpFlagTake() || mnCounterStep(&p.counter)) p.step = 22;
        return 0;
    case 22:
        showFull();
        // Starts the fade from full opacity; ldpFormStep moves this tween and applies its value
        // while step 23 waits for it.
        p.tweenA.current = 255;
        mnTweenSet(&p.tweenA, 0, 15);
        p.step = 23;
        return 0;
    case 23:
        if (!mnTweenIsMoving(&p.tweenA)) p.step = 24;
        return 0;
    case 24:
        if (built()) showAll(0);
        p.step = 25;
        return 0;
    default: return 1;
    }
}

// Order matters: the starters are chosen before anything loops over count, and the positions are
// worked out before applySprites reads them. The panel is left with plates and names at their
// anchors and all three sprite groups at alpha 0, ready for step 0.
void enter(int value, int side) {
    gRecord = {};
    gPanel = &gRecord;
    gPanel->side = side;
    gPanel->kind = mnLoadStageGet();
    u32 available[23];
    const u32 n = ldpSideAvailable(side, ldpSquadScanCount(), available);
    gPanel->count = ldpFormShown(side, available, n, gPanel->players);
    ldpFormBuild();
    if (built()) {
        ldpFormPositions();
        showAll(1);
        opacity(255);
        applySprites();
        ldpFormFadeLabels(0.0f);
        ldpFormMoveAll(3, 1.0f);
        labelAlpha(3, 0);
    }
    gPanel->holdValue = ldpHoldLimit(value);
}

}  // namespace

// Advances one poll and gives 1 when the panel is finished.
int ldpFormStep() {
    if (!gPanel) return 1;
    ++gPanel->frames;
    if (gPanel->step >= 25) return 1;
    if (!built()) {
        gPanel->step = 25;
        return 1;
    }
    runStep();
    // Runs after runStep, so a fade begun in step 22 takes its first step in the same poll.
    if (mnTweenIsMoving(&gPanel->tweenA)) opacity(mnTweenStep(&gPanel->tweenA));
    return gPanel->step >= 25 ? 1 : 0;
}

void ldpFormEnter(int value) { enter(value, 0); }
void ldpFormEnter1(int value) { enter(value, 1); }

// The panel advances before the skip is looked at, so on its final poll a pending skip is not
// taken here. A skip taken here ends the panel without its fade-out.
int ldpFormPoll() {
    if (!gPanel) return 1;
    if (ldpFormStep()) return 1;
    return ldpSkipTake() ? 1 : 0;
}

// Both sides use this one record, so leaving wipes whichever side is entered.
void ldpFormLeave() {
    if (!gPanel) return;
    if (built()) {
        ldpPanelFree(gPanel->nodes, 1, gPanel->layouts);
    }
    gRecord = {};
    gPanel = nullptr;
}

void ldpFormSetOpacity(int a) { opacity(a); }

void ldpFormFront() {
    if (!built()) return;
    ldpLayoutsFront(gPanel->layouts, gPanel->layouts->count);
    if (TextObj* t = name()) txtSetLayer(t, 1), txtSetDepth(t, kLdpFrontDepth);
    if (SpriteList* l = sprites()) sprListSetDepth(l, kLdpFrontDepth), sprListSetLayer(l, 1);
}

const f32* ldpFormMarkerBase(int k) { return gPanel && k >= 0 && k < 11 ? gPanel->base[k] : nullptr; }
