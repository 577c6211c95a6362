// The sample match as it is shown, probed where the program says things are:
// each player's chest (a third of the way from the head point the character
// stores to his feet, both converted to pixels) shows his own side's shirt,
// the ball's projected point shows the ball, the referee's chest his black kit
// on the pitch, a second later the players stand elsewhere, and after power notices (the volatile memory lent out and cleared
// meanwhile) the rebuilt caches draw the match as before.
#include "support/kit_shades.h"
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "console/power.h"
#include "football/attract_demo.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "match/match_actors.h"
#include "players/ball_model.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "players/kit_cache_calls.h"
#include "overlays/game/game.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace kitshades;

struct Probe {
    u32 actor;
    int side, x, y;
    int seenSide;   // the side whose shirt shade lies nearest a pixel round the chest; -1 none near
};

// Every player in view: his chest's pixel, and which side's shirt is drawn round it.
std::vector<Probe> probePlayers() {
    std::vector<Probe> out;
    std::vector<Rgb> shades[2];
    for (u32 a = 1; a < 23; ++a) {
        const CharacterRecord* c = chrByIndex(a);
        const ModelInstance* in = c ? c->instance.get() : nullptr;
        if (!in || !in->enabled || !mchActor(a)) continue;
        const int side = mchActor(a)->side & 1;
        if (a != 1 && a != 12 && shades[side].empty()) shades[side] = shirtShades(chrKitTexSlotOf(c));
        const f32 view[2] = {c->view[0] + 2048, c->view[1] + 2048};
        const f32 p[3] = {in->position.x, in->position.y, in->position.z};
        f32 head[2], feet[2];
        vwScreenValueToPixel(view, head);
        if (!toPixel(p, feet)) continue;
        const int x = int(std::lround(head[0] + (feet[0] - head[0]) / 3)), y = int(std::lround(head[1] + (feet[1] - head[1]) / 3));
        if (x < 2 || x > 477 || y < 26 || y > 269 || (x > 428 && y < 52)) continue;   // the bars and the radar
        out.push_back({a, side, x, y, -1});
    }
    int ref[2] = {};
    const bool referee = chestPixel(0, ref);
    for (Probe& pr : out) {
        if (pr.actor == 1 || pr.actor == 12) continue;   // the keepers wear other shirts
        // an opponent at his side (a challenge, a marker) may stand in front of his chest
        const bool crowded = std::any_of(out.begin(), out.end(), [&](const Probe& q) {
            return q.side != pr.side && std::abs(q.x - pr.x) <= 10 && std::abs(q.y - pr.y) <= 20;
        });
        // so may the referee, who keeps near play in his black kit
        const bool refereeNear = referee && std::abs(ref[0] - pr.x) <= 10 && std::abs(ref[1] - pr.y) <= 20;
        if (crowded || refereeNear) continue;
        // A shirt seen from behind carries its number and name, which may be
        // in the other side's shirt colour: the player's own shirt anywhere
        // round his chest counts as his side's.
        int best = kNearShade, ownBest = kNearShade;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                for (int s = 0; s < 2; ++s) {
                    const int d = nearest(shown(pr.x + dx, pr.y + dy), shades[s]);
                    if (d < best) best = d, pr.seenSide = s;
                    if (s == pr.side) ownBest = std::min(ownBest, d);
                }
        if (ownBest < kNearShade) pr.seenSide = pr.side;
    }
    return out;
}

// Pixels round the ball's projected point that are neither pitch nor line.
int ballPixels(const f32 at[2]) {
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Rgb c = shown(int(at[0]) + dx, int(at[1]) + dy);
            const bool pitch = c.g > c.r + 16 && c.g > c.b + 16, line = c.r > 200 && c.g > 200 && c.b > 200;
            n += !pitch && !line;
        }
    return n;
}

// The referee in view: his chest's pixel as the players' is found, and how
// many of the 25 pixels round it are his black kit; -1 when he is not in view.
int refereeBlack() {
    int at[2];
    if (!chestPixel(0, at)) return -1;
    const int x = at[0], y = at[1];
    if (x < 2 || x > 477 || y < 26 || y > 269 || (x > 428 && y < 52)) return -1;
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Rgb k = shown(x + dx, y + dy);
            n += k.r <= 16 && k.g <= 16 && k.b <= 16;
        }
    return n;
}

std::vector<u16> picture() {
    std::vector<u16> out;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) out.push_back(rig::shownPixel(x, y));
    return out;
}
int differing(const std::vector<u16>& a, const std::vector<u16>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// open play in the second half (its kick-off near frame 3000): the first half's
// goal scene and restarts frame the players too close for both sides' shirts
constexpr u32 kFirst = 3340, kSecond = kFirst + 60;
constexpr u32 kRefereeFrom = 1250;   // play has begun
// The suspend notice comes in open play after kSecond + 30, once the camera has
// framed one carrier for 8 frames (it follows the player on the ball, and swings
// when a new one takes it); the resume begins 4 frames later, completes at 12.
constexpr u32 kNoticesFrom = kSecond + 30, kSteadyFrames = 8, kResumeAfter = 4, kCompleteAfter = 12;

struct Seen {
    std::vector<Probe> first, second;
    f32 ball[2] = {-1, -1}, ballThen[2] = {-1, -1};   // pixels
    int ballHere = 0, ballThere = 0;
    std::vector<u16> beforeNotice, lastBefore;
    std::vector<std::vector<u16>> afterResume;
    u32 suspended = 0;
    std::vector<Probe> resumed;
    u32 suspendAt = 0;   // the frame of the suspend notice, 0 until it came
    u8 marked = 0;       // the carrier the camera frames, and since when
    u32 markedFrom = 0;
    u32 refereeInView = 0, refereeInBlack = 0;
    bool refereeOffPitch = false;
};
Seen gSeen;

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (frame >= kRefereeFrom && !gSeen.suspendAt) {
        if (const int black = refereeBlack(); black >= 0) {
            ++gSeen.refereeInView;
            gSeen.refereeInBlack += black >= 15;
        }
        const MatchActor* ref = mchActor(0);
        if (chrByIndex(0) && chrByIndex(0)->shown && (std::fabs(ref->pos[0]) > 13465 || std::fabs(ref->pos[2]) > 8729))
            gSeen.refereeOffPitch = true;
    }
    if (frame == kFirst || frame == kSecond) {
        (frame == kFirst ? gSeen.first : gSeen.second) = probePlayers();
        f32* at = frame == kFirst ? gSeen.ball : gSeen.ballThen;
        const f32 s[2] = {pmdBallScreenX(), pmdBallScreenY()};
        vwScreenValueToPixel(s, at);
    }
    if (frame == kFirst) gSeen.ballHere = ballPixels(gSeen.ball);
    if (frame == kSecond) gSeen.ballThere = ballPixels(gSeen.ballThen);
    if (const u8 m = mchRun()->markedActor; m != gSeen.marked) {
        gSeen.marked = m;
        gSeen.markedFrom = frame;
    }
    if (!gSeen.suspendAt && frame >= kNoticesFrom) {
        if (frame > kNoticesFrom && gSeen.marked && frame >= gSeen.markedFrom + kSteadyFrames) {
            gSeen.suspendAt = frame;
            gSeen.beforeNotice = picture();
            power::inject(PSP_POWER_CB_SUSPENDING);
        } else {
            gSeen.lastBefore = picture();
        }
    }
    const u32 suspend = gSeen.suspendAt, complete = suspend + kCompleteAfter;
    if (!suspend) return;
    if (frame == suspend + kResumeAfter) power::inject(PSP_POWER_CB_RESUMING);
    if (frame == complete) power::inject(PSP_POWER_CB_RESUME_COMPLETE);
    if (frame > suspend && frame < complete) gSeen.suspended += sysIsSuspended() ? 1u : 0u;
    if (frame > complete && frame <= complete + 2) gSeen.afterResume.push_back(picture());
    // the players after the resume, once play runs (a stoppage's restart may be
    // under way then)
    if (frame >= complete + 2 && gSeen.resumed.empty() && gmoFlowGet(0) == 4 && !gmoPresentationActive()) {
        gSeen.resumed = probePlayers();
        sysRequestExit();
    }
}

// Of the probes whose chest shows a shirt, those of the player's own side, per side.
void countSides(const std::vector<Probe>& probes, int own[2], int seen[2]) {
    own[0] = own[1] = seen[0] = seen[1] = 0;
    for (const Probe& p : probes)
        if (p.seenSide >= 0) ++seen[p.side], own[p.side] += p.seenSide == p.side;
}

TEST(MatchPictureProbes, ShirtsBallMovesAndTheRebuildAfterPowerNotices) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    EXPECT_EQ(rig::runProgram(disc, kNoticesFrom + 1800, hook), 0);

    // both sides' shirts where their players' chests are
    int own[2], seen[2];
    for (const auto* probes : {&gSeen.first, &gSeen.second}) {
        ASSERT_GE(probes->size(), 4u);
        countSides(*probes, own, seen);
        for (int s = 0; s < 2; ++s) {
            EXPECT_GE(seen[s], 1) << "side " << s;
            EXPECT_EQ(own[s], seen[s]) << "side " << s;
        }
        EXPECT_GE(seen[0] + seen[1], 4);
    }
    // the referee runs with play, on the pitch and drawn in his black kit
    EXPECT_GE(gSeen.refereeInView, 5u);
    EXPECT_GE(gSeen.refereeInBlack * 2, gSeen.refereeInView);
    EXPECT_FALSE(gSeen.refereeOffPitch);
    // a second later the players stand elsewhere on the screen
    int moved = 0, both = 0;
    for (const Probe& a : gSeen.first)
        for (const Probe& b : gSeen.second)
            if (a.actor == b.actor) ++both, moved += std::abs(a.x - b.x) + std::abs(a.y - b.y) >= 3;
    ASSERT_GE(both, 3);
    EXPECT_GE(moved * 2, both);
    // the ball at its projected point both times
    EXPECT_GE(gSeen.ballHere, 3) << gSeen.ball[0] << "," << gSeen.ball[1];
    EXPECT_GE(gSeen.ballThere, 3) << gSeen.ballThen[0] << "," << gSeen.ballThen[1];

    // The notices: the match waits while suspended, and the first picture after
    // the resume (the frame that took the notice shows the last one standing)
    // is the one before it moved on by a frame's play, kits and all.
    ASSERT_NE(gSeen.suspendAt, 0u) << "no carrier framed 8 frames after frame " << kNoticesFrom;
    EXPECT_EQ(gSeen.suspended, kCompleteAfter - 1);
    ASSERT_EQ(gSeen.afterResume.size(), 2u);
    const int frameToFrame = differing(gSeen.lastBefore, gSeen.beforeNotice);
    EXPECT_LT(differing(gSeen.afterResume[1], gSeen.beforeNotice), 3 * frameToFrame + 1000);
    EXPECT_GT(differing(gSeen.afterResume[1], gSeen.afterResume[0]), 0) << "a new picture";
    countSides(gSeen.resumed, own, seen);
    for (int s = 0; s < 2; ++s) {
        EXPECT_GE(seen[s], 1) << "side " << s;
        EXPECT_EQ(own[s], seen[s]) << "side " << s;
    }
}

// The unattended boot's demonstration match, probed the same way twice, some
// seconds into its play and a second of play or more later: each side's
// shirts at its players' chests and the ball at its point. Play's frames are
// those after the opening presentation with the pitch in view (not a
// stoppage's fade); each probe waits for a frame with three or more players
// of each side in view, so that one chest crossed by an arm is not the
// side's only one.
constexpr u32 kDemoFirst = 240, kDemoApart = 60;
u32 gDemoPlay = 0, gDemoProbed = 0, gDemoNext = kDemoFirst;

bool pitchInView() {
    int green = 0, n = 0;
    for (int y = 40; y < 272; y += 8)
        for (int x = 0; x < 480; x += 8, ++n) {
            const Rgb c = shown(x, y);
            green += c.g > c.r + 24 && c.g > c.b + 24;
        }
    return green * 2 > n;
}

bool bothSidesInView(const std::vector<Probe>& probes) {
    int n[2] = {0, 0};
    for (const Probe& p : probes)
        if (p.actor != 1 && p.actor != 12) ++n[p.side];
    return n[0] >= 3 && n[1] >= 3;
}

void demonstrationHook(u32) {
    if (!atrIsMatchDemo() || gmoFlowGet(0) != 4 || gmoPresentationActive() || gmoReplayActive() || !pitchInView()) return;
    if (++gDemoPlay < gDemoNext || gDemoProbed == 2) return;
    std::vector<Probe> probes = probePlayers();
    if (!bothSidesInView(probes)) return;
    const bool first = gDemoProbed++ == 0;
    (first ? gSeen.first : gSeen.second) = std::move(probes);
    f32* at = first ? gSeen.ball : gSeen.ballThen;
    const f32 s[2] = {pmdBallScreenX(), pmdBallScreenY()};
    vwScreenValueToPixel(s, at);
    (first ? gSeen.ballHere : gSeen.ballThere) = ballPixels(at);
    gDemoNext = gDemoPlay + kDemoApart;
    if (!first) sysRequestExit();   // the run ends where it looked
}

TEST(MatchPictureProbes, TheDemonstrationsShirtsAndBall) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    gDemoPlay = gDemoProbed = 0;
    gDemoNext = kDemoFirst;
    // a generous cap: the demonstration plays long before it
    EXPECT_EQ(rig::runProgram(disc, 5000, demonstrationHook, false), 0);
    ASSERT_EQ(gDemoProbed, 2u) << "the demonstration never showed both sides " << kDemoFirst << " frames into its play";
    // Both sides' shirts at their players' chests; on the far side of the
    // pitch a chest is a few pixels, and an arm across it may show the shorts.
    int own[2], seen[2];
    for (const auto* probes : {&gSeen.first, &gSeen.second}) {
        ASSERT_GE(probes->size(), 4u);
        countSides(*probes, own, seen);
        for (int s = 0; s < 2; ++s) {
            EXPECT_GE(seen[s], 1) << "side " << s;
            EXPECT_GE(own[s] * 4, seen[s] * 3) << "side " << s;
        }
    }
    // the ball at its projected point, the small far ball at least once
    EXPECT_GE(std::max(gSeen.ballHere, gSeen.ballThere), 3) << gSeen.ball[0] << "," << gSeen.ball[1];
    EXPECT_GE(std::min(gSeen.ballHere, gSeen.ballThere), 1) << gSeen.ballThen[0] << "," << gSeen.ballThen[1];
}

}  // namespace
