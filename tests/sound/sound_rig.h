// The sound driver without threads: banks in host memory on bank set 3 (whose
// sample body has no built-in sizes, so the data's end flags end samples),
// ticked by hand, with the mix passes that 12.5 ms of output take.
#pragma once

#include "adpcm_encoder.h"
#include "sound/sound_driver_state.h"
#include "sound/sound_front.h"
#include "sound_bank_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace srig {

inline u32 sid(u32 kind, u32 set, u32 group, u32 slot, u32 entry) {
    return kind << 25 | set << 18 | group << 15 | slot << 10 | entry;
}

inline u32 gFakeTime = 0;
inline u32 fakeClock() { return gFakeTime; }

// A looping tone of `blocks` blocks.
inline std::vector<u8> tone(int blocks, double hz, bool loop) {
    std::vector<s16> pcm(size_t(blocks) * 28);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16(12000 * std::sin(2 * M_PI * hz * double(i) / 44100));
    adpcm::Options o;
    o.loop = loop;
    return adpcm::encode(pcm, o);
}

struct Rig {
    sbw::HxBank bank;
    std::vector<sbw::TxEntry> entries;
    std::vector<u8> tx, hx;
    sbw::BxBody body;
    std::vector<s16> pcm;  // every mix pass's output
    double framesDue = 0;
    u64 framesMixed = 0;

    // Program 0: one sample over all keys. Program 1: two samples for every note.
    Rig() {
        const u32 a = body.add(tone(40, 440, true)), b = body.add(tone(40, 660, true));
        bank.sampleData = {{a, 44100}, {b, 22050}};
        sbw::HxSample s0, s1;
        s1.dataIndex = 1;
        bank.samples = {s0, s1};
        bank.sampleSets = {{0, 127, {0}}, {0, 127, {0, 1}}};
        sbw::HxProgram p0, p1;
        p0.regions = {sbw::HxRegion{}};
        sbw::HxRegion r1;
        r1.sampleSet = 1;
        p1.regions = {r1};
        bank.programs = {p0, p1};
    }

    void add(const sbw::TxEntry& e) { entries.push_back(e); }

    void start() {
        sdrvStopManual();
        ASSERT_EQ(sdrvStartManual(), 0);
        sdrvSetClock(fakeClock);
        SD_driverSetup();
        command(0x2200002c, 3 | 3 << 8 | 3 << 16 | 3u << 24);
        tx = sbw::txBuild(entries);
        hx = sbw::hxBuild(bank);
        sdrvSetBankHeader(3, tx.data(), u32(tx.size()));
        sdrvSetBankTableA(3, hx.data(), u32(hx.size()));
        sdrvSetBankTableC(3, const_cast<u8*>(body.bytes().data()), u32(body.bytes().size()));
        tick();  // the queued group volumes
    }
    ~Rig() {
        sdrvStopManual();
        sdrvSetClock(nullptr);
    }

    u32 command(u32 code, u32 p1 = 0, u32 p2 = 0, u32 p3 = 0) {
        const SoundRequest r = {code, p1, p2, p3};
        return *sdrvSubmit(code | 1u << 21, &r);
    }
    void play(u32 word, u32 p1 = 0x7f0040, u32 p2 = 1) {
        const SoundRequest r = {word, p1, p2, 0};
        sdrvSubmit(word | 1u << 21, &r);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            sdrvTick();
            framesDue += 44100.0 / 80;
            while (double(framesMixed) + 256 <= framesDue) {
                s16 out[512];
                sdrvMixPass(out);
                pcm.insert(pcm.end(), out, out + 512);
                framesMixed += 256;
            }
        }
    }
    u32 keyed() { return command(0x22000033); }
    u32 activeSlots() { return command(0x2200010d); }
    int voicesOf(u32 word) {
        int n = 0;
        for (const DriverVoice& v : gSdrv.voices) n += v.state != 0 && v.owner == word;
        return n;
    }
};

}  // namespace srig
