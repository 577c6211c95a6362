/*
 * Takes sound requests as 32-bit ids and sends each where its kind field points: kinds 1-9 go to
 * sndCommand, higher ones to the music list, the playlist or a stream channel. One Front record
 * holds the on/off flag and the progress of the special request; SD_call and SD_main do nothing
 * while the flag is 0. Start-up must come first: it lays out the work area, starts the driver and
 * then sends its boot settings. After that SD_main has to run every frame to move the queues,
 * streams, music and voices on.
 */
#include "sound/sound_front.h"

#include "console/log.h"
#include "gfx3d/vblank.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"
#include "sound/bgm.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_driver.h"
#include "sound/sound_router.h"
#include "sound/sound_sfx.h"
#include "sound/sound_stream.h"
#include "sound/voice_queue.h"

#include <algorithm>
#include <array>

namespace {

constexpr u32 kWorkBytes = 0xed400;

struct Front {
    int enabled = 0;
    u32 frame = 0;
    u32 lastP1 = 0, lastP2 = 0;
    int specialId = 0, specialStep = 0;
    void* raw = nullptr;
    void* aligned = nullptr;
};

Front F;
int gLanguage = 0;

enum class Road { None, Control, Start, Stream };

u32 kindOf(u32 id) { return (id >> 25) & 15; }

// 0x22000108 has kind 1 and is a control, 0x8c008002 has kind 6 and is a start, 0x9608843e has
// kind 11 and is a stream. Kinds 14 and 15 also come out as Stream; SD_call plays them only
// through the music list.
Road roadOf(u32 id) {
    const u32 k = kindOf(id);
    if (id == 0 || k == 0) return Road::None;
    if (k == 1) return Road::Control;
    if (k <= 9) return Road::Start;
    return Road::Stream;
}

// Milliseconds, picked by the bits that hold the group in a driver id: 0x9608843e has 1 there and
// fades over 500.
int fadeOfSelector(u32 id) {
    switch ((id >> 15) & 7) {
    case 0: return 100;
    case 2: return 1000;
    case 3: return 7000;
    default: return 500;
    }
}

void trace(const char*, u32) {}

void boot(u32 code, int p1, int p2 = 0) { sndCommand(code, p1, p2, 0); }

}  // namespace

// Clears drop only while the sound is on; when it is off, the value the caller put there stands.
void SD_defaultFilter(u32, int, int, int, int* drop) {
    if (F.enabled && drop) *drop = 0;
}

namespace {
void reserveSlots() {
    boot(0x22000108, 1);
    for (int s = 0; s < 3; ++s) boot(0x2200010e, s, 1);
}
}  // namespace

void SD_driverSetup() {
    sdrvMapAndGroups();
    reserveSlots();
}

void sdrvMapAndGroups() {
    static constexpr u8 kSets[8][3] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1},
                                       {4, 1, 1}, {5, 1, 1}, {6, 2, 2}, {7, 1, 1}};
    for (u32 s = 0; s < 8; ++s)
        boot(0x2200002c, int(s | kSets[s][0] << 8 | kSets[s][1] << 16 | u32(kSets[s][2]) << 24));
    boot(0x22000032, 32);
    struct Group { u32 group, first, last, keep; };
    // The ranges cover 0-31 without gap or overlap, so a changed range needs its neighbour changed
    // too. Each row is sent as one word, a byte per field: group 1 packs to 0x01011a1b.
    static constexpr Group kGroups[8] = {{0, 0, 16, 0}, {7, 20, 23, 0}, {1, 26, 27, 1}, {2, 24, 24, 0},
                                         {3, 18, 19, 0}, {4, 17, 17, 0}, {5, 28, 31, 1}, {6, 25, 25, 0}};
    for (const Group& g : kGroups) boot(0x22000031, int(g.last | g.first << 8 | g.group << 16 | g.keep << 24));
    for (u32 g = 0; g < 8; ++g) boot(0x22000009, int(127 | g << 8));
}

namespace {

// Brings the whole sound side up; manual leaves out the driver's threads and the vblank tick. The
// order matters: configuration and bank layout are in place before the driver starts, and the boot
// settings follow it because starting resets the driver.
void initWith(void* raw, bool manual) {
    SoundConfig c{};
    F.enabled = 1;
    F.specialStep = 0;
    c.frameRate = cfgGetRateFlag() == 1 ? 50 : 60;
    F.raw = raw;
    if (!F.raw) {
        // Without its work area the sound system stays off.
        logf("sound: no work area of %u bytes", kWorkBytes);
        F.enabled = 0;
        return;
    }
    const uintptr_t at = reinterpret_cast<uintptr_t>(F.raw);
    // Moves to the next multiple of 64, even from an aligned address: 0x1000 and 0x1010 both give
    // 0x1040. So 1 to 64 bytes are lost at the front of the area.
    F.aligned = reinterpret_cast<void*>(at + 64 - at % 64);
    c.filter = SD_defaultFilter;
    c.catVolume[0] = c.catVolume[1] = c.catVolume[2] = 15;
    c.globalMaster = 100;
    c.catMaster[0] = c.catMaster[1] = c.catMaster[2] = 100;
    c.workAligned = F.aligned;
    c.workRaw = F.raw;
    c.streamSource = 6;
    c.mixerSwitch = 1;
    sndSetConfig(c);
    sfxInit();
    SD_layoutBankSlots(F.aligned);
    sdrvSetOutputSwitch(c.mixerSwitch);
    if (manual) sdrvStartManual();
    else sdrvStart();
    sdrvMapAndGroups();
    vcqInit();
    sndStreamReset();
    bgmInit(1);
    bgmSetMaxPlayTime(2400);
    bgmChannelsReset();
    bgmListInit();
    for (int cat = 0; cat < 3; ++cat) sndSetCategoryVolume(cat, 15);
    vcqCommand(0, 15, 0, 0, 0, 0, 0);
    boot(0x22000039, 0, 50);
    boot(0x22000039, 1, 50);
    // True only when vblAdd returned 0. The && keeps a manual start from registering a vblank
    // handler at all.
    vcqSetVblDriven(!manual && vblAdd(vcqTickVbl, 0) == 0);
    reserveSlots();
}

}  // namespace

void SD_init() { initWith(memAllocAny(kWorkBytes), false); }
void SD_initHost(void* workArea) { initWith(workArea, true); }

void SD_main() {
    if (!F.enabled) {
        dbgPrintf("SD_main return\n");
        return;
    }
    F.frame = F.frame >= 0x0fffffff ? 0 : F.frame + 1;
    sndFlushQueues();
    sndStreamUpdate();
    bgmChannelsUpdate();
    bgmUpdate();
    bgmListUpdate();
    vcqUpdate();
    sfxUpdate();
}

void SD_call(u32 id) {
    if (!F.enabled) return;
    trace("SD_call", id);
    id = sfxTranslate(id);
    switch (roadOf(id)) {
    case Road::None: break;
    case Road::Control:
        if (F.enabled) sndCommand(id, 0, 0, 0);
        break;
    case Road::Start:
        // In SD_callEx's packing these two are volume 127, pan 64, transpose 0 and spare 1.
        F.lastP1 = 0x7f0040;
        F.lastP2 = 1;
        if (F.enabled) sndCommand(id, 0x7f0040, 1, 0);
        break;
    case Road::Stream: {
        // The music list has first claim on an id, then the playlist; only then is the file played
        // directly.
        if (bgmListFind(id) >= 0) {
            bgmListPlay(id);
            break;
        }
        if (bgmGetMode() == 1 && id == 0x9a088414) {
            bgmPlaylistPlay(4);
            break;
        }
        const u32 k = kindOf(id);
        if (k >= 14) break;
        // 0x9608843e asks for entry 62, which the table maps to file 11, on channel 1 with type 0.
        bgmRequestPlay(SD_streamFileIdOf(id), int((id >> 10) & 31), k <= 11 ? 0 : 1, 0, nullptr, 0, 0);
        break;
    }
    }
}

// Controls have nothing to stop here. A start is stopped by sending its id as the first parameter
// of control 0x82000008.
void SD_stop(u32 id) {
    if (!F.enabled) return;
    trace("SD_stop", id);
    sfxStop(id);
    switch (roadOf(id)) {
    case Road::Start:
        if (F.enabled) sndCommand(0x82000008, int(id), 0, 0);
        break;
    case Road::Stream: SD_stopBgmById(id); break;
    default: break;
    }
}

void SD_callEx(u32 id, int volume, int pan, int transpose, int spare) {
    if (!F.enabled) return;
    id = sfxTranslate(id);
    if (roadOf(id) != Road::Start) return;
    // The masks keep a negative pan or spare out of the upper half; volume 100 with pan 64 gives
    // 0x00640040.
    F.lastP1 = u32(volume) << 16 | u32(pan & 0xffff);
    F.lastP2 = u32(transpose) << 16 | u32(spare & 0xffff);
    if (F.enabled) sndCommand(id, int(F.lastP1), int(F.lastP2), 0);
}

int SD_command(u32 code, int p1, int p2, int p3) { return F.enabled ? sndCommand(code, p1, p2, p3) : 0; }
int SD_isEnabled() { return F.enabled; }

// Returns the driver's answer: for on, 0 or -1; for off, 1 when threads were stopped, 0 when none
// ran and -1 on failure. With the output switch off it is 0 both ways.
int SD_setEnabled(int on) {
    F.enabled = on;
    return on ? sdrvResume() : sdrvSuspend();
}

int SD_voiceCmd(int track, int command, int value, int lead, int volume, int gap, int spare) {
    return F.enabled ? vcqCommand(track, command, value, lead, volume, gap, spare) : 0;
}

void SD_dispatchSpecial(int id) {
    if (id < 100 || id > 112 || !F.enabled) return;
    F.specialId = id;
    F.specialStep = 1;
}

// To be called until it returns 0. Request 100 goes through steps 1 and 2, stays in 3 until the
// bank loader returns 0, then passes 4 to idle; if the loader finishes at once the calls give 1,
// 1, 1, 0. The other ids give 1, 0 and load nothing.
int SD_specialStep() {
    if (!F.enabled) return 0;
    switch (F.specialStep) {
    case 1: F.specialStep = 2; return 1;
    case 2:
        if (F.specialId == 100) {
            SD_resetSystemBankLoad();
            F.specialStep = 3;
            return 1;
        }
        F.specialStep = 0;
        return 0;
    case 3:
        if (SD_loadSystemBanksStep() == 0) F.specialStep = 4;
        return 1;
    case 4: F.specialStep = 0; return 0;
    default: return 0;
    }
}

int SD_playStream(u32 file, int channel, int type, int fadeMs) {
    return F.enabled ? bgmRequestPlay(file, channel, type, fadeMs, nullptr, 0, 0) : 1;
}
int SD_playStreamResume(u32 file, int channel, int type, int fadeMs) {
    return F.enabled ? bgmRequestPlay(file, channel, type, fadeMs, nullptr, 1, 0) : 1;
}
int SD_playStreamEx(u32 file, int channel, int type, int fadeMs, void* buffer) {
    return F.enabled ? bgmRequestPlay(file, channel, type, fadeMs, buffer, 0, 1) : 1;
}
void SD_playStreamLoop(u32 file) {
    if (F.enabled) bgmRequestPlay(file, 1, 1, 0, nullptr, 0, 0);
}

int SD_stopStream(int channel, int fadeMs) {
    if (!F.enabled) return 1;
    // An active playlist is faded through its own call rather than by stopping the channel under
    // it.
    if (channel == bgmGetPlaylistChannel() && bgmIsPlaylistActive()) {
        bgmPlaylistFadeOut(fadeMs);
        return 1;
    }
    return bgmStopChannel(channel, fadeMs);
}

void SD_fadeOutBgm() {
    if (!F.enabled) return;
    if (bgmGetPlaylistChannel() == 1 && bgmIsPlaylistActive()) bgmPlaylistFadeOut(250);
    else bgmStopChannel(1, 250);
}

void SD_stopBgmById(u32 id) {
    const int fade = fadeOfSelector(id);
    if (bgmListFind(id) >= 0 || id == 0x9a08852c) bgmListStop(fade);
    // Stopping the list does not end the call: the playlist, or the channel named in bits 10-14,
    // is faded as well.
    if (bgmGetMode() == 1) bgmPlaylistFadeOut(fade);
    else bgmStopChannel(int((id >> 10) & 31), fade);
}

int SD_isBgmBusy(int channel) {
    // The music list counts as channel 1, even when that channel itself is idle.
    return F.enabled && ((channel == 1 && bgmListIsActive()) || bgmGetChannelState(channel) != 0);
}
int SD_isBgmPlaying() { return F.enabled && (bgmListIsActive() || bgmGetChannelState(1) != 0); }
int SD_isBgmActive() { return SD_isBgmPlaying(); }

void SD_sfxPickMode2() { sfxSetPlaylistMode(2); }
void SD_sfxAllowVoices(int flag) { sfxAllowVoices(flag); }
void SD_sfxResetPick() { sfxResetPlaylistPick(0); }

void SD_setVolumeCat0(int level) {
    if (F.enabled) sndSetCategoryVolume(0, level * 15 / 15);
}
void SD_setVolumeCat1(int level) {
    if (F.enabled) sndSetCategoryVolume(1, level);
}
void SD_setVolumeCat2(int level) {
    if (F.enabled) sndSetCategoryVolume(2, level);
}

void SD_setSpeechMaster(int lang) {
    int m = 89;
    switch (lang) {
    case 1: m = 69; break;
    case 2: case 4: case 10: m = 76; break;
    case 3: m = 64; break;
    case 11: m = 82; break;
    case 13: m = 88; break;
    case 16: m = 77; break;
    default: break;
    }
    sndSetCategory2Master(m);
}

u32 SD_bgmIdForScene(int scene) {
    static constexpr struct { int scene; u32 id; } kScenes[] = {
        {0, 0x9608843e},   {5, 0x96088439},  {6, 0x96088434},  {8, 0x96088436},  {9, 0x96088438},
        {10, 0x9608843f},  {12, 0x96088433}, {13, 0x96088450}, {17, 0x9608843a}, {18, 0x9608843c},
        {19, 0x96088435},  {23, 0x96088451}, {24, 0x9608843d}, {27, 0x9608843b}, {28, 0x96088437},
        {29, 0x96088440},  {30, 0x96088441}, {32, 0x9608844d}, {41, 0x96088443}, {43, 0x96088442},
        {44, 0x96088448},  {45, 0x96088444}, {46, 0x96088445}, {49, 0x96088446}, {51, 0x96088447},
        {52, 0x9608844c},  {54, 0x96088449}, {56, 0x9608844b}, {57, 0x9608844a}, {59, 0x9608844f},
        {229, 0x9608844e},
    };
    for (const auto& s : kScenes)
        if (s.scene == scene) return s.id;
    return 0;
}

// Index 0-50 comes from kHead, 51-81 gives 0-30, 82-100 gives 53-71 and 101-103 gives 78-80; so 62
// is 11 and 85 is 56. Outside 0-103 the answer is 74403. The table is built on the first call.
u32 SD_streamFileId(int index) {
    static const auto kTable = [] {
        std::array<u32, 104> t{};
        static constexpr u32 kHead[51] = {72, 72, 72, 72, 72, 72, 72, 72, 72, 72, 74, 75, 76, 77, 72, 72, 51,
                                          52, 51, 51, 72, 47, 48, 45, 46, 39, 40, 41, 42, 43, 44, 50, 49, 72,
                                          72, 72, 72, 72, 72, 72, 38, 36, 34, 33, 31, 31, 32, 72, 35, 74403, 74403};
        std::copy(std::begin(kHead), std::end(kHead), t.begin());
        for (u32 i = 0; i <= 30; ++i) t[51 + i] = i;
        for (u32 i = 0; i <= 18; ++i) t[82 + i] = 53 + i;
        t[101] = 78;
        t[102] = 79;
        t[103] = 80;
        return t;
    }();
    return index >= 0 && index < 104 ? kTable[size_t(index)] : 74403;
}

// The field reaches 1023, so entries from 104 up get 74403.
u32 SD_streamFileIdOf(u32 id) { return SD_streamFileId(int(id & 0x3ff)); }

u32 SD_frameCounter() { return F.frame; }
void SD_setFrameCounter(u32 n) { F.frame = n; }
void SD_lastStartParams(u32* p1, u32* p2) {
    if (p1) *p1 = F.lastP1;
    if (p2) *p2 = F.lastP2;
}
void SD_resetState() { F = Front{}; }

void sndSetLanguage(int language) { gLanguage = language; }
int sndGetLanguage() { return gLanguage; }
