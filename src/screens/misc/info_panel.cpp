// The match info panel: both teams' names and emblems, the competition's
// title and the round, faded in, held and faded out.
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "menu/mode_support.h"
#include "menu/node_arrays.h"
#include "screens/misc/loading_panel_pages.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/panel_kit.h"
#include "screens/misc/panel_texts.h"

namespace {

constexpr s32 kAnims[1] = {4};
constexpr u32 kSpritePart = 33, kSecondEmblemPart = 34;

const char* team0(const char*) { return ldpSideTeamName(0); }
const char* team1(const char*) { return ldpSideTeamName(1); }
const char* title(const char*) { return mnCompetitionTitle(); }
const char* round(const char*) { return ldpRoundText(); }

// Each entry starts with its node slot, slot 0 being kept for the sprite list. textCount takes
// entries from the front, so the round must stay last: a count of 3 drops it.
constexpr MnNodeTextEntry kTexts[4] = {{1, team0, 92}, {2, team1, 93}, {3, title, 94}, {4, round, 95}};

// Zeroed on enter and leave, so every showing begins at step 0.
struct InfoPanel {
    LdpLayouts* layouts;
    MnNodeArray* texts;
    MnTween tween;
    s32 step;
    s32 kind;
    MnCounter hold;
    u8 flags;   // bit 0 built, bit 1 sprite node present
};
InfoPanel gRecord;
InfoPanel* gPanel = nullptr;

// Kind 17 has no texts at all, kinds 1-15 have all four, and the rest go without the round.
int textCount(int kind) {
    if (kind == 17) return 0;
    return kind >= 1 && kind <= 15 ? 4 : 3;
}

LayoutInst* inst() { return gPanel && gPanel->layouts ? gPanel->layouts->inst[0] : nullptr; }
SpriteList* sprites() { return gPanel ? ldpNodeSprites(mnNodeArrayGet(gPanel->texts, 0)) : nullptr; }
TextObj* text(int slot) {
    MnNode* n = gPanel ? mnNodeArrayGet(gPanel->texts, slot) : nullptr;
    return n && n->kind == LYT_ATTACH_TEXT ? static_cast<TextObj*>(n->object) : nullptr;
}
bool built() { return gPanel && (gPanel->flags & 1); }

void showAll(int on) {
    lytSetVisible(inst(), on);
    if (SpriteList* l = sprites()) sprListSetVisible(l, on);
    for (int k = 1; k <= 4; ++k)
        if (TextObj* t = text(k)) txtSetVisible(t, u8(on));
}

// Both emblems are placed relative to the first one's part, which is also the part the sprite list
// was made for.
void emblems(SpriteList* list) {
    for (int side = 0; side < 2; ++side) {
        auto* s = static_cast<Sprite*>(sprListGetAt(list, side));
        ldpEmblemSprite(s, side, inst(), side ? kSecondEmblemPart : kSpritePart, kSpritePart);
        ldpSpriteCornerAlphaAll(s, side, 255);
    }
}

// The emblems' corner alphas are set one by one besides the list's alpha, as emblems() gave them
// values of their own.
void ldpInfoOpacity(int a) {
    if (!built()) return;
    lytSetOpacity(inst(), a);
    if (SpriteList* l = sprites()) {
        sprListSetAlpha(l, u8(a));
        for (int side = 0; side < 2; ++side) ldpSpriteCornerAlphaAll(static_cast<Sprite*>(sprListGetAt(l, side)), side, u8(a));
    }
    for (int k = 1; k <= 4; ++k)
        if (TextObj* t = text(k)) txtSetAlpha(t, u8(a));
}

// Builds layout, texts and emblems hidden. kind must already be set, because it decides how many
// texts are made. The built bit comes last and is not reached when no layout is returned.
void ldpInfoBuild() {
    if (!gPanel || (gPanel->flags & 1)) return;
    gPanel->layouts = ldpLayoutNodes(ldpSetValue(0), kAnims, 1);
    if (!gPanel->layouts) return;
    gPanel->texts = mnNodeArrayCreate(5);
    LayoutInst* l = inst();
    lytSetVisible(l, 0);
    mnNodeArrayAddTexts(gPanel->texts, l, kTexts, textCount(gPanel->kind));
    // Slots without a text come back null and are skipped, so the loop fits every kind.
    for (int k = 1; k <= 4; ++k)
        if (TextObj* t = text(k)) {
            txtSetVisible(t, 0);
            txtSetLayer(t, kLdpPanelLayer);
            txtSetAlpha(t, u8(mnTweenValue(&gPanel->tween)));
        }
    if (MnNode* n = mnLayoutSpriteNode(l, kSpritePart, 2)) {
        mnNodeArraySet(gPanel->texts, 0, n);
        gPanel->flags |= 2;
        sprListSetLayer(ldpNodeSprites(n), kLdpPanelLayer);
        emblems(ldpNodeSprites(n));
    }
    gPanel->flags |= 1;
}

// The result 1 lets runStep hand it straight on as "step done".
int tweenTo(int target) {
    mnTweenSet(&gPanel->tween, s16(target), 15);
    return 1;
}

// Returns 1 when ldpInfoStep may go on to the next step: 0 starts the fade-in, 1 waits for it, 2
// sets full opacity, 3 holds, 4 starts the fade-out, 5 waits and 6 hides the panel.
int runStep() {
    switch (gPanel->step) {
    case 0:
        showAll(1);
        ldpInfoOpacity(0);
        // A tween of length 0 first puts the value at 0, so that the fade to 255 starts from
        // there.
        mnTweenSet(&gPanel->tween, 0, 0);
        return tweenTo(255);
    case 1: return mnTweenIsMoving(&gPanel->tween) ? 0 : 1;
    case 2:
        showAll(1);
        ldpInfoOpacity(255);
        return 1;
    // The counter is stepped first; when it runs out, a request made in the same poll is not taken
    // and stays pending.
    case 3: return mnCounterStep(&gPanel->hold) || ldpFlagTake() ? 1 : 0;
    case 4: return tweenTo(0);
    case 5: return mnTweenIsMoving(&gPanel->tween) ? 0 : 1;
    case 6: showAll(0); return 1;
    default: return 1;
    }
}

}  // namespace

// The tween is moved after the step, so a fade begun in this poll also advances in it. The result
// is 1 once step 6 is done.
int ldpInfoStep() {
    if (!gPanel) return 1;
    if (gPanel->step > 6) return 1;
    if (runStep()) ++gPanel->step;
    if (mnTweenIsMoving(&gPanel->tween)) ldpInfoOpacity(mnTweenStep(&gPanel->tween));
    return gPanel->step > 6 ? 1 : 0;
}

// The stage kind is read before the build, which needs it for the text count.
void ldpInfoEnter(int value) {
    gRecord = {};
    gPanel = &gRecord;
    gPanel->kind = mnLoadStageGet();
    ldpInfoBuild();
    if (built()) showAll(0);
    mnCounterSet(&gPanel->hold, ldpHoldLimit(value));
}

int ldpInfoPoll() {
    if (!gPanel) return 1;
    // Looked at before the step, so a skip ends the panel at once, without a fade-out.
    if (ldpSkipTake()) return 1;
    return ldpInfoStep();
}

// Wiping the record also resets step, and ldpInfoStepIndex gives -1 from here on.
void ldpInfoLeave() {
    if (!gPanel) return;
    if (built()) {
        ldpPanelFree(gPanel->texts, 4, gPanel->layouts);
    }
    gRecord = {};
    gPanel = nullptr;
}

void ldpInfoSetOpacity(int a) { ldpInfoOpacity(a); }

void ldpInfoFront() {
    if (!built()) return;
    ldpLayoutsFront(gPanel->layouts, 1);
    // All four texts: layer 1 draws last, so the title and the round left on
    // the panel layer would lie under the panel brought to the front.
    for (int k = 1; k <= 4; ++k)
        if (TextObj* t = text(k)) {
            txtSetLayer(t, 1);
            txtSetDepth(t, kLdpFrontDepth);
        }
    if (SpriteList* l = sprites()) {
        sprListSetDepth(l, kLdpFrontDepth);
        sprListSetLayer(l, 1);
    }
}

Sprite* ldpInfoEmblem(int side) {
    SpriteList* l = sprites();
    return l && side >= 0 && side < 2 ? static_cast<Sprite*>(sprListGetAt(l, side)) : nullptr;
}
int ldpInfoStepIndex() { return gPanel ? gPanel->step : -1; }
TextObj* ldpInfoText(int slot) { return slot >= 1 && slot <= 4 ? text(slot) : nullptr; }
