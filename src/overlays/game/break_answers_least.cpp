// Least forms of the engine's change and break answers: the values of a
// record that nothing but a test fills, so no change is under way, no break
// condition holds and no player event counts.
#include "overlays/game/break_answers_least.h"

namespace {
GmoBreakAnswers gA{};
}

GmoBreakAnswers* gmoBreakAnswers() { return &gA; }
int gmoChangeCondA() { return gA.changeCondA; }
int gmoChangeCondB() { return gA.changeCondB; }
u8 gmoSideCodeA(u32 side) { return gA.sideCodeA[side & 1]; }
s8 gmoSideCodeB(u32 side) { return gA.sideCodeB[side & 1]; }
s8 gmoChangeFlagA() { return gA.changeFlag[0]; }
s8 gmoChangeFlagB() { return gA.changeFlag[1]; }
s8 gmoChangeFlagC() { return gA.changeFlag[2]; }
int gmoBreakCondA() { return gA.breakCondA; }
int gmoBreakCondB() { return gA.breakCondB; }
int gmoSetPieceCode(u32) { return gA.setPieceCode; }
int gmoPlayerEvTest(u32, s32, s32, u8, GmoEvFilter) { return 0; }
