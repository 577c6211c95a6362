// Network block transfer: control blocks kept until the peer acknowledges
// them, sent again every frame, received once. Peers are 1-4.
#pragma once

#include "console/types.h"

inline constexpr u8 kNbxAckKind = 38;

void nbxOpen();
void nbxClose();
void nbxResetStep();     // clears the handler lists
void nbxClearHandlers();
void nbxAddHandler(int list, u32 node);  // node: a 12-byte handler record in console memory
void nbxSendNext();
int nbxSendNextResult();  // what the last send answered
int nbxReceive(int peer, const u8* packet, int size);  // 1 for a block taken, 0 for an ack, a resend or a bad one
void nbxDispatch(int peer, const u8* packet, int size);
int nbxIsIdle();
int nbxHandlerCount(int list);
u32 nbxHandlerHead(int list);  // the first node, 0 none
int nbxIsOpen();
// The producer's side: places a block in the next entry (round-robin, so an
// index comes back only after 255 others) and answers the index, -1 when full.
int nbxPlace(int peer, const u8* bytes, int size);
// Control values and marks, as the overlay code reads them.
struct NbxControls {
    u8 a, aPresent;
    u16 b;
    u8 bPresent, cPresent;
    s8 c;
    u8 d, e;
    u8 marks[5][4];
};
const NbxControls* nbxControls();
int nbxHeld();  // blocks waiting for their acknowledgement
// The time word the transfer carries (the match's elapsed ms, stamped by the
// match logic) and its flag word, which overlay code sets and the match logic
// reads. Both live beside the table, so opening or closing keeps them.
void nbxSetTimeWord(u32 ms);
u32 nbxTimeWord();
void nbxSetTransferFlagWord(u32 value);
u32 nbxTransferFlagWord();
