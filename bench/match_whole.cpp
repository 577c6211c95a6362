// A whole match at the default length, in-process with drawing off: silent,
// and with its sound (the crowd director, the sound front end and the driver
// mixing every grain over the sample disc's banks), and with sound but the
// commentary off. Reports the frames, how many times faster than real time each
// runs on one core, and the commentary's share of the run (time in its frame
// step, and the lines it said); the goal with sound is at least 100.
#include "goal_line.h"
#include "../tests/match/match_rig.h"

#include "archive_reader.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "commentary/scheduler.h"
#include "football/user_data.h"
#include "overlays/common/standin.h"
#include "phrase_writer.h"
#include "runtime/overlay.h"
#include "sound/match_sound.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_director.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr u32 kWork = 0x09000000;

// The commentary's frame step runs through the sound hook; the bench wraps it
// to clock it and counts the lines said.
double gCommentarySeconds = 0;
u32 gSaid = 0;

int timedCommentaryFrame() {
    const auto t0 = std::chrono::steady_clock::now();
    const int r = cmtHookFrame();
    gCommentarySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

void countSaid(u32, const ConditionBitset*, int said) {
    if (said) ++gSaid;
}

enum class Sound { Off, NoCommentary, Full };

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

void runMatch(benchmark::State& state, Sound mode) {
    const bool sound = mode != Sound::Off;
    u32 frames = 0;
    double total = 0;
    gCommentarySeconds = 0;
    gSaid = 0;
    cmtSetSayTrace(countSaid);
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
            if (mode == Sound::Full) {
                // the sample phrase image where the match loads it
                const StandIn* image = stiFind("realconditionI");
                if (!image) {
                    state.SkipWithError("no sample phrase image");
                    break;
                }
                const std::vector<u8> img = phw::phraseImageBuild(*image);
                const u32 base = ovlAreaFixedBase(kPhraseArea);
                std::memcpy(mem::ptr<void>(base), img.data(), img.size());
                cmtUsePhraseImage(base, u32(img.size()));
            }
            mstSetup()->matchCondition[0] = mstSetup()->matchCondition[1] = 1;
            sdirReset();
            msndMatchStartFull();
            sdirGet()->hookFlag = 0;   // the now-loading screen is not part of the bench
            sndHookUnregister();
            if (mode == Sound::Full) {
                sndHookRegister(timedCommentaryFrame, cmtHookStop);
                cmtTaskSetGate(0);   // no loading screen to wait for
                if (u8* settings = dbUserDataSoundSettings()) settings[1] = 2;   // the default frequency
                else {
                    state.SkipWithError("no user settings for the commentary's frequency");
                    break;
                }
            }
        }
        const auto t0 = std::chrono::steady_clock::now();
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
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!gwbGet()->run.matchOver) state.SkipWithError("the match did not end");
        if (sound) {
            cmtUsePhraseImage(0, 0);
            sdirClose();
            sdrvStopManual();
            SD_resetState();
        }
        matchrig::halt();
        state.ResumeTiming();
    }
    cmtSetSayTrace(nullptr);
    if (sound) std::printf("match with sound%s: %u frames\n", mode == Sound::Full ? "" : ", commentary off", frames);
    if (mode == Sound::Full) {
        const double share = total > 0 ? gCommentarySeconds / total : 0;
        std::printf("commentary: %u lines said, %.1f%% of the run in its frame step\n",
                    unsigned(gSaid / state.iterations()), 100.0 * share);
        state.counters["commentary_share_pct"] = 100.0 * share;
        state.counters["lines_said"] = double(gSaid) / double(state.iterations());
    }
    state.counters["frames"] = frames;
    state.counters["steps"] = mchGetStepCount();
    const double xReal = total > 0 ? double(frames) / 59.94 * double(state.iterations()) / total : 0;
    if (mode == Sound::Full) benchgoal::report("whole match with sound", xReal, "x real time", ">=", 100);
    else benchgoal::report(mode == Sound::Off ? "whole match, silent" : "whole match, commentary off", xReal, "x real time");
    state.counters["x_real_time"] =
        benchmark::Counter(double(frames) / 59.94 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WholeMatch(benchmark::State& state) { runMatch(state, Sound::Off); }
void BM_WholeMatchWithSound(benchmark::State& state) { runMatch(state, Sound::Full); }
void BM_WholeMatchCommentaryOff(benchmark::State& state) { runMatch(state, Sound::NoCommentary); }
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeMatchWithSound)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeMatchCommentaryOff)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
