// A whole match at the default length, in-process with drawing off: silent,
// and with its sound (the crowd director, the sound front end and the driver
// mixing every grain over the sample disc's banks). Reports the frames and how
// many times faster than real time each runs on one core; the goal with sound
// is at least 100.
#include "../tests/match/match_rig.h"

#include "archive_reader.h"
#include "sound/match_sound.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_director.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr u32 kWork = 0x09000000;

bool installBanks(std::string* why) {
    ArchiveFile a;
    if (!archiveOpen(a, std::string(QAL_BINARY_DIR) + "/disc/PSP_GAME/USRDIR/0TEXT.cpk", why)) return false;
    for (int slot = 0; slot < kSystemBankSlots; ++slot) {
        std::vector<u8> bytes;
        if (!archiveMemberById(a, SD_systemBankSlot(slot).fileId & 0xffff, bytes, why)) return false;
        SD_installSystemBank(slot, bytes.data(), u32(bytes.size()));
    }
    return true;
}

void runMatch(benchmark::State& state, bool sound) {
    u32 frames = 0;
    std::vector<s16> grain(2 * 256 * 4);
    for (auto _ : state) {
        state.PauseTiming();
        matchrig::boot();
        if (!matchrig::prepare(1)) {
            state.SkipWithError("match set-up failed");
            break;
        }
        if (sound) {
            SD_resetState();
            SD_initHost(mem::ptr<void>(kWork));
            std::string why;
            if (!installBanks(&why)) {
                state.SkipWithError(("sample banks: " + why).c_str());
                break;
            }
            mstSetup()->sceneOption[0] = mstSetup()->sceneOption[1] = 1;
            sdirReset();
            msndMatchStartFull();
            sdirGet()->hookFlag = 0;   // the now-loading screen is not part of the bench
        }
        state.ResumeTiming();
        // 44,100 / 59.94 frames of sound a frame: whole grains, the remainder carried
        u64 owed = 0;
        frames = 0;
        while (frames < 200000 && !gwbGet()->run.matchOver) {
            mchFrame();
            fadeRequestTask();
            if (sound) {
                SD_main();
                owed += 44100 * 100;
                const u32 grains = u32(owed / (5994 * 256));
                owed -= u64(grains) * 5994 * 256;
                if (grains) sdrvManualRun(grains, grain.data());
            }
            ++frames;
        }
        state.PauseTiming();
        if (!gwbGet()->run.matchOver) state.SkipWithError("the match did not end");
        if (sound) {
            sdirClose();
            sdrvStopManual();
            SD_resetState();
        }
        matchrig::halt();
        state.ResumeTiming();
    }
    if (sound) std::printf("match with sound: %u frames\n", frames);
    state.counters["frames"] = frames;
    state.counters["steps"] = mchGetStepCount();
    state.counters["x_real_time"] =
        benchmark::Counter(double(frames) / 59.94 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WholeMatch(benchmark::State& state) { runMatch(state, false); }
void BM_WholeMatchWithSound(benchmark::State& state) { runMatch(state, true); }
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeMatchWithSound)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
