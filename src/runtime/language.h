// Language lists (sound and text), game-language to system-language codes, the language font.
#pragma once

#include "console/types.h"

struct LangLists {
    s32 ids[2][19];
    u8 count[2];
    s32 def[2];
};

void rtbLangListBuild();
void rtbLangListClear();
u8 rtbLangListCount(int list);
int rtbLangListDefault(int list);
int rtbLangListDefaultRow(int list);
int rtbLangListEntry(int list, int k);
int rtbLangListHas(int list, int id);
int rtbLangListHasRow(int list, int row);
int langArchiveRow(int id);

// The console's system language code for a game language id; -1 for none.
int rtbSysLanguageOf(int gameLanguage);
int rtbSysLanguage();
int rtbReloadLangFont();
