#include "football/custom_emblems.h"

int dbCustomEmblemExists(s32) { return 0; }
int dbCustomEmblemKind(s32 id) {
    if ((id >= 354 && id <= 383) || id == 444 || id == 445) return 2;
    return id >= 384 && id <= 443 ? 1 : 0;
}
const u8* dbCustomEmblemPixels(s32) { return nullptr; }
const u8* dbCustomEmblemPalette(s32) { return nullptr; }
