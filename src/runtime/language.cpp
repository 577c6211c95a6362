/*
 * Keeps two lists of language ids on offer, maps game language ids to the console's system codes
 * through a table, and swaps in the font that fits the text language. The lists are shared state:
 * rtbLangListBuild has to run before the count, entry and search functions find anything, and
 * rtbLangListClear empties them again.
 */
#include "runtime/language.h"

#include "gfx2d/font.h"
#include "gfx2d/text_language.h"
#include "runtime/settings.h"

namespace {

LangLists gLists;

constexpr s32 kSysCode[19] = {1, 2, 4, 5, 3, 0, 9, 10, 1, -1, 7, 3, 8, -1, -1, 6, 7, -1, 11};
constexpr u32 kOfferedMask = 0x2418;  // ids 3, 4, 10 and 13

int listIndex(int list) { return list ? 1 : 0; }

}  // namespace

void rtbLangListBuild() {
    // The default goes in first and the scan skips it, so both lists read 4, 3, 10, 13 with a
    // count of 4.
    gLists = LangLists{};
    for (int l = 0; l < 2; ++l) {
        gLists.def[l] = 4;
        gLists.ids[l][0] = gLists.def[l];
        gLists.count[l] = 1;
    }
    for (int id = 0; id < 19; ++id) {
        if (!(kOfferedMask >> id & 1)) continue;
        for (int l = 0; l < 2; ++l) {
            if (gLists.ids[l][0] == id) continue;
            gLists.ids[l][gLists.count[l]++] = id;
        }
    }
}

void rtbLangListClear() { gLists = LangLists{}; }

u8 rtbLangListCount(int list) { return gLists.count[listIndex(list)]; }
int rtbLangListDefault(int list) { return gLists.def[listIndex(list)]; }
int rtbLangListDefaultRow(int list) { return gLists.def[listIndex(list)] + 1; }

int rtbLangListEntry(int list, int k) {
    int l = listIndex(list);
    // Narrowing to a byte turns -1 into 255, which lies past the count and falls back to entry 0.
    u8 i = u8(k);
    if (i >= gLists.count[l]) i = 0;
    return gLists.ids[l][i];
}

int rtbLangListHas(int list, int id) {
    int l = listIndex(list);
    for (int i = 0; i < gLists.count[l]; ++i)
        if (gLists.ids[l][i] == id) return 1;
    return 0;
}

int rtbLangListHasRow(int list, int row) {
    int l = listIndex(list);
    for (int i = 0; i < gLists.count[l]; ++i)
        if (gLists.ids[l][i] + 1 == row) return 1;
    return 0;
}

int langArchiveRow(int id) { return id + 1; }

int rtbSysLanguageOf(int gameLanguage) {
    if (gameLanguage < 0 || gameLanguage >= 19) return -1;
    return kSysCode[gameLanguage];
}

int rtbSysLanguage() {
    int code = rtbSysLanguageOf(int(cfgGet(1)));
    if (code < 0) {
        int r = langResolve();
        // The resolved language may be any int: keep the index in the table.
        int m = r % 19;
        // The remainder keeps the sign of r: -1 gives -1, which becomes 18 and selects code 11.
        if (m < 0) m += 19;
        code = kSysCode[m];
    }
    return code < 0 ? 1 : code;
}

int rtbReloadLangFont() {
    u32 text = cfgGet(1);
    int font = text == 7 ? 36 : text == 6 ? 35 : 34;
    // A font that is already loaded ends the call here, leaving font 23 and its lock untouched.
    if (int r = fontIsLoaded(font)) return r;
    fontUnload(34);
    fontUnload(35);
    fontUnload(36);
    fontUnlock(23);
    fontUnload(23);
    static const u32 kParams[2] = {0, 14};
    fontLoad(font, kParams);
    fontLoad(23, kParams);
    return fontLock(23);
}
