#include "sound/match_sound.h"

#include "commentary/lifecycle.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "sound/sound_bank_load.h"
#include "sound/sound_front.h"
#include "sound/sound_sfx.h"

namespace {

struct MatchSound {
    volatile int voiceBankActive = 0;
    volatile u32 voiceBlock = 0;
    int special = 0;
    u32 ends = 0;
};

MatchSound M;

void voiceBankLoaded(const FileLoadResult* r) {
    M.voiceBlock = r ? r->data : 0;
    SD_dispatchSpecial(100);
}

}  // namespace

int msndLoadVoiceBank() {
    M.voiceBlock = 0;
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    const int r = fileLoadEx(kVoiceBankFile, voiceBankLoaded, nullptr, 0, &o);
    M.special = 100;
    return r;
}

s32 msndFreeVoiceBank() {
    const s32 r = memFree(reinterpret_cast<void*>(uintptr_t(M.voiceBlock)));
    M.voiceBlock = 0;
    return r;
}

u32 msndVoiceBankBlock() { return M.voiceBlock; }

void msndArmVoiceBankLoad() { M.voiceBankActive = 1; }

int msndLoadStep() {
    if (M.voiceBankActive) {
        const int r = SD_loadBankStep();
        if (r == 0) M.voiceBankActive = 0;
        return r;
    }
    return SD_specialStep();
}

void msndRequestSpecial101() {
    SD_dispatchSpecial(101);
    M.special = 101;
}

void msndStartupA() {}
void msndStartupB(int) {}
void msndStart() {}
void msndBootStart() { msndRequestSpecial101(); }
void msndMatchStartFull() {
    cmtStart();
    SD_call(0x22000101);
}
void msndTraceGoalVoiceLanguage() {}

void msndMatchEnd() {
    M.ends++;
    SD_call(0x22000029);
    SD_call(0x22000107);
    sfxResetPlaylistPick(0);
}

u32 msndMatchEndCount() { return M.ends; }
