// Texture names: a table filled at run time and static lists of {id, name}
// pairs, the built-in list naming the menu textures 20000..20952.
#pragma once

#include "console/types.h"

struct TexNameEntry {
    u32 id;
    const char* name;   // null ends a static list; null marks a free table entry
};

inline constexpr u32 kTexBuiltinFirstId = 20000;
inline constexpr u32 kTexBuiltinCount = 953;

void txhResetNames();
void txhInitNames(int count);
void txhAddNameList(const TexNameEntry* list);
int txhAddName(u32 id, const char* name);
const TexNameEntry* txhFindName(const char* name);
u32 txhIdByName(const char* name);
void txhRemoveName(u32 id);

// The built-in list, ended by a null name; also read by the disc builder.
const TexNameEntry* txhBuiltinNameList();
const char* txhBuiltinName(u32 id);   // null outside 20000..20952
