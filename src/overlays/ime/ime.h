// Text-input overlay ime (overlay 67, area 16): a name typed on the system's
// on-screen keyboard. The caller hands over its request values and a buffer
// holding the text to start from, then polls once a frame until the user
// confirms or cancels. Of the request values only the length limit matters here;
// the others are kept as handed over.
#pragma once

#include "console/types.h"

inline constexpr s32 kImoOverlay = 67;
inline constexpr s32 kImoArea = 16;

int imoOpen(s32 area);   // 1 when accepted: the overlay is in `area` and no input is open
void imoSetParams(s32 a, s32 b, s32 c, s32 d, s32 maxLength, s32 f, const char* buffer, s32 h);
void imoSetBuffer(const char* buffer);   // the text to start from
void imoResetState();
void imoSetValueA(s32 a);
void imoSetValueB(s32 b);
void imoConfigure(s32 c, s32 d, s32 e, s32 maxLength, s32 f, s32 g, s32 h);
int imoBegin();          // 1 when the keyboard came up
// 0 while the user types, 1 confirmed, 2 cancelled (also when the keyboard failed).
int imoPoll(s32 a, s32 b, s32 c, s32 d, s32 maxLength, s32 f, const char* buffer, s32 h);
void imoGetText(char* out, s32 size);   // the typed text, cut to size - 1 and terminated
void imoEnd();
void imoClose();
