#include "sound/sound_output.h"

#include "console/log.h"
#include "kits/streamkit/streamkit.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "sound/sound_router.h"

#include <algorithm>
#include <cmath>

namespace {

struct Player {
    SkHandle handle = -1;
};

Player gPlayers[2];
bool gUp = false;

int gFake[2] = {-1, -1};
int gFakeVolume[2] = {0, 0};
u32 gFakeFile[2] = {0, 0};

bool fake(int p) { return p >= 0 && p < 2 && gFake[p] >= 0; }
bool valid(int p) { return p >= 0 && p < 2 && gPlayers[p].handle >= 0; }

}  // namespace

void soutInit() {
    if (gUp) return;
    skInit();
    static constexpr u32 kWork[2] = {170490, 207354};
    for (int p = 0; p < 2; ++p) gPlayers[p].handle = skCreate(nullptr, kWork[p], 2, p + 1);
    gUp = true;
}

void soutTerm() {
    if (!gUp) return;
    skFinish();
    for (Player& p : gPlayers) p.handle = -1;
    gUp = false;
}

void soutFrame() {
    if (gUp) skServer();
}

void strmSetFake(int player, int state) {
    if (player >= 0 && player < 2) gFake[player] = state;
}
void strmSetFakeState(int player, int state) {
    if (fake(player)) gFake[player] = state;
}
int strmFakeVolume(int player) { return player >= 0 && player < 2 ? gFakeVolume[player] : 0; }
u32 strmFakeFile(int player) { return player >= 0 && player < 2 ? gFakeFile[player] : 0; }

int strmPlay(int player, u32 fileId, int option) {
    if (fake(player)) {
        gFakeFile[player] = fileId;
        gFake[player] = 3;
        return 0;
    }
    if (!valid(player)) return 0;
    const SkHandle h = gPlayers[player].handle;
    if (s32(fileId) < 0) {
        // User music belongs to the MP3 player; the stream player has nothing to play.
        logf("sound: stream %d is not a stream file", s32(fileId));
        skStartMem(h, nullptr, 0);
        return 0;
    }
    (void)option;  // whole-file blocks come with the music channels
    const int mode = sndConfig().streamSource;
    if (mode == 1) {
        char path[256] = {};
        fileBuildPath(fileId, path, "host0:");
        skStartFname(h, path);
    } else {
        skStartAfs(h, arcBinderOf(int(fileCategory(fileId))), fileIndex(fileId));
    }
    return 0;
}

void strmStop(int player) {
    if (fake(player)) gFake[player] = 0;
    if (valid(player)) skStop(gPlayers[player].handle);
}

void strmSetPause(int player, int on) {
    if (valid(player)) skSetPause(gPlayers[player].handle, on);
}

int strmAttenuation(int volume) {
    volume = std::clamp(volume, 0, 127);
    if (volume == 0) return kSkSilence;
    return std::max(kSkSilence, int(std::lround(200.0 * std::log10(double(volume) / 127.0))));
}

void strmSetVolume(int player, int volume) {
    if (player >= 0 && player < 2) gFakeVolume[player] = volume;
    if (valid(player)) skSetOutVol(gPlayers[player].handle, strmAttenuation(volume));
}

int strmGetState(int player) {
    if (fake(player)) return gFake[player];
    return valid(player) ? skGetStat(gPlayers[player].handle) : 0;
}
