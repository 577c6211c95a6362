// The two per-side bytes of the match rules that the commentary's count
// samples read.
#pragma once

int mrlSideByte1(int side);   // byte 1 of the side's record of the per-side kind; 0 otherwise
int mrlSideByteB(int side);   // the second per-side byte pair after the slots and tie block
