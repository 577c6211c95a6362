// The network error dialog of the online session, with the stored error code.
#pragma once

#include "console/types.h"

struct MnMsgWinWork;

// Messages whose text carries the code.
inline constexpr u32 kOnlMsgLinkLost = 0x6c008e;
inline constexpr u32 kOnlMsgLinkRefused = 0x6c008f;
inline constexpr u32 kOnlMsgNetError = 0x6c010e;
inline constexpr u32 kOnlMsgServiceError = 0x3270087;
inline constexpr u32 kOnlMsgLibraryError = 0x1fa0000;

void onlSetErrorCode(u32 code);
u32 onlGetErrorCode();
int onlErrorDialog();                 // 1 when finished
int onlMessageDialog(u32 messageId);  // 1 when finished
int onlErrorDialogStep(u32 messageId);
u32 onlErrorDialogMessage();          // the message the stored code chooses
int onlIsErrorDialogOpen();           // 1 while a dialog is open
int onlClearErrorAck();
int onlResetErrorDialog();
void onlCloseErrorDialog();
int onlErrorAcknowledged();
MnMsgWinWork* onlErrorWindow();
// A message's text with a value put in: the text is data, so only a lone %s
// is filled in; any other text gets the value after it.
void onlFillText(const char* format, const char* value, char* out, u32 size);
// The dialog's line: the message's text with the code put in (tests).
void onlFormatErrorLine(u32 messageId, u32 code, char* out, u32 size);
