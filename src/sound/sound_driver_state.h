// The sound driver's records, shared by its core, its sequencer and its mixer
// threads. Nothing outside src/sound/sound_* includes this.
#pragma once

#include "sound/sound_bank.h"
#include "sound/sound_driver.h"

#include <array>

inline constexpr int kSdrvSlots = 32;
inline constexpr int kSdrvVoices = 32;
inline constexpr int kSdrvGroups = 8;
inline constexpr int kSdrvBankTables = 8;
inline constexpr int kSdrvQueue = 64;
inline constexpr int kSdrvStopList = 32;
inline constexpr int kSdrvOneShots = 16;
// KeyQueue::append refuses a voice that is already waiting, so the 32 voices take at most 32 of
// these places.
inline constexpr int kSdrvKeyQueue = 72;
inline constexpr u32 kFadeFull = 508;
inline constexpr u32 kTrackLevel = 508;

// SoundId fields.
inline u32 sidEntry(u32 w) { return w & 0x3ff; }
// Five bits, so the field spans exactly the slots 0-31. For 0x9608843e the fields read entry 62,
// slot 1, group 1, bank set 2, batch 0 and kind 11.
inline u32 sidSlot(u32 w) { return (w >> 10) & 0x1f; }
inline u32 sidGroup(u32 w) { return (w >> 15) & 7; }
inline u32 sidBankSet(u32 w) { return (w >> 18) & 7; }
inline u32 sidBatch(u32 w) { return (w >> 21) & 0xf; }
inline u32 sidKind(u32 w) { return (w >> 25) & 0xf; }
// Only bits 10-14 are replaced, and the slot is masked to five bits first: 33 would become 1.
inline u32 sidWithSlot(u32 w, u32 slot) { return (w & ~(0x1fu << 10)) | (slot & 0x1f) << 10; }
// Compares everything but the slot, batch and top bits included, so a sound still matches after
// sidWithSlot has moved it to another slot.
inline bool sidSameSound(u32 a, u32 b) { return (a & ~(0x1fu << 10)) == (b & ~(0x1fu << 10)); }
inline bool kindIsSequence(u32 k) { return k >= 2 && k <= 5; }
inline bool kindIsOneShot(u32 k) { return k >= 6 && k <= 9; }
inline bool kindUsesMasterB(u32 k) { return k == 4 || k == 5 || k == 8 || k == 9 || k == 12 || k == 13; }

// Held by value in the request, the track slot, the one-shot and the voice, so each stage works
// from its own copy.
struct StartParams {
    u32 serial;
    u32 origin;
    u8 refVolume;
    u8 volume;
    u8 pan;
    s8 transpose;
    u32 spare;
};

struct StartLevels {
    u32 volume;
    u32 pan;
    s32 transpose;
    u32 spare;
};

struct DriverRequest {
    u32 kindFlag;  // 0 sound start, 1 control command
    u32 word;
    u32 p1, p2, p3;
    StartParams params;
    StartLevels levels;
};

// The Saved twins hold a second position in the same track. Together with stepsPerTickSaved and
// finishedSaved of the slot they form one set; taking back only part of it would leave the read
// position and the wait out of step.
struct SeqTrack {
    u32 channel;
    u32 length;
    u32 dataOffset;
    u32 needDelta, needDeltaSaved;
    u32 readPos, readPosSaved;
    s32 wait, waitSaved;
    u32 ended, endedSaved;
    u32 level;
    u8 lastNote;
};

struct SeqChannel {
    u32 program, volume, expression, pan;
    s32 bend;
};

struct TrackSlot {
    u32 startWord;
    const u8* sequence;
    u32 sequenceLength;  // bytes the sequence may be read over
    u32 trackCount;
    u32 stepsPerTick, stepsPerTickSaved;
    u8 restart;
    u32 finished, finishedSaved;
    u8 active;
    u32 loopSet;
    u32 currentTrack;
    s32 sequenceVolume;
    s8 fadeDir;
    u16 fadeStep;
    u32 fadeLevel;
    std::array<SeqTrack, 16> tracks;
    std::array<SeqChannel, 16> channels;
    // Two copies, so that a new start can sit in pending while current still plays; pendingState
    // tells whether it may begin.
    struct Start {
        u32 word;
        const u8* sequence;
        u32 length;
        s16 volume;
    } current, pending;
    u32 pendingState;  // 0 none, 1 start now, 2 wait until silent, 3 stop first
    StartParams params;
    StartLevels levels;
    u8 reserved;
};

// New volume, pan and pitch values wait in the Pending members with a flag beside them;
// volumePending is the one flag for both volumeAPending and volumeBPending.
struct SoundGroup {
    u8 cursor, first, last, keep;
    u32 volumeA, volumeB, volumeAPending, volumeBPending;
    u8 volumePending;
    u32 panPending, pan;
    u8 panPendingFlag;
    s32 pitchPending, pitch;
    u8 pitchPendingFlag;
};

struct PitchParams {
    u16 note;
    u16 sampleRate;
    s16 transpose;
    s16 programFine;
    s16 regionTranspose;
    s16 regionFine;
    u16 rootKey;
    s16 sampleFine;
    s16 bendOffset;
    s16 bendUp;
    s16 bendDown;
    s32 octave;
    s32 index;
};

// The index in SdrvState::voices is also the mixer's voice number. The key-on queue carries just
// that number, and mixPass reads sample, sampleSize, loop, env1 and env2 when it runs, so these
// must be filled in before sdrvPostKeyOn and left alone until the pass has read them.
struct DriverVoice {
    u8 track, channel;
    u8 program, note;
    u8 state;  // 0 free, 2 allocated, 1 keyed
    // Set when the voice must be released before its next note; sdrvPostKeyOn then queues a
    // key-off as well and clears it.
    u8 steal;
    s16 pan;
    u16 volume;
    PitchParams pitchParams;
    u8 effectSend, loop, oneShot;
    u32 owner;
    u32 age;
    u32 env1, env2;
    // left and right are four times as fine as the mixer's volume: sdrvSetVolume divides by 4 and
    // caps at 4096, so 16384 is already full.
    u32 left, right, pitch, finalPan;
    // The mixer plays from this address, so the sample data has to stay in memory while the voice
    // sounds.
    const u8* sample;
    u8 keyOnPending, volumeChanged, pitchChanged;
    u32 sampleSize, bankSet, sampleIndex, finalVolume;
    StartParams params;
};

struct VariationEntry {
    u8 count, probability, channel, note, volume;
    s8 pitchSpread;
    u8 volumeSpread, panSpread;
    u32 alt[16];
};

struct VariationRecord {
    u32 matchWord;
    u8 flag;
    VariationEntry rows[8];
};

struct OneShotStart {
    u32 pending;
    u32 word;
    u8 program, note, velocity;
    StartParams params;
    StartLevels levels;
};

struct BankSetMap {
    u32 table, bank, body;
};

struct SdrvState {
    std::array<DriverRequest, kSdrvQueue> queue;
    u32 queueCount, queueHigh, largestTracks;
    u32 serial;
    u32 reply;
    std::array<u32, kSdrvStopList> stopList;
    u32 stopCount;
    std::array<OneShotStart, kSdrvOneShots> oneShots;
    u8 oneShotCount;
    u32 keyOn[2], keyOff[2], sounding[2];
    u8 paused, pausePending, resumePending, volumesDirty;
    u16 masterA, masterB, masterAPending, masterBPending;
    u8 masterAFlag, masterBFlag;
    u8 groupVolumesChanged, groupPansChanged, groupPitchChanged;
    u8 outputMode, outputModePending;
    u32 fixedRate, variationEnable;
    u32 currentSlot;
    u8 firstCallLatch;
    u32 slot1FadeToggle;
    u32 autoCursor;
    u32 voiceCount;
    u32 selectedTable;
    std::array<BankView, kSdrvBankTables> tables, banks, bodies;
    std::array<BankSetMap, 8> bankSets;
    std::array<TrackSlot, kSdrvSlots> slots;
    std::array<SoundGroup, kSdrvGroups> groups;
    std::array<DriverVoice, kSdrvVoices> voices;
    VariationRecord variation;
};

extern SdrvState gSdrv;

// Core (sound_driver.cpp).
void sdrvKeyOffVoice(int v);
void sdrvAppendStop(u32 word);
bool sdrvAppendRequest(const DriverRequest& r);
const BankView* sdrvBankFor(const std::array<BankView, kSdrvBankTables>& t, u32 index);
void sdrvResetSlots();
u32 sdrvNow();

// Sequencer and voices (sound_sequencer.cpp).
void sdrvStartSequence(u32 word, const u8* sequence, u32 length, int volume);
void sdrvRunTrack(int slot);
void sdrvControl(int track, int control, int value);
void sdrvNoteOn(u32 word, int program, int note, int velocity, const StartParams* params, const StartLevels* levels);
void sdrvNoteOff(u32 word, int program, int note);
int sdrvAllocVoice(u32 word);
u16 sdrvPitch(PitchParams* p, int voice);
void sdrvVoiceVolume(int voice);
void sdrvSetChannelPan(int pan);
void sdrvBendCommand(u32 word, int channel, int value);
int sdrvVariation(int note, int channel);
void sdrvFlushKeys();
void sdrvRecomputeVolumes();
void sdrvRecomputePitch(int voice);
void sdrvResetVariation(u32 record);
void sdrvResetVariationRows(u32 record);
u32 sdrvFinalPan(int voice);
// floor(4096 x 2^(i / 1536)), i = 0..1663.
u16 sdrvPitchEntry(int i);

// Mixer side (sound_mixer_threads.cpp).
void sdrvPostKeyOn(int core, u32 mask);
// Bit n of the mask is voice n. The mixer side ignores core, as one mask covers all 32 voices.
void sdrvPostKeyOff(int core, u32 mask);
void sdrvSetVolume(int voice);
void sdrvSetPitch(int voice, int pitch);
int sdrvVoiceSounding(int voice);
DriverVoice* sdrvVoice(int voice);
void sdrvClearKeyQueues();
