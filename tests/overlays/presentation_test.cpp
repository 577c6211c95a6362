// Presentation files and the match engine's playback of a list of them.
#include "overlay_rig.h"

#include "console/log.h"
#include "overlays/game/game.h"
#include "overlays/game/game_playback.h"
#include "overlays/game/presentation_file.h"
#include "presentation_writer.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A two-shot clip laid down from the format's table: "QPRS", version 1,
// 2 shots, 40 frames, closing at 5, four zero bytes, then the shots.
std::vector<u8> handClip() {
    return {'Q', 'P', 'R', 'S', 1, 0, 2, 0, 40, 0, 5, 0, 0, 0, 0, 0,
            0,   0,   3,   7,   0x10, 0x27, 0xF0, 0xD8,    // frame 0, camera 3, subject 7, (10000, -10000)
            20,  0,   31,  22,  0, 0, 0, 0};               // frame 20, camera 31, subject 22, (0, 0)
}

TEST(PresentationFile, AClipFromTheTableReadsAsWritten) {
    const std::vector<u8> f = handClip();
    Presentation p{};
    ASSERT_EQ(gmoPresentationRead(f.data(), u32(f.size()), &p), 1);
    EXPECT_EQ(p.length, 40);
    EXPECT_EQ(p.closeMark, 5);
    ASSERT_EQ(p.shotCount, 2);
    EXPECT_EQ(p.shots[0].camera, 3);
    EXPECT_EQ(p.shots[0].subject, 7);
    EXPECT_EQ(p.shots[0].x, 10000);
    EXPECT_EQ(p.shots[0].z, -10000);
    EXPECT_EQ(p.shots[1].start, 20);
    EXPECT_EQ(presw::presentationFile(40, 5, {{0, 3, 7, 10000, -10000}, {20, 31, 22, 0, 0}}), f);
}

TEST(PresentationFile, UnsoundClipsAreRefusedAndLeaveTheRecord) {
    struct Case {
        const char* what;
        size_t at;
        u8 value;
        size_t size;
    };
    const Case cases[] = {
        {"magic", 3, 'T', 32},      {"version", 4, 2, 32},          {"no shots", 6, 0, 32},
        {"17 shots", 6, 17, 32},    {"shots past the end", 6, 3, 32}, {"header cut", 0, 'Q', 15},
        {"zero length", 8, 0, 32},  {"close at the end", 10, 40, 32}, {"shot past the length", 24, 40, 32},
        {"shots out of order", 24, 0, 32}, {"camera 32", 18, 32, 32}, {"subject 23", 19, 23, 32},
        {"length past 3600", 9, 0x0F, 32},
    };
    for (const Case& c : cases) {
        std::vector<u8> f = handClip();
        f[c.at] = c.value;
        Presentation p{};
        p.length = 77;
        EXPECT_EQ(gmoPresentationRead(f.data(), u32(c.size), &p), 0) << c.what;
        EXPECT_EQ(p.length, 77) << c.what;
    }
    Presentation p{};
    EXPECT_EQ(gmoPresentationRead(nullptr, 32, &p), 0);
}

// Every clip of the sample disc's seven lists is sound, its close mark before
// the screen's reopening.
TEST(PresentationFile, TheSampleListsAreSound) {
    for (int list = 0; list < presw::kLists; ++list)
        for (int k = 0; k < presw::kFilesPerList; ++k) {
            const std::vector<u8> f = presw::sampleClip(list, k);
            Presentation p{};
            ASSERT_EQ(gmoPresentationRead(f.data(), u32(f.size()), &p), 1) << list << " " << k;
            EXPECT_LT(p.closeMark + 16, p.length);
        }
}

// A list of a sound clip, an unsound one and one not on the disc, read through
// the file list on the host device.
class Playback : public ovlrig::Rig {
protected:
    static inline std::vector<std::pair<s32, s32>> calls;   // (position, close mark) told to the hook
    static inline int lengthSeen = 0;
    static constexpr u32 kFirst = 0x12362;
    EdoSequenceEntry entries[3] = {{kFirst, {0, 0}}, {kFirst + 1, {0, 0}}, {kFirst + 2, {0, 0}}};

    void SetUp() override {
        ovlrig::Rig::SetUp();
        packw::FileList list;
        list.overlayFolder = "OVER";
        for (u32 i = 0; i < ovlrig::kOverlayFiles; i++) list.overlayFiles.push_back("o" + std::to_string(i) + ".bin");
        packw::FileListArchive a{"T", {"s"}, {}};
        a.entries.resize(0x2365, {0, ""});
        for (u32 i = 0; i < 3; ++i) a.entries[0x2362 + i] = {0, "p" + std::to_string(i) + ".bin"};
        list.archives[{0, 1}] = a;
        write("filelist.bin", packw::fileListImage(list));
        fileInit(FILE_DEV_HOST_DIRECT);
        write("T/s/p0.bin", packw::packZlib(presw::presentationFile(30, 4, {{0, 1, 2, 0, 0}, {12, 2, 3, 0, 0}})));
        std::vector<u8> bad = presw::presentationFile(30, 4, {{0, 1, 2, 0, 0}});
        bad[0] = 'X';
        write("T/s/p1.bin", packw::packZlib(bad));
        putAllStandIns();
        ASSERT_EQ(loadNow(kGmoOverlay), 1);
        calls.clear();
        lengthSeen = 0;
    }
    static void hook(s32, s32 position, s32 closeAt, s32 length) {
        calls.push_back({position, closeAt});
        lengthSeen = length;
    }
    // Frames of the playback with the loader serviced, until it ends.
    static int run(int max, int skipAt = -1) {
        int n = 0;
        for (; n < max && !gmoPlaybackFinished(); ++n) {
            if (n == skipAt) gmoPlaybackSkip();
            frames();
            gmoPlaybackFrame();
        }
        return n;
    }
};

TEST_F(Playback, PlaysTheSoundClipAndPassesOverTheRest) {
    logCapture(true);
    logClearCaptured();
    const EdoSequence seq{entries, 3};
    ASSERT_EQ(gmoPlaybackStart(0, &seq, hook), 1);
    EXPECT_EQ(gmoPlaybackFinished(), 0);
    EXPECT_EQ(gmoPlaybackStart(0, &seq, hook), 0) << "one list at a time";
    EXPECT_LT(run(200), 200);
    ASSERT_EQ(calls.size(), 30u);
    for (s32 i = 0; i < 30; ++i) EXPECT_EQ(calls[size_t(i)], std::make_pair(i, 4));
    EXPECT_EQ(lengthSeen, 30);
    EXPECT_TRUE(logContains("game: presentation file 0x12362: 30 frames, 2 shots"));
    EXPECT_TRUE(logContains("game: presentation file 0x12363 is unsound; passed over"));
    EXPECT_TRUE(logContains("game: presentation file 0x12364 is missing; passed over"));
    EXPECT_EQ(gmoPlaybackIndex(), 3);
    logCapture(false);
}

TEST_F(Playback, ASkipEndsItInTheFrameOrAfterTheLoadInFlight) {
    const EdoSequence seq{entries, 3};
    ASSERT_EQ(gmoPlaybackStart(0, &seq, hook), 1);
    run(200, 10);
    EXPECT_EQ(gmoPlaybackFinished(), 1);
    EXPECT_LE(calls.size(), 10u);
    EXPECT_EQ(gmoPlaybackIndex(), 0);
    // skipped before the first file arrives: it still lands and is freed
    ASSERT_EQ(gmoPlaybackStart(0, &seq, hook), 1);
    gmoPlaybackSkip();
    EXPECT_EQ(gmoPlaybackFinished(), 0);
    run(50);
    EXPECT_EQ(gmoPlaybackFinished(), 1);
    EXPECT_TRUE(fileAllDone());
}

}  // namespace
