/*
 * Advances an extra model by one step and writes the result to its character record. The slot
 * holds the running state: the frame moves on first, then a matching table row may turn the
 * facing, and the motion's root table gives a direction and speed relative to that facing. The
 * displacement is added to the slot's position before the record, skeleton and counters are
 * brought up to date. A motion has to be started before its mirror flag is set, since starting
 * clears the flag.
 */
#include "stadium/extra_model_step.h"

#include "console/memory.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/extra_pose.h"
#include "players/match_rate.h"

namespace {

// The turn holds from start up to but not including end. It is in thousandths of a degree, as 182
// units of the 16-bit facing make about one degree.
struct Window {
    s32 start, end, turn, frames;
};
struct TurnRow {
    u8 fileFirst, fileLast;
    u16 motion;
    s32 baseSpeed;
    u8 windows;
    Window w[3];
};
constexpr TurnRow kTurns[] = {
    {1, 6, 1441, 0x600, 2, {{88, 216, -110000, 64}, {240, 328, 125000, 44}}},
    {1, 6, 1442, 0x500, 3, {{68, 134, 115000, 33}, {212, 328, -180000, 58}, {480, 520, 65000, 20}}},
    {7, 7, 1440, 0x500, 1, {{164, 288, -202000, 62}}},
    {8, 9, 1436, 0x500, 1, {{164, 288, -202000, 62}}},
    {10, 10, 1440, 0x700, 1, {{280, 336, -166000, 28}}},
    {11, 12, 1436, 0x700, 1, {{280, 336, -166000, 28}}},
    {173, 173, 1434, 0x700, 1, {{96, 148, 90000, 26}}},
};

bool listedFile(u32 index) { return (index >= 1 && index <= 12) || index == 173; }

}  // namespace

void rtbExtraModelStep(u32 slot) { rtbExtraModelStepSlot(rtbExtraModelSlot(slot)); }
// The ticks per frame the match's frame-rate set-up stores.
f32 rtbRootDivisor() { return mchRateValues()->ticksPerFrame; }

void rtbExtraModelStartMotion(ExtraModelSlot* s, u32 motion, s32 startFrame) {
    if (!s) return;
    s->motion = u16(motion);
    s->frame = f32(startFrame);
    s->frameStep = motFrameFactor();
    s->mirror = 0;
}

void rtbExtraModelSetMirror(ExtraModelSlot* s, int mirror) {
    if (s) s->mirror = u8(mirror);
}

void rtbExtraModelStepSlot(ExtraModelSlot* s) {
    if (!s) return;
    const s32 f0 = s32(s->frame);
    const u32 file = motKeyIndex(chrGetLoadedFileId(5));
    auto* c = mem::ptr<CharacterRecord>(s->character);
    if (!s->character || !c || !s->active) return;
    s->frame += s->frameStep;
    bool found = false;
    for (const TurnRow& row : kTurns) {
        if (file < row.fileFirst || file > row.fileLast || s->motion != row.motion) continue;
        found = true;
        s->baseSpeed = row.baseSpeed;
        const s32 now = s32(s->frame);
        const f32 factor = motFrameFactor();
        for (int i = 0; i < row.windows; ++i) {
            const Window& w = row.w[i];
            if (now < w.start || now >= w.end) continue;
            const f32 per = s->frameStep * factor;
            // With a step and factor of 0.5, the table's last row gives n = 104, a share of 865
            // and a delta of 157. Its window lasts 104 such steps, which add up to 16328, about a
            // quarter turn.
            s32 n = per > 0 ? s32(f32(w.frames) / s->frameStep / factor) : 0;
            if (n == 0) n = 1;
            s32 delta = s32(s64(w.turn / n) * 182 / 1000);
            if (s->mirror) delta = -delta;
            s->facing = u16(s32(s->facing) + delta);
        }
        break;
    }
    // Listed files without a matching row go on with the base speed already in the slot. For other
    // files the step ends here, with the frame advanced but the record untouched.
    if (!found) {
        if (file == 93 && s->motion >= 1436 && s->motion <= 1443) s->baseSpeed = 0;
        else if (!listedFile(file)) return;
    }
    // The root table holds two bytes per two frames; the index stays inside it.
    const u32 table = motGetMotionWord(s->motion);
    const s32 entries = (motLength(s->motion) + 1) / 2;
    u8 dirByte = 0, speedByte = 0;
    if (table && entries > 0) {
        s32 idx = f0 / 2;
        if (idx < 0) idx = 0;
        if (idx >= entries) idx = entries - 1;
        if (const u8* e = mem::ptr<const u8>(table + 2 * u32(idx)); e && mem::contains(table + 2 * u32(idx), 2)) {
            dirByte = e[0];
            speedByte = e[1];
        }
    }
    // The byte is the top half of a 16-bit angle. Mirroring turns 0x4000 into 0xC000, which the
    // next line applies as 0x4000 the other way.
    u32 r = u32(dirByte) << 8;
    if (s->mirror && r) r = 65536 - r;
    s->moveDir = r < 0x8000 ? u16(s->facing + r) : u16(s->facing - (65536 - r));
    s->speed = s32(s64(s->baseSpeed) * speedByte / 256);
    const f32 k = rtbRootDivisor();
    if (s->speed == 0 || k == 0) {
        s->disp[0] = s->disp[2] = 0;
    } else {
        s->disp[0] = f32(gmoPolarX(s->moveDir, s->speed)) / k;
        s->disp[2] = f32(gmoPolarZ(s->moveDir, s->speed)) / k;
        s->pos[0] += s->disp[0];
        s->pos[2] += s->disp[2];
    }
    c->position[0] = s->pos[0];
    c->position[2] = s->pos[2];
    c->facing = s16(s->facing);
    chrSetSkelAnimFrames(c, motGetHeader(s->motion), s->frame, s->mirror);
    chrCounterStateStep(c, motGetHeader(s->motion), s32(s->frame), s->mirror);
}
