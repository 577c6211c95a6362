// Sound bank loading: the slot layout, the built-in table 6, and the boot on
// the sample disc, where the voice bank's arrival loads the nine system banks
// through special id 100; then the menu cues sound through SD_call and a
// stream plays on a stream channel.
#include "console/audio.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "program/frame.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"
#include "program/startup.h"
#include "sound/match_sound.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_driver_state.h"
#include "sound/sound_front.h"
#include "sound/sound_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

TEST(BankLoad, LayoutAndBuiltinTable) {
    SD_layoutBankSlots(reinterpret_cast<void*>(uintptr_t(0x09000040)));
    EXPECT_EQ(SD_systemBankSlot(0).address, 0x09000040u);
    EXPECT_EQ(SD_systemBankSlot(8).address, 0x09000040u + 125872);
    EXPECT_EQ(SD_systemBankSlot(8).address + SD_systemBankSlot(8).reservedSize, 0x09000040u + kSystemBankBytes);
    EXPECT_STREQ(SD_systemBankSlot(3).name, "05_CZ_GAME.tx");
    EXPECT_EQ(SD_systemBankSlot(3).fileId, 74383u);

    const u8* t = SD_builtinTable6();
    auto u32at = [&](u32 at) {
        u32 v;
        std::memcpy(&v, t + at, 4);
        return v;
    };
    EXPECT_EQ(std::memcmp(t, "SdDt", 4), 0);
    EXPECT_EQ(u32at(4), 8u);
    EXPECT_EQ(std::memcmp(t + 8, "sdtr", 4), 0);
    EXPECT_EQ(u32at(12), 0x1050u);
    for (u32 k = 0; k < 10; ++k) {
        const u32 c = 16 + 32 * k;
        EXPECT_EQ(std::memcmp(t + c, "tvag", 4), 0);
        EXPECT_EQ(u32at(c + 4), 24u);
        EXPECT_EQ(u32at(c + 8), 400 + k);
        EXPECT_EQ(t[c + 16], k);
        EXPECT_EQ(t[c + 17], 60);
        EXPECT_EQ(t[c + 18], 127);
    }
    EXPECT_EQ(u32at(336), 2u);
}

namespace {

struct Cue {
    u32 id;
    u32 frame;
    u64 at = 0;  // output frame of the call
};
// Frames between the showings of the intro movie, whose jingle would be heard.
Cue gCues[] = {{kSoundMenuCursor, 157}, {kSoundMenuDecide, 227}, {kSoundMenuCancel, 261}, {kSoundMenuRefused, 297}};
bool gBanksBeforeCues = false;
u64 gStreamAt = 0;
int gStreamState = -1;

void hook(u32 frame) {
    if (frame == 331) {
        gStreamAt = kernel::now() * 44100 / 1000000;
        SD_playStream(SD_streamFileId(0), 1, 0, 0);  // file 72 of the common sound archive
    }
    if (frame == 341) gStreamState = strmGetState(1);
    for (Cue& c : gCues) {
        if (c.frame != frame) continue;
        if (&c == &gCues[0]) gBanksBeforeCues = sdrvBankFor(gSdrv.tables, 0) != nullptr;
        c.at = kernel::now() * 44100 / 1000000;
        SD_call(c.id);
    }
}

int peak(const std::vector<s16>& pcm, u64 from, u64 to) {
    int m = 0;
    for (u64 i = 2 * from; i < 2 * to && i < pcm.size(); ++i) m = std::max(m, std::abs(int(pcm[i])));
    return m;
}

}  // namespace

TEST(BankLoad, BootLoadsTheSystemBanksAndTheMenuCuesSound) {
    const std::filesystem::path disc = std::filesystem::path(QAL_BINARY_DIR) / "disc";
    if (!std::filesystem::exists(disc / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    mem::init();
    mem::reset();
    kernel::boot();
    io::reset();
    io::setRoot("disc0:", disc.string());
    sysStartupResetForTest();
    sysSettingsResetForTest();
    audio::reset();
    audio::openCapture();
    sysSetHostFrameHook(hook);
    sysSetFrameLimit(460);
    flowSetAttractOn(0);   // no title tune under the cues
    EXPECT_EQ(sysMain(), 0);
    flowSetAttractOn(1);
    sysSetHostFrameHook(nullptr);
    sdrvShutdown();
    kernel::halt();
    SD_resetState();
    const std::vector<s16> pcm = audio::captured();
    audio::close();
    audio::reset();

    // The voice bank arrived and the nine files were registered before the first cue.
    EXPECT_TRUE(gBanksBeforeCues);
    for (int s = 0; s < kSystemBankSlots; ++s) EXPECT_EQ(SD_systemBankSlot(s).loaded, 1) << s;
    for (u32 t : {0u, 1u, 2u, 5u, 6u, 7u}) EXPECT_NE(sdrvBankFor(gSdrv.tables, t), nullptr) << t;
    for (u32 b : {0u, 1u}) {
        EXPECT_NE(sdrvBankFor(gSdrv.banks, b), nullptr) << b;
        EXPECT_NE(sdrvBankFor(gSdrv.bodies, b), nullptr) << b;
    }
    // Each cue sounds within a few frames of its call (one queued command a
    // frame, one driver tick), after a quiet moment.
    for (const Cue& c : gCues) {
        ASSERT_GT(c.at, 0u);
        EXPECT_LT(peak(pcm, c.at - 2000, c.at), 200) << std::hex << c.id;
        EXPECT_GT(peak(pcm, c.at, c.at + 5 * 735), 2000) << std::hex << c.id;
    }
    // A stream played straight on stream channel 1 is heard through the stream kit.
    EXPECT_EQ(gStreamState, 3);
    EXPECT_GT(peak(pcm, gStreamAt, gStreamAt + 10 * 735), 2000);
}

TEST(BankLoad, SpecialId100WithoutTheFilesEndsAndRegistersNothing) {
    // No file device: every size is 0, so each file is refused with a log line
    // and the load goes on instead of waiting for ever.
    mem::init();
    mem::reset();
    SD_resetState();
    SD_initHost(mem::ptr<void>(0x09000000));
    sdrvSetBankHeader(0, nullptr);
    SD_dispatchSpecial(100);
    int polls = 0;
    while (msndLoadStep() && polls < 100) ++polls;
    EXPECT_EQ(polls, 2 + 2 * kSystemBankSlots);  // request, check, then a request and a wait a file
    for (int s = 0; s < kSystemBankSlots; ++s) EXPECT_EQ(SD_systemBankSlot(s).loaded, 1) << s;
    EXPECT_EQ(sdrvBankFor(gSdrv.tables, 0), nullptr);
    EXPECT_NE(sdrvBankFor(gSdrv.tables, 6), nullptr);  // the built-in table
    EXPECT_EQ(msndLoadStep(), 0);
    sdrvStopManual();
    SD_resetState();
}
