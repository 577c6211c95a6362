// The status icon: four looks of one shared layout that menus place beside
// items to show one of four states.
#pragma once

#include "console/types.h"

struct LayoutInst;
struct Widget;

inline constexpr u32 kMnStatIconLayout = 0x1003f;

void mnStatIconLoad();
void mnStatIconUnload();
LayoutInst* mnStatIconCreate(int state);
LayoutInst* mnStatIconCreateAt(int state, const LayoutInst* inst, u32 anchor);
Widget* mnStatIconAttach(Widget* parent, int state);
int mnStatIconAnim(int state);   // the animation that shows a state
void mnStatIconForget();         // program start: drops the layout without freeing
