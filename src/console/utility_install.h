// Utility: the game-data install dialog. It copies the game's archives from the
// disc into the memory card's installed-data folder
// ("ms0:/PSP/SAVEDATA/<game name><data name>/"), each under its installed name
// (the last three characters of the name replaced by "DNS"). A file is copied
// under a temporary name and renamed only when complete, so an interrupted
// install (card taken out, a failed read or write, a full card) leaves no
// partial copy under an installed name.
#pragma once

#include "console/types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The dialogs' common header.
struct SceUtilityDialogCommon {
    u32 size;
    s32 language;
    s32 buttonSwap;      // 1: cross confirms
    s32 graphicsThread;  // priorities
    s32 accessThread;
    s32 fontThread;
    s32 soundThread;
    s32 result;          // written by the dialog
    s32 reserved[4];
};
static_assert(sizeof(SceUtilityDialogCommon) == 48);

struct SceUtilityGameDataInstallParam {
    SceUtilityDialogCommon base;
    u32 unknown48;
    char gameName[13];
    u8 pad65[3];
    char dataName[20];
    char title[128];
    char description[128];
    char detail[1024];
    u8 mode;
    u8 pad1369[47];
    s32 detailWord;      // written by the dialog with a result of 2
    u8 reserved[12];
};
static_assert(sizeof(SceUtilityGameDataInstallParam) == 1432);
static_assert(offsetof(SceUtilityGameDataInstallParam, gameName) == 52);
static_assert(offsetof(SceUtilityGameDataInstallParam, dataName) == 68);
static_assert(offsetof(SceUtilityGameDataInstallParam, title) == 88);
static_assert(offsetof(SceUtilityGameDataInstallParam, description) == 216);
static_assert(offsetof(SceUtilityGameDataInstallParam, detail) == 344);
static_assert(offsetof(SceUtilityGameDataInstallParam, mode) == 1368);
static_assert(offsetof(SceUtilityGameDataInstallParam, detailWord) == 1416);

// Dialog status.
enum : int {
    PSP_UTILITY_DIALOG_NONE = 0,
    PSP_UTILITY_DIALOG_INIT = 1,
    PSP_UTILITY_DIALOG_VISIBLE = 2,
    PSP_UTILITY_DIALOG_QUIT = 3,
    PSP_UTILITY_DIALOG_FINISHED = 4,
};

// A dialog's status as its GetStatus call reports it: a starting dialog shows
// on the first report, a finished one is gone after its report.
inline int utilityDialogReportStatus(int& status) {
    const int s = status;
    if (s == PSP_UTILITY_DIALOG_INIT) status = PSP_UTILITY_DIALOG_VISIBLE;
    else if (s == PSP_UTILITY_DIALOG_FINISHED) status = PSP_UTILITY_DIALOG_NONE;
    return s;
}

enum : s32 {
    SCE_UTILITY_ERROR_BUSY = s32(0x80110001),         // another dialog runs
    SCE_UTILITY_ERROR_WRONG_STATE = s32(0x80110004),
    SCE_UTILITY_INSTALL_ERROR_NO_SPACE = s32(0x80110301),
    SCE_UTILITY_INSTALL_ERROR_READ = s32(0x80110302),   // a disc file could not be read
    SCE_UTILITY_INSTALL_ERROR_WRITE = s32(0x80110303),  // the card could not be written (or was taken out)
    SCE_UTILITY_INSTALL_ERROR_NO_DATA = s32(0x80110304),
};

int sceUtilityGameDataInstallInitStart(SceUtilityGameDataInstallParam* params);
int sceUtilityGameDataInstallGetStatus();
int sceUtilityGameDataInstallUpdate(int n);
int sceUtilityGameDataInstallShutdownStart();

namespace utility {

// What the dialog copies: names in disc0:/PSP_GAME/USRDIR/. By default every
// "*.cpk" there but the overlay archive.
void setInstallSources(const std::vector<std::string>& names);
void clearInstallSources();
// Called after every copied chunk with the bytes done and the total (tests).
void setInstallChunkHook(std::function<void(u64 done, u64 total)> hook);
int installProgress();  // 0..100
void resetInstall();    // no dialog running; default sources; no hook

}  // namespace utility
