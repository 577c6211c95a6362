// Fonts: start-up tables, loading, locking.
#pragma once

#include "console/types.h"
void fontSysInit(int language);
void fontInitTable(int count, const void* definitions);
void fontSetAdvanceTable(int font, const void* table);
const void* fontDefinitionTable();
const void* fontAdvanceTableOf(int font);
int fontIsLoaded(int font);
int fontLoad(int font, const u32* params);   // params: two words, or null
int fontLock(int font);
void fontUnlock(int font);
void fontUnload(int font);
