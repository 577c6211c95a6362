// The geometry of a cached emblem image, for the emblem cache and the kit
// screens alike.
#include "players/team_kits.h"

#include "gfx2d/image_set.h"
#include "menu/emblem_cache.h"

#include <cstring>

namespace {
constexpr s16 kEmblemClassSize[3][2] = {{32, 32}, {64, 64}, {64, 48}};
constexpr f32 kEmblemCorners[4][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
}  // namespace

void unxEmblemImageUv(const MnTeamImgEntry* e, f32 (*uvNorm)[3], s16 (*uvTexel)[2], f32* rect) {
    if (!e) return;
    const int bySize = e->size > 0 ? 1 : 0;
    int cls;
    if (e->image && e->image->ref) {
        // a reference without an image entry gives no corners: they stay as they were
        cls = bySize;
        if (const auto* n = imsGetUvNorm(e->image->ref); n && uvNorm) std::memcpy(uvNorm, n, sizeof kEmblemCorners);
        if (const auto* t = imsGetUvTexel(e->image->ref); t && uvTexel) std::memcpy(uvTexel, t, 4 * sizeof(s16[2]));
    } else {
        cls = e->id >= 354 && e->id <= 445 ? bySize : 2;
        const s16 w = kEmblemClassSize[cls][0], h = kEmblemClassSize[cls][1];
        const s16 t[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
        if (uvNorm) std::memcpy(uvNorm, kEmblemCorners, sizeof kEmblemCorners);
        if (uvTexel) std::memcpy(uvTexel, t, sizeof t);
    }
    if (rect) rect[0] = 0, rect[1] = 0, rect[2] = kEmblemClassSize[cls][0], rect[3] = kEmblemClassSize[cls][1];
}
