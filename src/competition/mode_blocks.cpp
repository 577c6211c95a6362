/*
 * Finds the two mode blocks in console memory and reads or writes fields in them. The block's
 * address is worked out afresh from its pointer word on each call, so nothing here keeps an old
 * pointer after an overlay change. Setters quietly do nothing when the block cannot be reached.
 * The exit byte and active word are ordinary variables that work without the blocks.
 */
#include "competition/mode_blocks.h"

#include "competition/mode_settings.h"
#include "console/memory.h"
#include "net/lobby_display.h"
#include "net/online.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

constexpr OverlayAreaId kAreaA = 5;
constexpr OverlayAreaId kAreaB = 6;

u8 gExitByte = 0;
u32 gActiveWord = 0;

// A pointer word's target, when it lies in console memory with room for n bytes.
u8* target(u32 wordAddr, u32 n) {
    // The word is checked before it is read, and the target must hold all n bytes, so a block that
    // only partly fits counts as absent.
    if (!mem::contains(wordAddr, 4)) return nullptr;
    const u32 addr = rdU32(mem::ptr(wordAddr));
    if (addr == 0 || !mem::contains(addr, n)) return nullptr;
    return mem::ptr(addr);
}

// Word 2 of block A, for example, sits 0x5240 + 16 = 0x5250 past the area base.
u32 pointerWordA(int word) { return ovlAreaFixedBase(kAreaA) + kModeBlockAPointersOffset + 8u * u32(word); }
u32 pointerWordB(int word) { return ovlAreaFixedBase(kAreaB) + kModeBlockBPointersOffset + 8u * u32(word); }

}  // namespace

int mdaUnavailable() { return onlIsOnline() ? 1 : 0; }
int mdaUnavailable2() { return mdaUnavailable(); }
int mdbUnavailable() { return onlIsOnline() ? 1 : 0; }

u8* mdaBlock() { return mdaUnavailable() ? nullptr : target(pointerWordA(0), kModeBlockASize); }
u8* mdaHeader() {
    u8* b = mdaBlock();
    return b ? b + kModeHeaderOffset : nullptr;
}
u8* mdbBlock() { return mdbUnavailable() ? nullptr : target(pointerWordB(0), kModeBlockBSize); }
u8* mdbHeader() {
    u8* b = mdbBlock();
    return b ? b + kModeHeaderOffset : nullptr;
}

u8* mdaPointerWord(int word, u32 size) {
    // Word 0 is refused because it points at the block itself, which mdaBlock serves.
    if (word < 1 || word > 3 || mdaUnavailable()) return nullptr;
    return target(pointerWordA(word), size);
}
u8* mdbCompanion() { return mdbUnavailable() ? nullptr : target(pointerWordB(1), 64); }
u8* mdbStageRefs() { return mdbUnavailable() ? nullptr : target(pointerWordB(2), 10686); }

u8* mdaAt(u32 offset) {
    u8* b = mdaBlock();
    // Only the starting offset is compared with the block size; the caller must keep its record's
    // length inside.
    return b && offset < kModeBlockASize ? b + offset : nullptr;
}
u8* mdbAt(u32 offset) {
    u8* b = mdbBlock();
    return b && offset < kModeBlockBSize ? b + offset : nullptr;
}

void mdbReset() {
    if (onlIsOnline()) return;
    // Uses the block's fixed address, so clearing works even while the pointer word is unset.
    std::memset(mem::ptr(ovlAreaFixedBase(kAreaB) + kModeBlockBOffset), 0, kModeBlockBSize);
    const u8 mode = gwbGameMode();
    bool league = mode == GAME_MODE_CAREER_LEAGUE;
    if (mode == GAME_MODE_TRAINING) {
        const u8* c = mdbCompanion();
        league = c && (rdU32(c + kModeBCompanionFlagsOffset) & kModeBCompanionLeagueContext);
    }
    // Must follow the memset, since the league kind lies inside the block and would be wiped.
    if (league) mdbSetLeagueKind(1);
}

int mdaIsActive() { return gActiveWord == 1 ? 1 : 0; }
void mdaSetActiveWord(u32 value) { gActiveWord = value; }
u8 mdaExitByte() { return gExitByte; }
void mdaSetExitByte(u8 value) { gExitByte = value; }
// The four requests share one byte, so a later one replaces an earlier one.
void mdaExitRequest1() { gExitByte = 1; }
void mdaExitRequest2() { gExitByte = 2; }
void mdaExitRequest3() { gExitByte = 3; }
void mdaExitRequest4() { gExitByte = 4; }

int mdaHeaderFlag1420() {
    const u8* h = mdaHeader();
    return h && (h[1420] & 0x80) ? 1 : 0;
}
void mdaSetHeaderByte6(u8 value) {
    if (u8* h = mdaHeader()) h[6] = value;
}
u8 mdaPresentationClass() {
    const u8* h = mdaHeader();
    return h ? h[3] : 0;
}
int mdbHeaderFlag12() {
    const u8* h = mdbHeader();
    return h && (h[12] & 0x40) ? 1 : 0;
}
int mdbHeaderFlag1416() {
    const u8* h = mdbHeader();
    return h && (h[1416] & 0x80) ? 1 : 0;
}
u8 mdbHeaderByte6() {
    const u8* h = mdbHeader();
    return h ? h[6] : 0;
}
void mdbSetHeaderByte6(u8 value) {
    if (u8* h = mdbHeader()) h[6] = value;
}
u8 mdbPresentationClass() {
    const u8* h = mdbHeader();
    return h ? h[3] : 0;
}
u8 mdbSecondCompetition() {
    const u8* h = mdbHeader();
    return h ? h[8670] : 0;
}
void mdbSetSecondCompetition(u8 value) {
    if (u8* h = mdbHeader()) h[8670] = value;
}

u8* mdbProgRecordA() { return mdbAt(kModeProgRecordAOffset); }
u8* mdbProgRecordB() { return mdbAt(kModeProgRecordBOffset); }
u8 mdbProgRecordBFlag() {
    // 255 means online; an absent block gives 0 instead.
    if (mdbUnavailable()) return 255;
    const u8* r = mdbProgRecordB();
    return r && (r[0] & 0x02) ? 1 : 0;
}

void mdbJumpToLobbyStub() { lobbyDisplayStep(); }
