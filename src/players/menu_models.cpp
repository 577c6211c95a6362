/*
 * Reaches a menu slot's motion controller, character and match player through the match actor
 * behind it, and returns early where one of them is missing. One static record holds the state the
 * functions share: the list of view nodes, whether the scene texture was requested and which
 * texture the scene owns. A caller resets the scene, sets the side's team, copies a look in,
 * acquires the resources and then shows the slot. Showing links a view node and hooks it into the
 * model's drawing, so clips and offsets can be set only after that.
 */
#include "players/menu_models.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/players.h"
#include "gfx2d/render_queue.h"
#include "gfx3d/camera.h"
#include "gfx3d/clip_rect.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "matchview/motion.h"
#include "players/body_cache.h"
#include "players/body_shape.h"
#include "players/camera_services.h"
#include "players/character.h"
#include "players/character_build.h"
#include "players/character_light.h"
#include "players/character_record.h"
#include "players/character_textures.h"
#include "players/kit_blocks.h"
#include "players/kit_cache.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/player_appearance.h"
#include "players/player_pose.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

// Links and textures are held as console addresses, not pointers; 0 ends the list.
struct MenuModelState {
    u32 head;          // MenuViewNode list
    u32 loadedOnce;    // file 0x103ED requested since the last release
    f32 defaultOffset[4];
    u32 ownTexture;    // the scene texture this registered (file 0x103ED's), 0 none
};
MenuModelState* st() {
    static MenuModelState* s = mem::staticRecord<MenuModelState>();
    return s;
}

constexpr u32 kMenuModelTexture = 30000;
constexpr FileId kMenuModelFile = 0x103ED;

MotionController* controllerOf(u32 i) {
    MatchActor* a = mchActor(mmsActorOf(i));
    return a ? a->controller.get() : nullptr;
}
CharacterRecord* characterOf(u32 i) {
    const MotionController* m = controllerOf(i);
    return m && m->character ? mem::ptr<CharacterRecord>(m->character) : nullptr;
}
MatchPlayer* playerOf(u32 i) {
    const MatchActor* a = mchActor(mmsActorOf(i));
    return a ? mchPlayer(a->team, a->slot) : nullptr;
}

// The slots' texture ids lie in the registry's one id space, where glyph
// pages and other screens' textures live too: only a texture the scene
// registered itself is dropped.
void dropOwnTexture(u32 id) {
    const TexImage* t = txmFind(id);
    // Once ownTexture is back to 0 no found texture matches it, so repeated drops do nothing.
    if (!t || mem::addrOf(t) != st()->ownTexture) return;
    chrDropTexture(id, 1);
    st()->ownTexture = 0;
}

// Slot 0 has texture id 30001 and slot 22 has 30023; 30000 itself belongs to no slot and is
// dropped by mmsReleaseAll.
void dropModelTexture(u32 i) { dropOwnTexture(kMenuModelTexture + 1 + i); }

// The view node goes first: removing it clears the draw hooks through the character's instance,
// which has to happen before the character is released.
void hideAndRelease(u32 i) {
    mmsRemoveViewNode(i);
    dropModelTexture(i);
    if (MotionController* m = controllerOf(i)) m->shown = 0;
    CharacterRecord* c = characterOf(i);
    chrSetShown(c, 0);
    if (c) chrRelease(c);
}

// Height fills bits 2 to 8 of the packed word, so 35 is stored as 140. The mask keeps the
// neighbouring fields, and a value above 127 loses its upper bits.
void setHeight(MatchPlayer* p, u32 v) { p->abilities.packed = (p->abilities.packed & ~(127u << 2)) | (v & 127u) << 2; }
void setWeight(MatchPlayer* p, u32 v) { p->abilities.byteA = u8((p->abilities.byteA & 0x80) | (v & 127u)); }

}  // namespace

u32 mmsActorOf(u32 i) { return mchActorIndex(i); }

// Compares the index exactly as mmsShow got it: 255 and 1 name the same actor but not the same
// node.
MenuViewNode* mmsViewNode(u32 key) {
    for (u32 n = st()->head; n; n = mem::ptr<MenuViewNode>(n)->next)
        if (mem::ptr<MenuViewNode>(n)->key == key) return mem::ptr<MenuViewNode>(n);
    return nullptr;
}

// Brings the body shape and model up to date before marking the character shown, then links a node
// for the slot. The hooks go onto the instance that exists at that moment.
void mmsShow(u32 i) {
    CharacterRecord* c = characterOf(i);
    if (!c) return;
    chrUpdateBodyShape(c);
    chrRebuildModel(c);
    if (c->levelCount > 0) chrCallHandler(mem::addrOf(c), 0);
    chrSetSetupLock(mem::addrOf(c), 1);
    chrMarkDirty(c);
    if (MotionController* m = controllerOf(i)) m->shown = 1;
    chrSetShown(c, 1);
    c->alwaysVisible = 1;
    // A slot shown again keeps its node, with the clip and offset already set, so a key never
    // appears twice in the list.
    if (mmsViewNode(i)) return;
    // Zeroed memory means no flags and no clip, so mmsPreDraw changes nothing until a setter is
    // called. If the allocation fails the model stays shown, and the setters find no node and
    // return.
    auto* n = static_cast<MenuViewNode*>(memCallocAny(1, sizeof(MenuViewNode)));
    if (!n) return;
    n->key = i;
    if (ModelInstance* in = c->instance.get()) {
        // The hook keeps the node's address, so the node must not be freed while the hook is
        // installed.
        mdiSetPreDraw(in, mmsPreDraw, mem::addrOf(n));
        mdiSetPostDraw(in, mmsPostDraw, 0);
    }
    n->next = st()->head;
    st()->head = mem::addrOf(n);
}

void mmsSetShown(u32 i, int on) {
    if (MotionController* m = controllerOf(i)) m->shown = u8(on);
    chrSetShown(characterOf(i), on);
}

void mmsRelease(u32 i) { hideAndRelease(i); }

// Adds no user to the player model entry: the lookup goes through chrModelDataGet, which may start
// a load but leaves the counting to acquire.
u32 mmsLookupCaches(u32 i) {
    CharacterRecord* c = characterOf(i);
    if (!c) return 0;
    chrKitModelLookup(c);
    chrKitTexAcquireUncounted(c);
    chrBodyLookup(c);
    return mem::addrOf(chrModelDataLookup(c));
}

// Mode 0 acquires through chrAcquireCaches, mode 1 takes body, player model and kit model plus the
// scene texture, and mode 2 takes kit model and kit texture. The heap argument matters in mode 1
// alone.
void mmsAcquire(u32 i, s32 heap, int mode) {
    CharacterRecord* c = characterOf(i);
    if (!c) return;
    switch (mode) {
    case 0: chrAcquireCaches(c); break;
    case 1: {
        chrBodyAcquire(c);
        chrModelDataAcquire(c);
        chrKitModelAcquire(c);
        // Set when the file is requested, not when it arrives, so several slots acquired in a row
        // queue it once.
        if (st()->loadedOnce) break;
        st()->loadedOnce = 1;
        const FileLoadOptions o{0, 0, 0, heap, 0};
        fileLoadEx(kMenuModelFile, mmsOnSceneTexture, nullptr, 0, &o);
        break;
    }
    case 2:
        chrKitModelAcquire(c);
        chrKitTexAcquireFor(c);
        break;
    default: break;
    }
}

// Checks the image before fileOnTexture gets it, then asks the texture table who holds the id. If
// it is this very block the scene owns it; otherwise the block is freed here. A missing or damaged
// image returns before its id is read.
void mmsOnSceneTexture(const FileLoadResult* r) {
    auto* t = mem::ptr<TexImage>(r->data);
    const bool sound = t && txmCheckImage(t, r->size);
    fileOnTexture(r);
    if (!sound) return;
    if (txmFind(t->id) == t) {
        st()->ownTexture = r->data;
        return;
    }
    logf("menu models: texture %u is another's; the scene's copy is dropped", t->id);
    memFree(t);
}

void mmsCancelLoads() { fileCancelAll(); }
int mmsLoadsDone() { return fileAllDone(); }

// Teams 351 to 356 are all stored as 361, while 350 and 357 stay as they are. The id is stored
// before the kit blocks are built, because that call gets just the side.
void mmsSetSideTeam(u32 side, u32 team) {
    if (side > 1) return;
    mstSetup()->teamId[side] = u16(team >= 351 && team <= 356 ? 361 : team);
    aprBuildTeamKitBlocks(side);
}

void mmsCopyPlayerLook(u32 i, u32 playerId, int mode) { mmsCopyLook(i, dbPlayerRecordOrEmpty(playerId, 0), mode); }

// Fills the match player before mmsApplyLook runs, which reads height and weight back from
// abilityTail. The tail is record bytes 88 to 123 (52 + 36 onwards).
void mmsCopyLook(u32 i, const PlayerRecord* r, int mode) {
    MatchPlayer* p = playerOf(i);
    if (!r || !p) return;
    const u8* a = r->abilities.bytes;   // record byte 52 on
    std::memcpy(p->abilityTail, a + 36, 36);
    std::memcpy(p->shirtName, r->shirtName, 15);
    p->shirtNo = a[59];
    // Takes the upper four bits from the record and keeps the player's lower four.
    p->abilities.bytes[1] = u8((p->abilities.bytes[1] & 0x0f) | (a[1] & 0xf0));
    mmsApplyLook(i, r, mode);
}

// The record decides only between keeper and outfield kinds; height and weight come from the match
// player's abilityTail, which must be filled beforehand. An unknown mode changes nothing.
void mmsApplyLook(u32 i, const PlayerRecord* r, int mode) {
    MotionController* m = controllerOf(i);
    MatchPlayer* p = playerOf(i);
    if (!r || !m || !p) return;
    const u32 actor = mmsActorOf(i);
    const bool keeper = (r->abilities.bytes[1] >> 4) == 0;
    const u8 shown = m->shown;
    // Forced on during the set-up and put back at the end; a return added in between would leave
    // the slot marked as shown.
    m->shown = 1;
    auto kind = [&](u8 k) {
        mchSetActorModelKind(actor, k);
        // a shown character without a model has it requested
        if (CharacterRecord* c = characterOf(i); c && c->modelState == 0) c->modelState = 1;
    };
    switch (mode) {
    case 0:
        kind(keeper ? 0 : 1);
        setHeight(p, p->abilityTail[0] & 0x7f);
        setWeight(p, p->abilityTail[1] & 0x7f);
        pmdSetupPlayerModel(actor);
        break;
    case 1:
        kind(keeper ? 9 : 10);
        setHeight(p, p->abilityTail[0] & 0x7f);
        setWeight(p, p->abilityTail[1] & 0x7f);
        pmdSetKitModelAndUnpack(actor, 266);
        break;
    case 2:
        kind(8);
        // This mode uses a fixed height and leaves the weight as it was.
        setHeight(p, 35);
        pmdSetKitModelAndUnpack(actor, 265);
        break;
    default: break;
    }
    m->shown = shown;
}

void mmsReleaseAll() {
    for (u32 i = 0; i < 23; ++i) hideAndRelease(i);
    chrReleaseAll();
    chrReleaseCharacterData();
    for (u32 i = 0; i < 23; ++i) dropModelTexture(i);
    dropOwnTexture(kMenuModelTexture);
    // Lets the next mode 1 acquire request the scene file again.
    st()->loadedOnce = 0;
    mdiSet3dOn(0);
    pmdSetMenuModelsActive(0);
}

void mmsResetAll() {
    camSetDefaults();
    chrApplyLightTableEntry(1, 0);
    MatchSetup* s = mstSetup();
    s->night = 1;
    // Both sides lose their team here, so mmsSetSideTeam has to come after the reset.
    s->teamId[0] = s->teamId[1] = 0xFFFF;
    s->sideKitChoice[0] = s->sideKitChoice[1] = 0;
    for (u32 a = 0; a < 23; ++a) {
        MatchActor* act = mchActor(a);
        if (!act) continue;
        act->facing = 0xC000;
        if (MotionController* m = act->controller.get()) motInit(m, m->character);
    }
    mdiSet3dOn(1);
    pmdSetMenuModelsActive(1);
}

// Moves the origin from screen-centred to pixel coordinates; width and height stay as given. With
// a half width of 320, x = -100 becomes 220. The rectangle is only stored here and takes effect in
// mmsPreDraw.
void mmsSetViewClip(u32 i, const f32 rect[4]) {
    MenuViewNode* n = mmsViewNode(i);
    if (!n || !rect) return;
    if (!n->clip) n->clip = mem::addrOf(clipCreate());
    const Screen2D& sc = rqScreen();
    n->rect[0] = s16(rect[0] + sc.halfWidthF);
    n->rect[1] = s16(rect[1] + sc.halfHeightF);
    n->rect[2] = s16(rect[2]);
    n->rect[3] = s16(rect[3]);
    if (cfgGetRateFlag() == 1) n->rect[1] = s16(n->rect[1] + 32);
    n->flags |= 1;
}

void mmsClearViewClip(u32 i) {
    MenuViewNode* n = mmsViewNode(i);
    if (!n) return;
    if (n->clip) clipFree(mem::ptr<ClipRect>(n->clip));
    // Zeroed so that a later mmsSetViewClip creates a new rectangle instead of using the freed
    // one.
    n->clip = 0;
    n->flags &= ~1u;
}

void mmsSetViewOffset(u32 i, const f32 offset[4]) {
    MenuViewNode* n = mmsViewNode(i);
    if (!n || !offset) return;
    std::memcpy(n->offset, offset, sizeof n->offset);
    n->flags |= 2;
}

void mmsClearViewOffset(u32 i) {
    MenuViewNode* n = mmsViewNode(i);
    if (!n) return;
    std::memset(n->offset, 0, sizeof n->offset);
    n->flags &= ~2u;
}

// Frees the clip while the node still holds it, clears the hooks that carry the node's address,
// then unlinks and frees the node.
void mmsRemoveViewNode(u32 i) {
    MenuViewNode* n = mmsViewNode(i);
    if (!n) return;
    mmsClearViewClip(i);
    mmsClearViewOffset(i);
    if (CharacterRecord* c = characterOf(i))
        if (ModelInstance* in = c->instance.get()) {
            mdiSetPreDraw(in, nullptr, 0);
            mdiSetPostDraw(in, nullptr, 0);
        }
    // Walks the link words rather than the nodes, so the head needs no special case. Removing 3
    // from 5, 3, 1 writes the address of 1 into the next word of 5.
    for (u32* link = &st()->head; *link; link = &mem::ptr<MenuViewNode>(*link)->next)
        if (*link == mem::addrOf(n)) {
            *link = n->next;
            break;
        }
    memFree(n);
}

// Reads the node anew at each draw, so a changed rectangle or offset shows at the next one.
void mmsPreDraw(u32 node) {
    const MenuViewNode* n = node ? mem::ptr<const MenuViewNode>(node) : nullptr;
    if (!n) return;
    if ((n->flags & 1) && n->clip) {
        ClipRect* clip = mem::ptr<ClipRect>(n->clip);
        const ClipRectArea a{n->rect[0], n->rect[1], n->rect[2], n->rect[3]};
        clipSetRect(clip, &a);
        clipApply(clip);
    }
    if (n->flags & 2) vwSetScreenOffset(n->offset);
}

// Runs whether or not the model set an offset, so that none carries over into what is drawn next.
void mmsPostDraw(u32) { vwSetScreenOffset(st()->defaultOffset); }
