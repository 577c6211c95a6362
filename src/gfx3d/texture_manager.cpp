// The texture registry (hashed by the low 7 bits of the id, newest first, with
// a one-entry cache), the alias tables and binding to the GU.
#include "gfx3d/texture_manager.h"

#include "console/gu.h"
#include "console/log.h"
#include "console/memory.h"

namespace {

// Maps texture ids to records and sets up the GE to draw from them. Registered records hang in
// hash buckets built from a fixed pool of nodes, with the last hit cached, and aliases map one id
// to a texture id and a palette id through pools of their own. Binding by alias resolves both ids,
// finds the record, and sends mode, levels and palette to the GU. txmInit must run first, since it
// links the free lists the other functions take from. The registry keeps only pointers, so a
// record must be unregistered before its memory is freed.
struct TexNode {
    TexNode* next;
    u32 id;
    TexImage* tex;
};

struct TexRegistry {
    TexNode nodes[kTexRegistryNodes];
    TexNode* freeList;
    TexNode* buckets[kTexRegistryBuckets];
    u32 cacheId;
    TexImage* cacheTex;
};

// Records of one alias form a stack through older, with the newest group on top. The same field
// links unused records in the free list.
struct TexAliasRecord {
    TexAliasRecord* older;
    u32 group;
    u32 texId;
    u32 paletteId;
};

struct TexAliasNode {
    TexAliasNode* next;
    u32 aliasId;
    TexAliasRecord* record;
};

struct TexAlias {
    TexAliasRecord records[kTexAliasCount];
    TexAliasNode nodes[kTexAliasCount];
    TexAliasRecord* freeRecords;
    TexAliasNode* freeNodes;
    TexAliasNode* list;
    u32 group;
};

TexRegistry gReg;
TexAlias gAlias;

// The mask picks a bucket correctly only while the number of buckets is a power of two.
TexNode** bucketOf(u32 id) { return &gReg.buckets[id & (kTexRegistryBuckets - 1)]; }

TexImage* lookUp(u32 id) {
    // The pointer is tested as well, because an empty cache has id 0 and would otherwise answer a
    // search for 0.
    if (id == gReg.cacheId && gReg.cacheTex) return gReg.cacheTex;
    for (TexNode* n = *bucketOf(id); n; n = n->next) {
        if (n->id == id) {
            gReg.cacheId = id;
            gReg.cacheTex = n->tex;
            return n->tex;
        }
    }
    // A miss is not cached, so a texture registered later is found at once.
    return nullptr;
}

TexAliasRecord* takeRecord() {
    TexAliasRecord* r = gAlias.freeRecords;
    if (r) gAlias.freeRecords = r->older;
    return r;
}

void giveRecord(TexAliasRecord* r) {
    r->older = gAlias.freeRecords;
    gAlias.freeRecords = r;
}

// The palette the GE keeps when no record has one to give: all entries clear.
u8* emptyClut() {
    static u8* clut = nullptr;
    if (!clut) clut = static_cast<u8*>(mem::staticAlloc(1024, 16));
    return clut;
}

}  // namespace

void txmInit() {
    for (int i = 0; i < kTexRegistryNodes; ++i) {
        gReg.nodes[i].next = i + 1 < kTexRegistryNodes ? &gReg.nodes[i + 1] : nullptr;
        gReg.nodes[i].id = 0;
        gReg.nodes[i].tex = nullptr;
    }
    gReg.freeList = &gReg.nodes[0];
    for (TexNode*& b : gReg.buckets) b = nullptr;
    gReg.cacheId = 0;
    gReg.cacheTex = nullptr;
    txmResetAliases();
}

void txmShutdown() {
    for (TexNode*& head : gReg.buckets)
        while (head) {
            TexNode* before = head;
            // Unregistering reads the id from the record, so all records must still be readable at
            // this point.
            txmUnregister(head->tex);
            // txmUnregister picks the bucket by the record's present id. If that id has changed or
            // become 0, the node is still at the head, and without this step the loop would never
            // end.
            if (head == before) {   // a node whose record no longer carries its id
                head = before->next;
                before->next = gReg.freeList;
                gReg.freeList = before;
            }
        }
    gReg.cacheId = 0;
    gReg.cacheTex = nullptr;
    txmResetAliases();
}

TexImage* txmFind(u32 id) { return lookUp(id); }

// Returns 0 when the record was added, -1 when no node is free, and 1 when there was nothing to
// do: a null record, id 0, or an id already taken. In the last case the earlier record stays.
int txmRegister(TexImage* tex) {
    if (!tex || tex->id == 0) return 1;
    const u32 id = tex->id;
    if (lookUp(id)) return 1;
    TexNode* n = gReg.freeList;
    if (!n) {
        logf("textures: registry full; texture %u not registered", id);
        return -1;
    }
    gReg.freeList = n->next;
    n->id = id;
    n->tex = tex;
    TexNode** bucket = bucketOf(id);
    // The node is linked to the chain before the bucket points to it, so a walk through the bucket
    // never meets a half-filled node.
    n->next = *bucket;
    *bucket = n;   // the one store that publishes the node
    return 0;
}

int txmUnregister(TexImage* tex) {
    if (!tex || tex->id == 0) return 1;
    const u32 id = tex->id;
    // The cache must be dropped too, or lookUp would go on returning the removed record.
    if (gReg.cacheId == id) {
        gReg.cacheId = 0;
        gReg.cacheTex = nullptr;
    }
    for (TexNode** link = bucketOf(id); *link; link = &(*link)->next) {
        TexNode* n = *link;
        // Compares the record and not the id, so a second record that shares the id but was never
        // registered cannot remove the first. The result is 0 even if no node matched.
        if (n->tex != tex) continue;
        *link = n->next;
        n->next = gReg.freeList;
        gReg.freeList = n;
        break;
    }
    return 0;
}

void txmResetAliases() {
    for (int i = 0; i < kTexAliasCount; ++i) {
        gAlias.records[i] = {i + 1 < kTexAliasCount ? &gAlias.records[i + 1] : nullptr, 0, 0, 0};
        gAlias.nodes[i] = {i + 1 < kTexAliasCount ? &gAlias.nodes[i + 1] : nullptr, 0, nullptr};
    }
    gAlias.freeRecords = &gAlias.records[0];
    gAlias.freeNodes = &gAlias.nodes[0];
    gAlias.list = nullptr;
    gAlias.group = 0;
}

void txmSetAlias(u32 aliasId, u32 targetId) {
    if (aliasId == 0) return;
    // A target of 0 points the alias back at itself, which amounts to removing it.
    const u32 t = targetId ? targetId : aliasId;
    TexAliasNode* node = gAlias.list;
    while (node && node->aliasId != aliasId) node = node->next;
    if (node) {
        TexAliasRecord* r = node->record;
        // A setting made in the current group is overwritten in place; one from another group is
        // kept beneath a new record. If no record is free, the old setting stays in force.
        if (r->group == gAlias.group) {
            r->texId = r->paletteId = t;
        } else {
            TexAliasRecord* fresh = takeRecord();
            if (!fresh) return;
            *fresh = {r, gAlias.group, t, t};
            node->record = fresh;
        }
        TexAliasRecord* now = node->record;
        // When the top record says the same as the one below, it is dropped and returned to the
        // pool.
        if (now->older && now->older->texId == now->texId && now->older->paletteId == now->paletteId) {
            node->record = now->older;
            giveRecord(now);
        }
        return;
    }
    // An id that stands for itself needs no entry, since txmResolveAlias falls back to the id it
    // was given.
    if (t == aliasId) return;
    TexAliasRecord* r = takeRecord();
    if (!r) return;
    if (!gAlias.freeNodes) {
        // Without a node the record cannot be reached, so it goes back to the pool.
        giveRecord(r);
        return;
    }
    *r = {nullptr, gAlias.group, t, t};
    TexAliasNode* n = gAlias.freeNodes;
    gAlias.freeNodes = n->next;
    *n = {gAlias.list, aliasId, r};
    gAlias.list = n;
}

void txmResolveAlias(u32 aliasId, u32* outTexId, u32* outPaletteId) {
    u32 texId = aliasId, paletteId = aliasId;
    TexAliasNode* prev = nullptr;
    for (TexAliasNode* n = gAlias.list; n; prev = n, n = n->next) {
        if (n->aliasId != aliasId) continue;
        if (prev) {   // the most recently resolved alias goes first
            prev->next = n->next;
            n->next = gAlias.list;
            gAlias.list = n;
        }
        // A stored id of 0 leaves the alias's own id in place, for texture and palette separately.
        if (n->record->texId) texId = n->record->texId;
        if (n->record->paletteId) paletteId = n->record->paletteId;
        break;
    }
    if (outTexId) *outTexId = texId;
    if (outPaletteId) *outPaletteId = paletteId;
}

TexImage* gfxBindTexture(u32 texId, u32 paletteId) {
    TexImage* tex = txmFind(texId);
    if (!tex) return nullptr;
    // A record whose sizes no texture can have (the GE's largest is 512) is not drawn from.
    if (tex->widthExp > 9 || tex->heightExp > 9) {
        static u32 lastRefused = 0;   // once a texture, not every frame
        if (texId != lastRefused) logf("texture: %u refused: a record of 2^%u x 2^%u", texId, u32(tex->widthExp), u32(tex->heightExp));
        lastRefused = texId;
        return nullptr;
    }
    const int extra = txmExtraLevels(tex);
    sceGuTexMode(tex->format, extra, 0, tex->swizzled);
    // The GE is given power-of-two sizes: a texture 100 pixels wide has exponent 7 and is bound as
    // 128.
    int w = 1 << tex->widthExp, h = 1 << tex->heightExp;
    const u8* pixels = reinterpret_cast<const u8*>(tex) + tex->pixelOffset;
    for (int k = 0; k <= extra; ++k) {
        const u8* level = pixels + (k ? 16u * tex->levelTable[k - 1] : 0u);
        // The GE steps rows by what the record stores, not by the power-of-two width.
        sceGuTexImage(k, w, h, txmLevelStride(tex, k), level);
        w /= 2;
        h /= 2;
    }
    gfxBindClut(tex, paletteId);
    return tex;
}

void gfxBindClut(const TexImage* tex, u32 paletteId) {
    // Formats outside 4 to 7 use no palette, so the one already loaded is left alone.
    if (tex->format < 4 || tex->format > 7) return;
    // The palette: the palette record's, else the texture's own, else an empty one,
    // so that an earlier texture's palette never shows through.
    const TexImage* pal = txmFind(paletteId);
    const u8* clut = nullptr;
    u32 have = 0;
    int clutFormat = 3;
    for (const TexImage* src : {pal, static_cast<const TexImage*>(tex)}) {
        // The byte count is tested as well as the pointer, because a record can have a palette
        // offset with no palette bytes behind it.
        if (src && txmGetClut(src) && txmClutBytes(src)) {
            clut = txmGetClut(src);
            have = txmClutBytes(src);
            clutFormat = src->clutFormat;
            break;
        }
    }
    if (!clut) {
        clut = emptyClut();
        have = 1024;
        if (!clut) return;
    }
    // A block is 32 bytes. 16 entries of 4 bytes make 2 blocks and 256 make 32; with 2-byte
    // entries the counts are half that.
    int blocks = tex->format == 4 ? 1 : 16;
    if (clutFormat == 3) blocks *= 2;
    // Limits the load to what the palette holds: an 8-bit texture given a 64-byte palette loads 2
    // blocks and not 32.
    if (u32(blocks) * 32 > have) blocks = int(have / 32);
    sceGuClutMode(u32(clutFormat), 0, 255, 0);
    sceGuClutLoad(blocks, clut);
}

TexImage* gfxBindTextureAlias(u32 aliasId) {
    u32 texId = 0, paletteId = 0;
    txmResolveAlias(aliasId, &texId, &paletteId);
    return gfxBindTexture(texId, paletteId);
}
