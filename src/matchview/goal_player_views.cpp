// Camera types 12 (behind the controlled player) and 13 (facing the attacked
// goal): their shared heading helpers and the player view's user check. The
// two views' own steps are not built yet; until they are, both frame the play
// as the type 2 broadcast view does.
#include "football/user_data.h"
#include "matchview/camera_inputs.h"
#include "runtime/sys_utils.h"

using namespace mcam;

namespace {

void asType2(CameraPair* p) {
    MatchCameraSettings& s = *mcmSettings();
    const u8 type = s.cameraType;
    s.cameraType = 2;
    mcmBroadcastCompute(p);
    s.cameraType = type;
}

}  // namespace

f32 mcmHeadingBetween(f32 fx, f32 fz, f32 tx, f32 tz, f32 dflt) {
    if (fx == tx && fz == tz) return dflt;
    const u32 a = (u32(gmoAngleBetween(balGet(), fx, fz, tx, tz)) + 16384) % 65536;
    return a <= 32768 ? f32(a) * kPi / 32768.0f : -f32(65536 - a) * kPi / 32768.0f;
}

f32 mcmTurnToward(f32 current, f32 target, f32 maxStep) {
    f32 d = wrapPi(target - current);
    if (d > 0.0f) {
        if (kPi - d < kHalfPi) maxStep *= (kPi - d) / kHalfPi;
        d = std::min(d, maxStep);
    } else {
        if (kPi + d < kHalfPi) maxStep *= (kPi + d) / kHalfPi;
        d = std::max(d, -maxStep);
    }
    return current + d;
}

int mcmPlayerViewCheck(CameraPair* pair, int smoothed) {
    MatchCameraSettings& s = *mcmSettings();
    int count = 0, first = -1;
    for (int u = 0; u < kMatchUsers; ++u) {
        const u8 kind = mchUser(u)->byte0;
        if (kind < 8) ++count;
        if (first < 0 && kind != 8 && mchGetUserActor(u) != 255) first = u;
    }
    if (count >= 1 && count <= 4 && first >= 0 && mchGetUserActor(first) != 0) return 1;
    const u8 sit = situation();
    if (smoothed && (sit == 1 || sit == 6 || sit == 4)) return 0;
    const u8 type = sysIsNetSession() ? 13 : 2;
    s.cameraType = type;
    if (DbUserSettings* us = dbUserDataSettings()) reinterpret_cast<u8*>(us)[5] = type;
    mcmUpdate();
    if (s.mode == 1)
        for (int i = 0; i < 3; ++i) pair->eye[i] = s.keptEye[i], pair->target[i] = s.keptTarget[i];
    return 0;
}

void mcmPlayerView(CameraPair* pair, int smoothed) {
    if (!mcmPlayerViewCheck(pair, smoothed)) return;
    asType2(pair);
}

void mcmGoalViewSide(CameraPair* pair, int smoothed) {
    camSetFocal(400.631f);
    mcmGoalViewCompute(1.0f, pair, smoothed ? 0 : 1);
}

void mcmGoalViewCompute(f32, CameraPair* pair, int) {
    mcmSettings()->viewAngle = 16384;
    asType2(pair);
}
