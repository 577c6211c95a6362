/*
 * Turns competition state into the short strings and index lists that the match panels show.
 * ldpRoundText picks a message index, from the stage round or through ldpKnockoutRound, and
 * formatted fills in the number. Career mode reads one set of competition queries and the other
 * modes another. The round texts may point into one shared buffer, while the card and group
 * functions write to the caller's memory.
 */
#include "screens/misc/panel_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "competition/career_clubs.h"
#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_settings.h"
#include "gfx2d/message_files.h"
#include "overlays/league_prog/league_queries.h"
#include "runtime/game_work.h"

s32 ldpKnockoutRound(s32 w, s32 n, int slotFlag) {
    if (slotFlag) return 5;
    // Counts the rounds that bring n entrants down to one; the distance from w to the last round
    // then picks the entry. With n = 16 there are 4 rounds, so w = 4 gives 2, w = 3 gives 3, w = 2
    // gives 4 and w = 1 gives 6.
    s32 rounds = 1;
    for (s32 size = 2; size < n && rounds < 31; size *= 2) ++rounds;
    switch (rounds - w) {
    // One or two rounds from the last, a w below 2 still takes entry 6: with n = 4 and w = 1 the
    // distance is 1, yet the result is 6, not 3.
    case 2: return w < 2 ? 6 : 4;
    case 1: return w < 2 ? 6 : 3;
    case 0: return 2;
    default: return 6;
    }
}

void cardNumberText(s32 value, s32 max, bool wide, char* out, u32 size) {
    if (!out || size == 0) return;
    value = std::clamp(value, -max, max);
    std::snprintf(out, size, wide ? "%2d" : "%d", int(value));
}

namespace {

// Appends s to out (capacity 16 with its terminator) without splitting a UTF-8
// character; a character cut short by the end of s is dropped.
void append(char out[16], const char* s) {
    size_t len = std::strlen(out);
    for (const u8* p = reinterpret_cast<const u8*>(s); *p;) {
        size_t n = *p < 0x80 ? 1 : *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 1;
        for (size_t k = 1; k < n; ++k)
            if (!p[k]) return;
        // The limit of 15 keeps the last of the 16 bytes for the terminator: with 14 bytes in
        // place a three-byte character is left out whole and the text ends there.
        if (len + n > 15) break;
        std::memcpy(out + len, p, n);
        len += n;
        p += n;
    }
    out[len] = 0;
}

}  // namespace

void cardCellText(const char* first, const char* second, bool twoLegs, char out[16]) {
    out[0] = 0;
    append(out, first ? first : "");
    if (twoLegs) {
        append(out, " ");
        // A missing second leg takes two spaces after the separator, so the cell keeps a place for
        // it.
        append(out, second && *second ? second : "  ");
    }
    if (!out[0]) std::strcpy(out, " ");
}

u32 ldpSquadAvailable(const u8* order, u32 n, const u8* listed, const u8* empty, u32 out[23]) {
    if (!order || !listed || !empty || !out) return 0;
    u32 count = 0;
    for (u32 i = 0; i < std::min<u32>(n, 23); ++i) {
        // out receives the squad index, not the player slot: for order 4, 40, 7 with players 4 and
        // 7 available, it holds 0 and 2 and the count is 2.
        const u8 slot = order[i];
        if (slot >= 32) continue;   // no such player
        if (listed[slot] && empty[slot] != 1) out[count++] = i;
    }
    return count;
}

namespace {

constexpr u32 kRoundMsgs[8] = {0x190024, 0x190043, 0x19001b, 0x19001c, 0x19001e, 0x190021, 0x190042, 0x36005c};
constexpr u32 kGroupMsg = 0x360053;
char gText[128];

// Message id's text with one "%d" filled in; " " without the message.
const char* formatted(u32 id, int number, bool withNumber) {
    const char* m = msgGetText(id);
    if (!m || !*m) return " ";
    if (!withNumber || !std::strstr(m, "%d")) {
        std::snprintf(gText, sizeof gText, "%s", m);
        return gText;
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", number);
    // The message is cut at its first %d and joined by hand, so other percent signs in it are
    // copied and not read as formats.
    std::string_view v(m);
    const size_t at = v.find("%d");
    std::snprintf(gText, sizeof gText, "%.*s%s%s", int(at), m, digits, m + at + 2);
    return gText;
}

s32 knockoutEntry(int slotFlag, s32 w, s32 n, s32* number) {
    *number = w;
    return ldpKnockoutRound(w, n, slotFlag);
}

}  // namespace

const char* ldpRoundText() {
    s32 r = 8, number = 0;
    if (gwbGameMode() == GAME_MODE_CAREER) {
        if (mdaSeasonStateByte() == 1 || mdaCurrentEvent() == 22) return " ";
        switch (mdaEventKindFlag()) {
        case 0:
            if (mdaEventGroupA() == 2) return " ";
            number = compCurrentStageRound() + 1;
            r = compStageRoundState() != 1 ? 1 : 0;
            break;
        case 1: r = knockoutEntry(compBracketSlotFlag(), compBracketByte16(), compBracketByte14(), &number); break;
        default: return " ";
        }
    } else {
        const u8 comp = mdbCurrentCompetition();
        for (u8 c : {42, 43, 46, 48, 49, 53, 55})
            if (comp == c) return " ";
        if ((comp == 11 || comp == 13) && lpoUserSlotOwnRecord() != 1) return " ";
        const u8 kind = mdbEventKindFlag();
        if (kind == 0 && comp != 6) {
            if (mdbIsLeagueContext() && mdbLeagueClass() == 2) return " ";
            number = lpoStageRound() + 1;
            r = lpoStageRoundState() != 1 ? 1 : 0;
        } else if (kind == 1) {
            r = knockoutEntry(lpoBracketSlotFlag(), lpoBracketRound(), lpoBracketEntrants(), &number);
        } else {
            return " ";
        }
    }
    if (r >= 8) return " ";
    return formatted(kRoundMsgs[r], number, r == 1 || r == 6);
}

const char* ldpRoundNumberText() {
    s32 a = 0;
    if (gwbGameMode() == GAME_MODE_CAREER) {
        if (mdaEventKindFlag() != 0 || mdaEventGroupA() == 2) return " ";
        a = compCurrentStageRound();
    } else {
        if (mdbEventKindFlag() != 0 || mdbCurrentCompetition() == 6) return " ";
        if (mdbIsLeagueContext() && mdbLeagueClass() == 2) return " ";
        a = lpoStageRound();
    }
    // No 1 is added here, unlike in ldpRoundText: a stage round of 3 reads 3 here and 4 there.
    return a <= 0 ? " " : formatted(kRoundMsgs[7], a, true);
}

char* ldpGroupText(char* out, u32 size) {
    if (!out || size == 0) return out;
    const bool career = gwbGameMode() == GAME_MODE_CAREER;
    const int c = career ? compStageInEvent() : lpoStageInEvent();
    const bool letters = (career ? mdaGetPanelSwitch() : mdbGetPanelSwitch()) != 0;
    // c counts from 0, so 2 gives C or 3.
    const char name[2] = {char((letters ? 'A' : '1') + c), 0};
    const char* m = msgGetText(kGroupMsg);
    const char* f = m ? std::strstr(m, "%s") : nullptr;
    if (!f) std::snprintf(out, size, "%s", name);
    else std::snprintf(out, size, "%.*s%s%s", int(f - m), m, name, f + 2);
    return out;
}
