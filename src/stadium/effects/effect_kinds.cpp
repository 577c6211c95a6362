// The kinds' own behaviour belongs to the stadium life; here each kind has
// its state record and the entry points the framework calls.
#include "stadium/effects/effect_kinds.h"

#include "stadium/scene_blocks.h"

namespace {

struct KindInfo {
    u8 bit;
    u32 bytes;
};
constexpr KindInfo kKinds[kStfxKinds] = {{0, 5088},  {1, 27120}, {2, 18816}, {3, 10688}, {6, 16},   {7, 20},
                                         {11, 12224}, {12, 2576}, {13, 75968}, {14, 8704}, {15, 228}};

SceneBlock gStand{};
int gEntrance[2] = {};
int gEntranceFlag = 0;
u32 gArmedFlashes = 0;

}  // namespace

u32 stfxStateBytes(int bit) {
    for (const KindInfo& k : kKinds)
        if (k.bit == bit) return k.bytes;
    return 0;
}

int stfxKindCanCreate(int bit) {
    if (bit >= 1 && bit <= 3) return gStand.p ? 1 : 0;
    return 1;
}

void stfxKindInit(int, void*) {}
void stfxKindUpdate(int, void*) {}
void stfxKindDraw(int, void*, int) {}

void stsSetStandData(const SceneBlock& b) { gStand = b; }
int stsHasStandData() { return gStand.p ? 1 : 0; }
void stfxSetupCloth(int) {}
void stfxArmFlashes(u32 mask) { gArmedFlashes = mask; }
void stfxSetEntranceSelectors(int a, int b) {
    gEntrance[0] = a;
    gEntrance[1] = b;
}
void stfxClearEntranceFlag() { gEntranceFlag = 0; }
