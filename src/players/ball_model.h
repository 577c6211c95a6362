// The match ball's model: the chosen ball's two files, the ball instance (two
// detail levels and a ground shadow, layer 1) and the landing marker (layer
// 0), and their per-frame placement, projection and enlargement.
#pragma once

#include "console/types.h"

struct FileLoadResult;
struct ModelInstance;

struct BallModelData {
    u8 variant;             // the ball of the next match, 0-23
    u8 pad[3];
    s32 loadedVariant;      // whose files were last requested; -1 none
    u32 files;              // console address of the ball's two file ids, 0 none
    u32 model;              // the loaded model block, 0 none
};

BallModelData* pmdBallData();
// No ball chosen, loaded or built (start-up).
void pmdBallResetState();
void pmdBallSetVariant(u8 v);
void pmdBallSetFiles(u32 modelFile, u32 textureFile);
u8 pmdBallVariant();
void pmdBallFiles(u32* modelFile, u32* textureFile);   // 0 and 0 before a choice
void pmdBallLoad();
void pmdBallOnLoaded(const FileLoadResult* result);   // the model block's load completion
void pmdBallBuild();
void pmdBallRelease();
ModelInstance* pmdBallInstance();     // null before the build
ModelInstance* pmdBallMarker();

void pmdBallFrameTask();              // task, priority 7
void pmdBallProject();
void pmdBallPreDraw(u32 argument);
// The detail switch and the enlargement for a depth measure.
void pmdBallSetDetail(ModelInstance* in, f32 depth);
void pmdBallEnlarge(ModelInstance* in, f32 depth);
void pmdBallSetShown(int on);
// What the projection wrote: screen x and y (centred on 2048) and the depth measure.
f32 pmdBallScreenX();
f32 pmdBallScreenY();
f32 pmdBallDepth();
// The model block's two models: 0 when the block is neither form.
int pmdBallModels(const void* block, u32 size, const void** m0, const void** m1);
