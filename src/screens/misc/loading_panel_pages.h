// The resident loading panels: the match info panel, the squad lists and the
// formation panels of both sides, on the panel slot contract.
#pragma once

#include "console/types.h"

struct Sprite;

void ldpInfoEnter(int value);
int ldpInfoPoll();
void ldpInfoLeave();
void ldpInfoSetOpacity(int a);
void ldpInfoFront();
int ldpInfoStep();                 // 1 once the panel has faded out
Sprite* ldpInfoEmblem(int side);   // null while not built
int ldpInfoStepIndex();            // -1 while not entered
struct TextObj;
TextObj* ldpInfoText(int slot);    // texts 1-4, null where the stage kind has none

void ldpSquadEnter(int value);
void ldpSquadEnter1(int value);
int ldpSquadPoll();
void ldpSquadLeave();
int ldpSquadStep();
void ldpSquadList();
void ldpSquadRows(int first, int max);
int ldpSquadIsVisible();
int ldpSquadRowCount();
int ldpSquadRowShown(int sprite);

void ldpFormEnter(int value);
void ldpFormEnter1(int value);
int ldpFormPoll();
void ldpFormLeave();
void ldpFormSetOpacity(int a);
void ldpFormFront();
int ldpFormStep();

// The formation panel's geometry: the pitch trapezoid's corners P0-P3 (near
// edge P0-P1, far edge P2-P3), a formation point (depth 0-48 from the own
// goal line, width 0-104) to a screen column.
struct LdpPoint {
    f32 x, y;
};
f32 ldpFormMap(const LdpPoint* p, f32 depth, f32 width);
// Spreading the markers of n starters (in list order) so that no two plates
// overlap: columns and rows in and out; P1 and P3 are the unwidened right edge.
struct LdpFormMarker {
    f32 column, row;
    u8 coord;   // the stored formation coordinate, which side a centre starter takes
};
void ldpFormSpread(LdpFormMarker* m, int n, int side, f32 plateW, f32 plateH, LdpPoint p1, LdpPoint p3);
// The shown squad indices in drawing order (side 1 reversed); gives the count.
int ldpFormShown(int side, const u32* available, u32 count, u32 out[11]);
const f32* ldpFormMarkerBase(int k);   // {x, y} of starter k, null outside 0-10 or while not entered
