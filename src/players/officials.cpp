/*
 * Builds a table of officials at compile time, picks four of them for a match and writes their
 * data into the engine's slots. The choice turns the competition kind and the teams' countries
 * into lists of nations, index ranges and indices. The pick narrows an array of table indices by
 * those lists and draws one survivor. The referee is settled first, and each later pick is told
 * which officials are already taken. Draws go through one shared function pointer, so a scripted
 * draw must be set before choosing. The copy step takes plain table indices and can run on its
 * own.
 */
#include "players/officials.h"

#include "competition/career_record.h"
#include "football/teams.h"
#include "overlays/game/game_officials.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"

#include <array>
#include <cstring>

namespace {

constexpr u32 kNameBlock = 58;
constexpr u16 kOfficialModel = 257;
constexpr u8 kHeightBase = 148;

// Indices 0-57 fall into six blocks of one nation each, and 58-80 read kRest one by one, so i must
// stay below 81. Index 58 gives 21 and index 80 gives 53.
constexpr u16 nationOf(u32 i) {
    if (i < 10) return 14;
    if (i < 20) return 6;
    if (i < 30) return 26;
    if (i < 39) return 9;
    if (i < 49) return 8;
    if (i < 58) return 15;
    constexpr u16 kRest[23] = {21, 23, 1, 22, 19, 19, 29, 10, 4, 30, 44, 45, 49, 51, 43, 42, 33, 37, 129, 38, 54, 57, 53};
    return kRest[i - 58];
}

// Each official's look and ratings: the referee's kit and body file, a skin
// tone, a head, a height of 172-191 cm and a weight to match, and ratings
// of 55-94 spread by index so no two officials judge alike.
constexpr OfficialRecord makeRecord(u32 i) {
    OfficialRecord r{};
    r.nameText = kNameBlock << 16 | i;
    r.nation = nationOf(i);
    r.nation32 = r.nation;
    r.nameSound = i;
    u8* a = r.appearance;
    a[0] = u8(kOfficialModel), a[1] = u8(kOfficialModel >> 8);
    a[2] = u8((i * 5 + 1) % 6);           // skin tone
    a[4] = 2;                             // body file
    a[6] = u8(1 + i % 4);                 // head
    // For index 10 the height is 172 + 70 % 20 = 182, stored as 34, and the weight is 182 - 105 +
    // 30 % 9 = 80.
    const u32 height = 172 + (i * 7) % 20;
    a[11] = u8(height - kHeightBase);
    a[12] = u8(height - 105 + (i * 3) % 9);   // weight, kg
    a[14] = u8(i % 3), a[15] = u8(i / 3 % 3);
    a[16] = u8(i % 2), a[17] = u8(i % 4);     // boots
    for (u32 k = 0; k < 6; ++k) a[22 + k] = u8((i >> k) & 1);
    for (u32 k = 0; k < 36; ++k) r.params[k] = u8(55 + (i * 13 + k * 29) % 40);
    return r;
}

constexpr std::array<OfficialRecord, kOfficialCount> makeTable() {
    std::array<OfficialRecord, kOfficialCount> t{};
    for (u32 i = 0; i < kOfficialCount; ++i) t[i] = makeRecord(i);
    return t;
}

constexpr std::array<OfficialRecord, kOfficialCount> kOfficials = makeTable();

// Half-open index ranges: group 2 holds 68-71 and not 72. Group 0 spans the whole table, group 1
// the first 68, and groups 2-5 divide the remaining 13 without overlap.
constexpr u32 kGroups[6][2] = {{0, 81}, {0, 68}, {68, 72}, {72, 74}, {74, 78}, {78, 81}};
constexpr u32 kPoolNations[6] = {6, 8, 9, 14, 15, 26};
constexpr u32 kFirstChoice[10] = {0, 10, 20, 30, 39, 49, 69, 72, 74, 78};
constexpr u32 kGeneral[22] = {0, 1, 10, 11, 20, 21, 30, 31, 39, 40, 49, 50, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67};
constexpr u32 kSecondThenGeneral[35] = {68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 0,  1,  10, 11, 20,
                                        21, 30, 31, 39, 40, 49, 50, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67};
constexpr u32 kContinental[5] = {78, 79, 80, 70, 73};
constexpr u32 kNotReferee[2] = {70, 73};

AprDrawFn gDraw = rndInt;

bool listed(AprList l, u32 value) {
    for (u32 k = 0; k < l.n; ++k)
        if (l.v[k] == value) return true;
    return false;
}

// Group numbers of 6 and above match nothing, which keeps the lookup inside kGroups.
bool inGroups(AprList l, u32 index) {
    for (u32 k = 0; k < l.n; ++k)
        if (l.v[k] < 6 && index >= kGroups[l.v[k]][0] && index < kGroups[l.v[k]][1]) return true;
    return false;
}

// One filter over the candidates, in place and in order.
template <class Keep>
void filter(u32* c, u32& n, AprList l, Keep keep) {
    // An empty list means no restriction, so it must skip the filter; running a keep filter on it
    // would remove every candidate.
    if (l.n == 0 || n == 0) return;
    u32 out = 0;
    // The write position never passes the read position, so the survivors can be packed into the
    // same array.
    for (u32 k = 0; k < n; ++k)
        if (keep(c[k])) c[out++] = c[k];
    n = out;
}

int draw(int n) { return gDraw ? gDraw(n) : 0; }

bool kindIn(u32 kind, std::initializer_list<u32> kinds) {
    for (u32 k : kinds)
        if (k == kind) return true;
    return false;
}

// Range groups of a career match, from the league's season and event.
u32 careerGroups(u32* out) {
    // The two event lists share no value, so at most four groups come out: three for an abroad
    // event plus group 5 in season state 1. That fits the caller's five entries. When nothing
    // matches, the count is 0 and the range filter is left out.
    const u8 season = mdaSeasonStateByte(), event = mdaCurrentEvent();
    u32 n = 0;
    static constexpr u8 kDomestic[14] = {0, 1, 2, 6, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24};
    static constexpr u8 kAbroad[6] = {3, 4, 9, 10, 17, 25};
    if (season == 0)
        for (u8 e : kDomestic)
            if (e == event) out[n++] = 1;
    for (u8 e : kAbroad)
        if (e == event) {
            out[n++] = 2, out[n++] = 3, out[n++] = 4;
            break;
        }
    if (season == 1) out[n++] = 5;
    return n;
}

}  // namespace

const OfficialRecord* aprGetOfficialRecord(u32 n) { return n < kOfficialCount ? &kOfficials[n] : nullptr; }

// Null brings rndInt back, so a test can undo its scripted draw.
void aprSetOfficialDraw(AprDrawFn fn) { gDraw = fn ? fn : rndInt; }

u32 aprPickOfficial(AprList nationKeep, AprList rangeKeep, AprList indexKeep, AprList nationDrop, AprList rangeDrop,
                    AprList indexDrop) {
    u32 c[kOfficialCount];
    u32 n = kOfficialCount;
    for (u32 i = 0; i < n; ++i) c[i] = i;
    filter(c, n, nationKeep, [&](u32 i) { return listed(nationKeep, kOfficials[i].nation); });
    filter(c, n, rangeKeep, [&](u32 i) { return inGroups(rangeKeep, i); });
    filter(c, n, indexKeep, [&](u32 i) { return listed(indexKeep, i); });
    filter(c, n, nationDrop, [&](u32 i) { return !listed(nationDrop, kOfficials[i].nation); });
    filter(c, n, rangeDrop, [&](u32 i) { return !inGroups(rangeDrop, i); });
    filter(c, n, indexDrop, [&](u32 i) { return !listed(indexDrop, i); });
    if (n == 0) return 0;
    // The draw is cut to 16 bits and clamped to the last survivor, so a scripted draw cannot index
    // past the list. With 5 survivors a draw of 7 takes c[4], and -1 becomes 65535 and takes c[4]
    // too.
    const u32 k = u32(draw(int(n & 0xffff))) & 0xffff;
    return c[k < n ? k : n - 1];
}

void aprChooseOfficials(u16 home, u16 away, u32 kind, u32 useFirstChoiceList, u32 refereeGiven, u32* referee,
                        u32* assistant1, u32* assistant2, u32* fourth) {
    const u32 h = dbTeamCountry(home), a = dbTeamCountry(away);
    u32 keepNation[1] = {0}, dropNation[2] = {h, a};
    AprList nationKeep{keepNation, 0}, nationDrop{dropNation, 0};
    // Kinds 0-10 bar officials from either team's country. Kind 11 instead keeps one nation: the
    // home team's if it is in the pool, else one drawn from the pool.
    if (kind <= 10) nationDrop.n = 2;
    else if (kind == 11) {
        keepNation[0] = listed(AprList{kPoolNations, 6}, h) ? h : kPoolNations[u32(draw(6)) % 6];
        nationKeep.n = 1;
    }

    u32 groups[5] = {};
    AprList rangeKeep{groups, 0};
    // Kinds 1 and 6 draw from indices 0-67, 2 and 7 from 68-73, 3 and 8 from 74-77. Kind 10 uses
    // 0-71 outside a career and careerGroups inside one. The remaining kinds have no range limit.
    if (kind == 1 || kind == 6) groups[0] = 1, rangeKeep.n = 1;
    else if (kind == 2 || kind == 7) groups[0] = 2, groups[1] = 3, rangeKeep.n = 2;
    else if (kind == 3 || kind == 8) groups[0] = 4, rangeKeep.n = 1;
    else if (kind == 10) {
        if (gwbGet()->gameMode != GAME_MODE_CAREER) groups[0] = 1, groups[1] = 2, rangeKeep.n = 2;
        else rangeKeep.n = careerGroups(groups);
    }

    AprList L{nullptr, 0};
    if (kind == 1) L = {kGeneral, 22};
    else if (kind == 0) L = {kSecondThenGeneral, 35};
    else if (kind == 4 || kind == 9) L = {kContinental, 5};

    // For these kinds 70 and 73 are barred as a picked referee, yet stay in kContinental for the
    // other three places.
    const bool continental = kind == 4 || kind == 9;
    u32 ref;
    if (refereeGiven) {
        // The given referee bypasses the filters. A null pointer or an index past the table leads
        // to a draw over the whole table instead.
        ref = referee ? *referee : kOfficialCount;
        if (ref >= kOfficialCount) ref = u32(draw(int(kOfficialCount)));
    } else {
        const AprList indexKeep = useFirstChoiceList ? AprList{kFirstChoice, 10} : L;
        ref = aprPickOfficial(nationKeep, rangeKeep, indexKeep, nationDrop, {nullptr, 0},
                              continental ? AprList{kNotReferee, 2} : AprList{nullptr, 0});
    }
    // The nation bar now ends for the small pools, after the referee was picked under it. Kinds 3
    // and 8 have just four officials, 74-77, for four places, so barring one nation could leave a
    // place unfilled.
    if (kindIn(kind, {3, 4, 8, 9})) nationDrop.n = 0;

    // The count passed with this array grows from 1 to 3, so each pick drops the officials chosen
    // before it; the order of the picks matters.
    u32 taken[3] = {ref, 0, 0};
    const u32 as1 = aprPickOfficial(nationKeep, rangeKeep, L, nationDrop, {nullptr, 0}, {taken, 1});
    taken[1] = as1;
    const u32 as2 = aprPickOfficial(nationKeep, rangeKeep, L, nationDrop, {nullptr, 0}, {taken, 2});
    taken[2] = as2;
    const u32 four = aprPickOfficial(nationKeep, rangeKeep, L, nationDrop, {nullptr, 0}, {taken, 3});
    if (referee) *referee = ref;
    if (assistant1) *assistant1 = as1;
    if (assistant2) *assistant2 = as2;
    if (fourth) *fourth = four;
}

void aprCopyOfficialsToMatch(u32 referee, u32 assistant1, u32 assistant2, u32 fourth, u32 kitValue) {
    const u32 chosen[4] = {referee, assistant1, assistant2, fourth};
    for (u32 slot = 0; slot < 4; ++slot) {
        // an index past the table takes official 0 rather than reading beyond it
        const OfficialRecord& r = kOfficials[chosen[slot] < kOfficialCount ? chosen[slot] : 0];
        // The first 20 bytes of the record end just before its appearance bytes.
        if (u8* head = gmoOfficialHeader(slot)) std::memcpy(head, &r, 20);
        if (u8* look = gmoOfficialAppearance(slot)) {
            u8 w[44];
            std::memcpy(w, r.appearance, sizeof w);
            // The engine gets the height in full centimetres, so a stored 34 becomes 182. The work
            // is done on a copy because the table is constant.
            w[11] = u8(w[11] + kHeightBase);
            // The model number is stored low byte first. It is 257 normally, 258 under flag A and
            // 259 under flag B; flag A wins when both are set.
            u16 model = u16(w[0] | w[1] << 8);
            if (mmsGetSpecialFlagA()) model = u16(model + 1);
            else if (mmsGetSpecialFlagB()) model = u16(model + 2);
            w[0] = u8(model), w[1] = u8(model >> 8);
            std::memcpy(look, w, sizeof w);
        }
        if (u8* p = gmoOfficialParams(slot)) std::memcpy(p, r.params, sizeof r.params);
        if (u32* kit = gmoOfficialKit(slot)) *kit = kitValue;
    }
}
