// The system message window and the data install: copying the archives to the
// memory card through the system's install dialog, switching the installed-data
// setting with its error reports, and the check after loading work that the
// installed copy still reads. Every operation is a step function polled once a
// frame: 0 while it works.
#pragma once

#include "console/types.h"

struct MnMsgWinWork;

inline constexpr int kSysMsgKinds = 26;
inline constexpr s16 kSysMsgNone = 26;
inline constexpr u32 kInstProbeFile = 0x10000;
inline constexpr const char* kInstFolder = "ms0:/PSP/SAVEDATA/QVZX73906DAT";

struct SysMsgEntry {
    s32 textIds[3];    // -1: none
    s32 choiceIds[2];
    s16 defaultCursor;
    s16 choiceCount;   // 0: acknowledged with the confirm button; -1: no input
    s32 arrows;
};
extern const SysMsgEntry SysMsgTable[kSysMsgKinds];

// System message window.
void sysMsgShow(int kind, int open, int value);
void sysMsgReset();
void sysMsgClose();
void sysMsgUpdate();
int sysMsgInput(int action);
// Inspection (tests, the set-up menus).
s16 sysMsgKind();
const MnMsgWinWork* sysMsgWindow();
const char* sysMsgText();  // the formatted text of the current window
// Where the window's texts come from: the message tables unless set (tests).
using SysMsgTextFn = const char* (*)(u32 id);
void sysMsgSetTextSource(SysMsgTextFn fn);

// The installed-data setting.
int instGetSetting();
void instSetSetting(int on);
int instApplySetting(int context);
int instApplyStep(int context);
int instApplyPlain();
// Boot, once the card's save is read: its installed-data setting takes
// effect (the archives rebind to the installed copy); 1 when done.
int instBootApplyStep();
int instApplyWithMusic();

// Install.
int instInstallStep();
int instInstallDriver(u32 argument);
// Puts the install's steps under the session form's sequence that the driver runs.
void instInstallSessionHooks();
int instFlow();
int instFolderCheck();
int instUtilityRun();
int instUtilityPoll();
void instBuildParams();
void instClearParams();
void instResetParams(u32 argument);

// Check after loading.
int instVerifyStep();
int instProbeLoad();

// Hooks.
void instInit();
void instExit();
void instHook();
void instNoteResume(int value);
int instResumeNote();
void instArmResumeNote(int armed);

// Every step byte back to 0 and the window forgotten (tests).
void instResetForTest();
