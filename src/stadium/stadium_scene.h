// Stadium scene: its files, its build and teardown, start and stop, and the
// scene tasks of the frame.
#pragma once

#include "console/types.h"

struct FileLoadResult;

// Both heap words of the scene's load options (0: the current heap).
void stsSetLoadHeaps(int heap);
int stsGetLoadHeaps();

void stsResetLoadState();
void stsLoadSceneFiles();     // every request at once; the loader expands
int stsLoadSceneStep();       // one request per call; 1 once all are queued
void stsExpandSceneFiles();   // after fileAllDone, on the main thread
void stsDiscardSceneFiles();
int stsIsReady();
u32 stsBaseFileId();          // the base file chosen by the last load

void stsOnSlotFileLoaded(const FileLoadResult* r);
void stsOnBaseFileLoaded(const FileLoadResult* r);
void stsOnSceneFileLoaded(const FileLoadResult* r);
void stsOnPresetFileLoaded(const FileLoadResult* r);

void stsBuildScene();
// The game mode the next start is for (mode 10 leaves the play hook off).
void stsSetPlayGameMode(int mode);
void stsStartMatchScene();
void stsStop();               // safe twice, and with nothing loaded
int stsIsBuilt();
void stsReloadPresetFiles();  // then fileAllDone, then stsApplyPresetFiles
void stsReloadPresetRequests();
void stsApplyPresetFiles();
void stsRestartEffects();
void stsLoadPropSet(int kind);
void stsFreePropSet();
void* stsPropSetItem(u32 index);   // null past the set's count

// The boot's scene settings: the scene heap and the effect heap.
void stsSettings(int sceneHeap, int effectHeap);

// Entries that do nothing.
void stsNoOp();
void stsTeamImageHookA(int value);
void stsTeamImageHookB(int flag);
void stsClearByte(u8* out);
void stsClearTwo(u8* a, u8* b);
void stsClearThree(u8* a, u8* b, u8* c);
int stsReturnZero();
void stsPlayHook(int on);

// Tasks of the frame.
void stsUpdateTask();       // priority 4
void stsDrawTaskFirst();    // priority 5
void stsDrawTaskStands();   // priority 16
void stsDrawTaskLast();     // priority 19
void stsEmptyTask();        // priority 25

// The scene's large-layout word: non-zero while the scene needs the large memory layout.
u32 stsLargeLayout();
void stsSetDefaultTable();
