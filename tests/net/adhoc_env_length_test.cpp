// The match length on the host's environment screen: it starts from the
// host's own setting, LEFT and RIGHT choose it, and it reaches every console
// in the environment block, a bad one refused there.
#include "net/adhoc_unit_rig.h"

#include "console/log.h"
#include "football/user_data.h"
#include "match/match_length.h"
#include "net/adhoc_env.h"
#include "net/adhoc_match.h"
#include "net/adhoc_setup.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }

struct EnvLength : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        adhocUnitUserTeams();
        gwbSetGameMode(0);
        mod_adhoc_reset_for_test();
        mchClearNetMatchLength();
        press(0);
        logCapture(true);
    }
    void TearDown() override {
        logCapture(false);
        logClearCaptured();
        press(0);
        mchClearNetMatchLength();
        mod_adhoc_reset_for_test();
        adhocMatchingShutdown();
        netadhoc::reset();
        kernel::halt();
    }
    // The host's screen up to its decision, the pads pressed one a frame;
    // returns the message it sends.
    static std::vector<u8> hostDecides(const std::vector<u32>& pads) {
        am_role = 1;
        adhoc_env_setting_reset();
        am_info.sync = 1;   // the opening barrier
        for (int i = 0; i < 4; ++i) adhoc_env_setting();   // to the screen's main step
        for (u32 p : pads) {
            press(p);
            adhoc_env_setting();
        }
        for (int i = 0; i < 3 && !adhoc_env_decided(); ++i) {
            press(PAD_CROSS);
            adhoc_env_setting();
        }
        press(0);
        EXPECT_EQ(adhoc_env_decided(), 1);
        std::vector<u8> m(am_info.buffer, am_info.buffer + 72);
        int r = 0;
        for (int i = 0; i < 10 && r != 2; ++i) r = adhoc_env_setting();
        EXPECT_EQ(r, 2);
        return m;
    }
    // A client's screen taking the host's message, to its end.
    static void clientTakes(const std::vector<u8>& m) {
        am_role = 2;
        adhoc_env_setting_reset();
        am_info.sync = 1;
        adhoc_env_setting();   // step 0: the screen is up
        adhoc_envset_data(m.data(), int(m.size()));
        int r = 0;
        for (int i = 0; i < 10 && r != 2; ++i) r = adhoc_env_setting();
        EXPECT_EQ(r, 2);
    }
};

TEST_F(EnvLength, TheHostsChoiceReachesTheClientAndBothPlayIt) {
    ASSERT_NE(dbUserDataMatchOptions(), nullptr);
    struct Case {
        u8 own;
        std::vector<u32> pads;
        s32 length;
    } cases[] = {
        {0, {}, 0},                                     // the default stays
        {2, {}, 2},                                     // the host's own setting
        {1, {PAD_RIGHT, PAD_RIGHT}, 3},
        {3, {PAD_RIGHT}, 0},                            // wraps
        {0, {PAD_LEFT, PAD_LEFT, PAD_RIGHT}, 3},
    };
    for (const Case& c : cases) {
        dbUserDataMatchOptions()[0] = c.own;
        const std::vector<u8> m = hostDecides(c.pads);
        u32 word;
        std::memcpy(&word, m.data() + 8 + 4 * kEnvLengthWord, 4);
        EXPECT_EQ(word, u32(c.length)) << int(c.own);
        EXPECT_EQ(mchNetMatchLength(), c.length) << int(c.own);
        mchClearNetMatchLength();
        dbUserDataMatchOptions()[0] = 0;   // the client's own setting plays no part
        adhocEnvSetWord(kEnvLengthWord, 0);
        clientTakes(m);
        EXPECT_EQ(mchNetMatchLength(), c.length) << int(c.own);
    }
    EXPECT_TRUE(logContains("adhoc: environment match length 3"));
}

TEST_F(EnvLength, AClientRefusesABadLengthAndPlaysTheDefault) {
    dbUserDataMatchOptions()[0] = 2;
    std::vector<u8> m = hostDecides({});
    for (u32 bad : {4u, 0xFFFFFFFFu}) {
        std::memcpy(m.data() + 8 + 4 * kEnvLengthWord, &bad, 4);
        mchSetNetMatchLength(2);
        clientTakes(m);
        EXPECT_EQ(mchNetMatchLength(), 0) << bad;
        EXPECT_TRUE(logContains("match: length setting " + std::to_string(bad) + " refused: the default length")) << bad;
    }
}

}  // namespace
