/*
 * Builds and serves the team and emblem names of one database overlay per language. The fill
 * function writes records and texts into the data part when an image is made, and the table
 * getters later hand out that same memory if the overlay is resident. The initialiser registers
 * the language store's tables separately, without touching this state.
 */
#include "overlays/database/database_lang.h"

#include "football/database.h"
#include "overlays/common/standin.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kNameSize = 24;

// The records come first and the texts they point to follow in the same block, so one base address
// reaches everything.
struct DboState {
    RegionRecord regions[kDboRegionTeams];
    EmblemName emblems[kDboEmblemNames];
    char names[kDboRegionTeams][kNameSize];
    char shortNames[kDboRegionTeams][8];
    char emblemNames[kDboEmblemNames][16];
};

static_assert(offsetof(DboState, regions) == 0);

struct SampleTeam {
    u16 id;
    const char* name;
    const char* shortName;
};
constexpr SampleTeam kSampleTeams[] = {
    {1, "Valdoria", "VAL"},           {2, "Norrmark", "NRM"},          {68, "Harbour Rovers", "HAR"},
    {69, "Kestrel Town", "KES"},      {70, "Millbrook Athletic", "MIL"}, {71, "Saltmarsh United", "SAL"},
};

const StandInFn* fns();
DboState* live(const char* entry) { return stiState<DboState>(kDboArea, fns(), entry); }

// Decides which of two emblem forms a team's record takes in fill.
bool ownEmblem(u32 team) { return team <= 66 || (team >= 202 && team <= 241); }

// The generic texts carry the language letter of the overlay's name, so that
// a change of language is visible in every name.
void fill(u8* data, u32 addr, char lang) {
    auto* s = reinterpret_cast<DboState*>(data);
    const u32 namesAt = addr + u32(offsetof(DboState, names));
    const u32 shortAt = addr + u32(offsetof(DboState, shortNames));
    const u32 emblemAt = addr + u32(offsetof(DboState, emblemNames));
    for (u32 t = 0; t < kDboRegionTeams; ++t) {
        dboTeamText(t, 0, lang, s->names[t], kNameSize);
        dboTeamText(t, 1, lang, s->shortNames[t], 8);
        RegionRecord& r = s->regions[t];
        // Records hold addresses within the overlay area, not host pointers, so they are computed
        // from addr and the field offsets.
        r.name.addr = namesAt + t * kNameSize;
        r.shortName.addr = shortAt + t * 8;
        // Wraps round at 67: team 66 gets 66, team 67 gets 0 and team 70 gets 3.
        r.country = u16(t % 67);
        r.emblemId = ownEmblem(t) ? u16(t % kDboEmblemNames) : 0;
        // Other teams keep id 0 and a negative offset, from -kDboEmblemNames up to -1, so exactly
        // one form is in use per team.
        r.emblemOffset = ownEmblem(t) ? 0 : s16(s32(t % kDboEmblemNames) - s32(kDboEmblemNames));
        r.flags = 0;
    }
    for (u32 e = 0; e < kDboEmblemNames; ++e) {
        std::snprintf(s->emblemNames[e], 16, "Emblem %03u %c", e, lang);
        s->emblems[e].name.addr = emblemAt + e * 16;
        s->emblems[e].second.addr = emblemAt + e * 16;
    }
}

// The fillData pointer takes no language argument, so each letter gets a function of its own.
template <char L>
void fillLang(u8* data, u32 addr) { fill(data, addr, L); }

}  // namespace

const char* dboSampleTeamName(u32 team, u32 which) {
    for (const SampleTeam& t : kSampleTeams)
        if (t.id == team) return which ? t.shortName : t.name;
    return nullptr;
}

void dboTeamText(u32 team, u32 which, char lang, char* out, u32 size) {
    if (!out || !size) return;
    // Sample teams keep their name in every language. Otherwise team 5 in language b becomes "005"
    // as the short form or "Team 005 b" in full, cut to fit size.
    if (const char* n = dboSampleTeamName(team, which)) std::snprintf(out, size, "%s", n);
    else if (which) std::snprintf(out, size, "%03u", team);   // three letters, as a club record holds them
    else std::snprintf(out, size, "Team %03u %c", team, lang);
}

char dboOverlayLetter(s32 overlay) {
    static const char kLetters[] = "befghijmnqrstuv";
    // The letters stand in overlay order, so 1 gives b, 3 gives f and 15 gives v; the QAL_DBO
    // lines below must keep the same order.
    return overlay >= kDboFirstOverlay && overlay < kDboFirstOverlay + kDboOverlays ? kLetters[overlay - 1] : '?';
}

const RegionRecord* dboRegionTable() {
    DboState* s = live("dboRegionTable");
    return s ? s->regions : nullptr;
}

const EmblemName* dboEmblemNames() {
    DboState* s = live("dboEmblemNames");
    return s ? s->emblems : nullptr;
}

// Every table this language has: the entries the store holds. Their contents
// arrive with the language data.
void dboRegisterTables() {
    u8* store = dbLangStore();
    if (!store) return;
    // A negative offset means the store has no such table, and that entry is left unregistered.
    for (u32 e = 0; e < kLangTables; ++e)
        if (const s32 at = dbLangStoreOffset(e); at >= 0) dbLangTableSet(store + at, e);
}

namespace {

const StandInFn kDboFns[] = {STI_FN(dboRegionTable), STI_FN(dboEmblemNames), STI_FN(dboRegisterTables)};
const StandInFn* fns() { return kDboFns; }
// Slot 2 of kDboFns is dboRegisterTables; reordering that list would run another function at
// start.
const u8 kDboInits[] = {2};

}  // namespace

// The letter becomes the image name, the variable name and, as the first character of its string,
// the fill function's language. All state sits in the data part, so the zero part is empty.
#define QAL_DBO(letter, id)                                                                                    \
    extern const StandIn kDbo_##letter##_StandIn{"database_" #letter, id, kDboArea, kDboFns, std::size(kDboFns), \
                                                 kDboInits, 1, sizeof(DboState), 0, fillLang<#letter[0]>};
QAL_DBO(b, 1)
QAL_DBO(e, 2)
QAL_DBO(f, 3)
QAL_DBO(g, 4)
QAL_DBO(h, 5)
QAL_DBO(i, 6)
QAL_DBO(j, 7)
QAL_DBO(m, 8)
QAL_DBO(n, 9)
QAL_DBO(q, 10)
QAL_DBO(r, 11)
QAL_DBO(s, 12)
QAL_DBO(t, 13)
QAL_DBO(u, 14)
QAL_DBO(v, 15)
#undef QAL_DBO
