/*
 * Plays a movie file with picture and sound inside one blocking call, movPlay. A reader thread
 * fills the packet ring, the decode loop on the caller's thread turns packets into two pictures
 * and four sound slots, and a display and a sound thread empty those. They share gP and follow the
 * ctrl event flag, whose bits tell when showing may start, when the file is read and when decoding
 * is over. Sound sets the pace: movSyncDecision holds or drops pictures to stay near it. The
 * teardown ends the threads before it frees what they use.
 */
#include "sound/movie.h"

#include "console/audio.h"
#include "console/codec/mpeg.h"
#include "console/display.h"
#include "console/dmac.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/power.h"
#include "console/umd.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/pad.h"
#include "runtime/platform.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// These bits of the ctrl flag mark how far the movie has come. The four stages together make 0x0f,
// so normal play never equals kStopAll. Setting kStopAll also releases a thread still waiting for
// kStarted or kFirstShown, and a stop is tested as all bits set, not as any bit.
enum : u32 {
    kStarted = 0x01,
    kFirstShown = 0x02,
    kReadDone = 0x04,
    kDecodeDone = 0x08,
    kStopAll = 0x1f,
};
// The display thread and the decode loop each have a bit of their own, since a wait clears its bit
// and would otherwise take the other's tick.
enum : u32 { kTickDisplay = 0x01, kTickDecode = 0x02 };
enum : int { kDevHost = 0, kDevMs = 1, kDevDisc = 2 };

constexpr int kRingPackets = 160;
constexpr int kPutPackets = 32;
constexpr int kFrameWidth = 512;
constexpr u32 kPictureBytes = 0x88000;  // 512 x 272 x 4
constexpr int kSlots = 4;
constexpr int kPtsRing = 6;
constexpr int kVblankSlot = 5;
constexpr int kDriveReady = 0x20;
constexpr int kLevel = 22528;

// The state of one movie, made new by each movPlay. For pictures and sound slots the decode loop
// moves the W index and the consuming thread the R index; the count tells how many entries are
// filled and keeps the two sides off the same entry.
struct Player {
    int device = kDevHost;
    const char* path = nullptr;
    SceUID fd = -1;
    SceMpeg mpeg = nullptr;
    SceMpegRingbuffer ring{};
    void* ringMem = nullptr;
    void* mpegMem = nullptr;
    MpegStream* avc = nullptr;
    MpegStream* atrac = nullptr;
    SceMpegAu avcAu{}, atracAu{};
    void* avcEs = nullptr;
    void* atracEs = nullptr;
    SceUID ctrl = -1, tick = -1, ioSema = -1;
    // video
    void* pic[2] = {};
    s64 picPts[2] = {};
    std::atomic<int> picW{0}, picR{0}, picCount{0};
    // Times of the units given to the decoder, oldest at ptsR. A picture may come out some units
    // later, so its time has to wait here.
    s64 ptsRing[kPtsRing] = {};
    int ptsW = 0, ptsR = 0;
    s64 lastVideoPts = 0;
    u32 frameStep = 3003;
    int lastDecision = 0;
    u8* disp[2] = {};
    int shown = 0;
    void* oldBuf = nullptr;
    int oldWidth = 0, oldFormat = 0;
    SceUID dispSema = -1, dispThread = -1;
    // audio
    int atracOut = 0;
    void* slot[kSlots] = {};
    s64 slotPts[kSlots] = {};
    std::atomic<int> slotW{0}, slotR{0}, slotCount{0};
    s64 lastAudioPts = 0;
    std::atomic<s64> playingPts{-1};  // the slot last handed to the channel
    void* out[2] = {};
    int outIdx = 0;
    float volume = 1.0f;
    SceUID soundSema = -1, soundThread = -1;
    bool reserved = false;
    // reader
    u32 packets = 0;
    SceUID readThread = -1;
    // frames: vblanks seen by the handler, and those handed to the frame hook
    std::atomic<u32> vblanks{0};
    u32 reported = 0;
    std::atomic<bool> stopped{false};  // the frame hook asked to stop: no pictures or sound after it
};

Player gP;
int gDevice = kDevHost;  // kept from one movie to the next for an unknown prefix
u32 gAborts = 0;
std::atomic<bool> gPlaying{false};
int (*gIsSuspended)() = nullptr;
void (*gSetActive)(int) = nullptr;
int (*gFrameHook)() = nullptr;
u32 gFramesPlayed = 0;

int suspended() { return gIsSuspended ? gIsSuspended() : 0; }

u32 ctrlBits() {
    u32 bits = 0;
    // Polls without clearing, so a stage bit stays set for the other threads.
    sceKernelPollEventFlag(gP.ctrl, 0xffffffffu, PSP_EVENT_WAITOR, &bits);
    return bits;
}

void waitTick(u32 bit) { sceKernelWaitEventFlag(gP.tick, bit, PSP_EVENT_WAITOR | PSP_EVENT_WAITCLEAR, nullptr, nullptr); }

// Called at each vertical blank, it just counts and wakes the waiters; the frame hook runs later,
// from reportFrames on movPlay's thread.
int vblankHandler(int, void*) {
    ++gP.vblanks;
    sceKernelSetEventFlag(gP.tick, kTickDisplay | kTickDecode);
    return 0;
}

// The vblanks since the last report become frames of the program.
void reportFrames() {
    // Catches up one vblank at a time: with 10 reported and 13 seen, the hook runs three times.
    // Its first non-zero answer stops the movie, and later answers change nothing.
    while (gP.reported < gP.vblanks) {
        ++gP.reported;
        if (gFrameHook && gFrameHook() && !gP.stopped) {
            gP.stopped = true;
            sceKernelSetEventFlag(gP.ctrl, kStopAll);
        }
    }
}

// The decode loop's tick: one vblank, reported as a frame.
void decodeTick() {
    waitTick(kTickDecode);
    reportFrames();
}

// Disc access waits for the drive and takes the io semaphore; a movAbort (the
// semaphore deleted) ends the retries.
bool discTurn() {
    if (!(sceUmdGetDriveStat() & kDriveReady)) sceUmdWaitDriveStat(kDriveReady);
    // The stop bits are read after the drive wait, because dropDisc may have cancelled that wait.
    // On true the caller holds the semaphore and must signal it.
    return (ctrlBits() & kStopAll) != kStopAll && sceKernelWaitSema(gP.ioSema, 1, nullptr) >= 0;
}

// Only a failed read of the disc is tried again; a missing file or an unknown
// device answers the same however often it is asked.
bool retried(int error) { return error == SCE_ERROR_ERRNO_EIO; }

int discRead(void* data, u32 bytes) {
    for (;;) {
        if (!discTurn()) return -1;
        const int r = sceIoRead(gP.fd, data, bytes);
        sceKernelSignalSema(gP.ioSema, 1);
        if (r >= 0 || !retried(r)) return r;
    }
}

int readBytes(void* data, u32 bytes) {
    if (gP.device == kDevDisc) return discRead(data, bytes);
    if (gP.device == kDevMs) {
        if (sceIoReadAsync(gP.fd, data, bytes) < 0) return -1;
        SceOff res = 0;
        sceIoWaitAsync(gP.fd, &res);
        return int(res);
    }
    return sceIoRead(gP.fd, data, bytes);
}

// The ring buffer's callback, called from sceMpegRingbufferPut on the reader thread. It answers in
// whole packets, so a read that ends inside a packet doesn't count that part; a negative error is
// passed on.
int ringRead(void* data, int packets, void*) {
    const int r = readBytes(data, u32(packets) * qmov::kPacket);
    return r < 0 ? r : r / int(qmov::kPacket);
}

SceUID openMovie(const char* path) {
    if (gP.device == kDevDisc) {
        for (;;) {
            if (!discTurn()) return -1;
            const SceUID fd = sceIoOpen(path, PSP_O_RDONLY, 0);
            sceKernelSignalSema(gP.ioSema, 1);
            if (fd >= 0 || !retried(fd)) return fd;
        }
    }
    const SceUID fd = sceIoOpenAsync(path, PSP_O_RDONLY, 0);
    if (fd < 0) return fd;
    SceOff res = 0;
    // An error of the open itself arrives here, and the descriptor still has to be closed then.
    // The CB form lets callbacks run during the wait.
    sceIoWaitAsyncCB(fd, &res);
    if (res < 0) {
        sceIoClose(fd);
        return SceUID(res);
    }
    return fd;
}

// Shuts the disc off for good. Cancelling the drive wait wakes a thread stuck in discTurn, taking
// the semaphore waits for a read in progress, and deleting it makes later waits fail. The handle
// becomes -1, so a second call does nothing.
void dropDisc() {
    if (gP.device != kDevDisc || gP.ioSema < 0) return;
    sceUmdCancelWaitDriveStat();
    sceKernelWaitSema(gP.ioSema, 1, nullptr);
    sceKernelDeleteSema(gP.ioSema);
    gP.ioSema = -1;
}

// Changes a fill count under its semaphore: the decode loop adds 1 for a filled entry, the display
// or sound thread takes 1 off when done with it.
void countUnder(SceUID sema, std::atomic<int>& count, int by) {
    sceKernelWaitSema(sema, 1, nullptr);
    count += by;
    sceKernelSignalSema(sema, 1);
}

int fileReadThread(SceSize, void*) {
    u32 total = 0;
    while ((ctrlBits() & kStopAll) != kStopAll) {
        const int free = sceMpegRingbufferAvailableSize(&gP.ring);
        // A full ring is left alone and looked at again after the short delay below.
        const int r = free > 0 ? sceMpegRingbufferPut(&gP.ring, kPutPackets, free) : 0;
        if (r > 0) total += u32(r);
        // A file shorter than its header says ends the stream where it ends.
        if (total >= gP.packets || (free > 0 && r <= 0 && gP.device != kDevDisc)) {
            sceKernelSetEventFlag(gP.ctrl, kReadDone);
            break;
        }
        sceKernelDelayThread(100);
    }
    return 0;
}

int displayThread(SceSize, void*) {
    sceKernelWaitEventFlag(gP.ctrl, kStarted, PSP_EVENT_WAITOR, nullptr, nullptr);
    // A stop the program asks for ends the showing at once.
    while (!gP.stopped && (!(ctrlBits() & kDecodeDone) || gP.picCount > 0)) {
        const int decision = movSyncDecision();
        // Decision 2 leaves the picture queued for a later vblank, 1 drops it unseen, and 0 copies
        // it to the hidden display buffer and swaps the two.
        if (gP.picCount > 0 && decision != 2) {
            const int r = gP.picR;
            if (decision == 0) {
                u8* to = gP.disp[gP.shown ^ 1];
                sceDmacMemcpy(to, gP.pic[r], kPictureBytes);
                sceDisplaySetFrameBuf(to, kFrameWidth, PSP_DISPLAY_PIXEL_FORMAT_8888, PSP_DISPLAY_SETBUF_NEXTFRAME);
                gP.shown ^= 1;
            }
            gP.picR = r ^ 1;
            // A shown picture waits here and again at the end of the loop, so it stands for two
            // vblanks, the time frameStep measures. A dropped one costs a single vblank.
            if (decision == 0) waitTick(kTickDisplay);
            countUnder(gP.dispSema, gP.picCount, -1);
        }
        // Set even when no picture was ready, so the sound thread can begin after the first pass.
        sceKernelSetEventFlag(gP.ctrl, kFirstShown);
        waitTick(kTickDisplay);
    }
    sceDisplaySetFrameBuf(nullptr, kFrameWidth, PSP_DISPLAY_PIXEL_FORMAT_8888, PSP_DISPLAY_SETBUF_NEXTFRAME);
    return 0;
}

int soundThread(SceSize, void*) {
    sceKernelWaitEventFlag(gP.ctrl, kFirstShown, PSP_EVENT_WAITOR, nullptr, nullptr);
    // Volume 0.5 gives a level of 11264.
    const int level = int(std::trunc(kLevel * gP.volume));
    while (!gP.stopped && (!(ctrlBits() & kDecodeDone) || gP.slotCount > 0)) {
        if (gP.slotCount == 0) {
            sceKernelDelayThread(1000);
            continue;
        }
        const int r = gP.slotR;
        // The two output buffers alternate, because the channel goes on reading the last one
        // handed over after the blocking call has returned.
        std::memcpy(gP.out[gP.outIdx], gP.slot[r], size_t(gP.atracOut));
        gP.slotR = (r + 1) % kSlots;
        sceAudioOutputPannedBlocking(0, level, level, gP.out[gP.outIdx]);
        gP.playingPts = gP.slotPts[r];  // the one before it has been taken: this one plays
        gP.outIdx ^= 1;
        countUnder(gP.soundSema, gP.slotCount, -1);
    }
    // Silences the channel, then lets the queued samples run out before the thread ends; after
    // that movPlay may release the channel and free the buffers.
    sceAudioChangeChannelVolume(0, 0, 0);
    while (sceAudioGetChannelRestLen(0) > 0) sceKernelDelayThread(1000);
    return 0;
}

// Gives the picture just decoded the oldest waiting time and queues it. The write index moves only
// here, so a decode that yields no picture uses the same buffer again.
void pushPicture() {
    const int w = gP.picW;
    gP.picPts[w] = gP.ptsRing[gP.ptsR];
    gP.ptsR = (gP.ptsR + 1) % kPtsRing;
    gP.picW = w ^ 1;
    countUnder(gP.dispSema, gP.picCount, 1);
}

// Decodes one sound unit; false when all slots are full or the ring has no unit ready. Room is
// checked first, so no unit is taken from the stream without a place for it.
bool audioStep(int& firstAudio) {
    if (gP.slotCount >= kSlots || sceMpegGetAtracAu(&gP.mpeg, gP.atrac, &gP.atracAu) == SCE_MPEG_ERROR_NO_DATA)
        return false;
    const int w = gP.slotW;
    sceMpegAtracDecode(&gP.mpeg, &gP.atracAu, gP.slot[w], firstAudio);
    // A unit without a time of its own (-1) is placed one step after the one before.
    gP.lastAudioPts = gP.atracAu.pts == -1 ? gP.lastAudioPts + qmov::kAudioStep : gP.atracAu.pts;
    gP.slotPts[w] = gP.lastAudioPts;
    // The write index hasn't moved yet, so the next unit goes over this one.
    if (firstAudio) {
        firstAudio = 0;  // the first unit only primes the decoder
        return true;
    }
    gP.slotW = (w + 1) % kSlots;
    countUnder(gP.soundSema, gP.slotCount, 1);
    return true;
}

bool videoStep() {
    if (gP.picCount >= 2 || sceMpegGetAvcAu(&gP.mpeg, gP.avc, &gP.avcAu) == SCE_MPEG_ERROR_NO_DATA) return false;
    int got = 0;
    sceMpegAvcDecode(&gP.mpeg, &gP.avcAu, kFrameWidth, gP.pic[gP.picW.load()], &got);
    // With no time given, a picture unit after 9009 gets 9009 + 3003 = 12012.
    gP.lastVideoPts = gP.avcAu.pts == -1 ? gP.lastVideoPts + gP.frameStep : gP.avcAu.pts;
    gP.ptsRing[gP.ptsW] = gP.lastVideoPts;
    gP.ptsW = (gP.ptsW + 1) % kPtsRing;
    if (got) pushPicture();
    return true;
}

// First waits for a full ring or the end of the file, then fills the buffers, lets the showing
// start and decodes until the ring is empty. Answers 1 when a button ended the movie, otherwise 0.
int decodeLoop() {
    while (sceMpegRingbufferAvailableSize(&gP.ring) > 0 && !(ctrlBits() & kReadDone) && !gP.stopped) decodeTick();
    int firstAudio = 1, started = 0;
    bool took = true;
    for (;;) {
        const u32 bits = ctrlBits();
        const int free = sceMpegRingbufferAvailableSize(&gP.ring);
        // A movie that cannot fill the buffers (too short, or its streams far
        // apart in the file) starts once a full or complete ring gives nothing more.
        const bool more = free == 0 || (bits & kReadDone);
        const bool filled = gP.picCount == 2 && gP.slotCount == kSlots;
        // The usual start has 2 pictures and 4 sound slots waiting and the ring full. kDecodeDone
        // counts too, because kStopAll contains it.
        if (!started && (((filled || !took) && more) || (bits & kDecodeDone))) {
            sceKernelSetEventFlag(gP.ctrl, kStarted);
            started = 1;
        }
        if (started) {
            pltPadStickReset();
            padReadAll();
            if (padGetPressed(0) != 0 && !suspended()) {
                sceMpegAvcDecodeFlush(&gP.mpeg);
                sceKernelSetEventFlag(gP.ctrl, kStopAll);
                return 1;
            }
            // Resets the system's idle timer, as nobody presses buttons during a movie.
            sceKernelPowerTick(0);
        }
        if ((bits & kStopAll) == kStopAll) return 0;  // movAbort
        // The file is read and all 160 packets are free, so nothing is left to decode.
        if ((bits & kReadDone) && free == kRingPackets) break;
        const bool a = audioStep(firstAudio);
        // videoStep runs whether or not sound was decoded. False means neither had work, which the
        // next pass's start test uses.
        took = videoStep() || a;
        decodeTick();
        sceKernelCheckCallback();
    }
    // Lets the display and sound threads leave once their queues are empty.
    sceKernelSetEventFlag(gP.ctrl, kDecodeDone);
    for (;;) {
        while (gP.picCount >= 2 && (ctrlBits() & kStopAll) != kStopAll) decodeTick();
        if ((ctrlBits() & kStopAll) == kStopAll) break;
        int got = 0;
        if (sceMpegAvcDecodeFlush(&gP.mpeg) < 0 || !got) break;
    }
    sceKernelSetEventFlag(gP.ctrl, kStopAll);
    return 0;
}

void* alloc(HeapId heap, u32 align, u32 size) { return memAllocAligned(heap, align, size); }

// Pointers not yet allocated are null and skipped, so the early exit of movPlay can use this too.
// avcEs isn't listed: it came from the movie library and goes back through sceMpegFreeAvcEsBuf.
void freeAll() {
    for (void* p : {gP.slot[0], gP.slot[1], gP.slot[2], gP.slot[3], gP.out[0], gP.out[1], gP.pic[0], gP.pic[1],
                    gP.atracEs, gP.ringMem, gP.mpegMem})
        if (p) memFree(p);
}

void endThread(SceUID& th) {
    if (th < 0) return;
    sceKernelWaitThreadEnd(th, nullptr);
    sceKernelDeleteThread(th);
    th = -1;
}

}  // namespace

void movSetSuspendQuery(int (*isSuspended)()) { gIsSuspended = isSuspended; }
void movSetActiveHook(void (*setActive)(int)) { gSetActive = setActive; }
void movSetFrameHook(int (*frame)()) { gFrameHook = frame; }
u32 movFramesPlayed() { return gFramesPlayed; }

// The prefix picks the device; a null path or an unknown prefix keeps the last one. After
// "ms0:/a", a plain "b" is still read as memory stick.
int movSelectDevice(const char* path) {
    if (path == nullptr) return gDevice;
    if (std::strncmp(path, "host0:", 6) == 0) {
        gDevice = kDevHost;
    } else if (std::strncmp(path, "disc0:", 6) == 0) {
        gDevice = kDevDisc;
    } else if (std::strncmp(path, "ms0:", 4) == 0) {
        gDevice = kDevMs;
    }
    return gDevice;
}

// Compares the sound's time with the next picture's: 0 show, 1 picture late, 2 picture early. With
// a frameStep of 3003 the window is 6006 ticks, so a picture 7000 ahead of the sound gives 2 and
// one 7000 behind gives 1. Until a slot has played, the oldest queued one stands in; if either
// queue is empty the answer is 0.
int movSyncDecision() {
    int d = 0;
    if (gP.picCount > 0 && gP.slotCount > 0) {
        const s64 playing = gP.playingPts;
        const s64 diff = (playing >= 0 ? playing : gP.slotPts[gP.slotR.load()]) - gP.picPts[gP.picR.load()];
        const s64 window = 2 * s64(gP.frameStep);
        d = diff < -window ? 2 : diff > window ? 1 : 0;
    }
    gP.lastDecision = d;
    return d;
}

// Blocks until the movie is over. Answers 1 when a button ended it, and 0 for its own end, a stop,
// or a movie that couldn't be started.
int movPlay(const char* path, HeapId heap, float volume) {
    // Destroyed and built again in place, because the atomic members rule out a plain assignment.
    gP.~Player();
    new (&gP) Player;
    gFramesPlayed = 0;
    gP.path = path;
    gP.device = movSelectDevice(path);
    gP.ctrl = sceKernelCreateEventFlag("psmf control condition event flag", PSP_EVENT_WAITMULTIPLE, 0, nullptr);
    if (gP.device == kDevDisc) gP.ioSema = sceKernelCreateSema("psmf io sema", 0, 1, 1, nullptr);
    // Playing from here: a movAbort (the exit callback) ends the drive waits of the open too.
    gPlaying = true;
    if (gSetActive) gSetActive(1);
    gP.fd = path ? openMovie(path) : -1;
    if (gP.fd < 0) {
        dropDisc();
        sceKernelDeleteEventFlag(gP.ctrl);
        gPlaying = false;
        if (gSetActive) gSetActive(0);
        return 0;
    }

    // Library, ring buffer and stream layout.
    sceMpegInit();
    gP.ringMem = alloc(heap, 64, u32(sceMpegRingbufferQueryMemSize(kRingPackets)));
    gP.mpegMem = alloc(heap, 64, u32(sceMpegQueryMemSize()));
    gP.slot[0] = nullptr;
    u8 header[qmov::kHeaderBytes];
    const bool fine = gP.ringMem && gP.mpegMem &&
                      readBytes(header, qmov::kHeaderBytes) == int(qmov::kHeaderBytes);
    u32 offset = 0, size = 0;
    if (fine) {
        sceMpegRingbufferConstruct(&gP.ring, kRingPackets, gP.ringMem, sceMpegRingbufferQueryMemSize(kRingPackets),
                                   ringRead, nullptr);
        sceMpegCreate(&gP.mpeg, gP.mpegMem, sceMpegQueryMemSize(), &gP.ring, kFrameWidth);
    }
    if (!fine || sceMpegQueryStreamOffset(&gP.mpeg, header, &offset) < 0 || sceMpegQueryStreamSize(header, &size) < 0) {
        // Not a movie of ours, or no memory for it: nothing to play.
        if (gP.mpeg) sceMpegDelete(&gP.mpeg);
        freeAll();
        sceMpegFinish();
        sceIoClose(gP.fd);
        dropDisc();
        sceKernelDeleteEventFlag(gP.ctrl);
        gPlaying = false;
        if (gSetActive) gSetActive(0);
        return 0;
    }
    sceIoLseek(gP.fd, offset, PSP_SEEK_SET);
    gP.packets = size / qmov::kPacket;
    gP.avc = sceMpegRegistStream(&gP.mpeg, SCE_MPEG_STREAM_AVC, 0);
    gP.atrac = sceMpegRegistStream(&gP.mpeg, SCE_MPEG_STREAM_ATRAC, 0);
    gP.avcEs = sceMpegMallocAvcEsBuf(&gP.mpeg);
    sceMpegInitAu(&gP.mpeg, gP.avcEs, &gP.avcAu);
    int esSize = 0;
    // atracOut, the decoded size of one unit, also sizes the sound slots and output buffers below.
    sceMpegQueryAtracEsSize(&gP.mpeg, &esSize, &gP.atracOut);
    gP.atracEs = alloc(heap, 64, u32(esSize));
    sceMpegInitAu(&gP.mpeg, gP.atracEs, &gP.atracAu);

    const int priority = sceKernelGetThreadCurrentPriority();
    // Lower numbers run first: sound 61, display 62, this decoding thread 63, reader 64. The old
    // priority is put back in the teardown.
    sceKernelChangeThreadPriority(0, 63);
    gP.tick = sceKernelCreateEventFlag("psmf control thread event flag", PSP_EVENT_WAITMULTIPLE, 0, nullptr);
    pltSetVblankHandler(kVblankSlot, reinterpret_cast<void*>(&vblankHandler), nullptr);

    // Sound: wave channel 0 on its own, 2048 samples a write.
    sceWaveStop();
    sceWaveExit();
    sceWaveInit();
    // If the reserve fails, only the channel's length is set, and the teardown then leaves the
    // channel unreleased.
    gP.reserved = sceAudioChReserve(0, int(qmov::kUnitSamples), PSP_AUDIO_FORMAT_STEREO) >= 0;
    if (!gP.reserved) sceAudioSetChannelDataLen(0, int(qmov::kUnitSamples));
    for (void*& s : gP.slot) s = alloc(heap, 64, u32(gP.atracOut));
    for (void*& o : gP.out) o = alloc(heap, 64, u32(gP.atracOut));
    gP.soundSema = sceKernelCreateSema("psmf sound sema", 0, 1, 1, nullptr);
    gP.soundThread = sceKernelCreateThread("psmf sound thread", soundThread, 61, 0x800, 0, nullptr);

    // Display: two pictures in the heap, two display buffers at the start of video memory.
    for (void*& p : gP.pic) p = alloc(heap, 16, kPictureBytes);
    void* vram = nullptr;
    u32 vramSize = 0;
    gfxVramGetPool(&vram, &vramSize);
    gP.disp[0] = static_cast<u8*>(vram);
    gP.disp[1] = gP.disp[0] ? gP.disp[0] + kPictureBytes : nullptr;
    // The pool's start may hold what the program keeps in video memory (model
    // data loaded before the movie): the movie's pictures go over a copy of it,
    // which the teardown puts back.
    std::vector<u8> vramKept;
    if (gP.disp[1] && vramSize >= 2 * kPictureBytes) vramKept.assign(gP.disp[0], gP.disp[0] + 2 * kPictureBytes);
    gP.dispSema = sceKernelCreateSema("psmf display sema", 0, 1, 1, nullptr);
    gP.dispThread = sceKernelCreateThread("psmf display thread", displayThread, 62, 0x800, 0, nullptr);
    gP.readThread = sceKernelCreateThread("psmf fileRead thread", fileReadThread, 64, 0x800, 0, nullptr);

    // Two vblanks in 90 kHz ticks: at about 59.94 a second, 2 * 1501.5 = 3003.
    gP.frameStep = u32(2.0f * (90000.0f / sceDisplayGetFramePerSec()));
    gP.volume = volume;
    sceDisplayGetFrameBuf(&gP.oldBuf, &gP.oldWidth, &gP.oldFormat, PSP_DISPLAY_SETBUF_NEXTFRAME);

    int result = 0;
    const bool ready = gP.atracEs && gP.slot[3] && gP.out[1] && gP.pic[1] && gP.disp[1] &&
                       vramSize >= 2 * kPictureBytes && gP.soundThread >= 0 && gP.dispThread >= 0 &&
                       gP.readThread >= 0;
    // When the test fails no thread starts and the result stays 0, but the teardown below still
    // runs.
    if (ready) {
        sceKernelStartThread(gP.soundThread, 0, nullptr);
        sceKernelStartThread(gP.dispThread, 0, nullptr);
        sceKernelStartThread(gP.readThread, 0, nullptr);
        // The power lock is lifted only around the playing and taken again before the teardown.
        scePowerUnlock(0);
        result = decodeLoop();
        while (suspended()) sceDisplayWaitVblankStartCB();
        scePowerLock(0);
    }
    // Whatever ended the loop, threads still waiting for a stage bit are released before they are
    // waited for.
    sceKernelSetEventFlag(gP.ctrl, kStopAll);

    endThread(gP.soundThread);
    sceKernelDeleteSema(gP.soundSema);
    if (gP.reserved) sceAudioChRelease(0);
    endThread(gP.dispThread);
    sceKernelDeleteSema(gP.dispSema);
    // The old buffer is shown from the next frame on, so the vblank wait has to come before the
    // kept video memory is copied back; otherwise that data would appear on screen.
    sceDisplaySetFrameBuf(gP.oldBuf, gP.oldWidth, gP.oldFormat, PSP_DISPLAY_SETBUF_NEXTFRAME);
    sceDisplayWaitVblankStart();
    if (!vramKept.empty()) std::memcpy(gP.disp[0], vramKept.data(), vramKept.size());
    sceKernelDcacheWritebackAll();
    endThread(gP.readThread);
    // The handler sets the tick flag, so it is removed before the flag is deleted.
    pltSetVblankHandler(kVblankSlot, nullptr, nullptr);
    sceKernelDeleteEventFlag(gP.tick);
    sceKernelChangeThreadPriority(0, priority);
    sceMpegFreeAvcEsBuf(&gP.mpeg, gP.avcEs);
    sceMpegUnRegistStream(&gP.mpeg, gP.avc);
    sceMpegUnRegistStream(&gP.mpeg, gP.atrac);
    sceMpegDelete(&gP.mpeg);
    sceMpegRingbufferDestruct(&gP.ring);
    sceMpegFinish();
    // The ring and the library worked inside these blocks, so they are freed only after both are
    // closed.
    freeAll();
    sceIoClose(gP.fd);
    dropDisc();
    sceKernelDeleteEventFlag(gP.ctrl);
    gP.ctrl = gP.tick = -1;
    gPlaying = false;
    // The teardown's vblanks are frames too; a stop asked for now changes nothing.
    gP.stopped = true;
    reportFrames();
    gFramesPlayed = gP.reported;
    if (gSetActive) gSetActive(0);
    return result;
}

// Ends a playing movie from outside movPlay; with none playing, only the count goes up. It waits
// for the threads but leaves their handles and the buffers to movPlay's teardown.
void movAbort() {
    ++gAborts;
    if (!gPlaying) return;
    sceKernelSetEventFlag(gP.ctrl, kStopAll);
    dropDisc();
    for (SceUID th : {gP.soundThread, gP.dispThread, gP.readThread})
        if (th >= 0) sceKernelWaitThreadEnd(th, nullptr);
}

u32 movAbortCount() { return gAborts; }
