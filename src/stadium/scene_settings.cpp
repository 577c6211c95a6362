/*
 * Keeps two pointers into the caller's light data block, one to the settings record and one to a
 * light set, and answers queries from single record bytes, some joined with the current
 * conditions. stsSetLightData installs them; before that, or after a refused block, byteAt reads
 * 0. Nothing is copied, so the block must stay in place while installed.
 */
#include "stadium/scene_settings.h"

#include "console/log.h"
#include "stadium/collision.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"

#include <cstring>

namespace {

const u8* gSettings = nullptr;
const u8* gLightSet = nullptr;

int byteAt(u32 off) { return gSettings ? gSettings[off] : 0; }

void putF(u32* out, f32 v) { std::memcpy(out, &v, 4); }

}  // namespace

void stsSetLightData(const SceneBlock& b) {
    // Cleared first, so each early return below leaves no scene instead of the previous one.
    gSettings = gLightSet = nullptr;
    if (!b.p) return;
    if (b.size < 12) return;
    // Word 0 is the settings offset, word 1 the normal light set, word 2 the cold one. A later
    // change of the cold condition needs a new installation to take effect.
    const u32 s = rdU32(b.p), l = rdU32(b.p + (stsConditions()->cold ? 8 : 4));
    // Summed in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass.
    if (u64(s) + kSceneSettingsBytes > b.size || u64(l) + kLightSetBytes > b.size) {
        logf("scene: light data records lie outside the block; left out");
        return;
    }
    gSettings = b.p + s;
    gLightSet = b.p + l;
}

const u8* stsGetSceneSettings() { return gSettings; }
const u8* stsGetLightSet() { return gLightSet; }

int stsIsRainOnPitch() { return stsConditions()->rain == 1 && byteAt(2) != 0 ? 1 : 0; }
int stsIsClearDay() { return stsConditions()->night == 0 && stsConditions()->rain == 0 ? 1 : 0; }
int stsGetSceneVariant() { return byteAt(6); }
int stsIsSpecialLighting() { return byteAt(5) ? 1 : 0; }
int stsSceneFlag4() { return byteAt(4) ? 1 : 0; }
int stsSceneFlag8() { return byteAt(8) ? 1 : 0; }
int stsSceneByte16() { return byteAt(16); }
int stsSceneByte17() { return byteAt(17); }
f32 stsSceneValue14() { return f32(byteAt(14)); }
int stsAreStandsSwapped() { return byteAt(0) == 1 ? 1 : 0; }
int stsSceneMarkerEnabled() { return byteAt(19) ? 1 : 0; }
int stsCommentaryQuery() { return 0; }

int stsGetSceneMarker(f32* outX, f32* outZ) {
    if (!stsSceneMarkerEnabled()) {
        if (outX) *outX = 0;
        if (outZ) *outZ = 0;
        return 0;
    }
    return stsGetCollisionMarker(outX, outZ);
}

void stsGetFrontLine(u32* out) {
    const bool far = byteAt(7) != 0;
    const f32 f = far ? 10176.0f : 9600.0f;
    putF(out + 0, -2752.0f);
    putF(out + 1, 0);
    putF(out + 2, f);
    putF(out + 3, 2752.0f);
    putF(out + 4, 0);
    putF(out + 5, f);
    out[6] = far ? 1 : 0;
}

void stsGetNetColour(int which, u8* out) {
    const u32 base = which == 1 ? 40 : 43;
    // Halving maps 255 to 127. The second colour ends at byte 45, the last of the record.
    for (u32 i = 0; i < 3; ++i) out[i] = u8(byteAt(base + i) / 2);
}

void stsGetClothColours(u8* ambient, u8* diffuse) {
    auto set = [](u8* c, u8 r, u8 g, u8 b) {
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = 255;
    };
    // Special lighting is tested first and so wins over rain.
    if (stsIsSpecialLighting()) {
        set(ambient, 153, 153, 153);
        set(diffuse, 255, 255, 255);
    } else if (stsConditions()->rain) {
        set(ambient, 103, 102, 117);
        set(diffuse, 88, 89, 74);
    } else {
        set(ambient, 116, 115, 131);
        set(diffuse, 254, 255, 240);
    }
}

void stsSetLightSet(u32, int) {}
