// Audio output: eight channels, the sample-rate-converting channel and the wave
// library, all mixed into one 44.1 kHz stereo sink.
//
// A blocking write returns when the channel's previous buffer has been taken:
// the sink consumes at 44,100 frames a second of the kernel's clock (virtual or
// real), so a writer is paced as on the console and a headless run's sound is
// exactly as long as the run. A buffer written at time t starts at sink frame
// t x 44100, or where the channel's buffer before it ends: a writer that keeps
// one buffer queued (the sound driver's 256-frame grains) is heard one grain
// after it mixed. Without a running kernel nothing blocks and every write is
// taken at once, in order (tests).
#pragma once

#include "console/types.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 8;
inline constexpr int kAudioVolumeMax = 0xffff;
inline constexpr int kAudioSampleMin = 64;
inline constexpr int kAudioSampleMax = 65472;

enum : s32 {
    SCE_AUDIO_ERROR_NOT_INITIALIZED = s32(0x80260001),
    SCE_AUDIO_ERROR_OUTPUT_BUSY = s32(0x80260002),
    SCE_AUDIO_ERROR_INVALID_CHANNEL = s32(0x80260003),
    SCE_AUDIO_ERROR_PRIV_REQUIRED = s32(0x80260004),
    SCE_AUDIO_ERROR_NO_CHANNELS_AVAILABLE = s32(0x80260005),
    SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED = s32(0x80260006),
    SCE_AUDIO_ERROR_INVALID_FORMAT = s32(0x80260007),
    SCE_AUDIO_ERROR_CHANNEL_NOT_RESERVED = s32(0x80260008),
    SCE_AUDIO_ERROR_NOT_OUTPUT = s32(0x80260009),
    SCE_AUDIO_ERROR_INVALID_VOLUME = s32(0x8026000B),
};

enum : int {
    PSP_AUDIO_FORMAT_STEREO = 0,
    PSP_AUDIO_FORMAT_MONO = 0x10,
};

// Channels 0-7 (ch -1 reserves the lowest free one and returns it).
int sceAudioChReserve(int ch, int samples, int format);
int sceAudioChRelease(int ch);
int sceAudioSetChannelDataLen(int ch, int samples);
int sceAudioChangeChannelVolume(int ch, int left, int right);
int sceAudioOutputPannedBlocking(int ch, int left, int right, const void* buf);
int sceAudioOutputBlocking(int ch, int volume, const void* buf);
int sceAudioGetChannelRestLen(int ch);

// The sample-rate-converting channel (44.1 kHz stereo here).
int sceAudioOutput2Reserve(int samples);
int sceAudioOutput2Release();
int sceAudioOutput2ChangeLength(int samples);
int sceAudioOutput2OutputBlocking(int volume, const void* buf);
int sceAudioOutput2GetRestSample();

// The wave library: channel volumes on top of the output channels.
int sceWaveInit();
int sceWaveExit();
int sceWaveStart(int samples);
int sceWaveStop();
int sceWaveAudioSetVolume(int ch, int left, int right);
int sceWaveAudioGetVolume(int ch, int* left, int* right);

// Host side.
namespace audio {

// Where consumed frames go. Opening one closes the one before.
void openNull();
void openCapture();
bool openWav(const std::string& path, std::string& error);
// A device fed with each run of consumed frames (interleaved stereo s16).
void openDevice(std::function<void(const s16* frames, u32 count)> feed);
// The run's sound begins now: a WAV file or capture leaves out what was taken
// before (the program's start-up), so that its frame k is the sound of time
// k / 44100 s after the run's frame 1 began.
void beginRun();
// Takes what is due, pads with silence or cuts to `totalFrames` (for a WAV file:
// the run's length) and closes the back end. false when the file failed.
bool close(u64 totalFrames, std::string& error);
bool close();

// Sound frames since the run's sound began (its frame in a WAV file).
u64 runFrames();
// Frames handed to the back end so far.
u64 framesConsumed();
// The capture back end's frames (interleaved stereo).
std::vector<s16> captured();
void clearCaptured();

// Resets channels, the converting channel and the wave library (a fresh console).
void reset();
// A player cutting its sound short: what the channel has queued fades out
// from now over a few milliseconds instead of playing on and stopping dead.
// Nothing waits, and the queued length stays as it was.
void fadeQueued(int ch);
// A new sound begins on the channel: its first block takes its own volume at
// once rather than ramping from the last sound's.
void newSound(int ch);

// A WAV header for `frames` 16-bit stereo frames at 44.1 kHz.
void wavHeader(u8 out[44], u64 frames);

}  // namespace audio
