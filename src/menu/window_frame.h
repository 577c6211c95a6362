// The window frame: the framed, dimmed, animated rectangle that menu windows
// stand in. Embedded in its owner's record and driven by it frame by frame.
#pragma once

#include "console/types.h"
#include "menu/box_parts.h"

struct Widget;
struct SpriteList;
struct Sprite;

// roundToRows uses the same row height as a literal 22, so change both together.
inline constexpr f32 kMnWinRow = 22.0f;
// The step code divides by a literal 10 to get its fraction, so this count cannot change alone.
inline constexpr int kMnWinSteps = 10;

struct MnWinFrame {
    u8 state;          // 0 closed, 1 opening, 2 open, 3 closing
    s8 step;           // 0..10
    u8 style;          // 0..2
    u8 collapseMode;   // 0..11
    u8 placeMode;      // 0..10
    // Nonzero makes one step call finish the whole animation.
    u8 instant;
    u8 alpha;
    u8 spare;
    // Outer rectangle as asked for: x, y, width, height. Kept apart from frame so that each layout
    // starts afresh.
    f32 requested[4];
    // Outer rectangle after fitting to the content.
    f32 frame[4];
    f32 collapsed[4];
    // What is drawn now; the step functions blend it.
    f32 current[4];
    // Content area within frame, in the same coordinates.
    f32 inner[4];
    f32 content[2];
    Widget* root;
    Widget* frameWidget;
    Widget* extraSprites;
    MnBoxPart fill;
    // Stands outside the widget tree, so it is shown, layered and freed separately.
    SpriteList* dimList;
    Sprite* dim;
};

void mnWinFrameInit(MnWinFrame* f);
void mnWinFrameDelete(MnWinFrame* f);

void mnWinFrameSetRect(MnWinFrame* f, const f32* rect);
void mnWinFrameSetCollapsedRect(MnWinFrame* f, const f32* rect);
void mnWinFrameSetPlace(MnWinFrame* f, int mode);
void mnWinFrameSetCollapseMode(MnWinFrame* f, int mode);
void mnWinFrameSetContentSize(MnWinFrame* f, const f32* size);
void mnWinFrameSetInstant(MnWinFrame* f, int on);

void mnWinFrameApply(MnWinFrame* f);
void mnWinFrameSetStyle(MnWinFrame* f, int style);
void mnWinFrameSetVisible(MnWinFrame* f, int on);
void mnWinFrameSetDimVisible(MnWinFrame* f, int on);
void mnWinFrameSetLayer(MnWinFrame* f, f32 layer);
void mnWinFrameSetZ(MnWinFrame* f, f32 z);

// The step calls return 0 while running and 1 on the tenth, or on the first with instant set.
int mnWinFrameStepOpen(MnWinFrame* f);
int mnWinFrameStepClose(MnWinFrame* f);
int mnWinFrameStepExpand(MnWinFrame* f);
int mnWinFrameStepCollapse(MnWinFrame* f);

int mnWinFrameIsVisible(const MnWinFrame* f);
int mnWinFrameGetAlpha(const MnWinFrame* f);
int mnWinFrameGetStyle(const MnWinFrame* f);
f32* mnWinFrameGetRect(const MnWinFrame* f, f32* out);
f32* mnWinFrameGetCurrentRect(const MnWinFrame* f, f32* out);
f32* mnWinFrameGetInnerRect(const MnWinFrame* f, int relative, f32* out);
f32* mnWinFrameGetInnerSize(const MnWinFrame* f, f32* out);
f32* mnWinFrameGetScrollBarRect(const MnWinFrame* f, int relative, f32* out);
f32 mnWinFrameGetContentH(const MnWinFrame* f);
f32 mnWinFrameGetInnerH(const MnWinFrame* f);
int mnWinFrameNeedsScroll(const MnWinFrame* f);
f32 mnWinFrameGetZ(const MnWinFrame* f);
