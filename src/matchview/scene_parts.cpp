// Scene-part presets: which stadium objects and parts are drawn for the
// current camera mode, type and view direction.
#include "gfx3d/volatile_memory.h"
#include "matchview/camera_inputs.h"
#include "matchview/follow_camera.h"
#include "stadium/camera_shots.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"
#include "stadium/scene_conditions.h"

#include <cmath>
#include <initializer_list>

using namespace mcam;

namespace {

// Decides each frame which stadium objects and parts are left out of the picture.
// mcmScenePartsFrame first makes everything visible, takes one snapshot of the camera in a View,
// then picks a preset by camera mode; the presets narrow things further by camera type, shot,
// target position or view direction. Presets only take things away and may overlap freely, so they
// depend on that reset having run before them. The choice between objects 4 and 25 is made last
// and overrides whatever a preset did to them.
struct View {
    f32 eye[3], target[3], dir[3];
    f32 pitch, yaw;
};

View readView() {
    View v{};
    liveEye(v.eye);
    liveTarget(v.target);
    Vec4 d;
    camGetDir(&d);
    const f32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero-length direction stays all zero instead of dividing by zero; the direction tests then
    // take their else branches.
    const f32 k = len > 0.0f ? 1.0f / len : 0.0f;
    v.dir[0] = d.x * k, v.dir[1] = d.y * k, v.dir[2] = d.z * k;
    v.pitch = camGetPitch();
    v.yaw = camGetYaw();
    return v;
}

void hide(int o) { stsSetObjectVisible(o, 0); }
void hidePart(int o, int p) { stsSetObjectPartVisible(o, p, 0); }
// Objects 18 and 19 use the same part numbers, so a part is always dropped from both together.
void hidePair(int p) {
    hidePart(18, p);
    hidePart(19, p);
}

void baseSet() {
    hide(2);
    hide(3);
    hidePart(6, 1);
}

// Also suspends the light glow, which mcmScenePartsFrame resumes at the start of the next pass.
// Object 12 stays visible in scene variants 3 and up.
void upperSet() {
    hide(0);
    if (stsGetSceneVariant() < 3) hide(12);
    hide(13);
    for (int o = 14; o <= 17; ++o) hidePart(o, 1);
    hide(20);
    stfxSuspend(kStfxLightGlow);
}

// Hides only part 1 of object 24, whereas nearRoof hides the whole object. Run together, the two
// cover the same set as mcmHideSides(0x30).
void nearStand() {
    hide(11);
    hidePart(24, 1);
    hidePair(8);
}

void nearRoof() {
    hide(24);
    hidePart(1, 4);
    hidePair(9);
    hidePart(7, 3);
}

void clipSet() {
    for (int o : {8, 9, 10, 11, 12, 14, 15, 16, 17}) stsSetObjectClip(o);
}
void clipEnds() {
    for (int o = 21; o <= 24; ++o) stsSetObjectClip(o);
}

void fastDrawParts() {
    if (!stsIsFastDraw()) return;
    for (int o = 14; o <= 17; ++o) {
        hidePart(o, 0);
        hidePart(o, 1);
    }
}

// Objects 9/22 with their parts (the -x side as seen from the main stand).
void sideA() {
    hide(9);
    hide(22);
    hidePart(1, 2);
    for (int p : {4, 5, 3}) hidePair(p);
    hidePart(7, 1);
}
void sideB() {
    hide(8);
    hide(21);
    hidePart(1, 1);
    for (int p : {1, 2, 0}) hidePair(p);
    hidePart(7, 0);
}

void partsFixedView(const View& v) {
    stsSetObjectMipMode(4, 0);
    stsSetObjectMipMode(25, 0);
    nearStand();
    if (v.target[2] < 3000.0f) nearRoof();
    // The group below equals mcmHideSides(0xc0), so a camera tilted far enough loses that side as
    // well.
    if (v.pitch < -0.25f) {
        hide(10);
        hide(23);
        hidePart(1, 3);
        hidePair(6);
        hidePair(7);
        hidePart(7, 2);
    }
    if (v.dir[0] < 0.0f) sideB();
    else sideA();
}

// The two x tests overlap on purpose of coverage: with a limit of 7000, a target at x 0 hides both
// ends (0x0f), while one at x 8000 hides only the 0x03 end. farMask passes through unchanged.
void sideRule(const View& v, u8 farMask, f32 xLimit) {
    u8 mask = farMask;
    if (v.target[0] < xLimit) mask |= 0x0c;
    if (v.target[0] > -xLimit) mask |= 0x03;
    mcmHideSides(mask);
}

void partsBroadcast(const View& v) {
    const u8 type = mcmSettings()->cameraType;
    baseSet();
    switch (type) {
    case 1:
    case 2:
        // Types 1 and 2 pass their own number as the mip mode, then share the rest of the rules
        // with type 0.
        stsSetObjectMipMode(4, type);
        fastDrawParts();
        [[fallthrough]];
    case 0:
        stsSetObjectMipMode(18, 1);
        nearStand();
        if (v.target[2] < 4500.0f) nearRoof();
        sideRule(v, v.pitch < -0.34906584f && v.target[2] > 0.0f ? 0xc0 : 0, 7000.0f);
        break;
    case 3:
        for (int o : {4, 3, 18, 19}) stsClearObjectClip(o);
        stsSetObjectMipMode(4, 2);
        stsSetObjectMipMode(18, 1);
        fastDrawParts();
        nearStand();
        if (v.target[2] < 3000.0f) nearRoof();
        sideRule(v, v.target[2] > 2500.0f ? 0xc0 : 0, 7000.0f);
        break;
    case 4: {
        stsSetObjectMipMode(4, 3);
        stsSetObjectMipMode(18, 1);
        fastDrawParts();
        upperSet();
        u8 m = 0;
        // The ranges overlap around the middle, so a target at the origin collects all eight bits
        // and loses all four sides.
        if (v.target[2] < 4000.0f) m |= 0x30;
        if (v.target[2] > -3000.0f) m |= 0xc0;
        if (v.target[0] > -5200.0f) m |= 0x03;
        if (v.target[0] < 5200.0f) m |= 0x0c;
        mcmHideSides(m);
        if (stsSceneFlag8()) {
            if (v.target[2] > -4000.0f) hide(10);
            if (v.target[0] > -8000.0f) hide(9);
            if (v.target[0] < 8000.0f) hide(8);
        }
        // Leaves before the pitch rule at the end of the function, since upperSet has already run
        // for this type.
        return;
    }
    case 5:
        stsSetObjectMipMode(18, 1);
        nearStand();
        if (v.target[2] < 3000.0f) nearRoof();
        if (stsSceneFlag8()) {
            // Two stages for each end: between 11000 and 8600 only the one object goes, and nearer
            // the middle the full side follows.
            if (v.target[0] > -11000.0f && v.target[2] > -2000.0f) hide(9);
            if (v.target[0] > -8600.0f) sideA();
            if (v.target[0] < 11000.0f && v.target[2] > -2000.0f) hide(8);
            if (v.target[0] < 8600.0f) sideB();
        } else {
            u8 m = 0;
            if (v.target[0] > -8600.0f) m |= 0x03;
            if (v.target[0] < 8600.0f) m |= 0x0c;
            mcmHideSides(m);
        }
        break;
    case 6: partsFixedView(v); break;
    case 7:
        if (mcmFixedViewPosition() == 0) partsFixedView(v);
        else mcmHideSides(0x30);
        break;
    case 8:
        nearStand();
        if (v.target[2] < 5500.0f) nearRoof();
        sideRule(v, v.pitch < -0.2268928f && v.target[2] > 6000.0f ? 0xc0 : 0, 5600.0f);
        break;
    case 9:
    case 10:
    case 11: {
        if (type != 9) fastDrawParts();
        stsSetObjectMipMode(18, 1);
        hide(9);
        hidePart(22, 1);
        hidePair(4);
        if (stsSceneFlag8()) {
            hide(11);
            hidePart(24, 1);
            hide(10);
            hidePart(23, 1);
        }
        // Object 9, part 1 of object 22 and pair 4 are gone for these types in any case; the rest
        // of that end goes only once the target has moved past x -6300.
        if (v.target[0] > -6300.0f) {
            hide(22);
            hidePart(1, 2);
            hidePair(5);
            hidePart(7, 1);
        }
        u8 m = 0;
        if (v.pitch < -0.2443461f) {
            if (v.target[0] < 3500.0f) m |= 0x0c;
            if (v.target[2] < 4000.0f) m |= 0x30;
            if (v.target[2] > -4000.0f) m |= 0xc0;
        }
        mcmHideSides(m);
        break;
    }
    case 12: {
        u8 m = 0;
        // Single bits are used here, so the matching parts of object 1 stay drawn. Type 12 also
        // returns early and never gets the pitch rule.
        if (v.dir[2] < -0.4f) m |= 0x10;
        if (v.dir[2] > 0.4f) m |= 0x40;
        if (v.dir[0] > 0.4f) m |= 0x01;
        if (v.dir[0] < -0.4f) m |= 0x04;
        mcmHideSides(m);
        return;
    }
    case 13: {
        u8 m = 0;
        if (v.dir[0] > 0.4f) m |= 0x01;
        if (v.dir[0] < -0.4f) m |= 0x04;
        mcmHideSides(m);
        break;
    }
    default: break;
    }
    // About 6 degrees in radians. Types that leave the switch by break all pass through this test.
    if (v.pitch < -0.10471976f) upperSet();
}

void partsCloseup(const View& v) {
    switch (mcmSettings()->shot) {
    case 0:
    case 3:
        clipSet();
        if (v.pitch < -0.2617994f) upperSet();
        break;
    case 4: partsBroadcast(v); break;
    case 6:
        upperSet();
        nearStand();
        break;
    case 7:
    case 8:
        clipSet();
        upperSet();
        hide(10);
        hide(23);
        break;
    case 9:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18: {
        u8 m;
        // Always hides one x side and one z side. An eye at x 2000 looking along x -0.5 and z 0.3
        // gives 0x0c and 0xc0, so 0xcc; the 0.25 margin keeps small turns near the middle from
        // swapping the x side.
        if (v.eye[0] >= 0.0f) m = v.dir[0] < -0.25f ? 0x0c : 0x03;
        else m = v.dir[0] > 0.25f ? 0x03 : 0x0c;
        m |= v.dir[2] < 0.0f ? 0x30 : 0xc0;
        mcmHideSides(m);
        break;
    }
    case 11:
    case 19:
        if (mcmSettings()->shot == 11) upperSet();
        if (v.eye[0] < 0.0f) {
            hide(9);
            hide(22);
            hidePair(4);
        } else {
            hide(8);
            hide(21);
            hidePair(1);
        }
        break;
    case 14:
    case 15:
        if (v.eye[0] < 0.0f) {
            hide(9);
            hide(22);
            hidePair(4);
            hidePair(5);
            hidePart(7, 1);
        } else {
            hide(8);
            hide(21);
            hidePair(1);
            hidePair(2);
            hidePart(7, 0);
        }
        break;
    default: clipSet(); break;
    }
}

void partsGoalKick(const View& v) {
    baseSet();
    if (v.dir[0] > 0.0f) {
        hide(9);
        hide(22);
        hidePart(1, 2);
        // Pairs 2 and 5 appear in both lists, so they are hidden whichever way the camera faces.
        for (int p : {4, 5, 2}) hidePair(p);
    } else {
        hide(8);
        hide(21);
        hidePart(1, 1);
        for (int p : {1, 2, 5}) hidePair(p);
    }
}

void partsBehindBall(const View& v) {
    hide(2);
    hidePart(6, 1);
    upperSet();
    u8 m = v.eye[2] > 0.0f ? 0x10 : 0x40;
    if (v.eye[0] < 0.0f) {
        // The thresholds overlap so that at least one end is hidden: with the eye at negative x, a
        // direction between 0.24 and 0.5 hides both. The other branch mirrors this.
        if (v.dir[0] < 0.5f) m |= 0x0c;
        if (v.dir[0] > 0.24f) m |= 0x03;
    } else {
        if (v.dir[0] > -0.5f) m |= 0x03;
        if (v.dir[0] < -0.24f) m |= 0x0c;
    }
    mcmHideSides(m);
}

void partsFree(const View& v) {
    if (v.eye[1] < -2000.0f && v.dir[1] > 0.0f) upperSet();
    if (v.eye[2] > 10500.0f || v.dir[2] < -0.5f) hide(11);
    if (v.eye[2] < -8800.0f || v.dir[2] > 0.5f) hide(10);
    if (v.dir[0] > 0.5f) hide(9);
    if (v.dir[0] < -0.5f) hide(8);
    if (v.eye[2] > 8800.0f || v.dir[2] < -0.5f) {
        // The whole object goes unless the eye is beyond z 8800 with y below -1500; then only part
        // 1 is dropped.
        if (v.eye[1] >= -1500.0f || v.eye[2] <= 8800.0f) hide(24);
        else hidePart(24, 1);
    }
    if (v.eye[2] < -8800.0f || v.dir[2] > 0.5f) hide(23);
    if (v.dir[0] > 0.5f) hide(22);
    if (v.dir[0] < -0.5f) hide(21);
    hide(2);
    clipSet();
}

void partsLodBits(const View& v) {
    const u8 f = mcmSettings()->lodFlag;
    if (f & 1) {
        hide(11);
        hidePart(24, 1);
    }
    if (f & 2) {
        hide(10);
        hidePart(23, 1);
    }
    if (f & 4) hide(9), hide(22);
    if (f & 8) hide(8), hide(21);
    // This bit is only a permission: the upper set goes only when the pitch is also below about
    // -20 degrees.
    if ((f & 0x10) && v.pitch < -0.34906584f) upperSet();
    stfxSetLightGlowOn(0);
    clipSet();
    clipEnds();
}

void partsCorners() {
    baseSet();
    // One bit per side, in the same order as lodFlag. This is not the layout of mcmHideSides,
    // which uses two bits per side, so the masks cannot be exchanged.
    const u8 m = mcmFollowSideMask();
    if (m & 1) hide(11), hide(24), hidePair(8);
    if (m & 2) hide(10), hide(23), hidePair(6);
    if (m & 4) hide(9), hide(22), hidePair(4);
    if (m & 8) hide(8), hide(21), hidePair(1);
    if (m & 0x10) upperSet();
    clipSet();
    clipEnds();
}

void partsFollowFixed(const View& v) {
    baseSet();
    const u8 i = mcmFollowFixedIndex();
    auto near = [] { hide(11), hidePart(24, 1), hidePair(8); };
    auto left = [] { hide(9), hidePart(22, 1), hidePair(4); };
    auto right = [] { hide(8), hidePart(21, 1), hidePair(1); };
    if (i <= 9 || i == 39) near();
    else if (i == 12 || i == 13 || i == 16) left();
    else if (i == 14 || i == 15 || i == 17 || i == 18) {
        // Roughly 10 to 170 degrees of yaw. These positions lose the side only while turned that
        // way, and the group for the other end uses the negative range.
        if (v.yaw > 0.17453292f && v.yaw < 2.9670596f) left();
    } else if (i == 19 || i == 20 || i == 23) right();
    else if (i == 21 || i == 22 || i == 24 || i == 25) {
        if (v.yaw > -2.9670596f && v.yaw < -0.17453292f) right();
    } else if ((i >= 26 && i <= 32) || i == 40) hide(10), hidePart(23, 1), hidePair(6);
    else if (i == 42) hide(11), hidePair(8);
    // Indices matched by no branch above, such as 10, 11 or 41, still get the base set, this pitch
    // rule and the clipping.
    if (v.pitch < -0.10471976f) upperSet();
    clipSet();
    if (mcmFollowFlags() & kFollowExtraClip) clipEnds();
}

void followOr(const View& v, void (*otherwise)(const View&)) {
    // A fixed camera in use takes precedence over the corner rule. Passing null for the fallback
    // leaves everything visible when neither flag is set.
    const u32 f = mcmFollowFlags();
    if (f & kFollowFixedInUse) partsFollowFixed(v);
    else if (f & kFollowCornerRule) partsCorners();
    else if (otherwise) otherwise(v);
}

}  // namespace

// Each side has two bits: the lower drops its objects, pairs and part of object 7, the upper only
// its part of object 1. For example, 0x54 clears three sides but leaves object 1 whole. Clear bits
// never show anything again.
void mcmHideSides(u8 m) {
    if (m & 0x01) hide(9), hide(22), hidePair(4), hidePair(5), hidePart(7, 1);
    if (m & 0x02) hidePart(1, 2);
    if (m & 0x04) hide(8), hide(21), hidePair(1), hidePair(2), hidePart(7, 0);
    if (m & 0x08) hidePart(1, 1);
    if (m & 0x10) hide(11), hide(24), hidePair(8), hidePair(9), hidePart(7, 3);
    if (m & 0x20) hidePart(1, 4);
    if (m & 0x40) hide(10), hide(23), hidePair(6), hidePair(7), hidePart(7, 2);
    if (m & 0x80) hidePart(1, 3);
}

void mcmScenePartsFrame() {
    if (gfxGetVolatileState() != 2) return;
    // A running stadium shot bypasses the presets; only the choice between objects 4 and 25 is
    // forced.
    if (stsShotIsPlaying()) {
        stsSetObjectVisible(4, 1);
        stsSetObjectVisible(25, 0);
        return;
    }
    // The presets never turn a stand back on, so without this reset the parts hidden in one frame
    // would stay hidden after the camera moved away.
    stsResetObjectFlags();
    stsShowAllObjects();
    stsSetObjectMipMode(4, 254);
    stsSetObjectMipMode(18, 0);
    stfxResume(kStfxLightGlow);
    stfxSetLightGlowOn(1);
    const View v = readView();
    bool close = false;
    switch (mcmSettings()->mode) {
    case 1:
    case 2:
    case 3:
    case 8: partsBroadcast(v); break;
    case 4:
    case 11:
    case 12:
    case 13:
    case 18:
    case 33:
        followOr(v, partsBroadcast);
        close = true;
        break;
    case 5: {
        hide(2);
        hidePart(6, 1);
        u8 m = 0;
        if (v.dir[2] < -0.24f) m |= 0x10;
        if (v.dir[2] > 0.24f) m |= 0x40;
        // Sets both bits for an x side but a single bit for a z side: a direction of 0.7 in x and
        // -0.7 in z gives 0x13. Components within 0.24 of zero hide nothing.
        if (v.dir[0] > 0.24f) m |= 0x03;
        if (v.dir[0] < -0.24f) m |= 0x0c;
        mcmHideSides(m);
        break;
    }
    case 6: partsBehindBall(v); break;
    case 7: partsGoalKick(v); break;
    case 9:
    case 31:
    case 32:
        stsSetObjectMipMode(4, 0);
        stsSetObjectMipMode(25, 0);
        partsFree(v);
        close = true;
        break;
    case 10:
        stsSetObjectMipMode(4, 0);
        stsSetObjectMipMode(25, 0);
        partsCloseup(v);
        close = true;
        break;
    case 14:
    case 15:
    case 16:
    case 19:
    case 20:
    case 21:
    case 27:
    case 28:
    case 29:
        followOr(v, nullptr);
        close = true;
        break;
    case 17: {
        const u32 f = mcmFollowFlags();
        // Tests both flags first because this mode has its own fallback, which followOr could not
        // supply from a null pointer.
        if (f & (kFollowFixedInUse | kFollowCornerRule)) {
            followOr(v, nullptr);
        } else {
            mcmHideSides(0x54);
            hide(2);
            hidePart(6, 1);
            upperSet();
        }
        break;
    }
    case 22:
        upperSet();
        hide(mcmSettings()->cameraType >= 9 && mcmSettings()->cameraType <= 13 ? 9 : 11);
        break;
    case 24:
    case 25:
        if (mcmFollowFlags() & kFollowFixedInUse) partsFollowFixed(v);
        else partsLodBits(v);
        close = true;
        break;
    case 26:
        upperSet();
        hide(9);
        hide(11);
        break;
    default: break;
    }
    // Ties objects 14 to 17 to objects 8 to 11 one for one. It has to follow the switch, because
    // the presets settle those visibilities.
    for (int i = 0; i < 4; ++i) stsCopyObjectVisible(14 + i, 8 + i);
    // Exactly one of objects 4 and 25 ends up visible, chosen by the mode's close flag.
    stsSetObjectVisible(4, close ? 0 : 1);
    stsSetObjectVisible(25, close ? 1 : 0);
}
