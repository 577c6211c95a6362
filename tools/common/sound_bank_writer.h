// Writers of the sound driver's files: sound tables (.tx), instrument banks
// (.hx), sample bodies (.bx) and KDT1 sequences.
#pragma once

#include "console/types.h"

#include <vector>

namespace sbw {

// ---- KDT1 sequences

// One track's bytes, event by event. `more` sets bit 7 of the data byte: the
// next event follows at once, with no delta time in between.
class KdtTrack {
public:
    KdtTrack& delta(u32 ticks);
    KdtTrack& note(u8 note, u8 velocity, bool more = false);
    KdtTrack& status(u8 status, u8 value, bool more = false);  // statuses with a data byte
    KdtTrack& channel(u8 ch, bool more = false) { return status(0x46, ch, more); }
    KdtTrack& program(u8 p, bool more = false) { return status(0x49, p, more); }
    KdtTrack& control(u8 number, u8 value, bool more = false) { return status(number, value, more); }
    KdtTrack& loopStart(bool more = false) { return status(99, 20, more); }
    KdtTrack& loopEnd(bool more = false) { return status(99, 30, more); }
    KdtTrack& offLast(bool more = false);  // 0x4b when more, else 0x4a
    KdtTrack& end();                       // 0x7f and its skipped byte
    const std::vector<u8>& bytes() const { return b_; }

private:
    std::vector<u8> b_;
};

std::vector<u8> kdtBuild(const std::vector<KdtTrack>& tracks);

// ---- sound tables

struct TxEntry {
    u32 id = 0;
    bool sequence = false;
    u8 program = 0, note = 60, velocity = 127;  // one-shot
    u8 volume = 127;                            // sequence
    std::vector<u8> kdt;                        // sequence
};

std::vector<u8> txBuild(const std::vector<TxEntry>& entries);

// ---- instrument banks

struct HxRegion {
    u16 sampleSet = 0;
    u8 keyLo = 0, keyHi = 127;
    u8 bendDown = 2, bendUp = 2;  // semitones
    u8 volume = 127;
    s8 pan = 64, transpose = 0, fine = 0;
};

struct HxProgram {
    u8 volume = 127;
    s8 pan = 64, transpose = 0, fine = 0;
    std::vector<HxRegion> regions;
};

struct HxSampleSet {
    u8 velLo = 0, velHi = 127;
    std::vector<u16> samples;
};

struct HxSample {
    u8 dataIndex = 0;
    u8 velLo = 0, velHi = 127;
    u8 rootKey = 60;
    s8 fine = 0, pan = 64;
    u8 volume = 127;
    u16 env1 = 0x000f, env2 = 0x1fc0 | 0x0a;  // instant attack, full sustain held, short release
    u8 flags = 0;
};

struct HxSampleData {
    u32 offset = 0;  // in the sample body
    u16 rate = 44100;
};

struct HxBank {
    std::vector<HxProgram> programs;
    std::vector<HxSampleSet> sampleSets;
    std::vector<HxSample> samples;
    std::vector<HxSampleData> sampleData;
};

std::vector<u8> hxBuild(const HxBank& bank);

// ---- sample bodies

// Appends encoded samples; each starts 16-byte aligned. Returns the offset.
class BxBody {
public:
    u32 add(const std::vector<u8>& adpcm);
    const std::vector<u8>& bytes() const { return b_; }

private:
    std::vector<u8> b_;
};

}  // namespace sbw
