/*
 * Keeps font aliases in a fixed array, where a zero state marks a free place; searches take the
 * first match in array order.
 */
#include "gfx2d/font_alias.h"

#include "gfx2d/font.h"

#include <cstring>

namespace { FontAlias gAliases[kFontAliasCount]; }

int fontAliasAdd(int target, int aliasId, const char* name, const f32* scale, u8 slant) {
    // The target is checked against the definition count, so fontInitTable has to run before
    // aliases are added.
    if (target == aliasId || target < 0 || target >= fontGetDefCount()) return 0;
    for (auto& a : gAliases) {
        if (a.state) continue;
        a = FontAlias{};
        a.target = target;
        a.aliasId = aliasId;
        a.scaleX = scale ? scale[0] : 1.0f;
        a.scaleY = scale ? scale[1] : 1.0f;
        a.state = scale ? 2 : 1;
        // The record was zeroed above, so the fourth byte ends the name.
        if (name) std::strncpy(a.name, name, 3);
        a.slant = slant;
        return 1;
    }
    return 0;
}

FontAlias* fontAliasFind(int aliasId) {
    for (auto& a : gAliases)
        if (a.state && a.aliasId == aliasId) return &a;
    return nullptr;
}

FontAlias* fontAliasByName(const char* name) {
    if (!name) return nullptr;
    for (auto& a : gAliases)
        if (a.state && std::strcmp(a.name, name) == 0) return &a;
    return nullptr;
}

f32 fontAliasSlant(int aliasId) {
    const FontAlias* a = fontAliasFind(aliasId);
    return a ? f32(a->slant) * a->scaleX : 0.0f;
}

void fontAliasClear() { std::memset(gAliases, 0, sizeof gAliases); }
