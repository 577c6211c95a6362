// Camera shots: static, linear and path keys, camera animations (alone or as a
// sequence of up to five), and the 43 fixed camera positions round the stadium.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"

#include "gfx3d/animation.h"
#include "gfx3d/camera.h"
#include "matchview/motion.h"
#include "console/memory.h"
#include "runtime/reloc_block.h"

#include <cstring>

#include "matchview/cutscene.h"

namespace {

// Starts, clocks and evaluates the current camera shot, writing eye, target, focal length and roll
// into the shared MatchCameraWork. A start call goes through startCommon and queueStart to
// loadKey, which fills the CameraShot according to the low four bits of its kind: 0-3 are keys, 4
// an animation, 5 a position from this table. Then mcmShotClock is to be called once a frame; it
// moves the time on, applies the end action and calls mcmShotStep to compute the view. Animations
// come from library 1, which must be set with mcmSetAnimLib before a sequence is started.
constexpr FixedCameraEntry kFixed[kFixedCount] = {
    {0, -3584, 16640, 0x121, nullptr},       {0, -5888, 16640, 0x121, nullptr},
    {-10240, -3584, 16640, 0x121, nullptr},  {10240, -3584, 16640, 0x121, nullptr},
    {-9344, -360, 9984, 0x141, nullptr},     {0, -358, 10240, 0x141, nullptr},
    {9344, -360, 9984, 0x141, nullptr},      {-9344, -160, 9216, 0x181, nullptr},
    {0, -160, 9216, 0x181, nullptr},         {9344, -160, 9216, 0x181, nullptr},
    {-4480, -360, 9856, 0x141, nullptr},     {4480, -360, 9856, 0x141, nullptr},
    {-19968, -4864, 0, 0x122, nullptr},      {-14976, -360, -5120, 0x142, nullptr},
    {-14976, -358, 2176, 0x142, nullptr},    {-14976, -360, 5120, 0x142, nullptr},
    {-14208, -160, -5120, 0x182, nullptr},   {-14208, -160, 2176, 0x182, nullptr},
    {-14208, -160, 5120, 0x182, nullptr},    {19968, -4864, 0, 0x124, nullptr},
    {14976, -360, -5120, 0x144, nullptr},    {14976, -358, 2176, 0x144, nullptr},
    {14976, -360, 5120, 0x144, nullptr},     {14208, -160, -5120, 0x184, nullptr},
    {14208, -160, 2176, 0x184, nullptr},     {14208, -160, 5120, 0x184, nullptr},
    {0, -3584, -16640, 0x128, nullptr},      {-9344, -360, -9984, 0x148, nullptr},
    {0, -358, -10240, 0x148, nullptr},       {9344, -360, -9984, 0x148, nullptr},
    {-9344, -160, -9216, 0x188, nullptr},    {0, -160, -9216, 0x188, nullptr},
    {9344, -160, -9216, 0x188, nullptr},     {-9984, -160, -9216, 0x283, nullptr},
    {9984, -160, 9216, 0x285, nullptr},      {-9984, -160, -9216, 0x28a, nullptr},
    {9984, -160, -9216, 0x28c, nullptr},     {-14976, -896, 0, 0x222, nullptr},
    {14976, -896, 0, 0x224, nullptr},        {0, -160, 9216, 0x281, mcmRailPositionStep},
    {0, -160, -9216, 0x288, mcmRailPositionStep}, {0, -4864, 0, 0x230, nullptr},
    {-1792, -360, 9984, 0x241, nullptr},
};

// Writable copy of the callbacks in kFixed, so that mcmSetFixedCallback can replace one. It is
// empty until callbackOf has run once.
FixedCameraCallback gCallbacks[kFixedCount] = {};
bool gCallbacksSet = false;
// Holds byte i at index i. A fixed shot keeps a pointer to its byte as entry data, so the byte has
// to outlive the call that starts the shot.
u8 gPositionBytes[kFixedCount];

MatchCameraWork& W() { return *mcmWork(); }

// Fills gCallbacks and gPositionBytes on first use, whatever p is; callers that need just the
// filling pass 0. Past the table the result is null.
FixedCameraCallback callbackOf(u32 p) {
    if (!gCallbacksSet) {
        for (u32 i = 0; i < kFixedCount; ++i) gCallbacks[i] = kFixed[i].callback, gPositionBytes[i] = u8(i);
        gCallbacksSet = true;
    }
    return p < kFixedCount ? gCallbacks[p] : nullptr;
}

// Runs a position's callback for a subject: -2.0 seconds when it last
// followed another. The shots' own positions follow the primary subject.
void runPosition(u32 p, V4* s1, V4* s2, f32 seconds, u8 subject) {
    // A change of subject replaces the elapsed time with -2.0. The rail function of positions 39
    // and 40 takes zero or less as a restart, so the camera does not glide from the old subject to
    // the new one.
    if (fcam::gLastSubject[p] != subject) seconds = -2.0f;
    if (FixedCameraCallback cb = callbackOf(p)) cb(&fcam::gPositions[p], s1, s2, p, subject, seconds);
    fcam::gLastSubject[p] = subject;
}

f32 keyF32(const u8* k, u32 off) { return rdF32(k + off); }
f32 keyS16(const u8* k, u32 off) { return f32(s16(rdU16(k + off))); }

// Number of keys really in use. The first key whose param reaches 1.0 is the last one: kind 3 with
// params 0, 0.5, 1.0 gives 3 keys, not 4.
u32 keyCount(const CameraShot& s) {
    const u32 n = (s.kind & 15) + 1u;
    u32 c = n;
    for (u32 i = 0; i < n && i < 4; ++i) {
        if (s.param[i] >= 1.0f) {
            c = i + 1;
            break;
        }
    }
    if (c == 2) {
        const V4 &e0 = s.eye[0], &e1 = s.eye[1], &t0 = s.target[0], &t1 = s.target[1];
        // Two keys with the same eye, target and focal length describe no movement, so they count
        // as one and the shot becomes a static one. The params are not compared.
        if (e0.x == e1.x && e0.y == e1.y && e0.z == e1.z && t0.x == t1.x && t0.y == t1.y && t0.z == t1.z &&
            s.focal[0] == s.focal[1])
            return 1;
    }
    return c;
}

// Unpacks up to four packed keys: signed 16-bit eye at bytes 0-5 and target at 6-11, then float
// focal length at 12 and param at 16. Focus distances and the aperture are not part of a key and
// keep their values.
void loadKeys(CameraShot& s, u8 kind, const u8* keys) {
    s.kind = kind;
    for (u32 i = 0; i <= (kind & 15u) && i < 4; ++i) {
        const u8* k = keys + i * kShotKeySize;
        s.eye[i] = v4(keyS16(k, 0), keyS16(k, 2), keyS16(k, 4), 1.0f);
        s.target[i] = v4(keyS16(k, 6), keyS16(k, 8), keyS16(k, 10), 1.0f);
        s.focal[i] = keyF32(k, 12);
        s.param[i] = keyF32(k, 16);
    }
    const u32 n = keyCount(s);
    // The low bits now hold the used key count less one, which mcmShotStep reads to choose static,
    // linear or path; the high bits stay. Kind 0x13 with three used keys becomes 0x12.
    s.kind = u8((s.kind & 0xF0) | (n - 1));
    s.roll = 0.0f;
}

// Loads one entry and returns its length. Key shots have no length of their own and return
// s.length, so the caller must set that first. With null data the kind changes but the keys
// already in the shot stay.
f32 loadKey(CameraShot& s, u8 kind, const void* data) {
    if (!data) {
        s.kind = kind;
        return s.length;
    }
    switch (kind & 15) {
    case 0:
    case 1:
    case 2:
    case 3: loadKeys(s, kind, static_cast<const u8*>(data)); return s.length;
    case 4:
        s.kind = kind;
        camAnimStart(&s.animPlayer, data);
        return camAnimLength(&s.animPlayer);
    case 5: {
        s.kind = kind;
        const u8 p = *static_cast<const u8*>(data);
        s.index = p;
        // The index is stored even when it is past the table; mcmShotStep then leaves the eye
        // alone and mcmGetFixedIndex reports no fixed position.
        if (p >= kFixedCount) return 3600.0f;
        // A fixed shot uses just eye[0] as its eye. eye[1] and eye[2] hold the callback's state
        // between frames, for the rail function its velocity and last goal, so nothing else may
        // write them while the shot runs.
        runPosition(p, &s.eye[1], &s.eye[2], 0.0f, W().framed[0]);
        s.eye[0] = fcam::gPositions[p];
        s.eye[0].w = 1.0f;
        s.target[0] = v4(0, 0, 0, 1);
        s.focal[0] = 1031.25f;
        s.roll = 0.0f;
        // Shot time counts sixtieths of a second, as the division by 60 in mcmShotStep shows, so
        // 3600 is one minute.
        return 3600.0f;
    }
    default: return s.length;
    }
}

void queueStart(CameraShot& s, u8 kind, const void* data) {
    s.entryData[0] = data;
    s.entryCount = 1;
    s.currentEntry = 0;
    const f32 d = loadKey(s, kind, data);
    // A length of zero becomes 1, because mcmShotStep divides by the length of a key shot.
    s.length = d == 0.0f ? 1.0f : d;
    s.time = 0.0f;
    s.entryEnd[0] = s.length;
    // Has to follow loadKey, whose runPosition has just recorded the subject. With 255 in the
    // table the next run of a position sees another subject and restarts.
    std::memset(fcam::gLastSubject, 255, sizeof fcam::gLastSubject);
}

void startCommon(u8 options, u8 kind, const void* data, u8 optionBits, u32 length, bool fixed) {
    MatchCameraWork& w = W();
    CameraShot& s = w.shot;
    w.flags &= ~kFwFixedShot;
    if (fixed) w.flags |= kFwFixedShot;
    mcmSetShotOptions(options);
    // Set before queueStart, because loadKey hands this value back as the length of a key shot.
    // Animations and fixed positions replace it with their own.
    s.length = length == 0 ? 1.0f : f32(length);
    s.time = 0.0f;
    queueStart(s, kind, data);
    s.optionBits = optionBits;
    // State 2 lets the clock run, 1 holds the shot at its time while still stepping it each frame,
    // and 0 is off.
    s.state = 2;
    // At the end mcmShotClock copies this into the state, so by default a finished shot is held.
    // Callers who want something else call mcmSetShotEndAction after the start.
    s.endAction = 1;
    if (options & 2) w.pointAngle = mcmSubjectAngle(w.relative[0]);
    if (!(options & 1) && !fixed) mcmSetFramingTime(0.0f);
    w.flags &= ~kFwOverlayAnim;
    mcmCutReset();   // follow time, framing motion, shake, measured framing, framed mask, poses
    // The start clears these for each shot, so a caller's own values must be set after startCommon
    // returns, as mcmStartFixedShot does with the side class.
    w.sideClass = 0;
    w.offsetMode = 0;
    w.viewOffset = v4(0, 0, 0, 0);
    w.flags &= ~kFwCloseView;
    w.hook = nullptr;
    camSetNearFar(50.0f, 16000.0f);
}

}  // namespace

void mcmSetFixedCallback(u32 p, FixedCameraCallback fn) {
    // Forces the first filling now. Otherwise a later one would copy kFixed over the callback set
    // here.
    callbackOf(0);
    if (p < kFixedCount) gCallbacks[p] = fn;
}

const FixedCameraEntry* mcmFixedCameraEntry(u32 p) { return p < kFixedCount ? &kFixed[p] : nullptr; }

// The point of position p for this subject (a script's choice may ask for
// one that is not framed).
int mcmFixedCameraPos(V4* out, u32 p, u32 subject) {
    if (p >= kFixedCount) return 0;
    // Callbacks get null for both state vectors here. The call also updates the shared point and
    // last subject, so asking for a subject other than the shot's makes the shot's next step of
    // this position restart.
    runPosition(p, nullptr, nullptr, W().shot.rate * motFrameFactor() / 60.0f, u8(subject));
    *out = fcam::gPositions[p];
    return 1;
}

void mcmStartShot(u8 options, u8 kind, const void* data, u8 optionBits, u32 length) {
    startCommon(options, kind, data, optionBits, length, false);
    // loadKey clears the roll for keys and valid fixed positions but not for animations or null
    // data, so it is cleared here for those too.
    W().shot.roll = 0.0f;
}

void mcmStartFixedShot(u8 p) {
    if (p >= kFixedCount) return;   // past the table: no shot
    // loadKey reads the position byte before runPosition would fill the table. Without this call
    // the first fixed shot would read 0 and show position 0.
    callbackOf(0);
    startCommon(1, 5, &gPositionBytes[p], 0, 3600, true);
    MatchCameraWork& w = W();
    w.shot.roll = 0.0f;
    w.aperture = 2.0f;
    w.flags |= kFwDolly;
    u16 side = 0;
    // The ranges follow the order of kFixed, so moving a table row means changing them as well.
    // Positions outside them, such as 10-12, 19 and 33-42, keep class 0.
    if (p <= 3 || p == 26) side = 4;
    else if (p >= 13 && p <= 18) side = 8;
    else if (p >= 20 && p <= 25) side = 16;
    else if (p >= 4 && p <= 9) side = 32;
    else if (p >= 27 && p <= 32) side = 64;
    w.sideClass = side;
}

// Plays sequence number `sequence`, counted from 1. Entry 0 of library 1 holds the sequence count
// and the address of a table of byte pairs, first animation and number of animations; sequence 3
// is at bytes 4 and 5. Returns 0 when it cannot be played.
int mcmStartShotSequence(u8 options, u8 sequence) {
    const u8* rec = mcmAnimLibEntry(1, 0);
    if (!rec || sequence == 0) return 0;
    const u32 count = rdU32(rec);
    if (sequence > count) return 0;
    const u8* table = reinterpret_cast<const u8*>(static_cast<std::uintptr_t>(rdU32(rec + 4)));
    if (!table) return 0;
    const u8 first = table[(sequence - 1) * 2], n = table[(sequence - 1) * 2 + 1];
    // Entry 0 is the header, so no sequence may start there. First 6 with 3 animations uses
    // entries 6-8 and needs a library of at least 9.
    if (n == 0 || n > 5 || first == 0 || u32(first) + n > W().libCount[1]) return 0;
    const u8* anims[5];
    for (u32 i = 0; i < n; ++i) {
        anims[i] = mcmAnimLibEntry(1, first + i);
        // Each animation is looked up before the shot starts, so a failure leaves the running shot
        // as it was.
        if (!anims[i]) return 0;
    }
    mcmStartShot(options, 4, anims[0], 0, 0);
    CameraShot& s = W().shot;
    s.index = sequence;
    // A separate player measures the later animations, because the shot's own player already holds
    // the first.
    KeyframePlayer probe{};
    for (u32 i = 1; i < n; ++i) {
        camAnimStart(&probe, anims[i]);
        f32 len = camAnimLength(&probe);
        if (len == 0.0f) len = 1.0f;
        s.entryData[i] = anims[i];
        // Ends are running totals: lengths 30, 0 and 45 give 30, 31 and 76, the zero having been
        // raised to 1.
        s.entryEnd[i] = s.entryEnd[i - 1] + len;
    }
    s.entryCount = u8(n);
    s.length = s.entryEnd[n - 1];
    return 1;
}

// Moves the shot on by one frame and returns 1 on a frame in which the time reaches the end, also
// when the shot loops or goes on to another animation. A held shot returns 0.
int mcmShotClock() {
    MatchCameraWork& w = W();
    CameraShot& s = w.shot;
    if (s.state == 0) {
        w.flags &= ~kFwShotRunning;
        return 0;
    }
    int result = 0;
    if (s.state == 2) {
        s.time += s.rate * motFrameFactor();
        if (s.time >= s.length) {
            s.time = s.length;
            result = 1;
            switch (s.endAction) {
            case 2: s.time = 0.0f; break;
            case 3:
                // For other kinds end action 3 works like 2 and starts again from time 0.
                if ((s.kind & 15) == 4) {
                    // the animation that follows in the library
                    const u8* next = nullptr;
                    for (u32 e = 1; e < w.libCount[1]; ++e) {
                        // Finds the last played animation by its address, starting at 1 to skip
                        // the sequence header. If it is the library's last, or an empty slot
                        // follows, there is no successor and the state becomes 1.
                        if (mcmAnimLibEntry(1, e) == s.entryData[s.entryCount - 1]) {
                            next = mcmAnimLibEntry(1, e + 1);
                            break;
                        }
                    }
                    if (next) {
                        queueStart(s, 4, next);
                        s.index++;
                    } else {
                        s.state = 1;
                    }
                }
                s.time = 0.0f;
                break;
            default:
                // End action 0 turns the shot off at once: this frame is not stepped, and the
                // running flag is cleared on the next call.
                s.state = s.endAction;
                s.endAction = 0;
                break;
            }
        }
    }
    if (s.state != 0) {
        w.flags |= kFwShotRunning;
        mcmShotStep(&s);
    }
    return result;
}

void mcmShotStep(CameraShot* sp) {
    MatchCameraWork& w = W();
    CameraShot& s = *sp;
    const u32 kind = s.kind & 15u;
    // Fixed positions return early, so the mirror bits at the end do not apply to them.
    if (kind == 5) {
        if (s.index < kFixedCount) {
            runPosition(s.index, &s.eye[1], &s.eye[2], s.rate * motFrameFactor() / 60.0f, W().framed[0]);
            s.eye[0] = fcam::gPositions[s.index];
            s.eye[0].w = 1.0f;
        }
        w.target = s.target[0];
        w.eye = s.eye[0];
        w.focal = s.focal[0];
        w.roll = s.roll;
        return;
    }
    const u32 last = s.entryCount ? s.entryCount - 1u : 0u;
    // Animations clamp the time to the last end, since mcmSeekShot may put it past the length. Key
    // shots scale it from the shot's length to the entry's.
    const f32 q = kind == 4 ? (s.time < s.entryEnd[last] ? s.time : s.entryEnd[last]) : s.time * s.entryEnd[last] / s.length;
    const u8 before = s.currentEntry;
    auto startOf = [&](u32 e) { return e == 0 ? 0.0f : s.entryEnd[e - 1]; };
    while (s.currentEntry > 0 && q < startOf(s.currentEntry)) s.currentEntry--;
    while (q > s.entryEnd[s.currentEntry] && s.currentEntry < last) s.currentEntry++;
    // Loading restarts the animation player, so it happens just on a change of entry. The search
    // above goes both ways, which lets a seek move backwards.
    if (s.currentEntry != before) loadKey(s, s.kind, s.entryData[s.currentEntry]);
    f32 u = q - startOf(s.currentEntry);
    const f32 d = s.entryEnd[s.currentEntry] - startOf(s.currentEntry);
    const bool back = (s.optionBits & 4) != 0;
    if (kind == 4) {
        // Option bit 4 reverses each animation in itself, not their order. With ends 30, 31 and
        // 76, time 50 is 19 into the third entry, played at 45 - 19 = 26.
        if (back) u = d - u;
        camApplyAnimation(&s.animPlayer, nullptr, 0, 0, 1.0f, u, 5);
        fcam::readCamera();
    } else if (kind == 2 || kind == 3) {
        f32 sp01 = d != 0.0f ? u / d : 0.0f;
        if (back) sp01 = 1.0f - sp01;
        const u32 n = kind + 1;
        f32 p = sp01;
        for (u32 a = 0; a + 1 < n; ++a) {
            // Params are the fractions of the shot at which the keys are reached. With 0, 0.25 and
            // 1, fraction 0.5 lies in the second segment and gives p = 1 + 0.25 / 0.75, about
            // 1.33. Keys at equal params would divide by zero, hence the span test.
            if (sp01 <= s.param[a + 1]) {
                const f32 span = s.param[a + 1] - s.param[a];
                p = f32(a) + (span != 0.0f ? (sp01 - s.param[a]) / span : 0.0f);
                break;
            }
        }
        f32 e[3];
        mcmPathEval3(s.eye, n, e, p);
        w.eye = v4(e[0], e[1], e[2], 1.0f);
        // With shot option 1 a path moves the eye and leaves the target to whatever else sets it.
        if (!(w.shotOptions & 1)) {
            V4 rel[4];
            for (u32 i = 0; i < n; ++i) rel[i] = fcam::sub(s.target[i], s.eye[i]);
            f32 t[3];
            mcmPathEval3(rel, n, t, p);
            w.target = v4(e[0] + t[0], e[1] + t[1], e[2] + t[2], 1.0f);
        }
        f32 pairs[4][2];
        for (u32 i = 0; i < n; ++i) pairs[i][0] = s.focal[i], pairs[i][1] = s.focus[i];
        f32 ff[2];
        mcmPathEval2(pairs, n, ff, p);
        f32 focal = ff[0];
        // The path may carry the focal length through zero between keys. If its sign differs from
        // the first key's, 200 with the first key's sign is used instead.
        if (focal * s.focal[0] < 0.0f) focal = s.focal[0] < 0.0f ? -200.0f : 200.0f;
        w.focal = focal;
        w.roll = s.roll;
        if (s.aperture > 0.0f) w.aperture = s.aperture, w.focusDepth = ff[1];
    } else if (kind == 1) {
        // The weights are the time left and the time gone, and add up to d. With d = 60 and u =
        // 15, key 0 counts 45/60 and key 1 counts 15/60. At either end the key is copied exactly.
        f32 wa = d - u, wb = u;
        if (back) std::swap(wa, wb);
        if (wa == 0.0f) {
            w.target = s.target[1], w.eye = s.eye[1], w.focal = s.focal[1];
        } else if (wb == 0.0f) {
            w.target = s.target[0], w.eye = s.eye[0], w.focal = s.focal[0];
        } else {
            w.target = fcam::scale(fcam::add(fcam::scale(s.target[0], wa), fcam::scale(s.target[1], wb)), 1.0f / d);
            w.eye = fcam::scale(fcam::add(fcam::scale(s.eye[0], wa), fcam::scale(s.eye[1], wb)), 1.0f / d);
            w.focal = (s.focal[0] * wa + s.focal[1] * wb) / d;
        }
        w.roll = s.roll;
        if (s.aperture > 0.0f) w.aperture = s.aperture, w.focusDepth = (s.focus[0] * wa + s.focus[1] * wb) / d;
    } else {
        w.target = s.target[0], w.eye = s.eye[0], w.focal = s.focal[0], w.roll = s.roll;
        if (s.aperture > 0.0f) w.aperture = s.aperture, w.focusDepth = s.focus[0];
    }
    if (s.optionBits & 1) w.eye.z = -w.eye.z, w.target.z = -w.target.z;
    if (s.optionBits & 2) w.eye.x = -w.eye.x, w.target.x = -w.target.x;
}

void mcmSetOverlayAnimOn(int on) {
    if (on) W().flags |= kFwOverlayAnim;
    else W().flags &= ~kFwOverlayAnim;
}

// A missing entry leaves the current overlay running. This does not switch the overlay on, and a
// shot start switches it off, so mcmSetOverlayAnimOn has to come after the start.
void mcmStartOverlayAnim(u8 entry) {
    const u8* a = mcmAnimLibEntry(0, entry);
    if (!a) return;
    camAnimStart(&W().overlayPlayer, a);
    W().overlayTime = 0.0f;
}

u8 mcmGetSequenceIndex() { return (W().shot.kind & 15) == 4 ? u8(W().shot.index) : 0; }
u8 mcmGetFixedIndex() {
    const CameraShot& s = W().shot;
    return (s.kind & 15) == 5 && s.state != 0 && s.index < kFixedCount ? u8(s.index) : kFollowNoFixed;
}
u8 mcmGetShotFlags() { return W().shot.optionBits; }
void mcmSetShotFlags(u8 bits) { W().shot.optionBits = bits; }
void mcmSetShotRate(f32 r) { W().shot.rate = r; }
f32 mcmGetShotTime() { return W().shot.time; }
f32 mcmGetShotLength() { return W().shot.length; }
// f is a fraction of the length. The entry that belongs to the new time is loaded by the next
// mcmShotStep.
void mcmSeekShot(f32 f) { W().shot.time = f * W().shot.length; }
void mcmSetShotEndAction(u8 a) { W().shot.endAction = a; }

// ---- animation libraries

void mcmSetAnimLib(u32 lib, const u32* entries, u32 count) {
    if (lib > 1) return;
    // Keeps the pointer, not a copy: the array must live as long as the library is set.
    W().lib[lib] = entries;
    W().libCount[lib] = entries ? count : 0;
}

const u8* mcmAnimLibEntry(u32 lib, u32 entry) {
    if (lib > 1 || !W().lib[lib] || entry >= W().libCount[lib]) return nullptr;
    const u32 a = W().lib[lib][entry];
    if (a == 0) return nullptr;
    const u8* p = reinterpret_cast<const u8*>(static_cast<std::uintptr_t>(a));
    // Entry 0 is the sequence header and no animation, so it skips the animation check.
    if (entry > 0 && !anmIsValid(p)) return nullptr;
    return p;
}

// Checks an animation library block, relocates it in place and fills `entries` with addresses.
// Returns the entry count, or -1 when refused; a refusal after relocation leaves the block and
// entries changed.
s32 mcmAnimLibParse(u8* block, u32 size, u32* entries, u32 max) {
    if (!block || size < 8) return -1;
    const s32 count = s32(rdU32(block));
    const u32 table = rdU32(block + 4);
    // Comparing with the space left, rather than adding, avoids overflow. With size 100 and the
    // table at 88 there is room for 12 / 4 = 3 entries.
    if (count < 1 || u32(count) > max || table > size || (size - table) / 4 < u32(count)) return -1;
    auto off = [&](u32 i) { return rdU32(block + table + 4 * i); };
    // entry 0: {sequence count, sequence table offset from entry 0}
    const u32 r = off(0);
    if (r == 0 || r > size || size - r < 8) return -1;
    const u32 seqs = rdU32(block + r), seqOff = rdU32(block + r + 4);
    if (seqs > 255 || seqOff > size - r || (size - r - seqOff) / 2 < seqs) return -1;
    for (u32 i = 1; i < u32(count); ++i) {
        const u32 o = off(i);
        // Offset 0 marks an empty slot. It stays 0 through relocation, and mcmAnimLibEntry returns
        // null for it.
        if (o == 0) continue;
        if (o >= size || !anmCheckBlock(block + o, size - o)) return -1;
    }
    for (u32 s = 0; s < seqs; ++s) {
        const u8 first = block[r + seqOff + 2 * s], n = block[r + seqOff + 2 * s + 1];
        if (first == 0 || n == 0 || n > 5 || u32(first) + n > u32(count)) return -1;
        for (u32 i = 0; i < n; ++i)
            if (off(first + i) == 0) return -1;
    }
    // The relocation must make the table and its entries addresses of what was checked, and leave the
    // sequence table's offset alone; a block whose relocations say otherwise is refused.
    for (u32 i = 0; i < u32(count); ++i) entries[i] = off(i);
    if (!fileRelocateBlock(block, size)) return -1;
    const u32 at = mem::addrOf(block);
    if (rdU32(block + 4) != at + table || rdU32(block + r + 4) != seqOff) return -1;
    for (u32 i = 0; i < u32(count); ++i) {
        const u32 want = entries[i] ? at + entries[i] : 0;
        if (rdU32(block + table + 4 * i) != want) return -1;
        entries[i] = want;
    }
    for (u32 i = u32(count); i < max; ++i) entries[i] = 0;
    // mcmStartShotSequence reads this word as an address, so the header's own address is added to
    // the offset. It must come after the check above, which expects the plain offset.
    wrU32(block + r + 4, seqOff + entries[0]);
    return count;
}
