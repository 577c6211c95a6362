// Text objects: laid-out strings in one font, drawn as one sprite per glyph.
#pragma once

#include "console/types.h"

void txtSetDefaultSpacing(const f32* spacing);   // {charSpacing, lineSpacing}
void txtClearDefaults();
void txtGetDefaultSpacing(f32* out);

// The glyph cache the font table sets up.
void txtGlyphCacheInit(int count);
void txtGlyphCacheFree();
