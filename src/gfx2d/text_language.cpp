/*
 * Picks files and message ids by text language. Slot numbers become file ids through a base
 * formula plus short lists of exceptions for languages whose files are ordered differently, and
 * message ids pass through a substitution table before the lookup. For the language message table,
 * langResolve settles on a language from setting 1, the console's system language and language
 * list 1. Loading and unloading both work this out afresh, so these inputs must not change in
 * between, or another file would be unloaded.
 */
#include "gfx2d/text_language.h"

#include "console/utility.h"
#include "gfx2d/message_files.h"
#include "runtime/language.h"
#include "runtime/settings.h"

namespace {

// {console system language, game language}
constexpr int kListed[12][2] = {{0, 5}, {1, 0}, {2, 1}, {3, 4}, {4, 2}, {5, 3},
                                {6, 15}, {7, 10}, {8, 12}, {9, 6}, {10, 7}, {11, 18}};
constexpr int kLangSlot[13][2] = {{13, 37}, {3, 38}, {5, 39}, {6, 40}, {11, 41}, {15, 42}, {10, 43},
                                  {12, 44}, {4, 45}, {14, 46}, {8, 48}, {17, 47}, {7, 33}};

// Languages without a case, variants 8 and 11 included, use the base column 0.
int column() {
    switch (cfgGet(1)) {
    case 3: return 3;
    case 4: return 4;
    case 10: return 9;
    case 13: return 12;
    }
    return 0;
}

// Folds the variants onto their main language: 8 onto 0 and 11 onto 4.
int normalise(int l) { return l == 8 ? 0 : l == 11 ? 4 : l; }

bool isListedGame(int l) {
    for (const auto& p : kListed)
        if (p[1] == l) return true;
    return false;
}

bool inList1(int l) {
    for (int k = 0; k < rtbLangListCount(1); ++k)
        if (rtbLangListEntry(1, k) == l) return true;
    return false;
}

struct SlotDiff { u16 slot; u32 id; };

// Holds slots that depart from column 0: slot 23 gives 0x3004C here, where the base formula gives
// 0x30033 + 23 = 0x3004A.
constexpr SlotDiff kTexCol3[] = {{23, 0x3004C}, {24, 0x3004A}, {25, 0x3004B}, {97, 0x30097}, {98, 0x30094},
    {99, 0x30095}, {100, 0x30096}, {110, 0x300A2}, {111, 0x300A1}, {200, 0x300FF}, {201, 0x300FB},
    {202, 0x300FC}, {203, 0x300FD}, {204, 0x300FE}, {222, 0x30112}, {223, 0x30111}, {317, 0x30171},
    {318, 0x30170}, {348, 0x30190}, {349, 0x3018F}};
constexpr SlotDiff kTexCol12[] = {{23, 0x3004C}, {24, 0x3004A}, {25, 0x3004B}, {97, 0x30097}, {98, 0x30094},
    {99, 0x30095}, {100, 0x30096}, {110, 0x300A2}, {111, 0x300A1}, {200, 0x300FE}, {201, 0x300FB},
    {202, 0x300FC}, {203, 0x300FD}, {222, 0x30112}, {223, 0x30111}, {348, 0x30190}, {349, 0x3018F}};

u32 texColumn0(u32 slot) {
    if (slot == 118) return 0x289;
    if (slot == 120) return 0x28A;
    if (slot == 346) return 0x28B;
    return 0x30033 + slot;
}

// Columns 4 (Spanish) and 9 (Portuguese).
bool texColumn4(u32 s, bool portuguese, u32* out) {
    auto range = [&](u32 a, u32 b, u32 first) {
        if (s >= a && s <= b) { *out = first + (s - a); return true; }
        return false;
    };
    // These come first because kOne holds other ids for 23, 97, 28 and 112. The last two return
    // false and so take the column 0 id: slot 28 gives 0x3004F.
    if (portuguese) {
        if (s == 23) { *out = 0x3004E; return true; }
        if (s == 97) { *out = 0x300A2; return true; }
        if (s == 28 || s == 112) return false;
    }
    static constexpr SlotDiff kOne[] = {{23, 0x3004F}, {24, 0x3004A}, {25, 0x3004B}, {26, 0x3004C},
        {27, 0x3004D}, {28, 0x3004E}, {91, 0x30093}, {97, 0x300A3}, {111, 0x300A0}, {112, 0x300A2},
        {146, 0x300C7}, {147, 0x300C5}, {148, 0x300C6}, {200, 0x30107}, {222, 0x3011B}, {317, 0x30174},
        {326, 0x3017B}, {327, 0x30179}, {328, 0x3017A}, {334, 0x30183}, {335, 0x30181}, {336, 0x30182},
        {337, 0x28B}, {348, 0x30190}, {349, 0x3018F}};
    for (const auto& d : kOne)
        if (d.slot == s) { *out = d.id; return true; }
    return range(92, 96, 0x3008E) || range(98, 109, 0x30094) || range(201, 212, 0x300FB) ||
           range(223, 232, 0x30111) || range(318, 321, 0x30170) || range(338, 346, 0x30184);
}

// Substitutions {key, replacement} as block/entry pairs.
struct MsgSub { u16 kb, ke, rb, re; };
constexpr MsgSub kSubs[] = {
#include "gfx2d/text_language_subs.inc"
};

}  // namespace

int langResolve() {
    const int a = int(cfgGet(1));
    const int b = normalise(a);
    if (isListedGame(b)) return a;
    // Of the languages the list lacks, 9, 13 and 17 go on to the system language; the others are
    // kept as set.
    if (a != 9 && a != 13 && a != 17) return a;
    // Reads as 1, which maps to game language 0, when the system call fails.
    int sys = 1;
    if (sceUtilityGetSystemParamInt(8, &sys) < 0) sys = 1;
    int v = -1;
    for (const auto& p : kListed)
        if (p[0] == sys) v = p[1];
    if (v < 0) v = 0;   // a system language the table does not list reads as English
    if (inList1(v)) return v;
    // Tries the variant when list 1 lacks the main language: system language 3 gives 4, and then
    // 11.
    int w = v == 4 ? 11 : v == 0 ? 8 : v;
    if (inList1(w)) return w;
    for (int k = 0; k < rtbLangListCount(1); ++k) {
        int e = rtbLangListEntry(1, k);
        if (isListedGame(e) || isListedGame(normalise(e))) return e;
    }
    return a;
}

u32 langFileId(int slot) {
    if (slot < 0 || slot > 50) return u32(slot);
    const int col = column();
    if ((col == 4 || col == 9) && slot >= 2 && slot <= 5) {
        // The four files stand in another order for these columns: slot 2 gives 0x30005 instead of
        // 0x30002.
        static constexpr u32 kDiff[4] = {0x30005, 0x30002, 0x30003, 0x30004};
        return kDiff[slot - 2];
    }
    if (slot <= 31) return 0x30000u + u32(slot);
    // Two ids are skipped because 0x30020 and 0x30021 belong to slots 49 and 50: slot 32 gives
    // 0x30022.
    if (slot <= 48) return 0x30000u + u32(slot) + 2;
    return slot == 49 ? 0x30020u : 0x30021u;
}

u32 langTexFileId(int slot) {
    // A negative slot becomes a huge unsigned number and fails the range test below.
    const u32 s = u32(slot);
    if (s > 611) return 0x17C12;
    u32 id;
    switch (column()) {
    case 3:
        for (const auto& d : kTexCol3)
            if (d.slot == s) return d.id;
        break;
    case 12:
        for (const auto& d : kTexCol12)
            if (d.slot == s) return d.id;
        break;
    case 4:
        if (texColumn4(s, false, &id)) return id;
        break;
    case 9:
        if (texColumn4(s, true, &id)) return id;
        break;
    }
    return texColumn0(s);
}

namespace {
int langMsgSlot() {
    const int l = langResolve();
    for (const auto& p : kLangSlot)
        if (p[0] == l) return p[1];
    return 34;
}
}  // namespace

int langLoadMsgTable(const s32* heaps) {
    int slot = langMsgSlot();
    msgLoad(langFileId(slot), heaps);
    return slot;
}

int langUnloadMsgTable() {
    int slot = langMsgSlot();
    msgUnload(langFileId(slot));
    return slot;
}

u32 langMappedId(u32 id) {
    // The first matching key wins, and its replacement is not looked up again.
    for (const auto& s : kSubs)
        if ((u32(s.kb) << 16 | s.ke) == id) return u32(s.rb) << 16 | s.re;
    return id;
}

const char* msgGetTextMapped(u32 id) { return msgGetText(langMappedId(id)); }
