// The player-name alias file: names, shirt names and name-call numbers of
// base players whose records carry none, in two variants.
#pragma once

#include "console/types.h"
#include "football/database.h"

inline constexpr u32 kNameAliasFileId = 0x1003D;
inline constexpr u32 kAliasRecordSize = 128;
inline constexpr u32 kAliasNameChars = 23;    // 46 bytes of 16-bit characters

void dbNameAliasLoad(int heap);
void dbNameAliasLoaded(const FileLoadResult* result);
// Takes a file image into the alias buffer (allocated on `heap` when there is
// none); 1 when it holds a usable table, 0 when it is refused (the alias then
// reports no names).
int dbNameAliasInstall(const u8* bytes, u32 size, int heap);
int dbNameAliasIsLoaded();
u32 dbNameAliasCount();
void dbNameAliasReset();

const u8* dbNameAliasName(PlayerId id, u32 category);        // 16-bit name, null none
const char* dbNameAliasShirtName(PlayerId id, u32 category);  // 16 bytes, null none
u16 dbNameAliasValue(PlayerId id, u32 category);
