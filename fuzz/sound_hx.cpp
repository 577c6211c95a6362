// Fuzz target: the instrument bank reader. The input is a .hx file; a one-shot
// of each of the first programs and a chord play through the driver and the
// mixer, which read the bank's programs, regions, sample sets and samples.
#include "sound_bank_writer.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<u8> body = [] {
        std::vector<u8> b(16 * 64, 0x11);
        for (size_t i = 0; i < b.size(); i += 16) b[i] = 0x12, b[i + 1] = i + 16 == b.size() ? 1 : 0;
        return b;
    }();
    std::vector<sbw::TxEntry> entries;
    for (u32 p = 0; p < 6; ++p) entries.push_back({p, false, u8(p), u8(36 + 12 * p), u8(20 * p + 7), 127, {}});
    sbw::KdtTrack t;
    t.delta(0).program(1, true).note(60, 100, true).note(64, 30).delta(20).program(3).delta(2).note(67, 127).delta(30).end();
    entries.push_back({10, true, 0, 0, 0, 100, sbw::kdtBuild({t})});
    std::vector<u8> tx = sbw::txBuild(entries), hx(data, data + size);
    if (sdrvStartManual() != 0) return 0;
    SD_driverSetup();
    sdrvSetBankHeader(0, tx.data(), u32(tx.size()));
    sdrvSetBankTableA(0, hx.data(), u32(hx.size()));
    sdrvSetBankTableC(0, body.data(), u32(body.size()));
    for (u32 p = 0; p < 6; ++p) {
        const SoundRequest r = {6u << 25 | p, 0x7f0040, 1, 0};
        sdrvSubmit(r.id | 1u << 21, &r);
    }
    const SoundRequest s = {2u << 25 | 30u << 10 | 10, 0x7f0040, 1, 0};
    sdrvSubmit(s.id | 1u << 21, &s);
    sdrvManualRun(40, nullptr);
    sdrvStopManual();
    return 0;
}
