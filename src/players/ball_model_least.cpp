/*
 * Keeps the chosen ball variant and its two file ids for later queries; nothing is loaded, so
 * release does nothing.
 */
#include "players/ball_model_least.h"

namespace {
u8 gVariant = 9;
u32 gFiles[2] = {0, 0};
}  // namespace

void pmdBallSetVariant(u8 ball) { gVariant = ball; }
void pmdBallSetFiles(u32 fileA, u32 fileB) {
    gFiles[0] = fileA;
    gFiles[1] = fileB;
}
void pmdBallRelease() {}
u8 pmdBallVariant() { return gVariant; }
void pmdBallFiles(u32* fileA, u32* fileB) {
    if (fileA) *fileA = gFiles[0];
    if (fileB) *fileB = gFiles[1];
}
