// Window items: the text and sprite items the message and help windows hold,
// made from the callers' text references, and the flow layout into rows.
#pragma once

#include "console/types.h"

struct MnTeamImgSet;
struct Widget;

enum : u8 { MN_ITEM_EMPTY = 0, MN_ITEM_TEXT = 1, MN_ITEM_SPRITE = 2 };
enum : u8 { MN_ITEM_ONE_LINE = 0x10, MN_ITEM_ROW_END = 0x10 };

struct MnMsgItem {
    u8 kind;
    u8 colourLocked;
    u8 hFlags;      // low bits 0 left, 1 centred, 2 right, 3 at dx; 0x10 one line, shrunk to fit
    u8 vFlags;      // low bits 0 top, 1 middle, 2 bottom, 3 at dy; 0x10 ends its row
    u8 variant;
    f32 dx, dy;
    f32 x, y, w, h;
    void* object;   // the text widget or the sprite
};

struct MnTextRef {
    u32 kind;       // 1 the text, 2 the message id, anything else no text
    const char* text;
    u32 msgId;
};

struct MnMsgItemRef {
    u32 kind;       // 1 an image, 2 a message id, 3 a text
    const char* text;
    u32 idOrVariant;
    u32 rowEnd;
};

const char* mnTextRefText(const MnTextRef* ref);   // null when it names no text

int mnMsgItemInitText(MnMsgItem* item, u8 hFlags, u8 vFlags, Widget* parent, int font, const char* text);
int mnMsgItemInitFromEntry(MnMsgItem* item, const MnMsgItemRef* entry, Widget* parent, Widget* sprites, int font);
void mnMsgItemFree(MnMsgItem* item, Widget* sprites);

int mnMsgItemSetText(MnMsgItem* item, const char* text);
int mnMsgItemSetColor(MnMsgItem* item, const u8* rgba);
int mnMsgItemLockColor(MnMsgItem* item, int on);
int mnMsgItemSetOffset(MnMsgItem* item, const f32* offset);
int mnMsgItemSetVFlags(MnMsgItem* item, u8 flags);
int mnMsgItemSetAlign(MnMsgItem* item, u8 flags);
int mnMsgItemSetGlyph(MnMsgItem* item, int cell);   // sprite items: a position glyph, 24 x 13
// Sprite items: the team's emblem of size class 1 in the set, attached when missing; 0 when it has none.
int mnMsgItemSetEmblem(MnMsgItem* item, MnTeamImgSet* set, u32 team);
const char* mnMsgItemGetText(const MnMsgItem* item);   // text items; null otherwise

int mnMsgItemGetKind(const MnMsgItem* item);
f32* mnMsgItemGetRect(const MnMsgItem* item, f32* out);
void mnMsgItemSetVisible(MnMsgItem* item, int on);
void mnMsgItemClipY(MnMsgItem* item, f32 top, f32 bottom);

void mnMsgItemsLayout(MnMsgItem* items, int count, f32* cursor, f32* size, int font, f32 width);
void mnMsgItemsLayoutRange(MnMsgItem* items, int first, int last, f32* cursor, f32* size, int font, f32 width);
