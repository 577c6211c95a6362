#include "overlays/game/game_appearance.h"

#include <cstring>

// The referee wears the referee kit and a body file; the keepers a body file
// each; the others are composed bodies in four skin tones, two part variants,
// a few shape weights, and one of four heads.
void gmoSampleAppearance(u32 actor, u8 block[44], u8 options[42]) {
    std::memset(block, 0, 44);
    std::memset(options, 0, 42);
    const u32 side = actor >= 12 ? 1 : 0;
    const bool keeper = actor == 1 || actor == 12;
    const u16 kit = actor == 0 ? 257 : u16(side);
    block[0] = u8(kit), block[1] = u8(kit >> 8);
    block[2] = u8(actor % 4);                    // skin tone
    block[4] = actor == 0 || keeper ? 2 : 0;     // body kind
    const u16 head = u16(1 + actor % 4);
    block[6] = u8(head);
    // height (cm) and weight (kg): a body of no height is drawn flat
    block[11] = u8(170 + actor % 20);
    block[12] = u8(64 + actor % 16);
    const u16 body = u16(actor == 0 ? 0 : side + 1);
    block[18] = u8(body);
    for (int i = 0; i < 6; ++i) block[22 + i] = u8((actor >> (i % 3)) & 1);
    for (int w = 0; w < 15; ++w) block[28 + w] = u8(s8(w % 5 == 0 ? int(actor % 3) - 1 : 0));
    options[0] = u8(actor);                      // shirt number
}
