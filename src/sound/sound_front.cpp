#include "sound/sound_front.h"

#include "sound/sound_driver.h"

namespace {
int gLanguage = 0;

void command(u32 code, u32 p1 = 0, u32 p2 = 0, u32 p3 = 0) {
    const SoundRequest r = {code, p1, p2, p3};
    sdrvSubmit(code | 1u << 21, &r);
}
}  // namespace

void SD_driverSetup() {
    static constexpr u8 kSets[8][3] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1},
                                       {4, 1, 1}, {5, 1, 1}, {6, 2, 2}, {7, 1, 1}};
    for (u32 s = 0; s < 8; ++s) command(0x2200002c, s | kSets[s][0] << 8 | kSets[s][1] << 16 | u32(kSets[s][2]) << 24);
    command(0x22000032, 32);
    struct Group { u32 group, first, last, keep; };
    static constexpr Group kGroups[8] = {{0, 0, 16, 0}, {7, 20, 23, 0}, {1, 26, 27, 1}, {2, 24, 24, 0},
                                         {3, 18, 19, 0}, {4, 17, 17, 0}, {5, 28, 31, 1}, {6, 25, 25, 0}};
    for (const Group& g : kGroups) command(0x22000031, g.last | g.first << 8 | g.group << 16 | g.keep << 24);
    for (u32 g = 0; g < 8; ++g) command(0x22000009, 127 | g << 8);
    command(0x22000108, 1);
    for (u32 s = 0; s < 3; ++s) command(0x2200010e, s, 1);
}

void SD_init() {
    sdrvStart();
    SD_driverSetup();
}

void SD_main() {}
void SD_setVolumeCat2(int) {}
void sndSetLanguage(int language) { gLanguage = language; }
int sndGetLanguage() { return gLanguage; }

int SD_isBgmBusy(int) { return 0; }
