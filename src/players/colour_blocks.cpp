#include "players/colour_blocks.h"

namespace {

u8 gBlocks[kChrColourBlocks][kChrColourBlockBytes] = {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}};

}  // namespace

void chrColourBlocksReset() {
    for (auto& b : gBlocks) {
        for (u8& v : b) v = 0;
        b[0] = 1;
    }
}

u8 chrColourBlockByte(int block, int column) { return gBlocks[block][column]; }

void chrSetColourBlockByte(int block, int column, u8 v) { gBlocks[block][column] = v; }
