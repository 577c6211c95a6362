// The movie player on a running kernel in virtual time, with small movies of
// uniform pictures (picture n has red n) written to a host folder.
#include "support/console_rig.h"

#include "console/audio.h"
#include "console/ctrl.h"
#include "console/display.h"
#include "console/memory.h"
#include "console/power.h"
#include "console/umd.h"
#include "gfx3d/volatile_memory.h"
#include "movie_writer.h"
#include "runtime/pad.h"
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

constexpr int kPictures = 40;  // 1.33 s

std::vector<u8> movie(s64 audioShift = 0, int pictures = kPictures) {
    std::vector<std::vector<u8>> pics;
    for (int i = 0; i < pictures; ++i) {
        std::vector<u8> p(480 * 272 * 4, 0);
        for (size_t k = 0; k < p.size(); k += 4) p[k] = u8(i + 1), p[k + 3] = 0xff;
        pics.push_back(std::move(p));
    }
    const size_t frames = size_t(pictures) * 44100 * 1001 / 30000;
    return movw::build(pics, std::vector<s16>(frames * 2, 10000), audioShift);
}

// Which picture the display shows at each vblank (0: none of the movie's).
std::vector<int> gShown;
std::vector<u64> gShownAt;   // the time of each vblank
void watch() {
    gShownAt.push_back(kernel::now());
    const display::Shown s = display::shown();
    const u8* p = s.addr ? mem::ptr<u8>(s.addr) : nullptr;
    gShown.push_back(p && s.stride == 512 ? p[0] : 0);
}

struct Timed {
    u32 atUs;
    u32 buttons;  // ~0u: movAbort; ~1u: the disc drive becomes readable
};

std::vector<Timed> gActions;
int actor(SceSize, void*) {
    u32 now = 0;
    for (const Timed& t : gActions) {
        sceKernelDelayThread(t.atUs - now);
        now = t.atUs;
        if (t.buttons == ~0u)
            movAbort();
        else if (t.buttons == ~1u)
            sceUmdActivate(1, "disc0:");
        else
            ctrl::setInput(t.buttons, 128, 128);
    }
    return 0;
}

class MoviePlayer : public ::testing::Test {
protected:
    rig::ScratchDir dir{"movie"};
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        audio::reset();
        audio::openCapture();
        ctrl::reset();
        rig::bootConsole(0x09000000, 0x09C00000);
        gfxVramSetPool(mem::ptr<void>(mem::kEdramBase), 0x200000);
        io::setRoot("host0:", dir.str());
        padInit();
        movSetFrameHook(nullptr);   // no program around the movie here
        movSetActiveHook(nullptr);
        gShown.clear();
        gActions.clear();
        display::addVblankListener(watch);
    }
    void TearDown() override {
        display::clearVblankListeners();
        padShutdown();
        rig::haltConsole();
        audio::close();
        audio::reset();
    }
    int play(const std::vector<u8>& bytes, float volume = 1.0f, const char* path = "host0:/m.mov") {
        dir.write("m.mov", bytes);
        if (!gActions.empty()) {
            const SceUID th = sceKernelCreateThread("actor", actor, 20, 0x4000, 0, nullptr);
            sceKernelStartThread(th, 0, nullptr);
        }
        return movPlay(path, 1, volume);
    }
    // Pictures in the order first shown, and the vblank of the first.
    static std::vector<int> order(size_t* first = nullptr) {
        std::vector<int> seen;
        for (size_t i = 0; i < gShown.size(); ++i) {
            if (gShown[i] == 0 || (!seen.empty() && seen.back() == gShown[i])) continue;
            if (seen.empty() && first) *first = i;
            seen.push_back(gShown[i]);
        }
        return seen;
    }
};

std::vector<int> oneTo(int n) {
    std::vector<int> v(size_t(n), 0);
    for (int i = 0; i < n; ++i) v[size_t(i)] = i + 1;
    return v;
}

}  // namespace

TEST_F(MoviePlayer, PlaysEveryPictureInStepAndTheSoundAtItsLevel) {
    display::Shown before = display::shown();
    scePowerLock(0);
    const int locks = power::lockCount();
    EXPECT_EQ(play(movie(), 0.5f), 0);
    EXPECT_EQ(order(), oneTo(kPictures));
    // Two vblanks a picture at 59.94 Hz.
    int longest = 0, run = 0;
    for (size_t i = 1; i < gShown.size(); ++i) {
        run = gShown[i] == gShown[i - 1] && gShown[i] ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2);
    const display::Shown after = display::shown();
    EXPECT_EQ(after.addr, before.addr);
    const std::vector<s16> pcm = audio::captured();
    const s16 peak = pcm.empty() ? 0 : *std::max_element(pcm.begin(), pcm.end());
    EXPECT_NEAR(peak, 10000 * 11264 / 32768, 2);  // trunc(22528 x 0.5)
    size_t heard = size_t(std::count(pcm.begin(), pcm.end(), peak));
    // The priming unit is not heard; the channel is muted while its last unit or two play.
    const double units = double(heard) / 2 / 2048, total = std::ceil(44100.0 * kPictures * 1001 / 30000 / 2048);
    EXPECT_LE(units, total);
    EXPECT_GE(units, total - 2);
    EXPECT_GE(sceAudioChReserve(0, 2048, PSP_AUDIO_FORMAT_STEREO), 0);  // channel 0 given back
    EXPECT_EQ(power::lockCount(), locks);
}

TEST_F(MoviePlayer, APressBeforeTheStartDoesNothingAndOneAfterEndsWithOne) {
    gActions = {{2000, PAD_CROSS}, {40000, 0}};  // while the buffers fill
    EXPECT_EQ(play(movie()), 0);
    EXPECT_EQ(order(), oneTo(kPictures));

    gShown.clear();
    gActions = {{400000, PAD_CIRCLE}, {450000, 0}};
    EXPECT_EQ(play(movie()), 1);
    const std::vector<int> seen = order();
    EXPECT_GT(seen.size(), 5u);
    EXPECT_LT(seen.size(), 20u);
    EXPECT_EQ(display::shown().addr, 0u);  // the buffer of before the movie: none here
}

TEST_F(MoviePlayer, SoundAheadDropsPicturesAndSoundBehindMakesThemWait) {
    size_t normalFirst = 0, lateFirst = 0;
    ASSERT_EQ(play(movie()), 0);
    order(&normalFirst);

    gShown.clear();
    ASSERT_EQ(play(movie(10 * 3003)), 0);  // sound 10 pictures ahead
    const std::vector<int> ahead = order();
    EXPECT_LT(ahead.size(), size_t(kPictures) - 5);
    EXPECT_EQ(ahead.back(), kPictures);

    gShown.clear();
    ASSERT_EQ(play(movie(-10 * 3003)), 0);  // sound 10 pictures behind
    EXPECT_EQ(order(&lateFirst), oneTo(kPictures));
    EXPECT_GE(lateFirst, normalFirst + 8);  // held until the sound comes within two pictures
}

TEST_F(MoviePlayer, AbortEndsThePlayAfterTheThreadsEnd) {
    gActions = {{400000, ~0u}};
    const u32 aborts = movAbortCount();
    EXPECT_EQ(play(movie()), 0);
    EXPECT_EQ(movAbortCount(), aborts + 1);
    EXPECT_LT(order().size(), 20u);
    gActions.clear();
    gShown.clear();
    EXPECT_EQ(play(movie(0, 4)), 0);  // too short to fill the buffers  // the player is ready for the next movie
    EXPECT_EQ(order().back(), 4);
}

TEST_F(MoviePlayer, NoMovieToPlay) {
    EXPECT_EQ(movPlay("host0:/none.mov", 1, 1.0f), 0);
    dir.write("bad.mov", std::vector<u8>(4096, 7));
    EXPECT_EQ(movPlay("host0:/bad.mov", 1, 1.0f), 0);
    EXPECT_EQ(memGetLiveCount(1), 0);
    std::vector<u8> cut = movie();
    cut.resize(cut.size() / 2);  // shorter than its header says: plays what there is
    EXPECT_EQ(play(cut), 0);
    EXPECT_GT(order().size(), 10u);
}

TEST_F(MoviePlayer, FromTheCardWithAsynchronousReads) {
    io::setRoot("ms0:", dir.str());
    EXPECT_EQ(play(movie(), 1.0f, "ms0:/m.mov"), 0);
    EXPECT_EQ(order(), oneTo(kPictures));
    EXPECT_EQ(movPlay("ms0:/none.mov", 1, 1.0f), 0);
    EXPECT_EQ(memGetLiveCount(1), 0);
}

TEST_F(MoviePlayer, FromTheDiscItWaitsForTheDrive) {
    io::setRoot("disc0:", dir.str());
    // The drive turns readable 300 ms in: nothing shows before, then all of it.
    sceUmdDeactivate(1, "disc0:");
    gActions = {{300000, ~1u}};
    size_t first = 0;
    gShownAt.clear();
    gShown.clear();
    const u64 start = kernel::now();
    EXPECT_EQ(play(movie(), 1.0f, "disc0:/m.mov"), 0);
    EXPECT_EQ(order(&first), oneTo(kPictures));
    ASSERT_LT(first, gShownAt.size());
    EXPECT_GE(gShownAt[first] - start, 300000u);
    // A file the ready drive does not have ends the play at once.
    gShown.clear();
    EXPECT_EQ(movPlay("disc0:/none.mov", 1, 1.0f), 0);
    EXPECT_LT(gShown.size(), 2u);
    // A drive that never becomes readable: movAbort ends the waits.
    sceUmdDeactivate(1, "disc0:");
    gActions = {{200000, ~0u}};
    gShown.clear();
    EXPECT_EQ(play(movie(), 1.0f, "disc0:/m.mov"), 0);
    EXPECT_TRUE(order().empty());
    EXPECT_EQ(memGetLiveCount(1), 0);
}

namespace {
int gHookCalls = 0, gStopAt = 0;
int countFrame() { return ++gHookCalls == gStopAt ? 1 : 0; }
}  // namespace

TEST_F(MoviePlayer, EachVblankIsAFrameAndTheFrameHookCanStopIt) {
    movSetFrameHook(countFrame);
    gHookCalls = 0;
    gStopAt = 0;
    EXPECT_EQ(play(movie()), 0);
    EXPECT_EQ(u32(gHookCalls), movFramesPlayed());
    EXPECT_GE(gHookCalls, 2 * kPictures);   // two vblanks a picture, and the filling
    EXPECT_LE(size_t(gHookCalls), gShown.size());

    // Stopped on its 30th frame: nothing more is shown, and the rest is teardown.
    gHookCalls = 0;
    gStopAt = 30;
    gShown.clear();
    EXPECT_EQ(play(movie()), 0);
    const std::vector<int> seen = order();
    EXPECT_FALSE(seen.empty());
    EXPECT_LT(seen.back(), 15);
    EXPECT_LE(gHookCalls, 30 + 6);
    movSetFrameHook(nullptr);
}

TEST(MovieDevice, ThePrefixPicksTheDeviceAndAnUnknownOneKeepsIt) {
    struct Case {
        const char* path;
        int device;
    } cases[] = {{"disc0:/a", 2}, {"x:/a", 2}, {"ms0:/a", 1}, {"host0:/a", 0}, {"ms0", 0}, {"disc0:", 2}};
    for (const Case& c : cases) EXPECT_EQ(movSelectDevice(c.path), c.device) << c.path;
}
