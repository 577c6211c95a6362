// Phrase data: the per-language phrase images in overlay area 15, the event
// table that names each event's tree, and the node and item layouts.
#pragma once

#include "console/types.h"

inline constexpr s32 kPhraseArea = 15;
inline constexpr u32 kEventCount = 190;      // event numbers 0..189; 190 is "no event"
inline constexpr u8 kNoTree = 254;
inline constexpr u32 kRootRows = 11;
inline constexpr u32 kNodeSize = 20;
inline constexpr u32 kItemSize = 16;
inline constexpr u32 kTreeDepthLimit = 16;   // deeper trees are refused as damaged
inline constexpr u32 kTreeNodeLimit = 4096;  // nodes and items one tree may visit

// Little-endian layouts as they lie in the image.
struct PhraseNode {
    s16 gapBase;
    s16 gapRange;
    s16 leadBase;
    s16 leadRange;
    u32 control;
    u8 cursor;
    u8 lastPick;
    u8 chance;
    u8 count;
    u32 children;   // address of an array of child addresses
};
static_assert(sizeof(PhraseNode) == kNodeSize);

struct PhraseItem {
    u32 word;
    u32 word2;
    s16 gapA;
    s16 gapB;
    u32 main;
};
static_assert(sizeof(PhraseItem) == kItemSize);

// Control-word fields.
inline u32 pnMode(u32 c) { return (c >> 5) & 15; }
inline u32 pnCondition(u32 c) { return (c >> 10) & 0x1fff; }
inline u32 pnKind(u32 c) { return (c >> 23) & 3; }
inline constexpr u32 kPnNormalSpeed = 1u << 0;
inline constexpr u32 kPnDoubleSpeed = 1u << 1;
inline constexpr u32 kPnNoWait = 1u << 9;
inline constexpr u32 kPnUsedUp = 1u << 25;
inline constexpr u32 kPnFreqShift = 26;   // bits 26-28: frequency settings 1-3
inline u32 pnRelation(u32 c) { return (c >> 29) & 3; }
inline constexpr u32 kKindItems = 1;
inline constexpr u32 kKindBranch = 2;

// Item-word fields.
inline u32 piSide(const PhraseItem& i) { return i.word & 3; }
inline bool piEnabled(const PhraseItem& i) { return (i.word & 0xc) == 0xc; }
inline u32 piOrder(const PhraseItem& i) { return (i.word >> 4) & 3; }
inline u32 piVar1Kind(const PhraseItem& i) { return (i.word >> 6) & 15; }
inline u32 piVar1X(const PhraseItem& i) { return (i.word >> 10) & 31; }
inline u32 piVar1Y(const PhraseItem& i) { return (i.word >> 15) & 31; }
inline u32 piVar2Kind(const PhraseItem& i) { return (i.word >> 23) & 15; }
inline u32 piVar2X(const PhraseItem& i) { return (i.word >> 27) & 31; }
inline u32 piVar2Y(const PhraseItem& i) { return i.word2 & 31; }
inline u32 piP1(const PhraseItem& i) { return (i.word2 >> 5) & 127; }
inline u32 piP2(const PhraseItem& i) { return (i.word2 >> 12) & 127; }
inline u32 piTone(const PhraseItem& i) { return (i.word2 >> 20) & 15; }
inline u32 piSideFilter(const PhraseItem& i) { return (i.word2 >> 24) & 3; }
inline u32 piOp(const PhraseItem& i) { return i.main >> 24; }
inline u32 piArg(const PhraseItem& i) { return i.main & 0xffffff; }

// Image, root row and phrase set of a sound language.
struct PhraseLanguage {
    s32 overlay;    // the image's overlay number
    s32 row;        // root-table row; 10 has no root array
    s32 phraseSet;  // 0..2
};
PhraseLanguage cmtPhraseLanguage(u32 soundLanguage);
// Offset of a row's root array from the image start; 0 for none.
u32 cmtRootOffset(u32 row);
// The tree index of an event in a phrase set; kNoTree for none.
u8 cmtEventTreeIndex(u32 event, u32 phraseSet);
// The whole event table, 190 rows of three sets, as the image writer reads it.
const u8 (&cmtEventPhraseTable())[kEventCount][3];

int cmtLoadPhraseData();
s32 cmtPhraseImage();


// The image the walk reads: by default the image loaded into area 15 (its
// extent from its header); tools and tests may point it at another place.
void cmtUsePhraseImage(u32 base, u32 size);   // size 0: back to area 15
void cmtPhraseImageBounds(u32* base, u32* size);
// True when [addr, addr + size) lies inside the current image.
bool cmtInImage(u32 addr, u32 size);

// Root node of an event's tree (0 for none). Every node and item of the tree
// is checked against the image first; a damaged tree is no tree.
u32 cmtFindPhraseTree(u32 phraseSet, u32 row, u32 event);
// The checks the lookup makes, open to the tools.
bool cmtPhraseTreeValid(u32 root);
