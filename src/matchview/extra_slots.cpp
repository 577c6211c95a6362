/*
 * Keeps the extra model slots and plays a presentation shot as a chain of steps. rtbShotSetup
 * unpacks the request into gShot, rtbShotBegin stores the first step, and rtbShotFrame calls
 * whichever step is stored: pick, start, then run until the shot's time is up. Setup has to come
 * before the first frame, because the pick step reads the request.
 */
#include "matchview/extra_slots.h"

#include "matchview/follow_camera.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"
#include "players/character_record.h"

#include <cstdint>
#include <cstring>

namespace {
ExtraModelSlot gSlots[kExtraSlots];
u8 gDrawn[kExtraSlots];
RtbShotState gShot;

// A kind covers the shot numbers from base to base + variants - 1, so {1, 4} means 1 to 4.
struct ShotKind {
    u8 base, variants;
};
constexpr ShotKind kShots[9] = {{1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 3}, {1, 2}, {1, 2}, {1, 2}, {1, 2}};
}  // namespace

ExtraModelSlot* rtbExtraModelSlot(u32 n) { return n < kExtraSlots ? &gSlots[n] : nullptr; }

// Slot 4 would be character 27, past every per-character table, so it
// gets no character record.
void rtbExtraModelInit(u32 n) {
    // A number above 4 falls back to slot 0 and wipes it, whereas the other slot functions refuse
    // one out of range.
    if (n > 4) n = 0;
    ExtraModelSlot& s = gSlots[n];
    std::memset(&s, 0, sizeof s);
    s.active = 1;
    if (n + 23 < 27)
        if (CharacterRecord* c = chrCreate(23 + n)) s.character = u32(reinterpret_cast<std::uintptr_t>(c));
}

void rtbExtraModelClear(u32 n) {
    if (n < kExtraSlots) gSlots[n].active = 0;
}

u8* mcmExtraSlot(u32 slot) { return slot < kExtraSlots ? reinterpret_cast<u8*>(&gSlots[slot]) : nullptr; }

int mcmExtraSlotRead(u32 slot, ExtraSlotView* out) {
    // A refused read returns 0 and leaves the caller's view unwritten.
    if (slot >= kExtraSubjectSlots) return 0;
    const ExtraModelSlot& s = gSlots[slot];
    out->speed = s.speed;
    out->facing = s.facing;
    for (int i = 0; i < 3; ++i) out->pos[i] = s.pos[i], out->vel[i] = s.disp[i];
    out->drawn = gDrawn[slot];
    return 1;
}

void mcmExtraSlotSetDrawn(u32 slot, int on) {
    if (slot < kExtraSlots) gDrawn[slot] = u8(on != 0);
}

// ---- presentation shot chain

RtbShotState* rtbShotState() { return &gShot; }

void rtbShotSetup(const u8* p) {
    gShot.chosen = 0;
    gShot.subject = p[0];
    gShot.kind = p[1];
    gShot.flagChoice = p[2];
    gShot.variant = s8(p[5]);
    gShot.options = 0;
    // Bit 8 is independent of the other two, while bits 2 and 4 exclude each other; a p[3] above 1
    // sets neither.
    if (p[4] == p[2]) gShot.options |= 8;
    if (p[3] == 0) gShot.options |= 2;
    else if (p[3] == 1) gShot.options |= 4;
}

void rtbShotBegin() {
    mcmRequestMode(27);
    gShot.step = rtbShotPick;
}

void rtbShotFrame() {
    if (gShot.step) gShot.step();
}

u32 rtbChooseShot() {
    const u8 k = gShot.kind < 9 ? gShot.kind : 0;   // a kind past the table takes kind 0's shots
    const ShotKind e = kShots[k];
    // A negative variant asks for a random draw; any other is used as given and wrapped to the
    // kind's count.
    u32 r = gShot.variant >= 0 ? u32(gShot.variant) : gmoRandom(100);
    r %= e.variants;
    const u8 o = gShot.options;
    // For kinds 2 and 3, bit 2 keeps r to 0 or 1 and bit 4 to 2 or 3: kind 2 with r = 3 gives shot
    // 2 or shot 4. Bit 8 is applied last, to the already narrowed r.
    if (o & 2) {
        if (k == 4) r = 0;
        else if (k == 3 || k == 2) r %= 2;
    }
    if (o & 4) {
        if (k == 4) r = r % 2 + 1;
        else if (k == 3 || k == 2) r = r % 2 + 2;
    }
    if (o & 8) {
        if ((k == 8 || k == 7 || k == 5) && r == 1) r = 0;
        else if ((k == 3 || k == 2) && r == 0) r = 1;
    }
    return e.base + r;
}

void rtbShotPick() {
    gShot.chosen = rtbChooseShot();
    // Each step stores the next one and returns, so picking, starting and the first update fall on
    // three separate rtbShotFrame calls.
    gShot.step = rtbShotStart;
}

void rtbShotStart() {
    mcmResetWork();
    mcmSetSubject(gShot.subject);
    mcmStartShotSequence(10, u8(gShot.chosen));
    mcmSetShotFlags(gShot.flagChoice == 1 ? 2 : 0);
    gShot.step = rtbShotRun;
}

void rtbShotRun() {
    mcmFollowUpdate();
    // Clearing the step ends the chain, and rtbShotBusy then returns 0.
    if (mcmGetShotTime() >= mcmGetShotLength()) gShot.step = nullptr;
}

int rtbShotBusy() { return gShot.step ? 1 : 0; }
