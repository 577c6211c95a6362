/*
 * Maps a character's measure view[2] to one of at most six detail levels and calls a level handler
 * only when the result differs from detailLevel. The thresholds live in console memory because
 * records refer to them by address; chrDetailThresholds hands that address out, and chrSelectLevel
 * reads whichever table the record carries.
 */
#include "players/character_levels.h"

#include "console/codemap.h"
#include "console/memory.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_instance.h"
#include "match/match_users.h"
#include "match/user_actors.h"
#include "players/character_record.h"
#include "runtime/sys_utils.h"

#include <cstring>

namespace {

constexpr f32 kThresholds[kChrDetailLevels] = {0.056f, 0.6f, 1.6f, 2.4f, 4.0f, 5.6f};
constexpr f32 kHysteresis = 0.033f;

f32* gTable = nullptr;

// Byte 6 of user 0's record: while set, user 0's actor is drawn at level 2 or finer.
bool userZeroLocked() {
    const MatchUser* u = mchUser(0);
    return u && reinterpret_cast<const u8*>(u)[6] != 0;
}

}  // namespace

u32 chrDetailThresholds() {
    // rebound after console memory was cleared
    if (!gTable) gTable = static_cast<f32*>(mem::staticAlloc(sizeof kThresholds));
    // The last entry tells whether the block still holds the table: once cleared it no longer
    // reads 5.6, and all six are copied back to the same address.
    if (gTable[5] != kThresholds[5]) std::memcpy(gTable, kThresholds, sizeof kThresholds);
    return mem::addrOf(gTable);
}

int chrSelectLevel(CharacterRecord* c) {
    const f32 m = c->view[2];
    if (camGetPitchRatio() > m) return 0;
    const int frameMode = sysGetNetFrameMode();
    int count = c->levelCount;
    if (count == 6 && (frameMode == 0 || frameMode == 1 || frameMode == 4)) count = 5;
    const u8 cur = c->detailLevel;
    int level = cur;
    if (!c->levelLock) {
        const ModelInstance* inst = c->instance.get();
        const int parts = inst ? inst->partCount : 0;
        // Highest level that both the model's parts and the count allow: 3 parts with a count of 5
        // give 2. Without a model it is -1 and the search is skipped.
        int n = parts < count ? parts - 1 : count - 1;
        const f32* t = c->levelThresholds ? mem::ptr<const f32>(c->levelThresholds) : nullptr;
        if (c->options[2] != 0) {
            if (t) ++t;
            --n;
        }
        if (n >= 0) {
            level = 0;
            for (int i = n; i >= 1 && t; --i)
                if (t[i] < m) {
                    // With a threshold of 1.6 for level 2, a character at level 1 stays there
                    // until 1.633, which stops flicker at the border.
                    level = (m < t[i] + kHysteresis && cur == i - 1) ? cur : i;
                    break;
                }
        }
        if (frameMode == 8) {
            bool user = false;
            for (int u = 3; u >= 0; --u) user = user || c->index == mchGetUserActor(u);
            if (user) level = 3;
            else level = c->far ? (level > 4 ? level : 4) : 3;
        } else if (userZeroLocked() && c->index == mchGetUserActor(0) && level > 2) {
            level = 2;
        }
    }
    if (level != cur && c->levelHandlers) chrCallHandler(mem::addrOf(c), level);
    return 1;
}
