// Font aliases: extra font ids and names that stand for a definition with a
// scale and a slant, or that redirect one definition id to another.
#pragma once

#include "console/types.h"

struct FontAlias {
    s32 target;
    s32 aliasId;
    f32 scaleX, scaleY;
    char name[4];
    u8 state;   // 0 free, 1 in use, 2 in use with a scale
    u8 slant;   // pixels added to the x of a glyph's top corners (times scaleX)
};

inline constexpr int kFontAliasCount = 16;

int fontAliasAdd(int target, int aliasId, const char* name, const f32* scale, u8 slant);
FontAlias* fontAliasFind(int aliasId);
FontAlias* fontAliasByName(const char* name);
f32 fontAliasSlant(int aliasId);
void fontAliasClear();
