// The team image wrappers over the emblem cache: the three key forms reach
// the same picture, each lookup hands out a buffer of its own, detaching
// gives the references left, and a null set is ignored.
#include "support/emblem_rig.h"

#include "football/team_images.h"

void slotsTestInstallTeams();

namespace {

// The set is created after the rig and the clubs are in place, and freed before the rig goes down.
struct TeamImages : emblemrig::Rig {
    MnTeamImgSet* set = nullptr;
    void SetUp() override {
        Rig::SetUp();
        // A fatal assertion inside Rig::SetUp returns from that function alone, so this one has to
        // look for the failure before it goes on.
        if (HasFatalFailure()) return;
        slotsTestInstallTeams();   // clubs 68-70 name emblems 68-70
        set = timgSetCreate(6);
        ASSERT_NE(set, nullptr);
        timgSetClassOf(set, 2);
    }
    void TearDown() override {
        // When SetUp stops early, set is still null here.
        timgSetFree(set);
        Rig::TearDown();
    }
};

TEST_F(TeamImages, TheKeyFormsReachOnePicture) {
    ASSERT_EQ(timgAttachTeam(set, 2, 68), 1);
    // Zero is the value of a miss, so the id is checked against it first; otherwise the equalities
    // below could hold between two misses.
    const u32 id = timgGetIdForTeam(set, 2, 68, nullptr, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(timgGetIdForEmblemRaw(set, 2, 68, nullptr, nullptr), id);
    EXPECT_EQ(timgGetIdForEmblem(set, 2, 68, nullptr, nullptr), id);
    EXPECT_EQ(timgGetIdForTeam(set, 1, 68, nullptr, nullptr), 0u);   // the other size is not attached
    TexHandle* tex = timgGetTexForTeam(set, 2, 68, nullptr, nullptr);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(timgGetTexForEmblem(set, 2, 68, nullptr, nullptr), tex);
    EXPECT_EQ(timgGetTexForEmblemRaw(set, 2, 68, nullptr, nullptr), tex);
    EXPECT_EQ(timgGetTexForImage(set, id, nullptr, nullptr), tex);
    // The Info forms return the same texture handle as the Tex forms; they differ in what they
    // hand out through the pointer argument.
    EXPECT_EQ(timgGetInfoForTeam(set, 2, 68, nullptr, nullptr), tex);
    EXPECT_EQ(timgGetInfoForEmblem(set, 2, 68, nullptr, nullptr), tex);
    EXPECT_EQ(timgGetInfoForEmblemRaw(set, 2, 68, nullptr, nullptr), tex);
    EXPECT_EQ(timgGetInfoForImage(set, id, nullptr, nullptr), tex);

    // form E clamps: 0xffff is the neutral emblem 101, which form R reaches only by its id
    ASSERT_EQ(timgAttachEmblem(set, 1, 0xffff), 1);
    const u32 neutral = timgGetIdForEmblemRaw(set, 1, 101, nullptr, nullptr);
    EXPECT_NE(neutral, 0u);
    EXPECT_EQ(timgGetIdForEmblem(set, 1, 0xffff, nullptr, nullptr), neutral);
    EXPECT_EQ(timgGetIdForEmblemRaw(set, 1, 0xffff, nullptr, nullptr), 0u);
    // One attachment from the team form and one from the clamped emblem: 2.
    EXPECT_EQ(timgSetCount(set), 2);
    EXPECT_EQ(timgEmblemClamp(0xffff), 101);
    // 143 is the last number that passes unchanged; 144 and -1, just outside the range at either
    // end, both become 460.
    EXPECT_EQ(timgEmblemClamp(143), 143);
    EXPECT_EQ(timgEmblemClamp(144), 460);
    EXPECT_EQ(timgEmblemClamp(-1), 460);
}

TEST_F(TeamImages, EachLookupHandsOutItsOwnBuffer) {
    ASSERT_EQ(timgAttachTeam(set, 2, 68), 1);
    ASSERT_EQ(timgAttachTeam(set, 2, 69), 1);
    const s16(*teamTexel)[2] = nullptr, (*emblemTexel)[2] = nullptr, (*again)[2] = nullptr;
    ASSERT_NE(timgGetTexForTeam(set, 2, 68, &teamTexel, nullptr), nullptr);
    ASSERT_NE(timgGetTexForEmblem(set, 2, 69, &emblemTexel, nullptr), nullptr);
    ASSERT_NE(teamTexel, nullptr);
    ASSERT_NE(emblemTexel, nullptr);
    // Results of two different wrappers can be held at the same time, because the buffers are
    // separate.
    EXPECT_NE(static_cast<const void*>(teamTexel), static_cast<const void*>(emblemTexel));
    ASSERT_NE(timgGetTexForTeam(set, 2, 69, &again, nullptr), nullptr);
    // teamTexel was filled for club 68 but now shows club 69, so a caller must use or copy a
    // result before calling the same wrapper again.
    EXPECT_EQ(again, teamTexel);   // the same wrapper's next call overwrites its buffer

    const MnSpriteInfo *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_NE(timgGetIdForTeam(set, 2, 68, &a, nullptr), 0u);
    EXPECT_NE(timgGetInfoForTeam(set, 2, 68, &b, nullptr), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two buffers with equal contents: the addresses differ, while the four corners of three
    // floats agree.
    EXPECT_NE(a, b);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(a->corner[k][j], b->corner[k][j]) << k << " " << j;
    // a miss leaves out as it was
    EXPECT_EQ(timgGetInfoForEmblemRaw(set, 1, 68, &c, nullptr), nullptr);
    // Size 1 of emblem 68 was not attached, so both calls miss and c keeps its null.
    EXPECT_EQ(timgGetIdForEmblem(set, 1, 68, &c, nullptr), 0u);
    EXPECT_EQ(c, nullptr);
}

// Three attachments through three key forms land on one picture and add up, so any of the detach
// forms can release one of them: 3, then 2, 1 and 0.
TEST_F(TeamImages, DetachingGivesTheReferencesLeft) {
    ASSERT_EQ(timgAttachTeam(set, 2, 68), 1);
    ASSERT_EQ(timgAttach(set, 2, 68), 1);
    ASSERT_EQ(timgAttachEmblem(set, 2, 68), 1);
    // The set counts references, not distinct pictures: one picture attached three times gives 3.
    EXPECT_EQ(timgSetCount(set), 3);
    EXPECT_EQ(timgDetachTeam(set, 2, 68), 2);
    EXPECT_EQ(timgDetach(set, 2, 68), 1);
    EXPECT_EQ(timgDetachEmblem(set, 2, 68), 0);
    EXPECT_EQ(timgSetCount(set), 0);
    EXPECT_EQ(timgDetach(set, 2, 68), 0);   // nothing left to release

    // by image id when one is given, else by the key
    ASSERT_EQ(timgAttachTeam(set, 2, 69), 1);
    ASSERT_EQ(timgAttachEmblem(set, 1, 0xffff), 1);
    ASSERT_EQ(timgAttachTeam(set, 1, 70), 1);
    const u32 id69 = timgGetIdForTeam(set, 2, 69, nullptr, nullptr);
    // The image id wins over the key: club 69's picture goes although the key names size 1 of club
    // 70, which stays attached.
    EXPECT_EQ(timgDetachTeamOrHandle(set, 1, 70, id69), 0);
    EXPECT_EQ(timgGetIdForTeam(set, 2, 69, nullptr, nullptr), 0u);
    EXPECT_NE(timgGetIdForTeam(set, 1, 70, nullptr, nullptr), 0u);
    EXPECT_EQ(timgDetachTeamOrHandle(set, 1, 70, 0), 0);
    // 0xffff is clamped here as it was on attaching, so the key finds the neutral emblem.
    EXPECT_EQ(timgDetachOrHandle(set, 1, 0xffff, 0), 0);
    EXPECT_EQ(timgSetCount(set), 0);
    // Once the last reference is gone the shared cache holds no picture either.
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
}

TEST_F(TeamImages, ANullSetIsIgnored) {
    EXPECT_EQ(timgSetCount(nullptr), 0);
    EXPECT_EQ(timgAttachTeam(nullptr, 2, 68), 0);
    EXPECT_EQ(timgAttachEmblem(nullptr, 2, 68), 0);
    const MnSpriteInfo* info = nullptr;
    EXPECT_EQ(timgGetIdForTeam(nullptr, 2, 68, &info, nullptr), 0u);
    EXPECT_EQ(timgGetInfoForEmblem(nullptr, 2, 68, &info, nullptr), nullptr);
    EXPECT_EQ(info, nullptr);
    // A nonzero image id does not get past the null set.
    EXPECT_EQ(timgDetachTeamOrHandle(nullptr, 2, 68, 5), 0);
    timgNoop(nullptr, 1);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
}

}  // namespace
