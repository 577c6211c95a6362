/*
 * Draws team emblems with drop shadows from one sprite list and holds their textures through one
 * image set. Creation lays out the cells and shows the fallback emblem in them; the fill calls
 * then give a run of cells numbers, ids or teams. These end in setResolved, which detaches the old
 * emblem, has mnEmblemCellShow attach the new one, and falls back when that fails. Attach and
 * detach must stay paired through the cell's id.
 */
#include "menu/emblem_grid.h"

#include "football/team_images.h"
#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "runtime/heap.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Width and height by size class. Class 0 is 0 by 0 until mnEmblemGridSetCellSize gives a size.
constexpr f32 kEmblemSize[3][2] = {{0, 0}, {22, 19}, {46, 40}};
constexpr u8 kShadow[4] = {0, 0, 0, 128};

// Filled follows the content and visible the caller's switch, so emptying a cell does not lose the
// caller's choice.
void applyVisibility(MnEmblemCell* c) {
    const bool shown = c->filled && c->visible;
    sprSetVisible(c->emblem, shown);
    sprSetVisible(c->shadow, shown && c->shadowOn);
}

// Emptying only hides the cell: texture and id stay, so the same id can return without a new
// attach. force skips that shortcut and fetches the texture again.
void setResolved(MnEmblemCell* c, bool empty, s32 id, bool force) {
    if (empty) {
        c->filled = 0;
        applyVisibility(c);
        return;
    }
    c->filled = 1;
    if (id == c->id && !force) {
        applyVisibility(c);
        return;
    }
    MnEmblemGrid* g = c->grid;
    // mnEmblemCellShow attaches without detaching, so the old emblem must go first.
    timgDetach(g->set, g->sizeClass, c->id);
    // After a fallback the cell's id is 102, so asking for the failed id again makes a new
    // attempt.
    if (!mnEmblemCellShow(c, g->sizeClass, id)) mnEmblemCellShow(c, g->sizeClass, kEmblemFallback);
}

}  // namespace

// rect gives the origin and, as width and height, the pitch of one cell, not the size of the whole
// grid.
MnEmblemGrid* mnEmblemGridCreate(int sizeClass, const f32* rect, int columns, int rows) {
    if (!rect || columns <= 0 || rows <= 0 || columns * rows <= 0) return nullptr;
    auto* g = static_cast<MnEmblemGrid*>(memCallocAny(1, sizeof(MnEmblemGrid)));
    if (!g) return nullptr;
    g->sizeClass = std::clamp(sizeClass, 0, 2);
    g->count = columns * rows;
    g->columns = s16(columns), g->rows = s16(rows);
    g->pitchX = rect[2], g->pitchY = rect[3];
    g->emblemW = kEmblemSize[g->sizeClass][0], g->emblemH = kEmblemSize[g->sizeClass][1];
    g->set = timgSetCreate(g->count + 1);
    g->list = sprListNew();
    g->cells = static_cast<MnEmblemCell*>(memCallocAny(u32(g->count), sizeof(MnEmblemCell)));
    if (!g->set || !g->list || !g->cells) {
        mnEmblemGridDelete(g);
        return nullptr;
    }
    const f32 origin[4] = {rect[0], rect[1], 0, 0};
    sprListSetOrigin(g->list, origin);
    sprListSetVisible(g->list, 1);
    sprListSetKind(g->list, SPR_TEXTURED);
    for (int i = 0; i < g->count; ++i) {
        MnEmblemCell* c = &g->cells[i];
        c->grid = g;
        // Marks a cell with nothing attached; mnEmblemGridDelete detaches only ids from 0 up.
        c->id = -1;
        c->shadow = sprListAdd(g->list);
        sprSetColor(c->shadow, kShadow);
        c->emblem = sprListAdd(g->list);
        // Set before the first show, which reads these flags.
        c->filled = 1, c->visible = 1, c->shadowOn = 0;
        mnEmblemCellShow(c, g->sizeClass, kEmblemFallback);
        // Cells run along a row first: with 4 columns, index 6 lands in column 2 of row 1.
        const f32 pos[4] = {f32(i % columns) * g->pitchX, f32(i / columns) * g->pitchY, 0, 0};
        mnEmblemCellSetPos(c, pos);
    }
    return g;
}

// The anchor's rectangle measures one cell: its size becomes the pitch. Null when there is no
// rectangle or creation fails.
MnEmblemGrid* mnEmblemGridCreateOnPart(int sizeClass, const LayoutInst* inst, u32 anchor, int columns, int rows) {
    f32 r[4];
    if (!lytGetAnchorRect(inst, r, anchor)) return nullptr;
    MnEmblemGrid* g = mnEmblemGridCreate(sizeClass, r, columns, rows);
    if (g) sprListSetDepth(g->list, lytGetAnchorDepth(inst, anchor));
    return g;
}

// Sprites and attachments go first, while the list and set that hold them still exist.
void mnEmblemGridDelete(MnEmblemGrid* g) {
    if (!g) return;
    if (g->cells) {
        for (int i = 0; i < g->count; ++i) {
            MnEmblemCell* c = &g->cells[i];
            if (c->shadow) sprListRemove(g->list, c->shadow);
            if (c->emblem) sprListRemove(g->list, c->emblem);
            if (c->id >= 0) timgDetach(g->set, g->sizeClass, c->id);
        }
        memFree(g->cells);
    }
    sprListFree(g->list);
    timgSetFree(g->set);
    memFree(g);
}

void mnEmblemGridSetVisible(MnEmblemGrid* g, int on) {
    if (g) sprListSetVisible(g->list, on);
}
void mnEmblemGridSetLayer(MnEmblemGrid* g, int layer) {
    if (g) sprListSetLayer(g->list, layer);
}
void mnEmblemGridSetZ(MnEmblemGrid* g, f32 z) {
    if (g) sprListSetDepth(g->list, z);
}
void mnEmblemGridSetAlpha(MnEmblemGrid* g, u8 alpha) {
    if (g) sprListSetAlpha(g->list, alpha);
}
void mnEmblemGridSetOrigin(MnEmblemGrid* g, const f32* origin) {
    if (g) sprListSetOrigin(g->list, origin);
}

void mnEmblemGridSetCellSize(MnEmblemGrid* g, f32 w, f32 h) {
    if (!g) return;
    g->emblemW = w, g->emblemH = h;
    const f32 r[4] = {0, 0, w, h};
    for (int i = 0; i < g->count; ++i) {
        sprSetRect(g->cells[i].emblem, r);
        sprSetRect(g->cells[i].shadow, r);
    }
}

// An index outside the grid gives the nearest end cell, so -1 gives cell 0;
// mnEmblemGridGetCellRect gives null instead.
MnEmblemCell* mnEmblemGridGetCell(MnEmblemGrid* g, int index) {
    return g && g->count > 0 ? &g->cells[std::clamp(index, 0, g->count - 1)] : nullptr;
}

f32* mnEmblemGridGetCellRect(const MnEmblemGrid* g, f32* out, int index) {
    if (!g || !out || index < 0 || index >= g->count) return nullptr;   // outside the grid: nothing
    f32 o[4], p[4];
    sprListGetOrigin(g->list, o);
    sprGetPos(g->cells[index].emblem, p);
    // Sprite positions are relative to the list origin, so it is added here; mnEmblemCellGetRect
    // leaves it out.
    out[0] = o[0] + p[0], out[1] = o[1] + p[1], out[2] = g->emblemW, out[3] = g->emblemH;
    return out;
}

// Sets up to n cells, passing a count that starts at 0 whatever the start cell. The run stops at
// the grid's end: with 12 cells, from 10 and n 5, only cells 10 and 11 are set. Other cells keep
// their content.
template <typename Fn>
static void fill(MnEmblemGrid* g, int from, int n, Fn set) {
    if (!g || n < 0) return;
    from = std::clamp(from, 0, g->count);
    for (int i = 0; i < n && from + i < g->count; ++i) set(&g->cells[from + i], i);
}

void mnEmblemGridFillNumbers(MnEmblemGrid* g, int first, int n) {
    fill(g, 0, n, [&](MnEmblemCell* c, int i) { mnEmblemCellSetNumber(c, u32(first + i)); });
}
void mnEmblemGridFillIds(MnEmblemGrid* g, int first, int n) {
    fill(g, 0, n, [&](MnEmblemCell* c, int i) { mnEmblemCellSetId(c, first + i); });
}
// first goes to the start cell: start 3 and first 20 put id 20 in cell 3 and 21 in cell 4.
void mnEmblemGridFillIdsFrom(MnEmblemGrid* g, int first, int n, int start) {
    if (!g) return;
    fill(g, std::clamp(start, 0, g->count - 1), n, [&](MnEmblemCell* c, int i) { mnEmblemCellSetId(c, first + i); });
}
void mnEmblemGridFillTeams(MnEmblemGrid* g, int first, int n) {
    fill(g, 0, n, [&](MnEmblemCell* c, int i) { mnEmblemCellSetTeam(c, u32(first + i)); });
}
void mnEmblemGridSetNumbers(MnEmblemGrid* g, const u32* numbers, int len) {
    if (numbers) fill(g, 0, len, [&](MnEmblemCell* c, int i) { mnEmblemCellSetNumber(c, numbers[i]); });
}
void mnEmblemGridSetTeams(MnEmblemGrid* g, const u32* teams, int len) {
    if (teams) fill(g, 0, len, [&](MnEmblemCell* c, int i) { mnEmblemCellSetTeam(c, teams[i]); });
}

void mnEmblemCellSetNumber(MnEmblemCell* c, u32 number) {
    if (!c) return;
    // Tested before the clamp, which would otherwise treat the empty number as an emblem.
    const bool empty = number == kEmblemEmptyNumber;
    setResolved(c, empty, empty ? 0 : timgEmblemClamp(s32(number)), false);
}
void mnEmblemCellSetId(MnEmblemCell* c, s32 id) {
    if (c) setResolved(c, false, id, false);
}
void mnEmblemCellSetTeamEx(MnEmblemCell* c, u32 team, int force) {
    if (!c) return;
    const bool empty = team == kEmblemEmptyTeam;
    setResolved(c, empty, empty ? 0 : timgEmblemIdForSet(c->grid->set, team), force != 0);
}
void mnEmblemCellSetTeam(MnEmblemCell* c, u32 team) { mnEmblemCellSetTeamEx(c, team, 0); }
void mnEmblemCellSetTeamForce(MnEmblemCell* c, u32 team) { mnEmblemCellSetTeamEx(c, team, 1); }

// Attaches before asking the set for the texture. If there is none, the attach is undone and the
// cell keeps its old sprites and id. A caller replacing an emblem must detach the old one itself.
int mnEmblemCellShow(MnEmblemCell* c, int sizeClass, s32 id) {
    if (!c) return 0;
    MnEmblemGrid* g = c->grid;
    if (!timgAttach(g->set, sizeClass, id)) return 0;
    const s16 (*texel)[2] = nullptr;
    TexHandle* tex = timgGetTexForEmblemRaw(g->set, sizeClass, id, &texel, nullptr);
    if (!tex) {
        timgDetach(g->set, sizeClass, id);
        return 0;
    }
    const f32 r[4] = {0, 0, g->emblemW, g->emblemH};
    for (Sprite* s : {c->emblem, c->shadow}) {
        sprSetTexture(s, tex);
        if (texel) sprSetUvCorners(s, texel);
        sprSetRect(s, r);
    }
    applyVisibility(c);
    c->id = id;
    return 1;
}

void mnEmblemCellSetVisible(MnEmblemCell* c, int on) {
    if (!c) return;
    c->visible = u8(on ? 1 : 0);
    applyVisibility(c);
}
void mnEmblemCellSetShadow(MnEmblemCell* c, int on) {
    if (!c) return;
    c->shadowOn = u8(on ? 1 : 0);
    applyVisibility(c);
}
void mnEmblemCellSetColor(MnEmblemCell* c, const u8* rgba) {
    if (c) sprSetColor(c->emblem, rgba);
}

void mnEmblemCellSetPos(MnEmblemCell* c, const f32* pos) {
    if (!c || !pos) return;
    const MnEmblemGrid* g = c->grid;
    sprSetPos(c->emblem, pos);
    // The shadow is shifted by 3/64 of the emblem size, about 2.16 and 1.88 for 46 by 40, so the
    // offset scales with the emblem.
    const f32 sp[4] = {pos[0] + 3.0f * g->emblemW / 64.0f, pos[1] + 3.0f * g->emblemH / 64.0f, pos[2], pos[3]};
    sprSetPos(c->shadow, sp);
}

f32* mnEmblemCellGetRect(const MnEmblemCell* c, f32* out) {
    if (!c || !out) return nullptr;
    f32 p[4];
    sprGetPos(c->emblem, p);
    out[0] = p[0], out[1] = p[1], out[2] = c->grid->emblemW, out[3] = c->grid->emblemH;
    return out;
}
