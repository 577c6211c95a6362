/*
 * Translates texture names to ids. Names come from a table of fixed size that owns heap copies,
 * and from caller-owned lists that are searched after it. txhInitNames must have made the table
 * before txhAddName can store anything. The built-in names form a list of their own, which takes
 * part in lookups only when passed to txhAddNameList.
 */
#include "gfx2d/texture_names.h"

#include "runtime/heap.h"

#include <cstdio>
#include <cstring>

namespace {

struct NameSlot {
    u32 id;
    char* name;   // heap copy, null = free
};

// Links a caller's list without copying it, so the list must outlive its use here. It ends at the
// entry with a null name.
struct StaticList {
    StaticList* prev;
    StaticList* next;
    const TexNameEntry* list;
};

NameSlot* gTable = nullptr;
int gTableCount = 0;
StaticList* gListHead = nullptr;
StaticList* gListTail = nullptr;
// A table entry handed out by txhFindName.
TexNameEntry gFound{};

// Ids are stored and compared without their top bit: 0x80004e20 counts as 20000.
constexpr u32 kIdMask = 0x7fffffffu;

// Names of the menu textures that the program's modules bind by id; the rest
// are numbered.
struct Known {
    u32 id;
    const char* name;
};
constexpr Known kKnown[] = {
    {20006, "nl_mark"},     {20047, "mn_parts"},   {20048, "mn_posglyph"}, {20049, "nl_icon"},
    {20053, "nl_spinner"},  {20073, "mn_header"},  {20000, "mn_frame"},    {20001, "mn_cursor"},
    {20002, "mn_back"},     {20003, "mn_logo"},
};

// Numbered default names, replaced where kKnown has the id; index 7 becomes ui_007. list points
// into text of the same object, so the object must not be copied or moved.
struct Builtin {
    char text[kTexBuiltinCount][16];
    TexNameEntry list[kTexBuiltinCount + 1];
    Builtin() {
        for (u32 i = 0; i < kTexBuiltinCount; ++i) {
            const u32 id = kTexBuiltinFirstId + i;
            std::snprintf(text[i], sizeof text[i], "ui_%03u", i);
            for (const Known& k : kKnown)
                if (k.id == id) std::snprintf(text[i], sizeof text[i], "%s", k.name);
            list[i] = {id, text[i]};
        }
        list[kTexBuiltinCount] = {0, nullptr};
    }
};

const Builtin& builtin() {
    static const Builtin b;
    return b;
}

}  // namespace

const TexNameEntry* txhBuiltinNameList() { return builtin().list; }

const char* txhBuiltinName(u32 id) {
    if (id < kTexBuiltinFirstId || id >= kTexBuiltinFirstId + kTexBuiltinCount) return nullptr;
    return builtin().list[id - kTexBuiltinFirstId].name;
}

// Drops the table and lists without freeing them.
void txhResetNames() {
    gTable = nullptr;
    gTableCount = 0;
    gListHead = gListTail = nullptr;
}

void txhInitNames(int count) {
    if (count <= 0) return;
    auto* t = static_cast<NameSlot*>(memCallocAny(u32(count), sizeof(NameSlot)));
    if (!t) return;
    gTable = t;
    gTableCount = count;
}

void txhAddNameList(const TexNameEntry* list) {
    if (!list) return;
    // A list already present is not added twice.
    for (StaticList* s = gListHead; s; s = s->next)
        if (s->list == list) return;
    auto* s = static_cast<StaticList*>(memCallocAny(1, sizeof(StaticList)));
    if (!s) return;
    s->list = list;
    s->prev = gListTail;
    if (gListTail) gListTail->next = s;
    else gListHead = s;
    gListTail = s;
}

int txhAddName(u32 id, const char* name) {
    if (!name || !gTable) return 0;
    for (int i = 0; i < gTableCount; ++i) {
        // The first free slot is used and equal names are not looked for. A full table or a failed
        // copy returns 0.
        if (gTable[i].name) continue;
        const u32 n = u32(std::strlen(name)) + 1;
        auto* copy = static_cast<char*>(memAllocAny(n));
        if (!copy) return 0;
        std::memcpy(copy, name, n);
        gTable[i].id = id & kIdMask;
        gTable[i].name = copy;
        return 1;
    }
    return 0;
}

const TexNameEntry* txhFindName(const char* name) {
    if (!name) return nullptr;
    // The table is searched first, so an added name hides the same name in a list.
    for (int i = 0; i < gTableCount; ++i)
        if (gTable[i].name && std::strcmp(gTable[i].name, name) == 0) {
            // A table hit is returned through one shared entry: the next hit overwrites it, and
            // its name pointer ends with txhRemoveName.
            gFound = {gTable[i].id, gTable[i].name};
            return &gFound;
        }
    for (StaticList* s = gListHead; s; s = s->next)
        for (const TexNameEntry* e = s->list; e->name; ++e)
            if (std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}

u32 txhIdByName(const char* name) {
    const TexNameEntry* e = txhFindName(name);
    // 0 stands for an unknown name.
    return e ? (e->id & kIdMask) : 0;
}

// Frees the first matching table entry only, and its slot can be filled again. Linked lists are
// left alone.
void txhRemoveName(u32 id) {
    for (int i = 0; i < gTableCount; ++i)
        if (gTable[i].name && (gTable[i].id & kIdMask) == (id & kIdMask)) {
            memFree(gTable[i].name);
            gTable[i].id = 0;
            gTable[i].name = nullptr;
            return;
        }
}
