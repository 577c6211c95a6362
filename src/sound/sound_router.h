// The command router, its deferred queues and the sound settings.
#pragma once

#include "console/types.h"

using SoundFilter = void (*)(u32 code, int p1, int p2, int p3, int* drop);

struct SoundConfig {
    int frameRate;
    SoundFilter filter;
    int pause;
    int catVolume[3];    // levels 0-15 already scaled by their masters
    int globalMaster;    // 0-100
    int catMaster[3];    // 0-100
    void* workAligned;
    void* workRaw;
    int streamSource;
    int mixerSwitch;
};

// Settings.
void sndSetConfig(const SoundConfig& c);
const SoundConfig& sndConfig();
int sndFrameRate();
int sndPaused();
void sndSetPause(int on);
int sndCategoryVolume(int category);    // 0 outside 0-2
void sndSetCategoryVolumeRaw(int category, int level);
int sndGlobalMaster();
void sndSetCategory2Master(int master);  // clamped 0..100

// The router.
int sndCommand(u32 code, int p1, int p2, int p3);
int sndPost(u32 code, int p1, int p2, int p3);
int sndQueueCommand(u32 code, int p1, int p2, int p3);
void sndFlushQueues();
int sndSetCategoryVolume(int category, int level);
void sndRouterReset();
// Queue counts for the tests: 0 A, 1 B, 2 C.
int sndQueueCount(int queue);

// The driver's entries with the command filter.
void sdrvPostCommand(u32 code, int p1, int p2, int p3);
u32 sdrvCallCommand(u32 code, int p1, int p2, int p3);
inline int sdrvQueueFull() { return 0; }
// Every command the entries hand to the driver, for the tests (null: none).
void sndSetPostTrace(void (*trace)(u32 code, int p1, int p2, int p3));
