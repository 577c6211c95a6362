/*
 * Hosts one installable director and the small pieces of sound state shared around it. sdirOpen
 * stores a set of callbacks and builds the node lists, and sdirFrame, sdirEvent and sdirClose pass
 * their calls on to those callbacks. Beside it stand a single hook slot, a shared sound code, a
 * four-entry pointer array and the lookups that turn a stream key into a volume.
 */
#include "sound/sound_director.h"

#include "runtime/settings.h"

#include <cstdlib>
#include <cstring>

namespace {

SoundDirector gDir;
CrowdFields gCrowd;

struct HookSlot {
    u8 registered;
    u8 flag;
    int (*hookA)();
    void (*hookB)();
};
HookSlot gHooks;
u32 gSoundCode = 0;
SdArray gArray100{};

struct VolumeRecord {
    s32 key;
    s32 volume;   // 128: an unset override
};

constexpr s32 kUnset = 128;
constexpr VolumeRecord kOverrides[8] = {{0, kUnset}, {0, kUnset}, {0, kUnset}, {0, kUnset},
                                        {0, kUnset}, {0, kUnset}, {0, kUnset}, {0, kUnset}};

// Stream file id and volume, in the table's order.
constexpr VolumeRecord kStreamVolumes[78] = {
    {47, 92},  {48, 92},  {45, 92},  {46, 92},  {39, 96},  {40, 96},  {41, 92},  {42, 92},  {43, 92},
    {44, 92},  {50, 92},  {49, 82},  {38, 121}, {36, 82},  {34, 82},  {33, 82},  {31, 105}, {32, 103},
    {35, 82},  {74403, 0}, {74403, 0}, {74, 85}, {75, 75},  {76, 75},  {77, 75},  {78, 74},  {79, 74},
    {80, 74},  {53, 47},  {54, 47},  {55, 47},  {56, 57},  {57, 52},  {58, 42},  {59, 47},  {60, 52},
    {61, 42},  {62, 62},  {63, 57},  {64, 47},  {65, 50},  {66, 52},  {67, 62},  {68, 64},  {69, 60},
    {70, 36},  {71, 38},  {0, 65},   {1, 70},   {2, 70},   {3, 70},   {4, 65},   {5, 70},   {6, 65},
    {7, 70},   {8, 70},   {9, 70},   {10, 55},  {11, 55},  {12, 70},  {13, 55},  {14, 50},  {15, 70},
    {16, 65},  {17, 70},  {18, 65},  {19, 60},  {20, 45},  {21, 70},  {22, 70},  {23, 45},  {24, 45},
    {25, 50},  {26, 60},  {27, 70},  {28, 60},  {29, 60},  {30, 50},
};

// The override record of a sound language, -1 none.
int overrideOf(u32 language) {
    // Record 0 is returned for no language; SD_levelForId reads it directly.
    switch (language) {
    case 5: return 1;
    case 0: case 8: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 11: return 7;
    default: return -1;
    }
}

}  // namespace

void sdirOpen(const DirectorOps& ops) {
    if (gDir.active) return;
    // This also wipes the hook and the cues, so sdirSetHook has a lasting effect only when called
    // after the open.
    std::memset(&gDir, 0, sizeof gDir);
    gDir.active = 1;
    gDir.ops = ops;
    DirectorNode* run = &gDir.nodes[0];
    DirectorNode* free = &gDir.nodes[1];
    // The run list is a ring holding only node 0, its head; the other 47 nodes form the free ring,
    // linked through next alone, with prev left null.
    run->next = run->prev = run;
    gDir.runHead = run;
    gDir.freeHead = free;
    DirectorNode* last = free;
    for (int i = 2; i < kDirectorNodes; ++i) {
        last->next = &gDir.nodes[i];
        last = last->next;
    }
    last->next = free;
    if (gDir.ops.start) gDir.ops.start();
}

void sdirClose() {
    if (!gDir.active) return;
    // Cleared first, so the close callback already sees an inactive director.
    gDir.active = 0;
    if (gDir.ops.close) gDir.ops.close(&gDir);
}

// A closed director is not walked: its processes would keep asking the match
// engine after it left and keep playing crowd cues outside the match.
void sdirFrame() {
    if (gDir.active && gDir.ops.frame) gDir.ops.frame(&gDir);
}

void sdirEvent(int, int a, int b, int c, int d, int e, int f, int g) {
    if (gDir.ops.event) gDir.ops.event(&gDir, a, b, c, d, e, f, g);
}

void sdirSetHook(int (*fn)()) {
    gDir.hook = fn;
    gDir.hookFlag = 1;
}

SoundDirector* sdirGet() { return &gDir; }
void sdirReset() { gDir.active = 0; }
CrowdFields* crwdFields() { return &gCrowd; }
u8 crwdSideFlag(int side) { return gCrowd.sideFlag[side & 1]; }

int sndHookRegister(int (*hookA)(), void (*hookB)()) {
    // The first registration holds the slot until it is unregistered; a later one gets 0 and
    // changes nothing.
    if (gHooks.registered) return 0;
    gHooks.flag = 0;
    gHooks.registered = 1;
    gHooks.hookA = hookA;
    gHooks.hookB = hookB;
    return 1;
}

int sndHookUnregister() {
    if (!gHooks.registered) return 0;
    gHooks.registered = 0;
    gHooks.hookA = nullptr;
    return 1;
}

int sndCallPendingHook() { return gHooks.hookA ? gHooks.hookA() : 0; }

int sndCallHookB() {
    if (gHooks.hookB) gHooks.hookB();
    return 1;
}

int sndHookSetFlag(int v) {
    gHooks.flag = u8(v);
    return 1;
}
int sndHookGetFlag() { return gHooks.flag; }

void sndSoundCodeSet(u32 v) { gSoundCode = v; }
u32 sndSoundCodeGet() { return gSoundCode & 0xff; }
u32* sndSoundCodeAddr() { return &gSoundCode; }

SdArray* SD_arrayGet(int n) { return n == 0 ? &gArray100 : nullptr; }

SdArray* SD_arraySet(int id, u32 index, void* pointer) {
    // Only id 100 maps to an array. Other ids return null, while a rejected index still returns
    // the array with nothing stored.
    SdArray* a = SD_arrayGet(id - 100);
    if (a && index < a->count && index < 4) a->entries[index].pointer = pointer;
    return a;
}

int SD_streamVolumeRaw(s32 key) {
    // A set override for the current language wins, then the first table row with the key, then 60
    // for negative keys and 90 for the rest.
    const int o = overrideOf(cfgGet(0));
    if (o >= 0 && kOverrides[o].key == key && kOverrides[o].volume != kUnset) return kOverrides[o].volume;
    for (const VolumeRecord& r : kStreamVolumes)
        if (r.key == key) return r.volume;
    return key < 0 ? 60 : 90;
}

// Scales 0..127 down to 0..110, rounding down: key 47 has 92, and 92 * 110 / 127 gives 79.
int SD_streamVolume(s32 key) { return SD_streamVolumeRaw(key) * 110 / 127; }
int SD_levelConstant() { return 115; }

int SD_levelForId(s32 key) {
    if (kOverrides[0].key == key && kOverrides[0].volume != kUnset) return kOverrides[0].volume;
    // As unsigned, a negative key becomes a large number and gets 75; only 81 to 160 get 127.
    const u32 k = u32(key);
    return k < 81 || k > 160 ? 75 : 127;
}
