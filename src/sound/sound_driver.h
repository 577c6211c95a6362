// The sound driver: requests by SoundId, track slots running KDT1 sequences,
// one-shots, 32 voices on the hardware mixer, ticked 80 times a second.
#pragma once

#include "console/types.h"

struct SoundRequest {
    u32 id;   // SoundId or control code
    u32 p1, p2, p3;
};

inline constexpr u32 kSdrvVersion = 0x60217;
inline constexpr u32 kSdrvTickUs = 12500;

// Runs the n (bits 21-24 of `first`) requests in order; returns the reply word.
u32* sdrvSubmit(u32 first, const SoundRequest* requests);
// Resets the driver and starts the mixer, its threads and the alarm.
void sdrvStart();
void sdrvReset();
int sdrvResume();   // sdrvInit's answer, 0 without the mixer output
int sdrvSuspend();
// Bank files by table index 0-7 (null clears). `size` bounds every read of the
// file; 0 means up to the end of the memory it lies in.
void sdrvSetBankTableA(int index, void* bank, u32 size = 0);   // instrument bank (.hx)
void sdrvSetBankHeader(int index, void* table, u32 size = 0);  // sound table (.tx)
void sdrvSetBankTableC(int index, void* body, u32 size = 0);   // sample body (.bx)
void sdrvTick();

// Mixer output threads.
int sdrvInit();
int sdrvShutdown();
void sdrvSetTickHold(int flag);
int sdrvTickHold();
void sdrvResetAlarmCount();
u32 sdrvGetAlarmCount();
// The sound configuration's mixer output switch, read by resume and suspend.
void sdrvSetOutputSwitch(int on);

// Host side: the driver without threads (tests and tools). Resets it and opens
// the mixer; 0 on success.
int sdrvStartManual();
// Closes the mixer that sdrvStartManual opened.
void sdrvStopManual();
// One pass of the mix thread (key-offs, key-ons, one grain) without the output.
void sdrvMixPass(s16* out);
// `grains` mix passes with a driver tick due every 12.5 ms of output among them,
// as the two threads would interleave; out (512 values a grain) may be null.
void sdrvManualRun(u32 grains, s16* out);
// Entries waiting in the key-on and key-off queues of the mix thread.
void sdrvKeyQueueCounts(u32* keyOn, u32* keyOff);
// The clock the note variation draws from (microseconds); null: the system time.
void sdrvSetClock(u32 (*clock)());
