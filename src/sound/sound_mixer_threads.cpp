// The mixer side of the driver: mixer set-up, "thread 1" (mix) and "thread 2"
// (tick) on the 12.5 ms alarm, and the key-on and key-off queues between them.
#include "sound/sound_driver_state.h"

#include "console/audio.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/sas.h"
#include "sound/mp3_player.h"

#include <algorithm>
#include <atomic>

namespace {

SdrvState& D = gSdrv;

// Keeps voice numbers in the order they were first posted; mixPass empties the queue in that
// order.
struct KeyQueue {
    u32 voice[kSdrvKeyQueue];
    u32 count;
    // A voice needs one entry: a second one would repeat the same mixer calls.
    void append(u32 v) {
        for (u32 i = 0; i < count; ++i)
            if (voice[i] == v) return;
        if (count < kSdrvKeyQueue) voice[count++] = v;
    }
};

struct Threads {
    KeyQueue keyOff{}, keyOn{};
    SceKernelLwMutexWork konMutex{}, koffMutex{};
    bool mutexes = false;
    alignas(64) s16 buffers[2][2 * 256]{};
    int current = 0;
    std::atomic<u32> mixRun{0}, tickRun{0};
    SceUID mixThread = -1, tickThread = -1, alarm = -1;
    std::atomic<u32> tickHold{0};
    std::atomic<u32> alarmCount{0};
    u32 initialised = 0;
    bool mixerOpen = false, channelReserved = false;
    bool manual = false;
    u64 boot = 0;  // the kernel the threads belong to
    u64 manualFrames = 0, manualTicks = 0;
    int outputSwitch = 1;
    // Wave channel 0 (the stream kit's speech) as a shutdown found it, given
    // back by the next start.
    bool waveSaved = false;
    int waveLeft = 0, waveRight = 0;
};
Threads T;

// The mutexes exist only while the threads do; without them (manual mode) the
// caller is the only thread.
struct Lock {
    SceKernelLwMutexWork* w;
    explicit Lock(SceKernelLwMutexWork* m) : w(T.mutexes ? m : nullptr) {
        if (w) sceKernelLockLwMutex(w, 1, nullptr);
    }
    ~Lock() {
        if (w) sceKernelUnlockLwMutex(w, 1);
    }
};

// Produces one grain: key-offs, key-ons, then the mix. A voice waiting in both queues when the
// pass begins is released and then restarted; the other order would silence the new note. Each
// queue has its own mutex, held only while it is emptied, so the tick thread can post during the
// longer mixing call.
void mixPass(s16* out) {
    {
        Lock g(&T.koffMutex);
        for (u32 i = 0; i < T.keyOff.count; ++i)
            if (sdrvVoiceSounding(int(T.keyOff.voice[i]))) __sceSasSetKeyOff(int(T.keyOff.voice[i]));
        T.keyOff.count = 0;
    }
    {
        Lock g(&T.konMutex);
        for (u32 i = 0; i < T.keyOn.count; ++i) {
            const int v = int(T.keyOn.voice[i]);
            const DriverVoice& dv = D.voices[v];
            __sceSasSetKeyOff(v);
            __sceSasSetVoice(v, dv.sample, int(dv.sampleSize), dv.loop ? 1 : 0);
            __sceSasSetSimpleADSR(v, dv.env1, dv.env2);
            __sceSasSetKeyOn(v);
        }
        T.keyOn.count = 0;
    }
    __sceSasCore(out);
}

int mixThread(SceSize, void*) {
    while (T.mixRun) {
        s16* buf = T.buffers[T.current];
        mixPass(buf);
        // Waits for the output to take the buffer, which paces the loop at 256 frames, about 5.8
        // ms a pass. The next grain goes to the other buffer, as this one is still being played.
        sceAudioOutput2OutputBlocking(0x8000, buf);
        T.current ^= 1;
    }
    return 0;
}

int tickThread(SceSize, void*) {
    while (T.tickRun) {
        sdrvTick();
        // Sleeps until the alarm or endThread wakes it. The kernel counts wake-ups, so one that
        // arrives during a tick is not lost: the next sleep returns at once.
        sceKernelSleepThread();
    }
    return 0;
}

// Returning the period sets the alarm again; 0 would end it. The count goes on while the tick is
// held, so it measures alarms and not ticks.
SceUInt alarmHandler(void*) {
    if (T.tickHold == 0 && T.tickThread >= 0) sceKernelWakeupThread(T.tickThread);
    ++T.alarmCount;
    return kSdrvTickUs;
}

int openMixer() {
    const int r = __sceSasInit(256, kSdrvVoices, 0, 44100);
    if (r < 0) {
        logf("Error:sceSasInit():%d", r);
        return -1;
    }
    T.mixerOpen = true;
    __sceSasSetEffectType(-1);
    __sceSasSetEffect(1, 0);
    __sceSasSetEffectVolume(0, 0);
    return 0;
}

void closeMixer() {
    if (!T.mixerOpen) return;
    __sceSasSetEffectVolume(0, 0);
    __sceSasSetEffect(0, 0);
    __sceSasExit();
    T.mixerOpen = false;
}

// Undoes a start that failed part-way, so that the next start can succeed.
void undoStart() {
    if (T.mutexes) {
        sceKernelDeleteLwMutex(&T.koffMutex);
        sceKernelDeleteLwMutex(&T.konMutex);
        T.mutexes = false;
    }
    closeMixer();
    if (T.channelReserved) {
        sceAudioOutput2Release();
        T.channelReserved = false;
    }
}

// The run flag goes up before the thread starts, as its loop tests it first and would otherwise
// leave at once. id is written only on success, so a negative id means no thread.
int startThread(const char* name, SceKernelThreadEntry entry, int priority, std::atomic<u32>* run, SceUID* id) {
    *run = 1;
    const SceUID t = sceKernelCreateThread(name, entry, priority, 8 * 1024, 0, nullptr);
    if (t < 0) {
        logf("sceKernelCreateThread:%08X", u32(t));
        *run = 0;
        return -1;
    }
    const int r = sceKernelStartThread(t, 0, nullptr);
    if (r < 0) {
        logf("sceKernelStartThread:%08X", u32(r));
        sceKernelDeleteThread(t);
        *run = 0;
        return -1;
    }
    *id = t;
    return 0;
}

// Clears the flag, then waits for the loop to notice it. wake is for the tick thread, which cannot
// see the flag while it sleeps; the mix thread comes round by itself when its output call returns.
int endThread(std::atomic<u32>* run, SceUID* id, bool wake) {
    *run = 0;
    if (*id < 0) return 0;
    if (wake) sceKernelWakeupThread(*id);
    sceKernelWaitThreadEnd(*id, nullptr);
    const int r = sceKernelDeleteThread(*id);
    *id = -1;
    if (r < 0) {
        logf("sceKernelDeleteThread: %08X", u32(r));
        return -1;
    }
    return 0;
}

}  // namespace

// Threads, mutexes and the alarm die with their kernel: a new kernel starts afresh.
static void forgetOldKernel() {
    // Ids from an earlier kernel are dropped, not deleted, since they mean nothing to the new one.
    if (T.boot == kernel::bootCount()) return;
    T.boot = kernel::bootCount();
    T.mixThread = T.tickThread = T.alarm = -1;
    T.mixRun = T.tickRun = 0;
    T.mutexes = false;
    T.initialised = 0;
    // A fresh console: nothing queued, nothing saved of its wave channel.
    T.keyOff.count = T.keyOn.count = 0;
    T.waveSaved = false;
    closeMixer();
    if (T.channelReserved) sceAudioOutput2Release();
    T.channelReserved = false;
}

int sdrvInit() {
    forgetOldKernel();
    if (T.initialised) return 0;
    if (!T.channelReserved) {
        if (sceAudioOutput2Reserve(256) >= 0) T.channelReserved = true;
    }
    if (openMixer() != 0) {
        undoStart();
        return -1;
    }
    // The queues keep what a shutdown left in them; a driver reset empties them.
    int r = sceKernelCreateLwMutex(&T.konMutex, "kon_mutex", 0, 0, nullptr);
    if (r < 0) {
        logf("Error:sceKernelCreateLwMutex(MUTEX_KON):%d", r);
        undoStart();
        return -1;
    }
    r = sceKernelCreateLwMutex(&T.koffMutex, "koff_mutex", 0, 0, nullptr);
    if (r < 0) {
        logf("Error:sceKernelCreateLwMutex(MUTEX_KOFF):%d", r);
        // Deleted by hand because T.mutexes is still false, so undoStart would pass over it.
        sceKernelDeleteLwMutex(&T.konMutex);
        undoStart();
        return -1;
    }
    // Must be set before the threads start: Lock takes no mutex without it.
    T.mutexes = true;
    // Without both threads there is no sound: the start fails and says so.
    if (T.mixThread < 0 && startThread("thread 1", mixThread, 19, &T.mixRun, &T.mixThread) != 0) {
        undoStart();
        return -1;
    }
    // A lower number is the higher priority, so a due tick can interrupt the mix thread at 19.
    if (T.tickThread < 0 && startThread("thread 2", tickThread, 18, &T.tickRun, &T.tickThread) != 0) {
        endThread(&T.mixRun, &T.mixThread, false);
        undoStart();
        return -1;
    }
    T.alarm = sceKernelSetAlarm(kSdrvTickUs, alarmHandler, nullptr);
    if (T.alarm < 0) {
        logf("sceKernelSetAlarm:%08X", u32(T.alarm));
        endThread(&T.mixRun, &T.mixThread, false);
        endThread(&T.tickRun, &T.tickThread, true);
        undoStart();
        return -1;
    }
    if (T.waveSaved) sceWaveAudioSetVolume(0, T.waveLeft, T.waveRight);
    T.waveSaved = false;
    T.initialised = 1;
    return 0;
}

// Returns 1 after stopping, 0 when no thread ran and -1 when a step failed. The threads end before
// the mutexes they use are deleted.
int sdrvShutdown() {
    forgetOldKernel();
    if (T.mixThread < 0 && T.tickThread < 0) return 0;
    if (endThread(&T.mixRun, &T.mixThread, false) != 0) return -1;
    // The alarm still runs here and wakes the thread to see its cleared flag, which is why it is
    // cancelled only afterwards. Under a tick hold the alarm wakes nobody, so the wake is sent by
    // hand.
    if (endThread(&T.tickRun, &T.tickThread, T.tickHold != 0) != 0) return -1;
    if (T.alarm >= 0) sceKernelCancelAlarm(T.alarm);
    T.alarm = -1;
    if (T.mutexes) {
        const int a = sceKernelDeleteLwMutex(&T.koffMutex), b = sceKernelDeleteLwMutex(&T.konMutex);
        T.mutexes = false;
        if (a < 0 || b < 0) {
            logf("Error:sceKernelDeleteLwMutex(MUTEX_KON)");
            return -1;
        }
    }
    closeMixer();
    // Volumes already saved are kept, so the zeros set below cannot replace them.
    if (!T.waveSaved && sceWaveAudioGetVolume(0, &T.waveLeft, &T.waveRight) == 0) T.waveSaved = true;
    sceWaveAudioSetVolume(0, 0, 0);
    if (T.channelReserved) sceAudioOutput2Release();
    T.channelReserved = false;
    T.initialised = 0;
    return 1;
}

int sdrvResume() {
    mp3StartThread(0);
    return T.outputSwitch ? sdrvInit() : 0;
}

int sdrvSuspend() {
    mp3StopCurrent();
    mp3EndThread(0);
    return T.outputSwitch ? sdrvShutdown() : 0;
}

void sdrvSetOutputSwitch(int on) { T.outputSwitch = on; }

void sdrvSetTickHold(int flag) { T.tickHold = u32(flag); }
int sdrvTickHold() { return int(T.tickHold); }
void sdrvResetAlarmCount() { T.alarmCount = 0; }
u32 sdrvGetAlarmCount() { return T.alarmCount; }

void sdrvPostKeyOff(int, u32 mask) {
    Lock g(&T.koffMutex);
    for (u32 i = 0; i < 32; ++i)
        if (mask & (1u << i)) T.keyOff.append(i);
}

// A voice marked steal gets a key-off too, for its old note. This nests koffMutex inside konMutex;
// mixPass holds one at a time, so the two cannot deadlock.
void sdrvPostKeyOn(int, u32 mask) {
    Lock g(&T.konMutex);
    for (u32 i = 0; i < 32; ++i) {
        if (!(mask & (1u << i))) continue;
        if (D.voices[i].steal) {
            Lock h(&T.koffMutex);
            T.keyOff.append(i);
            D.voices[i].steal = 0;
        }
        T.keyOn.append(i);
    }
}

void sdrvSetVolume(int voice) {
    const DriverVoice& v = D.voices[voice];
    // Scales to the mixer's 0-4096: 8192 becomes 2048, and 20000 gives 5000 and is cut to 4096.
    // The minimum is taken unsigned, before the cast, so a huge value cannot turn negative.
    const int l = int(std::min<u32>(v.left / 4, 4096)), r = int(std::min<u32>(v.right / 4, 4096));
    __sceSasSetVolume(voice, l, r, v.effectSend ? l : 0, v.effectSend ? r : 0);
}

void sdrvSetPitch(int voice, int pitch) { __sceSasSetPitch(voice, pitch == 0 ? 1 : pitch); }

int sdrvVoiceSounding(int voice) {
    if (__sceSasGetEnvelopeHeight(voice) > 0) return 1;
    // With the envelope at 0 the end flag decides: a voice not yet flagged as ended, such as one
    // whose attack has still to rise, counts as sounding.
    return (__sceSasGetEndFlag() & (1u << voice)) ? 0 : 1;
}

DriverVoice* sdrvVoice(int voice) { return voice >= 0 && voice < kSdrvVoices ? &D.voices[voice] : nullptr; }

void sdrvKeyQueueCounts(u32* keyOn, u32* keyOff) {
    *keyOn = T.keyOn.count;
    *keyOff = T.keyOff.count;
}

void sdrvClearKeyQueues() {
    T.keyOff.count = 0;
    T.keyOn.count = 0;
}

// Refuses with -1 while the threaded driver runs. A mixer left open by an earlier manual start is
// closed first, and the frame and tick counts begin again at 0.
int sdrvStartManual() {
    if (kernel::running()) forgetOldKernel();
    if (T.initialised) return -1;
    sdrvReset();
    closeMixer();
    T.manual = true;
    T.manualFrames = T.manualTicks = 0;
    return openMixer();
}

void sdrvStopManual() {
    if (!T.manual) return;
    closeMixer();
    T.manual = false;
}

void sdrvMixPass(s16* out) { mixPass(out); }

void sdrvManualRun(u32 grains, s16* out) {
    s16 scratch[512];
    for (u32 g = 0; g < grains; ++g) {
        // A tick is due once ticks / 80 seconds is no later than frames / 44100 seconds;
        // cross-multiplying whole numbers keeps this exact. A period is 551.25 frames, so after a
        // fresh start one tick runs before the first grain and the next before the fourth, at
        // frame 768. The counts carry over from call to call.
        while (T.manualTicks * 44100 <= T.manualFrames * 80) {
            sdrvTick();
            ++T.manualTicks;
            ++T.alarmCount;  // the alarm that would have woken the tick
        }
        sdrvMixPass(out ? out + 512 * size_t(g) : scratch);
        T.manualFrames += 256;
    }
}
