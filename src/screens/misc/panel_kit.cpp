/*
 * Gives the loading panels their shared drawing pieces. Layout instances come from a fixed pool of
 * four sets: ldpLayoutNodes claims a set, the show and front calls change it, and ldpLayoutsFree
 * returns it to the pool. The remaining functions work on sprites and nodes passed in by the
 * caller, or read the match data for emblems, team names and available players.
 */
#include "screens/misc/panel_kit.h"

#include "competition/competition_catalogue.h"
#include "football/match_image_slots.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/team_images.h"
#include "football/teams.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "match/match_players.h"
#include "menu/node_arrays.h"
#include "menu/sprite_info.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/misc/panel_texts.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>

namespace {
// A set is free while its count is 0, so at most four can be out at once.
LdpLayouts gLayouts[4];
}

LdpLayouts* ldpLayoutNodes(u32 layout, const s32* animations, int n) {
    LdpLayouts* l = nullptr;
    for (LdpLayouts& c : gLayouts)
        if (c.count == 0) {
            l = &c;
            break;
        }
    if (!l || !animations) return nullptr;
    n = std::clamp(n, 0, 3);
    for (int i = 0; i < n; ++i) {
        l->inst[i] = mnLayoutInstNew(layout, animations[i]);
        if (!l->inst[i]) {
            // count covers just the instances made so far: if the third fails, i is 2 and the free
            // below releases entries 0 and 1.
            l->count = i;
            ldpLayoutsFree(l);
            return nullptr;
        }
        lytSetLayer(l->inst[i], kLdpPanelLayer);
        lytSetOpacity(l->inst[i], 255);
    }
    l->count = n;
    return n ? l : nullptr;
}

void ldpLayoutsFree(LdpLayouts* l) {
    if (!l) return;
    for (int i = 0; i < l->count; ++i)
        if (l->inst[i]) lytFreeInst(l->inst[i]);
    *l = {};
}

void ldpLayoutsShow(LdpLayouts* l, int visible, int opacity) {
    for (int i = 0; l && i < l->count; ++i) {
        lytSetVisible(l->inst[i], visible);
        if (opacity >= 0) lytSetOpacity(l->inst[i], opacity);
    }
}

void ldpLayoutsFront(LdpLayouts* l, int count) {
    for (int i = 0; l && i < std::min<int>(count, l->count); ++i) {
        lytSetDepth(l->inst[i], kLdpFrontDepth);
        lytSetLayer(l->inst[i], 1);
    }
}

// The nodes go from the highest slot down and before the array that holds them; a last of -1
// destroys no node.
void ldpPanelFree(MnNodeArray* nodes, int last, LdpLayouts* layouts) {
    for (int slot = last; slot >= 0; --slot) mnNodeArrayDestroy(nodes, slot);
    mnNodeArrayFree(nodes);
    ldpLayoutsFree(layouts);
}

void ldpSpriteCornerAlpha(Sprite* sprite, int mirrored, const u8* four) {
    static constexpr int kOrder[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
    if (!sprite || !four) return;
    for (int i = 0; i < 4; ++i) sprSetCornerAlpha(sprite, kOrder[mirrored ? 1 : 0][i], four[i]);
}

void ldpSpriteCornerAlphaAll(Sprite* sprite, int mirrored, u8 alpha) {
    const u8 a[4] = {alpha, alpha, alpha, alpha};
    ldpSpriteCornerAlpha(sprite, mirrored, a);
}

const char* ldpSideTeamName(int side) {
    const MatchSetup* s = mstSetup();
    return s && side >= 0 && side < 2 ? dbTeamName(s->teamId[side], 0, 0) : "";
}

void ldpEmblemSprite(Sprite* sprite, int side, const LayoutInst* inst, u32 part, u32 listPart) {
    if (!sprite) return;
    const u8 white[4] = {255, 255, 255, 255};
    sprSetColor(sprite, white);
    mnSpriteSetImagePos(sprite, side & 1, 0, inst, part, listPart);
}

void ldpEmblemSpriteTeam(Sprite* sprite, u32 team, const LayoutInst* inst, u32 part, u32 listPart) {
    if (!sprite) return;
    const MnSpriteInfo* info = nullptr;
    // When the team has no texture handle the sprite keeps the one it has, yet is still placed and
    // shown.
    if (TexHandle* tex = timgMatchSetInfoForTeam(0, team, &info, nullptr)) {
        sprSetTexture(sprite, tex);
        if (info) sprSetUvNorm(sprite, info->corner);
    }
    const u8 white[4] = {255, 255, 255, 255};
    sprSetColor(sprite, white);
    mnSpritePlaceAtPart(sprite, inst, part, listPart, nullptr);
    sprSetVisible(sprite, 1);
}

SpriteList* ldpNodeSprites(const LayoutAttach* node) {
    // The kind is tested before the cast, because object is taken as a SpriteList only for kind 1.
    return node && lytAttachGetKind(node) == 1 ? static_cast<SpriteList*>(node->object) : nullptr;
}

u32 ldpSquadScanCount() {
    const u8 comp = mdbCurrentCompetition();
    if (mmsGetSpecialFlagA() || (gwbGameMode() == GAME_MODE_CAREER_LEAGUE && (comp == 29 || comp == 33))) return 18;
    // A negative squad size becomes 0 before the cast, as -1 would turn into a huge unsigned
    // count.
    return u32(std::max(mrlByte3(), 0));
}

u32 ldpSideAvailable(int side, u32 n, u32 out[23]) {
    const SideTeamRecord* team = mtdSideTeam(side);
    if (!team) return 0;
    u8 listed[32], empty[32];
    for (u32 slot = 0; slot < 32; ++slot) {
        const MatchPlayer* p = mchPlayer(u32(side), slot);
        listed[slot] = p ? p->inPlay : 0;
        // A slot without a player counts as empty, so ldpSquadAvailable passes over it.
        empty[slot] = p ? p->isEmpty : 1;
    }
    return ldpSquadAvailable(team->order, n, listed, empty, out);
}
