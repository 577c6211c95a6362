// The sample football database: the image, one language's data files and the
// player-name alias file. Every name is invented.
#include "database_writer.h"
#include "disc.h"
#include "kit_decoration_samples.h"
#include "kit_samples.h"
#include "kit_sheet_samples.h"
#include "football/database.h"
#include "football/formations.h"
#include "sample_players.h"
#include "overlays/database/database_lang.h"
#include "packed_writer.h"
#include "players/appearance_fields.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u32 kCustomEmblemClub = 75;

constexpr u32 kImageIndex = 0xD100;      // file 0x1D100
constexpr u32 kAliasIndex = 0x003D;      // file 0x1003D
constexpr u32 kTeams = 373;
constexpr u8 kDataLanguage = 1;

const char* const kFirst[] = {"Aldo", "Bram", "Cato", "Dario", "Emil", "Fenn", "Gus", "Hale", "Ivo", "Jory", "Kai",
                              "Lior", "Milo", "Nils", "Oren", "Pim", "Quin", "Rafe", "Sten", "Tobin", "Ulf", "Vico",
                              "Wim"};
const char* const kLast[] = {"Ashdown", "Brackett", "Corrin", "Dunmore", "Ellery", "Fairlie", "Garrow", "Hollis",
                             "Ingram", "Jessop", "Kerridge", "Lomax", "Marlow", "Northey", "Orme", "Pellow",
                             "Quarry", "Rudd", "Selby", "Tarrant", "Upshaw", "Vosper", "Whitlock"};

struct SampleSide {
    u32 team;
    u16 firstPlayer;
    u32 players;
    u16 kitA[3];   // shirt, shorts, socks
    u16 kitB[3];
};

constexpr u16 rgb(u32 r, u32 g, u32 b) { return u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10); }

const SampleSide kSides[] = {
    {1, 1, 23, {rgb(200, 16, 32), rgb(248, 248, 248), rgb(200, 16, 32)}, {rgb(248, 248, 248), rgb(200, 16, 32), rgb(248, 248, 248)}},
    {2, 24, 23, {rgb(24, 56, 168), rgb(248, 216, 24), rgb(24, 56, 168)}, {rgb(248, 216, 24), rgb(24, 56, 168), rgb(248, 216, 24)}},
    // the bank kits' club: its records are what its bank kit files are drawn in
    {68, 101, 22, {kits::kClubAKitRecords[0][0], kits::kClubAKitRecords[0][1], kits::kClubAKitRecords[0][2]},
     {kits::kClubAKitRecords[1][0], kits::kClubAKitRecords[1][1], kits::kClubAKitRecords[1][2]}},
    {69, 123, 22, {rgb(16, 16, 16), rgb(248, 128, 0), rgb(16, 16, 16)}, {rgb(248, 128, 0), rgb(16, 16, 16), rgb(248, 128, 0)}},
    {70, 145, 22, {rgb(120, 184, 232), rgb(16, 32, 88), rgb(120, 184, 232)}, {rgb(16, 32, 88), rgb(120, 184, 232), rgb(16, 32, 88)}},
    {71, 167, 22, {rgb(120, 16, 40), rgb(232, 184, 40), rgb(120, 16, 40)}, {rgb(232, 184, 40), rgb(120, 16, 40), rgb(232, 184, 40)}},
};

// team 68's record 3 repeats its record 0, as its kit files do
static_assert(kits::kClubAKitRecords[3][0] == kits::kClubAKitRecords[0][0] &&
              kits::kClubAKitRecords[3][1] == kits::kClubAKitRecords[0][1] &&
              kits::kClubAKitRecords[3][2] == kits::kClubAKitRecords[0][2]);

constexpr u32 kFirstClub = 67, kLastClub = 201;
constexpr u32 kFirstLeagueClub = 72, kLeagueClubs = 16, kLeagueSquad = 18;
constexpr u16 kFirstLeaguePlayer = 400;

// Registered positions of a squad, goalkeepers first.
u8 positionOf(u32 slot) {
    static const u8 kPos[23] = {0, 2, 3, 3, 4, 2, 6, 7, 7, 8, 11, 12, 0, 3, 4, 6, 7, 9, 11, 12, 0, 5, 10};
    return kPos[slot % 23];
}

// A squad's looks: four skin tones and heads in turn, two part variants and a
// few shape weights, no two alike in a match of two squads; keepers wear a
// body file, the rest the team's body parts.
void sampleLook(dbw::Player& p, u32 team, u32 slot) {
    const u32 n = slot + 1 + 23 * (team % 2);
    auto set = [&](u8 index, u32 v) {
        for (const AppearanceField& f : kAppearanceFields)
            if (f.dest == APF_APPEARANCE && f.index == index) apfWrite(p.look, f, v);
    };
    p.hasLook = true;
    set(2, n % 4);
    set(4, p.position == 0 ? 2 : 0);
    set(6, 1 + n % 4);
    set(18, team % 2 == 0 ? 1 : 2);
    for (u8 k = 0; k < 6; ++k) set(u8(22 + k), n >> (k % 3) & 1);
    for (u8 w = 0; w < 15; w += 5) set(u8(28 + w), n % 3);
    set(29, n / 24 % 8);
    // 160-195 cm, keepers the tallest; 55-98 kg, heavier with the height
    p.height = u8(p.position == 0 ? 40 + n % 8 : 12 + (n * 7) % 30);
    p.weight = u8(p.height + 43 + n % 9);
}

std::string playerName(u32 id) { return std::string(kFirst[id % 23]) + " " + kLast[(id * 7 + id / 23) % 23]; }

std::string shirtOf(u32 id) {
    std::string s = kLast[(id * 7 + id / 23) % 23];
    for (char& c : s) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

bool namedSide(u32 team) {
    for (const SampleSide& s : kSides)
        if (s.team == team) return true;
    return false;
}

// The plain clubs' colours: shirt and shorts from twelve club colours, no
// two of a run of sixteen clubs alike, and none like the named clubs'.
void plainKitColours(dbw::Image& img, u32 team) {
    static constexpr u16 kHues[12] = {rgb(200, 24, 32),  rgb(24, 64, 176),   rgb(248, 248, 248), rgb(248, 208, 24),
                                      rgb(24, 24, 24),   rgb(232, 112, 16),  rgb(104, 168, 224), rgb(112, 16, 40),
                                      rgb(96, 40, 144),  rgb(16, 32, 80),    rgb(0, 128, 128),   rgb(40, 144, 56)};
    // pairs (shirt, shorts) by hue index, in the order the clubs take them
    static constexpr u8 kPairs[16][2] = {{0, 2}, {1, 2}, {3, 4}, {2, 9}, {5, 4}, {7, 2}, {8, 2}, {10, 2},
                                         {4, 2}, {0, 4}, {6, 2}, {11, 4}, {2, 0}, {9, 2}, {3, 1}, {1, 1}};
    const auto& p = kPairs[(team + 13) % 16];
    const u16 shirt = kHues[p[0]], shorts = kHues[p[1]];
    const u16 away = p[0] == 2 ? kHues[(p[1] + 5) % 12] : kHues[2];   // white away, or a colour for the white shirts
    img.setKitColours(team, 0, shirt, shorts, shirt);
    img.setKitColours(team, 1, away, shirt, away);
    img.setKitColours(team, 3, shirt, shorts, shirt);
    // Club 67 keeps its kit picture from the kit bank, the menus' example of one.
    if (team == kFirstClub) return;
    // The other clubs' kits are built from the part files in these colours
    // (design reference -1), so that each is seen in its own on the pitch,
    // not in the bank's first kit.
    for (u32 k = 0; k < 4; ++k) {
        u8* b = img.kitRecord(team, k);
        for (u32 e = 3; e < 23; ++e) wrU16(b + 2 * e, rgb(248, 248, 248));
        for (u32 l = 0; l < 4; ++l) b[47 + l] = 0;
        b[51] = 5, b[52] = 5, b[53] = 6;
        b[54] = 1, b[55] = k & 1 ? 2 : 1, b[56] = 0, b[57] = 1;
        wrU16(b + 80, 0xffff);
        for (u32 e = 0; e < 23; ++e) b[2 * e + 1] |= 0x80;
    }
}

// A club's squad of 18 numbered from `firstId`: looks and abilities of its
// own, names without name calls of their own.
void addPlainSquad(dbw::Image& img, u32 team, u16 firstId) {
    std::vector<u16> squad;
    std::vector<u8> shirts;
    for (u32 i = 0; i < kLeagueSquad; ++i) {
        const u16 id = u16(firstId + i);
        dbw::Player p;
        p.position = positionOf(i);
        p.ability = u8(45 + (id * 11) % 40);
        sampleLook(p, team, i);
        p.spread = u8(2 + id % 9);
        p.aptitude = true;
        p.sidePref = u8(id % 3);
        p.strongFoot = u8(id % 2);
        p.recovery = u8(2 + id % 5);
        p.nameCall = u16(100 + id);
        p.name = playerName(id);
        p.shirtName = shirtOf(id);
        img.setBasePlayer(id, p);
        squad.push_back(id);
        shirts.push_back(u8(i + 1));
    }
    img.setClubSquad(team, squad, shirts);
    plainKitColours(img, team);
}

// The clubs' formations: a preset of the formation screen each (preset, and
// its options: sweeper, wide and attack arrangements).
struct SampleFormation {
    u32 team;
    u8 preset;
    u8 options[4];
    u8 roles[6];
};
const SampleFormation kFormations[] = {
    {68, 3, {3, 0, 2, 0}, {9, 10, 7, 3, 10, 6}},    // 4-4-2
    {69, 12, {12, 0, 2, 0}, {8, 9, 6, 2, 8, 7}},    // 3-5-2
    {70, 0, {0, 0, 0, 0}, {10, 9, 8, 4, 9, 5}},     // 4-3-2-1
    {71, 13, {13, 0, 2, 2}, {9, 8, 10, 1, 9, 4}},   // 3-4-3
};

dbw::TeamTables tablesFromPreset(const SampleFormation& f) {
    dbw::TeamTables t;
    u8 body[kFormationBodySize] = {};
    frmApplyPreset(body, nullptr, f.options);
    for (u32 s = 1; s <= 10; ++s) {
        t.table[s - 1] = body[kBodyCodes + s];
        t.table[10 + s - 1] = body[kBodyCoords + 2 * (s - 1)];
        t.table[20 + s - 1] = body[kBodyCoords + 2 * (s - 1) + 1];
    }
    for (u32 s = 0; s <= 10; ++s) {
        t.table[30 + s] = body[kBodyValueA + s];
        t.table[41 + s] = body[kBodyValueB + s];
    }
    std::memcpy(t.roles, f.roles, 6);
    return t;
}

// Norrmark's players carry no names of their own: the alias file names them.
bool namedByAlias(u32 team) { return team == 2; }

void addDatabase(mkdisc::Disc& disc) {
    dbw::Image img;
    img.setUserDefaults(kDataLanguage, 1, "Player One");
    img.slot(0)[761 + 1] = 2;   // commentary frequency: normal
    const char* const stadiums[] = {"Gull Point Park", "Elder Lane", "The Foundry", "Copper Meadow", "North Bank Road",
                                    "Stonegate Arena"};
    for (u32 n = 0; n < 24; ++n) img.setStadiumName(n, n < 6 ? stadiums[n] : "Stadium " + std::to_string(n));

    // The team tables: defaults, and each sample club its own formation and
    // key players (Kestrel Town's first key player has left; a player of its
    // squad is a key player of Rivermouth and is taken on in his place).
    static dbw::TeamTables tables[202];
    for (const SampleFormation& f : kFormations) tables[f.team] = tablesFromPreset(f);
    tables[68].setKeyPlayer(0, 110, 1, 60);
    tables[68].setKeyPlayer(1, 118, 2, 50);
    tables[68].setKeyPlayer(2, 105, 3, 20);
    tables[69].setKeyPlayer(0, 4000, 1, 40);
    tables[69].setKeyPlayer(1, 132, 2, 35);
    tables[71].setKeyPlayer(0, 127, 3, 45);
    tables[70].setKeyPlayer(0, 150, 1, 30);

    // Every team has kits, formation records and club records.
    const char lang = dboOverlayLetter(dbLangOverlayOf(kDataLanguage));
    for (u32 t = 0; t <= 201; ++t) {
        const u16 a = rgb(64 + t % 5 * 40, 64 + t % 7 * 24, 64 + t % 3 * 60), b = rgb(240, 240, 240);
        img.setKitColours(t, 0, a, b, a);
        img.setKitColours(t, 1, b, a, b);
        // The second kits: the club's own colour away, a dark keeper.
        img.setKitColours(t, 2, rgb(40, 40, 40), rgb(40, 40, 40), rgb(40, 40, 40));
        img.setKitColours(t, 3, a, b, a);
        // An unedited club's record holds the names its region text has in
        // the data language, so a user team built from it is named alike.
        char name[24], sn[8];
        dboTeamText(t, 0, lang, name, sizeof name);
        dboTeamText(t, 1, lang, sn, sizeof sn);
        img.setFormation(t, sn, tables[t]);
        // Clubs wear stock emblems 0..134 in team order; club 75 the sample's
        // custom emblem, as a club whose emblem was painted on the card.
        if (t >= 67)
            img.setClubRecord(t, name, sn, t == kCustomEmblemClub ? dbw::kSampleCustomEmblem : t - 67, u8(t % 16),
                              u8(t % 24));
        kitdeco::fill(img.kitRecord(t, 0), t);
    }
    std::vector<dbw::Alias> aliases;
    for (const SampleSide& s : kSides) {
        std::vector<u16> squad;
        std::vector<u8> shirts;
        for (u32 i = 0; i < s.players; ++i) {
            const u16 id = u16(s.firstPlayer + i);
            dbw::Player p;
            p.position = positionOf(i);
            p.ability = u8(50 + (id * 13) % 40);
            sampleLook(p, s.team, i);
            if (s.team >= 68) {
                // The clubs' players differ ability by ability, know their
                // own position, and favour a side and a foot.
                p.spread = u8(3 + id % 11);
                p.aptitude = true;
                p.sidePref = u8(id % 3);
                p.strongFoot = u8(id % 2);
                p.weakFoot = u8(id % 8);
                p.recovery = u8(2 + id % 5);
            }
            p.nameCall = u16(100 + id);
            if (namedByAlias(s.team)) {
                // Key 1 on every fifth player: a national side then shows name B.
                p.aliasKey = i % 5 == 0 ? 1 : 0;
                aliases.push_back({id, playerName(id), playerName(id + 7), shirtOf(id), shirtOf(id + 7), u16(200 + id),
                                   0xffff});
            } else {
                p.name = playerName(id);
                p.shirtName = shirtOf(id);
            }
            img.setBasePlayer(id, p);
            squad.push_back(id);
            shirts.push_back(u8(i + 1));
        }
        if (s.team <= 66) img.setNationalSquad(s.team, squad, shirts);
        else img.setClubSquad(s.team, squad, shirts);
        img.setKitColours(s.team, 0, s.kitA[0], s.kitA[1], s.kitA[2]);
        img.setKitColours(s.team, 1, s.kitB[0], s.kitB[1], s.kitB[2]);
        img.setKitColours(s.team, 3, s.kitA[0], s.kitA[1], s.kitA[2]);
    }
    // Team 68 wears whole kits from the kit bank (design reference 0, kit
    // model 0); team 69 kits built from part files (design reference -1):
    // the keepers' shirts plain, the outfield shirts four layers, shorts and
    // socks of design 5, badge 7, names and numbers from the style banks.
    for (u32 k = 0; k < 4; ++k) {
        const bool outfield = k & 1;
        u8* a = img.kitRecord(68, k);
        a[54] = 1;
        a[56] = outfield ? 1 : 0;
        u8* b = img.kitRecord(69, k);
        for (u32 e = 3; e < 23; ++e) wrU16(b + 2 * e, rgb(248, 248, 248));
        for (u32 l = 0; l < 4; ++l) b[47 + l] = outfield ? u8(l + 1) : 0;
        b[51] = 5, b[52] = 5, b[53] = 6;
        b[54] = 1, b[55] = outfield ? 2 : 1, b[56] = 0, b[57] = 1;
        wrU16(b + 80, 0xffff);
        // its colours are opaque: the menus' previews are tinted with them, alpha and all
        for (u32 e = 0; e < 23; ++e) b[2 * e + 1] |= 0x80;
    }
    // Sixteen more clubs (teams 72-87) with squads of 18, so that a league of
    // twenty clubs can be drawn from the data, then every other club of the
    // team grid (67, 88-201) the same way, so that no pick plays an empty
    // side; their players speak no names.
    for (u32 c = 0; c < kLeagueClubs; ++c)
        addPlainSquad(img, kFirstLeagueClub + c, u16(kFirstLeaguePlayer + kLeagueSquad * c));
    u16 next = u16(kFirstLeaguePlayer + kLeagueSquad * kLeagueClubs);   // up to player 2757
    for (u32 team = kFirstClub; team <= kLastClub; ++team) {
        if (namedSide(team) || (team >= kFirstLeagueClub && team < kFirstLeagueClub + kLeagueClubs)) continue;
        addPlainSquad(img, team, next);
        next = u16(next + kLeagueSquad);
    }
    // The wireless party's auction deals its lots from players 4603-4634 and
    // 4645-4670: strong players of every line, in no club.
    for (u32 id = 4603; id <= 4670; ++id) {
        if (id > 4634 && id < 4645) continue;
        static const u8 kLines[4] = {0, 3, 7, 11};   // a keeper, then defence, midfield, attack
        dbw::Player p;
        p.position = kLines[id % 4];
        p.ability = u8(80 + id % 8);
        sampleLook(p, 0, id % 23);
        p.aptitude = true;
        p.sidePref = u8(id % 3);
        p.name = playerName(id);
        p.shirtName = shirtOf(id);
        img.setBasePlayer(id, p);
    }
    // Colour blocks: nine palettes of greys to primaries.
    for (u32 blk = 0; blk < 9; ++blk)
        for (u32 c = 0; c < 36; ++c) wrU16(img.slot(22) + 92 * blk + 2 * c, rgb(c * 7, blk * 28, 255 - c * 7));
    {
        std::vector<u8> palette(1024), pixels(4096);
        dbw::sampleCustomEmblem(palette.data(), pixels.data());
        img.addCustomEmblem(dbw::kSampleCustomEmblem, palette.data(), pixels.data());
    }
    disc.add(mkdisc::kCommonText, kImageIndex, packw::packZlib(img.bytes()), "database.bin");
    disc.add(mkdisc::kCommonText, kAliasIndex, dbw::aliasFile(aliases), "name_alias.bin", false);
    // The sample clubs' kit pictures (language texture slots 540-560), in their kits' colours.
    for (u32 k = 0; k < kitsheet::kPictureClubs; ++k) {
        kitsheet::KitColours kits[4];
        for (u32 i = 0; i < 4; ++i) {
            const u8* r = img.kitRecord(67 + k, i);
            kits[i] = {u16(r[0] | r[1] << 8), u16(r[2] | r[3] << 8), u16(r[4] | r[5] << 8)};
        }
        disc.addCategory(3, 0x33 + 540 + k, packw::packZlib(kitsheet::pictureFile(kitsheet::kFirstPicture + k, kits)),
                         "kit_picture_" + std::to_string(67 + k) + ".bin");
    }

    // Language data: the default copies of the tables, and the per-team tables.
    auto slice = [&](u32 slot, u32 size) { return std::vector<u8>(img.slot(slot), img.slot(slot) + size); };
    std::vector<std::vector<u8>> f0(7), f2(3), f3(3), f4(9), f5(1), f6(6);
    f0[1] = slice(9, 3450);
    f0[2] = slice(10, 9216);
    f0[3] = slice(7, 1725);
    f0[4] = slice(8, 4608);
    std::vector<u8> stadiumDefaults(24 * 61, 0);
    for (u32 n = 0; n < 24; ++n) dbw::putText(&stadiumDefaults[n * 61], "Home Ground " + std::to_string(n), 61);
    f3[2] = stadiumDefaults;
    f4[0] = slice(11, 30552);
    f4[1] = slice(12, 87480);
    f5[0] = slice(22, 828);
    std::vector<u8> colours(kTeams * 4), home(kTeams), style(kTeams), a(kTeams * 4, 0), b(kTeams * 4, 0), climate(kTeams);
    for (u32 t = 0; t < kTeams; ++t) {
        colours[4 * t] = u8(t * 3), colours[4 * t + 1] = u8(t * 5), colours[4 * t + 2] = u8(t * 7), colours[4 * t + 3] = 255;
        home[t] = u8(t % 24);
        style[t] = u8(t % 16);
        climate[t] = u8(t % 20);
    }
    f6 = {colours, home, style, a, b, climate};
    for (const bool lang5 : {false, true}) {
        disc.add(lang5 ? mkdisc::kCommonText : mkdisc::kCommonSound, lang5 ? 0x0032 : 0x0287, dbw::langDataFile(f0), "lang0.bin");
        disc.add(mkdisc::kCommonText, lang5 ? 0x0036 : 0x0037, dbw::langDataFile(f2), "lang2.bin");
        disc.add(mkdisc::kCommonText, lang5 ? 0x0034 : 0x0035, dbw::langDataFile(f3), "lang3.bin");
    }
    disc.add(mkdisc::kCommonSound, 0x0288, dbw::langDataFile(f4), "lang4.bin");
    disc.add(mkdisc::kCommonText, 0x0038, dbw::langDataFile(f5), "lang5.bin");
    disc.add(mkdisc::kCommonText, 0x0039, dbw::langDataFile(dbw::teamTableSubBlocks(tables)), "lang1.bin");
    disc.add(mkdisc::kCommonText, 0x0031, dbw::langDataFile(f6), "lang6.bin");
}

}  // namespace

namespace mkdisc {

std::vector<SamplePlayer> samplePlayers() {
    std::vector<SamplePlayer> out;
    for (const SampleSide& s : kSides)
        for (u32 i = 0; i < s.players; ++i) {
            const u16 id = u16(s.firstPlayer + i);
            out.push_back({id, playerName(id), u16(100 + id), namedByAlias(s.team) ? u16(200 + id) : u16(0xffff)});
        }
    return out;
}

}  // namespace mkdisc

MKDISC_CONTENT(database, addDatabase);
