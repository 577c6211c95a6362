// The select1 overlay's strategy-key screen: one row per controller with its
// option byte, edited on the overlay's own view of the eight records. UP and
// DOWN choose a row, LEFT and RIGHT change it, SQUARE asks to save, TRIANGLE
// leaves.
#pragma once

#include "console/types.h"

inline constexpr int kS1oKeyRecords = 8;
inline constexpr u32 kS1oKeyRecordSize = 36;

void s1oKeyEnter(int pad);
void s1oKeyStart(const u8* records);   // 8 x 36 bytes: the view starts from them
void s1oKeyReady();
void s1oKeyRedraw(u32 bit);            // 1 rows, 2 cursor, 4 help, 8 guide
void s1oKeyPad(int pad);
int s1oKeyUserKind(int pad);           // 4: a user who may only leave
int s1oKeyState();                     // 0 the list
int s1oKeyMainStep();                  // 1 leave, 11 save, else 0
int s1oKeySecondStep();
int s1oKeyThirdStep();
void s1oKeyLeave();
void s1oKeySync(int user, u8* working);   // the view of a user into its working record
void s1oKeyUndo(const u8* records);       // the view back to the records
void s1oKeyReload();
void s1oKeyRefresh();
int s1oKeyPage();
void s1oKeyClose();
void s1oKeyFinalClose();
const u8* s1oKeyView(int user);
