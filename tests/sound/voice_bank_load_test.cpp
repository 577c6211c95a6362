// The voice bank loader waits while voice 17 (sound group 4) is keyed or still
// sounding, and starts its file in the first step after it has fallen silent.
#include "sound_rig.h"

#include "sound/match_sound.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_router.h"

using srig::sid;

TEST(VoiceBankLoad, WaitsForVoice17ToFallSilent) {
    srig::Rig r;
    r.add({2, false, 0, 60, 127, 127, {}});  // a looping tone
    r.start();
    sndRouterReset();
    r.play(sid(6, 3, 4, 0, 2));
    r.tick(2);
    ASSERT_TRUE(r.keyed() & 1u << 17);
    const u32 files[2] = {0x12345, 0x12346};
    SD_armVoiceBankLoad(0, files, 2, 0x09100000);
    msndArmVoiceBankLoad();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(msndLoadStep(), 1);
    // Key it off: the voice keeps sounding through its release, and the loader keeps waiting.
    r.command(0x82000008, sid(6, 3, 4, 0, 2));
    int steps = 0;
    while (msndLoadStep() == 1 && steps < 2000) {  // 2: the first file is requested
        ++steps;
        r.tick();
    }
    EXPECT_GT(steps, 1) << "the release is heard before the load";
    EXPECT_EQ(r.command(0x22000033) & 1u << 17, 0u);
    EXPECT_EQ(r.command(0x22000035) & 1u << 17, 0u);
    // Without a file device both files come back empty; the load ends anyway.
    for (int i = 0; i < 10 && msndLoadStep() != 0; ++i) {
    }
    EXPECT_EQ(msndLoadStep(), 0);
}
