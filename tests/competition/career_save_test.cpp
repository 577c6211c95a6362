// The career's saved file: a round trip through block A, and files from the
// card refused whole when their header, length, checksum or counts are wrong.
#include "mode_rig.h"

#include "competition/career_record.h"
#include "competition/career_save.h"
#include "competition/career_squads.h"
#include "competition/career_tables.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "overlays/career/career.h"

#include <vector>

namespace {

using CareerSave = moderig::Fixture;

u32 fnv(const u8* p, u32 n) {
    u32 h = 2166136261u;
    for (u32 i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// A file laid out by hand: "QCAR", version 1, the block's length, the
// checksum of the payload, then the payload.
std::vector<u8> file(const std::vector<u8>& payload) {
    std::vector<u8> f = {'Q', 'C', 'A', 'R', 1, 0, 0, 0};
    for (u32 v : {u32(payload.size()), fnv(payload.data(), u32(payload.size()))})
        for (u32 k = 0; k < 4; ++k) f.push_back(u8(v >> (8 * k)));
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

TEST_F(CareerSave, ARoundTripAndAFileByHand) {
    moderig::a(5000)[0] = 77;
    std::vector<u8> image(mdaCareerSaveSize());
    ASSERT_EQ(mdaCareerSaveImage(image.data(), u32(image.size())), kCareerSaveHeader + kModeBlockASize);
    std::vector<u8> payload(moderig::a(0), moderig::a(0) + kModeBlockASize);
    EXPECT_EQ(image, file(payload));
    moderig::a(5000)[0] = 0;
    ASSERT_EQ(mdaCareerLoadImage(image.data(), u32(image.size())), 1);
    EXPECT_EQ(moderig::a(5000)[0], 77);
    EXPECT_EQ(mdaCareerSaveImage(image.data(), u32(image.size()) - 1), 0u);
}

TEST_F(CareerSave, BadFilesLeaveBlockAAsItIs) {
    std::vector<u8> payload(kModeBlockASize, 0);
    payload[9] = 5;
    auto refused = [&](std::vector<u8> f, const char* why) {
        moderig::a(9)[0] = 1;
        EXPECT_EQ(mdaCareerLoadImage(f.data(), u32(f.size())), 0) << why;
        EXPECT_EQ(moderig::a(9)[0], 1) << why;
    };
    std::vector<u8> good = file(payload);
    auto f = good;
    f[0] = 'X';
    refused(f, "magic");
    f = good;
    f[4] = 2;
    refused(f, "version");
    f = good;
    f[12] ^= 1;
    refused(f, "checksum");
    f = good;
    f.back() ^= 1;
    refused(f, "payload changed");
    f = good;
    f.pop_back();
    refused(f, "short");
    auto many = payload;
    many[kCompRecordOffset + kCompStageCount] = kCompStages + 1;
    refused(file(many), "stage count");
    many = payload;
    many[kCupBracketOffset] = kCupMax + 1;
    refused(file(many), "cup count");
    EXPECT_EQ(mdaCareerLoadImage(nullptr, 0), 0);
    EXPECT_EQ(mdaCareerLoadImage(good.data(), u32(good.size())), 1);
    EXPECT_EQ(moderig::a(9)[0], 5);
    onlSetOnline(1);
    EXPECT_EQ(mdaCareerLoadImage(good.data(), u32(good.size())), 0);
}

// A season saved while the career's players were numbered from 6000: loaded,
// its squads, player list and career player name the same players from
// 0x7000; an old id past the 32 names nobody, other players stay.
TEST_F(CareerSave, AnOlderSeasonsPlayerIdsMoveToTheCareersRange) {
    const u16 saved[] = {6000, 6031, 6032, 6919, 101, 0x7003};
    for (u32 i = 0; i < std::size(saved); ++i) wrU16(mdaSquadEntry(3, i), saved[i]);
    wrU16(moderig::a(kCareerPlayersOffset + 126), 6005);
    wrU16(moderig::a(kCareerPlayersOffset + kCareerPlayerBytes + 126), 6920);
    mdaSetRecHalf372(6007);
    std::vector<u8> image(mdaCareerSaveSize());
    ASSERT_NE(mdaCareerSaveImage(image.data(), u32(image.size())), 0u);
    std::memset(moderig::a(0), 0, kModeBlockASize);
    ASSERT_EQ(mdaCareerLoadImage(image.data(), u32(image.size())), 1);
    faoMoveSavedPlayerIds();
    const u16 now[] = {0x7000, 0x701F, 0, 0, 101, 0x7003};
    for (u32 i = 0; i < std::size(now); ++i) EXPECT_EQ(rdU16(mdaSquadEntry(3, i)), now[i]) << i;
    EXPECT_EQ(mdaCareerPlayerIndex(0x7005), 0);
    EXPECT_EQ(rdU16(mdaCareerPlayerPtr(1) + 126), 6920) << "not a player of the old range";
    EXPECT_EQ(mdaCareerPlayerId(), 0x7007);
}

}  // namespace
