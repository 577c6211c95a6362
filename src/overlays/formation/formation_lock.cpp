/*
 * Keeps, for two sides, which squad slot each of eight members controls, and lets one pad move
 * those locks over the first eleven slots. Opening a side sets its members and the chosen one,
 * each step then edits the lock bytes in place, and the view text is built afresh from the same
 * list. The cursor row mirrors the chosen member's lock, so bytes written from elsewhere need a
 * refresh before the next step. Ending forgets the members but keeps the locks.
 */
#include "overlays/formation/formation_lock.h"

#include "football/players.h"
#include "runtime/pad.h"
#include "sound/sound_front.h"

#include <cstdio>
#include <cstring>

namespace {

FmoLockList gList[2];
SetupViewRows gRows;

// Zero would be a real slot, member or row, so the empty state has to be written out rather than
// left zeroed.
FmoLockList fresh() {
    FmoLockList l{};
    std::memset(l.lock, 0xFF, sizeof l.lock);
    l.team = 0xFFFF;
    l.chosen = -1;
    l.cursorRow = kFmoNoRow;
    return l;
}

bool ready = false;
// Each way in to the lists passes through here first, so a lock read before the first reset is
// 0xFF and not slot 0.
void init() {
    if (!ready) gList[0] = gList[1] = fresh(), ready = true;
}

bool onSide(const FmoLockList& l, int m) { return m >= 0 && m < 8 && (l.members >> m & 1); }

// The side's next member after `from` in direction `dir`, wrapping; -1 none.
int nextMember(const FmoLockList& l, int from, int dir) {
    // The eighth step comes back to `from`, so a lone member finds itself. The second +8 keeps the
    // index positive: from 0 going left, -1 becomes 7.
    for (int k = 1; k <= 8; ++k) {
        const int m = ((from + dir * k) % 8 + 8) % 8;
        if (onSide(l, m)) return m;
    }
    return -1;
}

// The chosen member takes the player on `row`; a member already on it takes
// the chosen one's old player, so no two members share one.
void moveLock(FmoLockList& l, u8 row) {
    // Read before the loop, since the displaced member inherits it. With the chosen member on 3
    // and another on 4, DOWN leaves them on 4 and 3; if the chosen one had no lock, the other ends
    // with 0xFF.
    const u8 old = l.lock[l.chosen];
    for (int m = 0; m < 8; ++m)
        if (m != l.chosen && onSide(l, m) && l.lock[m] == row) l.lock[m] = old;
    l.lock[l.chosen] = row;
    l.cursorRow = row;
}

const char* memberLabel(const FmoLockList& l, int m) { return l.name[m][0] ? l.name[m] : "?"; }

}  // namespace

FmoLockList* fmoSideLockList(int side) {
    init();
    return &gList[side == 0 ? 0 : 1];
}

u8* fmoLockBytes(int side) { return fmoSideLockList(side)->lock; }

void fmoLockListReset() {
    init();
    gList[0] = gList[1] = fresh();
}

void fmoLockListOpen(int side, u16 team, u8 members, int own, const char* const* names) {
    FmoLockList* l = fmoSideLockList(side);
    l->team = team;
    l->members = members;
    // A search from 7 going up begins at member 0, so an own member not on this side gives way to
    // the lowest one that is; an empty side gives -1.
    l->chosen = s8(onSide(*l, own) ? own : nextMember(*l, 7, 1));
    for (int m = 0; m < 8; ++m) {
        if (names && names[m] && names[m][0]) std::snprintf(l->name[m], sizeof l->name[m], "%s", names[m]);
        else std::snprintf(l->name[m], sizeof l->name[m], "member %d", m + 1);
    }
    fmoLockListRefresh(l);
}

void fmoLockSlotApply(FmoLockList* list, int slot) {
    if (!list) return;
    list->cursorRow = slot >= 0 && slot < kFmoLockRows ? u8(slot) : kFmoNoRow;
}

int fmoLockListStep(FmoLockList* list) {
    // With nobody to move, CROSS still ends the screen, so a side without members cannot hold it
    // up.
    if (!list || list->chosen < 0) return (padGetPressed(0) & PAD_CROSS) ? 1 : 0;
    FmoLockList& l = *list;
    const u32 p = padGetPressed(0);
    if (p & PAD_CROSS) {
        SD_call(kSoundMenuDecide);
        return 1;
    }
    // Handled before the row keys, so LEFT or RIGHT pressed together with UP or DOWN moves the
    // newly chosen member's lock.
    if (p & (PAD_LEFT | PAD_RIGHT)) {
        const int m = nextMember(l, l.chosen, (p & PAD_RIGHT) ? 1 : -1);
        if (m >= 0 && m != l.chosen) {
            l.chosen = s8(m);
            fmoLockSlotApply(&l, l.lock[m]);
            SD_call(kSoundMenuCursor);
        }
    }
    // From no player DOWN starts at the first row and UP at the last.
    const u8 at = l.cursorRow;
    // Both ends wrap: UP from row 0 gives 10 and DOWN from row 10 gives 0. UP wins when both are
    // pressed.
    if (p & PAD_UP) moveLock(l, at == kFmoNoRow || at == 0 ? u8(kFmoLockRows - 1) : u8(at - 1));
    else if (p & PAD_DOWN) moveLock(l, at == kFmoNoRow || at + 1 >= kFmoLockRows ? 0 : u8(at + 1));
    if (p & (PAD_UP | PAD_DOWN)) SD_call(kSoundMenuCursor);
    return 0;
}

void fmoLockListRefresh(FmoLockList* list) {
    if (list && list->chosen >= 0) fmoLockSlotApply(list, list->lock[list->chosen]);
}

SetupViewText fmoLockViewText(const FmoLockList& l, int state) {
    SetupViewText v;
    if (state == 0) {
        s1oRowAdd(v, "Player lock (UP/DOWN player, LEFT/RIGHT member, CROSS decides)");
        if (l.chosen >= 0) s1oRowAdd(v, "Moving: %s", memberLabel(l, l.chosen));
    } else {
        s1oRowAdd(v, state == 1 ? "Player lock: your side's leader chooses" : "Player lock: decided, waiting for the others");
    }
    for (int row = 0; row < kFmoLockRows; ++row) {
        char holders[64] = {};
        for (int m = 0; m < 8; ++m)
            if (onSide(l, m) && l.lock[m] == row) {
                // The size left excludes the terminator, so a long list of holders is cut short
                // instead of running past the buffer.
                std::strncat(holders, holders[0] ? ", " : "  ", sizeof holders - std::strlen(holders) - 1);
                std::strncat(holders, memberLabel(l, m), sizeof holders - std::strlen(holders) - 1);
            }
        const char* name = l.team == 0xFFFF ? nullptr : dbSquadPlayerNameText(l.team, u32(row), 0);
        char fallback[16];
        if (!name || !name[0]) std::snprintf(fallback, sizeof fallback, "player %d", row + 1), name = fallback;
        s1oRowAdd(v, "%c%2d %-16.16s%s", state == 0 && l.cursorRow == row ? '>' : ' ', row, name, holders);
    }
    // A lock off the eleven (a peer's bench slot) still shows whose it is.
    char off[kSetupViewChars] = {};
    // These locks match no row above, so without this line their members would vanish from the
    // screen.
    for (int m = 0; m < 8; ++m)
        if (onSide(l, m) && l.lock[m] != 0xFF && l.lock[m] >= kFmoLockRows) {
            char cell[32];
            std::snprintf(cell, sizeof cell, " %s: slot %u", memberLabel(l, m), l.lock[m]);
            std::strncat(off, cell, sizeof off - std::strlen(off) - 1);
        }
    if (off[0]) s1oRowAdd(v, "Bench%s", off);
    return v;
}

void fmoLockViewRefresh(FmoLockList* list, int state) {
    if (list) s1oRowsShow(gRows, fmoLockViewText(*list, state));
}

void fmoLockListEnd() {
    s1oRowsHide(gRows);
    for (FmoLockList& l : gList) {
        l.members = 0;
        l.chosen = -1;
        l.cursorRow = kFmoNoRow;
        l.team = 0xFFFF;
    }
}
