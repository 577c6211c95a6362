// Fuzz target: the KDT1 sequence reader. The input is a sequence; it plays
// through the sequencer on a small bank for a second of ticks, with the
// fixed rate on and then off.
#include "sound_bank_writer.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<u8> body(16 * 8, 0x21), hx = [] {
        sbw::HxBank b;
        b.sampleData = {{0, 22050}};
        b.samples.resize(1);
        b.sampleSets = {{0, 127, {0}}};
        b.programs.resize(4);
        for (auto& p : b.programs) p.regions.resize(1);
        return sbw::hxBuild(b);
    }();
    std::vector<sbw::TxEntry> entries = {{1, true, 0, 0, 0, 120, std::vector<u8>(data, data + size)}};
    std::vector<u8> tx = sbw::txBuild(entries);
    for (u32 fixed : {1u, 0u}) {
        if (sdrvStartManual() != 0) return 0;
        SD_driverSetup();
        const SoundRequest f = {0x22000108, fixed, 0, 0};
        sdrvSubmit(f.id | 1u << 21, &f);
        const SoundRequest v = {0x2200011a, 1, 0, 0};
        sdrvSubmit(v.id | 1u << 21, &v);
        sdrvSetBankHeader(0, tx.data(), u32(tx.size()));
        sdrvSetBankTableA(0, hx.data(), u32(hx.size()));
        sdrvSetBankTableC(0, body.data(), u32(body.size()));
        const SoundRequest s = {2u << 25 | 5u << 10 | 1, 0x7f0040, 1, 0};
        sdrvSubmit(s.id | 1u << 21, &s);
        sdrvManualRun(170, nullptr);
        sdrvStopManual();
    }
    return 0;
}
