// The inline replacement table: button icons and platform names by language.
#pragma once

#include "console/types.h"

struct InlineText {
    s32 length;
    const char* string;   // null: the entry is per language
};

inline constexpr int kInlineEntries = 42;
inline constexpr int kInlineLanguages = 19;
inline constexpr int kEditionYear = 2010;

// The entry's text for the current text language.
InlineText tdecInlineEntry(int entry);
