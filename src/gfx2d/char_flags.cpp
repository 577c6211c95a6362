/*
 * Keeps a flag byte per character code in linked lists, one list per key, sorted by code. cflgSet
 * creates missing keys and entries and adds a bit to them; cflgGet joins the flags of the asked
 * key with those of key -1.
 */
#include "gfx2d/char_flags.h"

#include "runtime/heap.h"

namespace {

struct CharFlagEntry {
    CharFlagEntry *prev, *next;
    u32 code;
    u8 flags;
};

struct CharFlagKey {
    CharFlagKey *prev, *next;
    CharFlagEntry *first, *last;
    s32 key;
};

CharFlagKey* gHead = nullptr;
CharFlagKey* gTail = nullptr;
u32 gRanges = 0;

CharFlagKey* findKey(int key) {
    for (CharFlagKey* k = gHead; k; k = k->next)
        if (k->key == key) return k;
    return nullptr;
}

CharFlagEntry* findEntry(const CharFlagKey* k, u32 code) {
    // The sorted order lets the two ends rule out a code without walking the list.
    if (!k || !k->first || code < k->first->code || code > k->last->code) return nullptr;
    for (CharFlagEntry* e = k->first; e; e = e->next)
        if (e->code == code) return e;
    return nullptr;
}

// Expects a zeroed entry whose code is not in the list yet.
void cflgInsert(CharFlagKey* k, CharFlagEntry* e) {
    if (!k->first) {
        k->first = k->last = e;
        return;
    }
    if (e->code < k->first->code) {
        e->next = k->first;
        k->first->prev = e;
        k->first = e;
        return;
    }
    if (e->code > k->last->code) {
        e->prev = k->last;
        k->last->next = e;
        k->last = e;
        return;
    }
    // The code lies between both ends here, so the walk stops before running out and `at` has a
    // predecessor: 15 goes between 10 and 20.
    CharFlagEntry* at = k->first;
    while (at->code < e->code) at = at->next;
    e->prev = at->prev;
    e->next = at;
    at->prev->next = e;
    at->prev = e;
}

}  // namespace

void cflgSet(int key, TextCharCode first, TextCharCode last, u32 bit) {
    CharFlagKey* k = findKey(key);
    if (!k) {
        k = static_cast<CharFlagKey*>(memCallocAny(1, sizeof(CharFlagKey)));
        if (!k) return;
        k->key = key;
        k->prev = gTail;
        (gTail ? gTail->next : gHead) = k;
        gTail = k;
    }
    if (first > last) return;
    ++gRanges;
    // A bit above 7 gives an empty mask; entries are still created.
    const u8 mask = bit < 8 ? u8(1u << bit) : 0;
    // The 64-bit counter cannot wrap when `last` is the highest 32-bit code.
    for (u64 c = first; c <= last; ++c) {
        CharFlagEntry* e = findEntry(k, u32(c));
        if (!e) {
            e = static_cast<CharFlagEntry*>(memCallocAny(1, sizeof(CharFlagEntry)));
            if (!e) return;
            e->code = u32(c);
            cflgInsert(k, e);
        }
        e->flags |= mask;
    }
}

u32 cflgGet(int key, TextCharCode code) {
    u32 f = 0;
    if (key != -1)
        if (const CharFlagEntry* e = findEntry(findKey(key), code)) f = e->flags;
    if (const CharFlagEntry* e = findEntry(findKey(-1), code)) f |= e->flags;
    return f;
}

// The records live on the heaps of the run; start-up forgets them with the
// heaps they were taken from.
void cflgReset() {
    gHead = gTail = nullptr;
}

u32 cflgRangeCount() { return gRanges; }
