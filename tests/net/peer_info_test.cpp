// The own peer block that the hellos carry: the nickname at its start and,
// in the internet mode, the profile block's name in the member block.
#include "net/adhoc_unit_rig.h"

#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "console/utility.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_setup.h"
#include "net/session_records.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Twelve characters of two bytes each: the profile's 12-byte name field
// keeps the first six.
constexpr const char* kTwelveTwoByte = "\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\x91\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1";
constexpr const char* kSixTwoByte = "\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\x91";

struct PeerInfo : ::testing::Test {
    void SetUp() override { adhocUnitBoot(); }
    void TearDown() override {
        adhocMatchingShutdown();
        utility::setNickname("Player");
        std::vector<u8> none(kSessProfileSize, 0);
        sessProfileLoad(none.data());
        gwbSetGameMode(0);
        netadhoc::reset();
        kernel::halt();
    }
    // A saved profile as the card holds it: the name field at 212 (UTF-8),
    // the flags byte at 28 (bit 0: the 124-byte block at 48 is present) and
    // the block's UCS-2 name at its start.
    static void loadProfile(const std::string& name, const std::vector<u16>& blockName) {
        std::vector<u8> p(kSessProfileSize, 0);
        std::memcpy(p.data() + 212, name.data(), std::min<size_t>(name.size(), 16));
        if (!blockName.empty()) {
            p[28] = 1;
            for (size_t i = 0; i < blockName.size() && i < 15; ++i) {
                p[48 + 2 * i] = u8(blockName[i]);
                p[48 + 2 * i + 1] = u8(blockName[i] >> 8);
            }
        }
        ASSERT_EQ(sessProfileLoad(p.data()), 1);
    }
    static std::string field(const u8* at, size_t size) {
        return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), size));
    }
};

// The member block's name is the internet mode's alone: the profile block's
// name in UTF-8 cut on a whole character within its 32 bytes, or the fixed
// name without a block; zero in the party and every other mode.
TEST_F(PeerInfo, TheMemberBlockNamesTheProfileBlockOnlyInTheInternetMode) {
    const std::vector<u16> twoByte = {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xD1, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xF1};
    std::vector<u16> threeByte;
    for (u16 c = 0x30A2; threeByte.size() < 12; c += 2) threeByte.push_back(c);
    std::string tenThreeByte;
    for (size_t i = 0; i < 10; ++i)
        tenThreeByte += {char(0xE0 | threeByte[i] >> 12), char(0x80 | (threeByte[i] >> 6 & 0x3F)), char(0x80 | (threeByte[i] & 0x3F))};
    struct Case {
        const char* what;
        int mode;
        std::vector<u16> block;
        std::string name;   // the member block's name field
    } cases[] = {
        {"party, with a block", 16, twoByte, ""},
        {"friendly, with a block", 0, twoByte, ""},
        {"internet, twelve two-byte characters", 17, twoByte, kTwelveTwoByte},
        {"internet, twelve three-byte characters", 17, threeByte, tenThreeByte},
        {"internet, no block", 17, {}, "Duruz AZ Aroz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gwbSetGameMode(c.mode);
        loadProfile("HOST1", c.block);
        ASSERT_EQ(adhocMatchingStart(0, 4), 0);
        const u8* m = adhocMatchingGetPeerInfo() + kPiBlock;
        EXPECT_EQ(field(m + 14, 32), c.name);
        for (size_t i = c.name.size(); i < 32; ++i) EXPECT_EQ(m[14 + i], 0) << i;
        EXPECT_EQ(field(adhocMatchingGetPeerInfo(), 49), "HOST1");
        // The host's member block 0 is its own.
        EXPECT_EQ(std::memcmp(a4p_groupinfo_get() + kGiBlocks, m, 48), 0);
        adhocMatchingShutdown();
    }
}

// The nickname at the block's start is the profile's name in whole
// characters, in the party as in the internet mode: a twelve-character
// nickname keeps what the name field holds of it, and a card's name that
// ends inside a character loses that character.
TEST_F(PeerInfo, TheNicknameIsTheProfilesNameInWholeCharacters) {
    for (const int mode : {16, 17}) {
        SCOPED_TRACE(mode);
        gwbSetGameMode(mode);
        loadProfile("", {});
        utility::setNickname(kTwelveTwoByte);
        adhocNameProfile();
        ASSERT_EQ(adhocMatchingStart(0, 4), 0);
        EXPECT_EQ(field(adhocMatchingGetPeerInfo(), 49), kSixTwoByte);
        EXPECT_EQ(field(a4p_groupinfo_get() + kGiNames, 32), kSixTwoByte);
        adhocMatchingShutdown();

        loadProfile("ABCDEFGHIJK\xC3\xA9", {});   // the twelfth byte opens a character
        ASSERT_EQ(adhocMatchingStart(0, 4), 0);
        EXPECT_EQ(field(adhocMatchingGetPeerInfo(), 49), "ABCDEFGHIJK");
        adhocMatchingShutdown();
    }
}

}  // namespace
