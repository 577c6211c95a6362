#include "gfx2d/text_object.h"

namespace { f32 gDefaultSpacing[2]; }

void txtSetDefaultSpacing(const f32* s) {
    gDefaultSpacing[0] = s ? s[0] : 0.0f;
    gDefaultSpacing[1] = s ? s[1] : 0.0f;
}
void txtClearDefaults() { gDefaultSpacing[0] = gDefaultSpacing[1] = 0.0f; }
void txtGetDefaultSpacing(f32* out) {
    out[0] = gDefaultSpacing[0];
    out[1] = gDefaultSpacing[1];
}
void txtGlyphCacheInit(int) {}
void txtGlyphCacheFree() {}
