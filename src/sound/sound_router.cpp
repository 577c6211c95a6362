/*
 * Routes sound commands to the driver and holds the settings they change. sndCommand first handles
 * the codes that also touch the streams, the voice queue or the settings, then passes a code on to
 * sndPost. That picks the route from the code's top three bits: send, call with a reply, or put in
 * a queue. sndFlushQueues must be called regularly to release queued commands in small portions.
 * Whatever goes to the driver passes the filter and then submit, where the trace sees it.
 */
#include "sound/sound_router.h"

#include "sound/sound_driver.h"
#include "sound/sound_stream.h"
#include "sound/voice_queue.h"

#include <algorithm>

namespace {

// count is the write end, not the number waiting; that is count minus read. Slots become free only
// when read reaches count and both return to 0.
struct Queue {
    int read = 0, count = 0, sent = 0;
    SoundRequest e[64];
};

struct Router {
    int lastReply = 0;
    Queue a, b, c;
    int result = 0;
    int dropPost = 0, dropCall = 0;
};

Router R;
SoundConfig C{};
void (*gTrace)(u32, int, int, int) = nullptr;

u32* submit(u32 code, int p1, int p2, int p3) {
    if (gTrace) gTrace(code, p1, p2, p3);
    const SoundRequest r = {code, u32(p1), u32(p2), u32(p3)};
    // Bits 21-24 are replaced by 1 in the submitted number, so 0x82000006 goes out as 0x82200006.
    // The request record and the trace keep the code as given.
    return sdrvSubmit((code & ~(0xfu << 21)) | 1u << 21, &r);
}

int post(u32 code, int p1, int p2, int p3) {
    R.result = sndPost(code, p1, p2, p3);
    return R.result;
}

void stopStreams() {
    sndStreamRequestStop(0, 0);
    sndStreamRequestStop(1, 0);
}

}  // namespace

void sndSetConfig(const SoundConfig& c) { C = c; }
const SoundConfig& sndConfig() { return C; }
int sndFrameRate() { return C.frameRate > 0 ? C.frameRate : 60; }
int sndPaused() { return C.pause; }
void sndSetPause(int on) { C.pause = on; }
int sndCategoryVolume(int category) { return category >= 0 && category < 3 ? C.catVolume[category] : 0; }
void sndSetCategoryVolumeRaw(int category, int level) {
    if (category >= 0 && category < 3) C.catVolume[category] = level;
}
int sndGlobalMaster() { return C.globalMaster; }
void sndSetCategory2Master(int master) { C.catMaster[2] = std::clamp(master, 0, 100); }
void sndSetPostTrace(void (*trace)(u32, int, int, int)) { gTrace = trace; }

void sdrvPostCommand(u32 code, int p1, int p2, int p3) {
    // The drop flag is not cleared between commands: a filter that sets it to 1 must set it back
    // to 0 before later posts can pass. Posts and calls have separate flags, and sndRouterReset
    // clears both.
    if (C.filter) C.filter(code, p1, p2, p3, &R.dropPost);
    if (R.dropPost == 1) return;
    submit(code, p1, p2, p3);
}

u32 sdrvCallCommand(u32 code, int p1, int p2, int p3) {
    if (C.filter) C.filter(code, p1, p2, p3, &R.dropCall);
    if (R.dropCall == 1) return 0;
    const u32* reply = submit(code, p1, p2, p3);
    // 0 stands for a dropped command, a missing reply and a reply of 0 alike.
    return reply ? *reply : 0;
}

int sndQueueCommand(u32 code, int p1, int p2, int p3) {
    Queue* q = nullptr;
    switch (code >> 29) {
    case 2: q = &R.a; break;
    case 3: q = &R.b; break;
    case 4: q = &R.c; break;
    // A code that belongs to no queue is not stored, yet reports 1; 0 means only that the queue is
    // full.
    default: return 1;
    }
    if (q->count >= 64) return 0;
    q->e[q->count++] = {code, u32(p1), u32(p2), u32(p3)};
    return 1;
}

int sndPost(u32 code, int p1, int p2, int p3) {
    // Cleared first, so that sends and queued commands return 0 and not the reply of an earlier
    // call.
    R.lastReply = 0;
    switch (code >> 29) {
    case 0: sdrvPostCommand(code, p1, p2, p3); break;
    case 1: R.lastReply = int(sdrvCallCommand(code, p1, p2, p3)); break;
    case 2:
    case 3:
    case 4:
        if (!sndQueueCommand(code, p1, p2, p3)) return 0;
        break;
    default: return 0;
    }
    return R.lastReply;
}

void sndFlushQueues() {
    Queue& a = R.a;
    while (a.count != 0) {
        // At most eight commands leave queue A per call: 20 waiting go out as 8, 8 and 4. Reaching
        // the end rewinds the queue, which makes its slots usable again.
        if (a.sent == 8 || a.read >= a.count) {
            if (a.read >= a.count) a.count = a.read = 0;
            a.sent = 0;
            break;
        }
        const SoundRequest& r = a.e[a.read++];
        ++a.sent;
        sdrvPostCommand(r.id, int(r.p1), int(r.p2), int(r.p3));
    }
    Queue& c = R.c;
    // Queue C gives up a single command per call, so its commands reach the driver spread over
    // several calls and in order.
    if (c.count != 0 && c.read < c.count) {
        const SoundRequest& r = c.e[c.read++];
        sdrvPostCommand(r.id, int(r.p1), int(r.p2), int(r.p3));
    }
    if (c.read >= c.count) c.count = c.read = 0;
}

int sndCommand(u32 code, int p1, int p2, int p3) {
    switch (code) {
    // The new level is stored before the refresh, so a stream that reads it then sees the new
    // value. The driver's own command has top bits 4 and so waits in queue C.
    case 0x2200000c:
        C.catVolume[0] = p1;
        if (sndStreamGetParam(1, 1) == 0) sndStreamRefresh(1);
        return post(0x82000006, p1, 0, 0);
    case 0x2200000d:
        C.catVolume[1] = p1;
        if (sndStreamGetParam(1, 1) == 1) sndStreamRefresh(1);
        return post(0x82000007, p1, 0, 0);
    case 0x8200000e:
        C.catVolume[2] = p1;
        if (sndStreamGetParam(0, 1) == 2) sndStreamRefresh(0);
        // This category has no driver command; only stream 0 is refreshed, and only when its
        // parameter 1 is 2.
        return 0;
    case 0x22000029: return post(code, 15, 0, 0);
    case 0x22000101:
        post(0x22000039, 0, 50, 0);
        post(0x22000039, 1, 50, 0);
        return 0;
    case 0x82000000:
    case 0x82000001: {
        // One path serves pause and resume. Streams, voice queue and the pause setting change at
        // once, while the driver's command waits in queue C.
        const int on = code == 0x82000000;
        sndStreamSetPause(0, on);
        sndStreamSetPause(1, on);
        vcqSetPause(on);
        C.pause = on;
        return post(code, p1, p2, p3);
    }
    case 0x82000002:
        // Stops the streams and also lifts every pause, so nothing started later stays held. The
        // 0x82000005 case stops as well but leaves the pause state alone.
        stopStreams();
        sndStreamSetPause(0, 0);
        sndStreamSetPause(1, 0);
        vcqCommand(0, 13, 0, 0, 0, 0, 0);
        vcqSetPause(0);
        C.pause = 0;
        return post(code, p1, p2, p3);
    case 0x82000005:
        stopStreams();
        vcqCommand(0, 13, 0, 0, 0, 0, 0);
        return post(0x82000117, p1, p2, p3);
    default: return post(code, p1, p2, p3);
    }
}

int sndSetCategoryVolume(int category, int level) {
    static constexpr u32 kCodes[3] = {0x2200000c, 0x2200000d, 0x8200000e};
    if (category < 0 || category > 2) return 0;
    // Only the upper end is limited. The level is then scaled by its master in whole numbers:
    // level 15 at master 70 gives 10.
    level = std::min(level, 15);
    return sndCommand(kCodes[category], level * C.catMaster[category] / 100, 0, 0);
}

// Empties the queues and clears replies and drop flags; the settings and the trace stay.
void sndRouterReset() { R = Router{}; }

int sndQueueCount(int queue) {
    const Queue* q[3] = {&R.a, &R.b, &R.c};
    return queue >= 0 && queue < 3 ? q[queue]->count - q[queue]->read : 0;
}
