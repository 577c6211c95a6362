/*
 * Turns an incoming sound id into the id to play, or 0 for none, and runs timed slots that fire
 * random voices from id lists. Ids enter through sfxTranslate, which ducks music, drops repeats,
 * alternates between ids and restarts the slots whose trigger matches. sfxUpdate then moves the
 * running slots on by one frame per call and leaves the random choice of voice, volume, pan and
 * pitch to sfxDecide. Slots and the Control record are shared globals, and sfxInit has to run
 * first because it loads the built-in table and switches the slots on.
 */
#include "sound/sound_sfx.h"

#include "console/kernel.h"
#include "sound/bgm.h"
#include "sound/sound_front.h"
#include "sound/sound_router.h"

#include <algorithm>
#include <iterator>

namespace {

u64 gRand = 0;

// An index here is also the index into the guard array of Control. The first id is the trigger of
// built-in slot 0 too, so a held guard also keeps that slot from being restarted.
constexpr u32 kGuardIds[4] = {0x84087833, 0x860c7897, 0x861078c9, 0x861478c9};
constexpr int kPattern[16] = {0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
constexpr u32 kPairP[2] = {0x8c070014, 0x8c070015};
constexpr u32 kPairQ[2] = {0x8c070016, 0x8c07001d};

constexpr u32 kListA[] = {0x841c78fb, 0x841c78fc, 0x841c7901, 0x841c7902, 0x841c7903, 0x841c7904, 0x841c7908,
                          0x841c790a, 0x841c790b, 0x841c790c, 0x841c790d, 0x841c790e, 0x8c1c011b, 0x8c1c011c,
                          0x8c1c011d, 0x8c1c011f, 0x8c1c0120, 0x8c1c0125, 0x8c1c0126, 0x8c1c0173, 0x8c1c0174};
constexpr u32 kListB[] = {0x841c78fb, 0x841c78fc, 0x841c7901, 0x841c7902, 0x841c7903, 0x841c7904,
                          0x841c7908, 0x841c790a, 0x841c78fd, 0x841c78fe, 0x841c78ff, 0x841c7900,
                          0x841c7905, 0x841c7906, 0x841c7907, 0x841c7909, 0x841c790f, 0x841c7910,
                          0x841c7911, 0x841c7912, 0x841c7913, 0x841c7914, 0x841c7915};
constexpr u32 kListC[] = {0x841c78fb, 0x841c78fc, 0x841c7901, 0x841c7902, 0x841c7903, 0x841c7904,
                          0x841c7908, 0x841c790a, 0x8c1c0119, 0x8c1c011d, 0x8c1c011e, 0x8c1c011f,
                          0x8c1c0120, 0x8c1c0121, 0x8c1c0122, 0x8c1c0123, 0x8c1c0125, 0x8c1c0126};
constexpr u32 kListD[] = {0x841c78fd, 0x841c78fe, 0x841c78ff, 0x841c7900, 0x841c7905, 0x841c7906, 0x841c7907,
                          0x841c7909, 0x8c1c0121, 0x8c1c0122, 0x8c1c0123, 0x8c1c0159, 0x8c1c015a, 0x8c1c015b,
                          0x8c1c015c, 0x8c1c015d, 0x8c1c015e, 0x8c1c015f, 0x8c1c0160, 0x8c1c0161, 0x8c1c0162};
// The first eight ids appear twice, so they fill 16 of the 21 places and each is twice as likely
// to be drawn as one of the last five.
constexpr u32 kListE[] = {0x841c78fd, 0x841c78fe, 0x841c78ff, 0x841c7900, 0x841c7905, 0x841c7906, 0x841c7907,
                          0x841c7909, 0x841c78fd, 0x841c78fe, 0x841c78ff, 0x841c7900, 0x841c7905, 0x841c7906,
                          0x841c7907, 0x841c7909, 0x8c1c0124, 0x8c1c0163, 0x8c1c0164, 0x8c1c0165, 0x8c1c0166};
constexpr u32 kListF[] = {0x841c790f, 0x841c7910, 0x841c7911, 0x841c7912, 0x841c7913, 0x841c7914, 0x841c7915,
                          0x8c1c0124, 0x8c1c0163, 0x8c1c0164, 0x8c1c0165, 0x8c1c0166, 0x8c1c0116, 0x8c1c0117,
                          0x8c1c0118, 0x8c1c0119, 0x8c1c0167, 0x8c1c0168, 0x8c1c0169, 0x8c1c016a};
constexpr u32 kListG[] = {0x8c1c011a, 0x8c1c011e, 0x8c1c016b, 0x8c1c016c, 0x8c1c016d,
                          0x8c1c016e, 0x8c1c016f, 0x8c1c0170, 0x8c1c0171, 0x8c1c0172};
constexpr u32 kListH[] = {0x841c78fd, 0x841c78fe, 0x841c78ff, 0x841c7900, 0x841c7905,
                          0x841c7906, 0x841c7907, 0x841c7909, 0x841c790f, 0x841c7910,
                          0x841c7911, 0x841c7912, 0x841c7913, 0x841c7914, 0x841c7915};
constexpr u32 kListI[] = {0x8c1c0116, 0x8c1c0117, 0x8c1c0118, 0x8c1c0119,
                          0x8c1c0167, 0x8c1c0168, 0x8c1c0169, 0x8c1c016a};

struct Env {
    s32 v[32];
};

// Runs of (value, count) expanded to 32 steps.
Env env(std::initializer_list<std::pair<s32, int>> runs) {
    // Steps not covered by a run stay 0 and runs beyond step 31 are cut off. {100, 5}, {60, 4}
    // puts 100 in steps 0-4 and 60 in steps 5-8.
    Env e{};
    int i = 0;
    for (const auto& [v, n] : runs)
        for (int k = 0; k < n && i < 32; ++k) e.v[i++] = v;
    return e;
}

template <size_t N>
SfxVariant list(const u32 (&ids)[N]) {
    return {ids, s32(N)};
}

// Times are in milliseconds and become frames in sfxLoadSlot. Only variant 0 is filled; the other
// seven keep a null id pointer, which sfxLoadSlot skips. With no envelope the steps stay 0, but
// envelopeOn is then 0 too and the slot keeps its flat chance.
SfxParams row(u32 trigger, int endless, int delay, int duration, int interval, int fade, const Env* e, int chance,
              int pitch, SfxVariant v) {
    SfxParams p{};
    p.trigger = trigger;
    p.endless = endless;
    p.delay = delay;
    p.duration = duration;
    p.interval = interval;
    p.fade = fade;
    p.envelopeOn = e != nullptr;
    if (e) std::copy(std::begin(e->v), std::end(e->v), p.envelope);
    p.variant[0] = v;
    p.chance = chance;
    p.pitchSpread = pitch;
    p.volumeSpread = 0;
    p.baseVolume = 127;
    p.panSpread = 100;
    return p;
}

struct Table {
    SfxParams slot[kSfxSlots];
    Table() {
        static const Env e1 = env({{100, 7}, {80, 1}, {70, 1}, {60, 1}, {50, 1}, {30, 13}, {20, 2}, {0, 6}});
        static const Env e2 = env({{100, 5}, {60, 4}, {50, 2}, {30, 13}, {20, 2}, {0, 6}});
        static const Env e3 = env({{100, 5}, {60, 4}, {50, 2}, {30, 9}, {0, 3}, {50, 3}, {0, 6}});
        static const Env e4 = env({{50, 12}, {40, 3}, {30, 4}, {20, 5}, {30, 8}});
        static const Env e5 = env({{50, 12}, {40, 3}, {30, 13}, {20, 4}});
        slot[0] = row(0x84087833, 1, 0, 0, 1000, 5000, nullptr, 50, 3, list(kListA));
        slot[1] = row(0x84087834, 0, 0, 120000, 500, 0, &e1, 100, 2, list(kListB));
        slot[2] = row(0x84087837, 0, 0, 6000, 300, 0, &e2, 100, 2, list(kListC));
        slot[3] = row(0x84087838, 0, 0, 6000, 300, 0, &e2, 100, 2, list(kListC));
        slot[4] = row(0x840bf857, 0, 0, 1500, 300, 0, nullptr, 50, 0, list(kListD));
        slot[5] = row(0x8e080048, 0, 0, 6000, 500, 0, &e3, 100, 0, list(kListE));
        slot[6] = row(0x84087850, 0, 2000, 20000, 500, 0, &e4, 100, 0, list(kListF));
        slot[7] = row(0x840bf858, 0, 0, 1500, 300, 0, nullptr, 50, 0, list(kListD));
        // Slots 8 and 9 share a trigger, so one id starts both: slot 8 at once for 1500 ms, slot 9
        // after a delay of 2000 ms for 15000 ms.
        slot[8] = row(0x84087851, 0, 0, 1500, 250, 0, nullptr, 100, 0, list(kListG));
        slot[9] = row(0x84087851, 0, 2000, 15000, 500, 0, &e5, 100, 2, list(kListH));
        slot[10] = row(0x84087853, 0, 0, 1500, 250, 0, nullptr, 100, 0, list(kListI));
        // These slots have trigger 0 and no variants. sfxTranslate returns on id 0 before it
        // searches the slots, and sfxUpdate passes over a slot with zero total weight, so they
        // stay silent until sfxLoadSlot gives them ids.
        for (int s = 11; s < kSfxSlots; ++s) {
            SfxParams& p = slot[s];
            p = SfxParams{};
            p.duration = 30000;
            p.interval = 2500;
            p.fade = 20000;
            p.chance = 40;
            p.pitchSpread = 4;
            p.baseVolume = 70;
            p.panSpread = 100;
        }
    }
};

const Table& table() {
    static const Table t;
    return t;
}

struct Control {
    int pendingFlag = 0, pendingChannel = 0, pendingVolume = 0, pendingTime = 0;
    int pickMode = 1, pickCounter[2] = {0, 0}, lastPick[2] = {-1, -1}, alternate = 0;
    int slotsAllowed = 0, voicesAllowed = 0;
    int guard[4] = {};
    int skip41 = 0, skip46 = 0;
    int seqP = 0, seqQ = 0;
};

Control X;
SfxSlot gSlots[kSfxSlots];

bool validSlot(int s) { return s >= 0 && s < kSfxSlots; }

void clearStopAll() {
    for (int& g : X.guard) g = 0;
    for (SfxSlot& s : gSlots) s.running = 0;
}

// Sets the volume now and, if pending is set, records it so that sfxApplyPendingVolume can set it
// again later, with time 0 rather than the original time. A restoring call clears the record. The
// result is 0 so that sfxTranslate can return it directly in place of the id.
u32 duck(u32 id, int ch, int vol, int ms, bool pending, int target) {
    bgmSetVolume(ch, vol, ms);
    if (pending) {
        X.pendingFlag = 1;
        X.pendingChannel = ch;
        X.pendingVolume = vol;
        X.pendingTime = 0;
    } else {
        X.pendingFlag = 0;
    }
    bgmListSetPendingVolume(id, target);
    return 0;
}

bool crowdVoice(u32 id) { return (id >= 0x8c1c0116 && id <= 0x8c1c0126) || (id >= 0x8c1c0159 && id <= 0x8c1c0174); }

}  // namespace

void crtSrand(u64 seed) { gRand = seed & 0xffffffffu; }
// The mask keeps the result from being negative, so the callers can use % to get a range that
// starts at 0.
int crtRand() {
    gRand = gRand * 6364136223846793005ull + 1;
    return int((gRand >> 32) & 0x7fffffff);
}

// The result is rounded down: at 60 frames a second 300 ms gives 18 frames, while 10 ms gives 0.
int sfxScaleTime(int ms) { return int(s64(ms) * sndFrameRate() / 1000); }

void sfxInit() {
    if (!SD_isEnabled()) return;
    SceKernelSysClock c{};
    sceKernelGetSystemTime(&c);
    u32 sec = 0, usec = 0;
    sceKernelSysClock2USec(&c, &sec, &usec);
    crtSrand(u64(usec / 1000 + sec * 1000));
    sndCommand(0x2200011a, 0, 0, 0);
    for (int s = 0; s < kSfxSlots; ++s) sfxLoadSlot(s, table().slot[s], 100);
    // The reset leaves both switches at 0, so they have to be set after it. With slotsAllowed at 0
    // sfxTranslate would start no slot.
    X = Control{};
    X.slotsAllowed = 1;
    X.voicesAllowed = 1;
}

// Copies the parameters and converts them to frames at the current frame rate. The id arrays are
// not copied, only their pointers, so they must outlive the slot. The slot is left stopped, and
// the result is 1 even for a bad slot number.
int sfxLoadSlot(int slot, const SfxParams& params, int scale) {
    if (!validSlot(slot)) return 1;
    SfxSlot& s = gSlots[slot];
    s.p = params;
    s.p.chance = params.chance * scale / 100;
    s.step = 0;
    s.p.delay = sfxScaleTime(params.delay);
    s.p.duration = sfxScaleTime(params.duration);
    s.p.interval = sfxScaleTime(params.interval);
    s.fadeLength = params.fade > 0 ? sfxScaleTime(params.fade) : 0;
    // A fade shorter than a frame is no fade at all.
    s.fadeWanted = s.fadeLength > 0;
    // 0x20000 is full level. A 5000 ms fade at 60 frames a second lasts 300 frames and rises by
    // 436 a frame. The test also prevents a division by zero.
    s.fadeIncrement = s.fadeWanted ? 0x20000 / s.fadeLength : 0;
    s.fadeRunning = s.fadeWanted;
    s.totalWeight = s.variantCount = 0;
    s.running = 0;
    for (int v = 0; v < 8; ++v) {
        if (!params.variant[v].ids || params.variant[v].count <= 0) continue;
        // Packs the indexes of the usable variants together, so sfxDecide can walk them without
        // meeting gaps. The weight of a variant is its number of ids.
        s.present[s.variantCount++] = v;
        s.totalWeight += params.variant[v].count;
    }
    for (int j = 0; j < 32; ++j) {
        s.stepChance[j] = s.p.chance * params.envelope[j] / 100;
        s.stepEnd[j] = (j + 1) * (s.p.duration / 32);
    }
    return 1;
}

// Resets the run state but not the parameters, so sfxLoadSlot must have come before. A slot that
// is already running is left alone and gives -1.
int sfxStartSlot(int slot) {
    if (!SD_isEnabled()) return 1;
    if (slot > 31 || slot < 0) return -2;
    SfxSlot& s = gSlots[slot];
    if (s.running) return -1;
    s.triggerNow = 1;
    s.elapsed = s.delayCounter = s.decisionCounter = s.decisions = s.plays = 0;
    s.lastPick = -1;
    s.chance = s.p.envelopeOn ? s.p.chance * s.p.envelope[0] / 100 : s.p.chance;
    s.step = 0;
    s.fadeTick = 0;
    if (s.fadeWanted) {
        s.fadeRunning = 1;
        s.fadeLevel = 0;
    } else {
        s.fadeLevel = 0x20000;
    }
    s.running = 1;
    return 1;
}

void sfxDecide(int slot) {
    if (!validSlot(slot)) return;
    SfxSlot& s = gSlots[slot];
    if (s.totalWeight <= 0) return;
    ++s.decisions;
    const int r = crtRand() % 100, h = s.chance / 2;
    // Both bounds are exclusive. A chance of 50 gives h = 25 and accepts 26-74; a chance of 0 or 1
    // gives h = 0 and accepts nothing.
    if (!(50 - h < r && r < 50 + h)) return;
    int pan = 64;
    // With a spread of 100, draws of 0-126 give 128 down to 2, and the clamp brings 128 back to
    // 127.
    if (s.p.panSpread != 0) pan = std::clamp(64 + (64 - crtRand() % 127) * s.p.panSpread / 100, 0, 127);
    int factor = 127;
    if (s.p.volumeSpread != 0) {
        const int m = s.p.volumeSpread * 127 / 100;
        factor = std::clamp(127 - m * (crtRand() % 100) / 100, 0, 127);
    }
    // With factor and base volume both 127 the product shifts down to 126; a fade at half level,
    // 0x10000, makes that 63.
    const int volume = int(s64((factor * s.p.baseVolume) >> 7) * s.fadeLevel / 0x20000);
    int pitch = 0;
    if (s.p.pitchSpread != 0) {
        // The spread itself is not reached: 3 * 99 / 100 is 2, so a spread of 3 gives pitches from
        // -2 to 2.
        pitch = s.p.pitchSpread * (crtRand() % 100) / 100;
        if (crtRand() % 100 >= 51) pitch = -pitch;
        pitch = std::clamp(pitch, -12, 12);
    }
    int k = crtRand() % s.totalWeight;
    // A repeat of the last index moves on by one and wraps to 0. The index counts through all
    // variants, so it must be stored before the loop below reduces k.
    if (k == s.lastPick && ++k >= s.totalWeight) k = 0;
    s.lastPick = k;
    u32 voice = 0;
    // Finds the list that holds k. With counts of 3 and 5, k = 4 skips the first list and becomes
    // index 1 of the second.
    for (int i = 0; i < s.variantCount; ++i) {
        const SfxVariant& v = s.p.variant[s.present[i]];
        if (k < v.count) {
            voice = v.ids[k];
            break;
        }
        k -= v.count;
    }
    SD_callEx(voice, volume, pan, pitch, 1);
    ++s.plays;
}

// Must be called once per frame, as the counters count calls. While sound is paused they all stand
// still, so a slot resumes where it was.
void sfxUpdate() {
    if (!SD_isEnabled() || sndPaused() == 1) return;
    for (int i = 0; i < kSfxSlots; ++i) {
        SfxSlot& s = gSlots[i];
        if (!s.running || s.totalWeight <= 0) continue;
        // -1 marks the delay as over. Elapsed time starts only after it, so the delay does not
        // shorten the duration; with a delay of 0 the slot goes on in this same call.
        if (s.delayCounter != -1) {
            if (++s.delayCounter < s.p.delay) continue;
            s.delayCounter = -1;
        }
        if (!s.p.endless) {
            if (++s.elapsed >= s.p.duration) {
                s.running = 0;
                s.elapsed = 0;
                continue;
            }
            // Moves at most one step per call. A duration of 360 frames gives steps of 11 frames,
            // so the second step's chance applies from elapsed 12. Once step reaches 32 the last
            // chance stays.
            if (s.p.envelopeOn && s.step < 32 && s.stepEnd[s.step] < s.elapsed && ++s.step < 32)
                s.chance = s.stepChance[s.step];
        }
        if (s.fadeRunning) {
            if (s.fadeTick < s.fadeLength) {
                ++s.fadeTick;
                s.fadeLevel += s.fadeIncrement;
            } else {
                // Sets the exact full level, since the rounded increment falls short: 300 * 436 is
                // 130800, not 131072.
                s.fadeLevel = 0x20000;
                s.fadeRunning = 0;
            }
        }
        // Gives the first decision at once instead of after a full interval. The counter below
        // also runs in this call, so an interval of 18 brings the next decision on the 18th call.
        if (s.triggerNow == 1) {
            sfxDecide(i);
            s.triggerNow = 0;
        }
        if (++s.decisionCounter >= s.p.interval) {
            sfxDecide(i);
            s.decisionCounter = 0;
        }
    }
}

u32 sfxTranslate(u32 id) {
    if (id == 0 || id == 0x8c0b805c || id == 0x8c0b805f) return 0;
    if (id >= 0x82000010 && id <= 0x82000017) {
        SD_stop(0x9a08852c);
        return 0;
    }
    if (id == 0x82000018) {
        SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);
        return 0;
    }
    // These ids release the guards and stop the slots, then carry on through the steps below like
    // other ids.
    if (id == 0x82000002 || id == 0x82000005 || id == 0x22000029 || id == 0x82000117) clearStopAll();
    for (int g = 0; g < 4; ++g) {
        if (id != kGuardIds[g]) continue;
        // A guarded id passes once, then yields 0 until sfxStop or clearStopAll frees it. This
        // comes before the slot search so that a repeat does not restart a slot.
        if (X.guard[g] == 1) return 0;
        X.guard[g] = 1;
    }
    // There is no early exit, because several slots may share a trigger. Reloading from the table
    // replaces parameters set through sfxLoadSlot and rescales the times. The id itself still goes
    // on to the switch.
    for (int i = 0; i < kSfxSlots && X.slotsAllowed; ++i) {
        if (gSlots[i].p.trigger != id) continue;
        gSlots[i].running = 0;
        sfxLoadSlot(i, table().slot[i], 100);
        sfxStartSlot(i);
    }
    switch (id) {
    case 0x8c1600d1: case 0x8c1580d0: case 0x8e1200d1: case 0x8e1180d0:
    case 0x8e0e009f: case 0x8e0d809e: case 0x8e0a003b: case 0x8e09803a: return 0;
    case 0x8c008001: case 0x8c008003: case 0x8c008004: case 0x8c008005:
    case 0x8c008006: case 0x8c008007: case 0x8c028000:
        SD_command(0x82000008, int(id), 0, 0);
        return id;
    case 0x220000ff: return duck(id, 1, 40, 0, true, 40);
    case 0x22000100: return duck(id, 1, 100, 100, false, 0);
    case 0x22000118: return duck(id, 1, 30, 400, true, 30);
    case 0x22000119: return duck(id, 1, 100, 800, false, 0);
    case 0x82000019:
    case 0x8200001a:
        if (sndCategoryVolume(2) == 0 || sndCategoryVolume(1) < 12) return 0;
        return id == 0x82000019 ? duck(id, 1, 60, 0, true, 60) : duck(id, 1, 100, 200, false, 0);
    case 0x8c0c00c0:
    case 0x8c1000f2:
    case 0x8c0c00c3:
    case 0x8c1000f5: {
        // The two ids of a pair share one counter: the first request is dropped, the second passes
        // and resets it.
        int& c = id == 0x8c0c00c0 || id == 0x8c1000f2 ? X.skip41 : X.skip46;
        if (++c < 2) return 0;
        c = 0;
        return id;
    }
    case 0x8c0700f8:
        // Steps before reading, so the first request after sfxInit uses entry 1 of the pattern,
        // which picks 0x8c070015, and entry 0 comes on the 16th.
        X.seqP = (X.seqP + 1) & 15;
        return kPairP[kPattern[X.seqP]];
    case 0x8c0700f9:
        X.seqQ = (X.seqQ + 1) & 15;
        return kPairQ[kPattern[X.seqQ]];
    default: break;
    }
    if (!X.voicesAllowed && crowdVoice(id)) return 0;
    return id;
}

// Guards are released even when sound is disabled. For slots this only ends further decisions;
// voices they have already started are not touched here.
int sfxStop(u32 id) {
    for (int g = 0; g < 4; ++g)
        if (id == kGuardIds[g]) X.guard[g] = 0;
    if (SD_isEnabled())
        for (SfxSlot& s : gSlots)
            if (s.p.trigger == id) s.running = 0;
    return 0;
}

// The record is kept after use, so this can be called repeatedly until a restoring duck clears it.
void sfxApplyPendingVolume() {
    if (X.pendingFlag == 1) bgmSetVolume(X.pendingChannel, X.pendingVolume, X.pendingTime);
}

void sfxSetPlaylistMode(int mode) { X.pickMode = mode; }
void sfxAllowVoices(int flag) { X.voicesAllowed = flag; }
int sfxVoicesAllowed() { return X.voicesAllowed; }
void sfxResetPlaylistPick(int) {
    X.pickCounter[0] = X.pickCounter[1] = 0;
    X.lastPick[0] = X.lastPick[1] = -1;
    X.alternate = 0;
}

const SfxSlot* sfxSlot(int slot) { return validSlot(slot) ? &gSlots[slot] : nullptr; }
// A bad slot number gives the parameters of slot 0, unlike sfxSlot, which gives null.
const SfxParams& sfxBuiltinParams(int slot) { return table().slot[validSlot(slot) ? slot : 0]; }
int sfxGuard(int index) { return index >= 0 && index < 4 ? X.guard[index] : 0; }
