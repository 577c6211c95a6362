/*
 * Builds the football database image and two separate files, all as raw bytes at fixed offsets.
 * Each Image setter checks its index, finds its table through slot() and writes one fixed-size
 * row, with text passing through putUcs2 or putText so that it always ends in a zero. A team's
 * tables take two routes: lineupData turns them into the line-up of a formation record, and
 * teamTableSubBlocks lays them out as sub-blocks that langDataFile can pack. Setters write
 * straight into the shared zero-filled buffer, and some leave bytes untouched, so those keep what
 * the buffer held before.
 */
#include "database_writer.h"

#include "packed_writer.h"

#include <cstring>
#include <stdexcept>

namespace dbw {

namespace {

// Byte offset of each slot. A 0 marks a number without a slot, except entry 23, which really
// starts at byte 0.
constexpr u32 kSlotOffsets[24] = {12, 0, 5320, 5488, 7038, 32988, 10160, 652588, 654313, 658922, 662372, 757020,
                                  787572, 875052, 745128, 0, 0, 923704, 671588, 5060, 0, 0, 651748, 0};

// Two bytes C3 A9 give 3 << 6 | 0x29 = 0xE9. A sequence cut short by the end of the string stops
// the conversion and keeps the characters before it.
std::u16string toUcs2(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const u8 c = u8(s[i]);
        if (c < 0x80) { out += char16_t(c); i += 1; }
        else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) { out += char16_t((c & 0x1F) << 6 | (s[i + 1] & 0x3F)); i += 2; }
        else if (i + 2 < s.size()) {
            out += char16_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            i += 3;
        } else break;
    }
    return out;
}

}  // namespace

// At most maxChars - 1 units are written after the clearing, so the last unit stays zero: a field
// of 16 holds 15 characters in 32 bytes.
void putUcs2(u8* dst, const std::string& utf8, u32 maxChars) {
    std::memset(dst, 0, 2 * maxChars);
    const std::u16string u = toUcs2(utf8);
    for (size_t i = 0; i < u.size() && i + 1 < maxChars; ++i) wrU16(dst + 2 * i, u16(u[i]));
}

// The cut counts bytes, not characters. fieldSize must be at least 1, since fieldSize - 1 is
// unsigned and would wrap at 0.
void putText(u8* dst, const std::string& text, u32 fieldSize) {
    std::memset(dst, 0, fieldSize);
    std::memcpy(dst, text.data(), std::min<size_t>(text.size(), fieldSize - 1));
}

std::vector<u8> playerRecord(const Player& p) {
    std::vector<u8> r(124, 0);
    putUcs2(&r[0], p.name, 16);
    putText(&r[32], p.shirtName, 16);
    wrU16(&r[48], p.nameCall);
    r[50] = p.flags;
    r[51] = p.aliasKey;
    // The ability bytes fill the last 72 of the 124 bytes, and every a[] index below counts from
    // here.
    u8* a = &r[52];
    a[1] = u8(p.position << 4);
    // The offset runs from -8 to 8: ability 60 with spread 3 gives 58 at byte 2 and 53 at byte 6.
    // Abilities from 8 to 119 stay clear of wrapping in the 7-bit mask.
    for (u32 b = 2; b <= 27; ++b) a[b] = p.spread ? u8((p.ability + (b * p.spread) % 17 - 8) & 0x7f) : u8(p.ability & 0x7f);
    a[0] = u8(p.strongFoot & 1);
    a[28] = u8((p.weakFoot & 7) << 3);
    a[29] = u8((p.sidePref & 3) << 6 | (p.weakFoot & 7) << 3 | (p.recovery & 7));
    // Bit 7 is set after the loop above, which assigns whole bytes and would clear it. Positions 0
    // and 1 share byte 2; position 12 uses byte 13.
    if (p.aptitude) a[p.position == 0 ? 2 : p.position + 1u] |= 0x80;
    a[36] = u8(p.height & 0x7f);
    a[37] = u8(p.weight & 0x7f);
    if (p.hasLook)
        for (u32 b = 38; b < 72; ++b)
            if (b < 59 || b > 62) a[b] = p.look[b - 36];
    return r;
}

Image::Image() : bytes_(kImageSize, 0) {
    std::memset(slot(17) + 6, 93, 90);   // the custom emblem index: every entry none
}

// The pointer leads into bytes_, so it holds only until that vector is resized.
u8* Image::slot(u32 s) {
    if (s >= 24 || (kSlotOffsets[s] == 0 && s != 23)) throw std::out_of_range("dbw: slot not in the image");
    return at(kSlotOffsets[s]);
}

// 4,990 rows of 124 bytes fill slot 5 from 32988 up to 651748, exactly where slot 22 begins, so a
// larger id would overwrite it.
void Image::setBasePlayer(u32 id, const Player& p) {
    if (id >= 4990) throw std::out_of_range("dbw: base player id");
    const auto r = playerRecord(p);
    std::memcpy(slot(5) + id * 124, r.data(), 124);
}

void Image::setEditedPlayer(u32 index, const Player& p) {
    if (index >= 184) throw std::out_of_range("dbw: edited player index");
    const auto r = playerRecord(p);
    std::memcpy(slot(6) + index * 124, r.data(), 124);
}

// Shirt numbers and player ids sit in parallel tables of 23 per team. Only the shirt row is reset;
// ids beyond the list keep their earlier values. A player without a shirt entry gets 255.
void Image::setNationalSquad(u32 team, const std::vector<u16>& players, const std::vector<u8>& shirts) {
    if (team >= 75 || players.size() > 23) throw std::out_of_range("dbw: national squad");
    std::memset(slot(7) + team * 23, 255, 23);
    for (size_t i = 0; i < players.size(); ++i) {
        wrU16(slot(9) + (team * 23 + i) * 2, players[i]);
        slot(7)[team * 23 + i] = i < shirts.size() ? shirts[i] : 255;
    }
}

void Image::setClubSquad(u32 team, const std::vector<u16>& players, const std::vector<u8>& shirts) {
    if (team < 67 || team > 201 || players.size() > 32) throw std::out_of_range("dbw: club squad");
    // Club rows count from team 67, so team 201 is row 134.
    const u32 row = team - 67;
    std::memset(slot(8) + row * 32, 255, 32);
    for (size_t i = 0; i < players.size(); ++i) {
        wrU16(slot(10) + (row * 32 + i) * 2, players[i]);
        slot(8)[row * 32 + i] = i < shirts.size() ? shirts[i] : 255;
    }
}

void Image::setClubRecord(u32 team, const std::string& name, const std::string& shortName, u32 emblem, u8 kitStyle,
                          u8 stadium) {
    if (team < 67 || team > 201) throw std::out_of_range("dbw: club record");
    u8* r = slot(14) + (team - 67) * 88;
    // Clearing the row first keeps the bytes between the fields zero and drops any longer earlier
    // name.
    std::memset(r, 0, 88);
    putText(r, name, 49);
    putText(r + 49, shortName, 4);
    wrU16(r + 54, u16(team));
    wrU32(r + 60, emblem);
    wrU32(r + 64, emblem);
    std::memset(r + 72, 0xFF, 8);
    r[80] = kitStyle;
    r[81] = stadium;
}

u8* Image::kitRecord(u32 team, u32 kit) {
    if (kit >= 4 || team > 201) throw std::out_of_range("dbw: kit");
    // Teams up to 66 have sets of 456 bytes, the others 648. Team 70, kit 2 lies 3 * 648 + 2 * 88
    // = 2,120 bytes into slot 12.
    u8* set = team <= 66 ? slot(11) + team * 456 : slot(12) + (team - 67) * 648;
    return set + kit * 88;
}

void Image::setKitColours(u32 team, u32 kit, u16 shirt, u16 shorts, u16 socks) {
    u8* rec = kitRecord(team, kit);
    // Steps back to the start of the set, because the 24-byte link entries follow the kit records
    // at byte 360 and are not part of them.
    u8* set = rec - kit * 88;
    wrU16(rec + 0, shirt);
    wrU16(rec + 2, shorts);
    wrU16(rec + 4, socks);
    u8* link = set + 360 + kit * 24;
    link[3] = u8(kit);   // common design k
}

// A record is 6 bytes of header and 358 of line-up. Only the first of the three formation blocks
// is filled here; the other two stay zero.
void Image::setFormation(u32 team, const std::string& shortName) {
    if (team > 201) throw std::out_of_range("dbw: formation");
    u8* f = slot(18) + team * 364;
    std::memset(f, 0, 364);
    wrU16(f, u16(team));
    putText(f + 2, shortName, 4);
    u8* l = f + 6;
    for (u32 i = 0; i < 32; ++i) l[i] = u8(i);
    const u8 roles[6] = {8, 8, 8, 8, 5, 5};
    std::memcpy(l + 105, roles, 6);
    // Formation 0: the default four-four-two.
    static const u8 codes[10] = {7, 3, 1, 14, 10, 16, 15, 26, 40, 36};
    static const u8 xs[10] = {10, 9, 10, 20, 17, 25, 28, 32, 43, 39};
    static const u8 ys[10] = {72, 52, 32, 62, 41, 79, 26, 55, 66, 38};
    u8* b = l + 111;
    b[0] = 1;
    // Coordinates alternate x, y from byte 1 for the ten outfield slots, and their codes follow
    // from byte 22.
    for (u32 i = 0; i < 10; ++i) {
        b[1 + 2 * i] = xs[i];
        b[2 + 2 * i] = ys[i];
        b[22 + i] = codes[i];
    }
    for (u32 i = 0; i < 11; ++i) {
        // Slot 0 has no code, so the test on i keeps codes[i - 1] in range and gives it 1.
        b[54 + i] = i && codes[i - 1] == 4 ? 0 : 1;
        b[65 + i] = 255;
    }
    b[76] = 2;
}

void Image::addCustomEmblem(u32 emblemId, const u8* palette, const u8* pixels) {
    if (emblemId < 354 || emblemId > 383) throw std::out_of_range("dbw: not a large custom emblem id");
    u8* store = slot(17);
    const u32 k = store[4];
    // A large emblem takes two of the 60 units, while store[5] counts single ones. With store[5]
    // at 0 the thirtieth emblem just fits: 2 * 30 = 60.
    if (2 * (k + 1) + store[5] > 60) throw std::out_of_range("dbw: custom emblem store full");
    u8* block = store + 104 + k * 5184;
    block[0] = 1;   // used
    wrU32(block + 4, emblemId);
    std::memcpy(block + 64, palette, 1024);
    std::memcpy(block + 64 + 1024, pixels, 4096);
    // The index entry leads from the id to its block. An id added again takes a new block and the
    // entry moves to that one.
    store[6 + (emblemId - 354)] = u8(k);
    store[4] = u8(k + 1);
}

void sampleCustomEmblem(u8* palette, u8* pixels) {
    // Entry 0 stays zero and no pixel uses it; the pixels take 1 to 3, and the diagonal itself
    // falls to navy.
    std::memset(palette, 0, 1024);
    std::memcpy(palette + 4, kSampleEmblemGold, 4);
    std::memcpy(palette + 8, kSampleEmblemNavy, 4);
    std::memcpy(palette + 12, kSampleEmblemRim, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool rim = x < 4 || y < 4 || x >= 60 || y >= 60;
            pixels[y * 64 + x] = rim ? 3 : x > y ? 1 : 2;
        }
}

// Players take two bytes each from 16, roles one each from 22, shares from 25: key player 2 uses
// bytes 20-21, 24 and 27.
void TeamTables::setKeyPlayer(u32 k, u16 player, u8 role, u8 share) {
    if (k >= 3) throw std::out_of_range("dbw: key player");
    wrU16(tactics + 16 + 2 * k, player);
    tactics[22 + k] = role;
    tactics[25 + k] = share;
}

std::vector<u8> lineupData(const TeamTables& t) {
    std::vector<u8> l(358, 0);
    for (u32 i = 0; i < 32; ++i) l[i] = u8(i);
    std::memcpy(&l[96], t.tactics + 12, 4);
    l[102] = 2;
    std::memcpy(&l[105], t.roles, 6);
    // The three formation blocks of 82 bytes get the same contents. In t.table the ten codes come
    // first, then ten x, ten y and two runs of eleven.
    for (u32 f = 0; f < 3; ++f) {
        u8* b = &l[111 + 82 * f];
        b[0] = 1;
        for (u32 s = 1; s <= 10; ++s) {
            b[1 + 2 * (s - 1)] = t.table[10 + s - 1];
            b[2 + 2 * (s - 1)] = t.table[20 + s - 1];
            b[21 + s] = t.table[s - 1];
        }
        for (u32 s = 0; s <= 10; ++s) {
            b[32 + s] = t.table[30 + s];
            b[43 + s] = t.table[41 + s];
            // Needs the codes written by the loop above. For slot 0 it reads b[21], which is still
            // zero, so that slot gets 1.
            b[54 + s] = b[21 + s] == 4 ? 0 : 1;
            b[65 + s] = 255;
        }
        b[77] = t.tactics[31];
        b[78] = t.tactics[32];
        b[79] = t.tactics[33];
        b[80] = u8(t.tactics[34] & 15);
        b[81] = 1 << 6;   // block flag 4
    }
    return l;
}

void Image::setFormation(u32 team, const std::string& shortName, const TeamTables& t) {
    if (team > 201) throw std::out_of_range("dbw: formation");
    u8* f = slot(18) + team * 364;
    std::memset(f, 0, 364);
    wrU16(f, u16(team));
    putText(f + 2, shortName, 4);
    const std::vector<u8> l = lineupData(t);
    std::memcpy(f + 6, l.data(), l.size());
}

std::vector<std::vector<u8>> teamTableSubBlocks(const TeamTables (&teams)[202]) {
    std::vector<std::vector<u8>> subs(11);
    const TeamTables defaults;
    std::vector<u8>& roles = subs[0];
    std::vector<u8>& tables = subs[6];
    std::vector<u8>& tactics = subs[7];
    // Rows from 202 on stand for teams 242 to 279, so row n is team n + 40 there. Roles stop at
    // 202 rows, and the sub-blocks not filled stay empty.
    for (u32 n = 0; n < 240; ++n) {
        const TeamTables& t = n < 202 ? teams[n] : defaults;
        if (n < 202) roles.insert(roles.end(), t.roles, t.roles + 6);
        tables.insert(tables.end(), t.table, t.table + 52);
        tactics.insert(tactics.end(), t.tactics, t.tactics + 36);
    }
    return subs;
}

void Image::setStadiumName(u32 n, const std::string& name) {
    if (n >= 24) throw std::out_of_range("dbw: stadium");
    putText(slot(3) + n * 61, name, 61);
}

void Image::setUserDefaults(u8 dataLanguage, u8 systemLanguage, const std::string& profile) {
    u8* u = slot(0);
    u[720 + 1] = 2;        // match option level
    u[720 + 15] = 1;       // the teams come out before the match
    u[776 + 5] = 2;        // camera type 2, zoom 0
    u[776 + 7] = 8;        // the camera locks on no user
    u[776 + 20] = 1;       // autosave on
    u[761 + 2] = u[761 + 3] = u[761 + 4] = 15;   // the three sound volumes at full
    u[810] = 1;
    u[812] = dataLanguage;
    // The eight controllers' strategy keys: options 1, 0, 0, 0, 1 and every pad bit on itself.
    static const u8 kKeyMap[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};
    // Bytes 1 to 3 of each 54-byte entry are not written, so their zeros rely on the image being
    // zero-filled.
    for (u32 c = 0; c < 8; ++c) {
        u8* k = u + 96 + 54 * c;
        k[0] = 1;
        k[4] = 1;
        std::memcpy(k + 15, kKeyMap, 16);
    }
    u[813] = systemLanguage;
    putUcs2(u + 984, profile, 16);
}

std::vector<u8> langDataFile(const std::vector<std::vector<u8>>& subBlocks, bool packOuter) {
    packw::RelocBlockWriter w(u32(subBlocks.size()));
    for (size_t i = 0; i < subBlocks.size(); ++i) {
        if (subBlocks[i].empty()) continue;
        // The index picks the packing, even stored and odd zlib, so a skipped empty sub-block does
        // not shift the turns.
        const auto packed = i % 2 ? packw::packZlib(subBlocks[i]) : packw::packStored(subBlocks[i]);
        w.add(u32(i), packed.data(), packed.size());
    }
    return packOuter ? packw::packZlib(w.finish()) : w.finish();
}

std::vector<u8> aliasFile(const std::vector<Alias>& aliases) {
    const u32 n = u32(aliases.size());
    // A 12-byte header, then all the player ids, then all the 128-byte records. Three aliases put
    // ids at 12, 14 and 16, records from 18, and make 402 bytes.
    std::vector<u8> f(12 + n * 130, 0);
    wrU16(&f[8], u16(n));
    for (u32 i = 0; i < n; ++i) {
        const Alias& a = aliases[i];
        wrU16(&f[12 + 2 * i], a.player);
        u8* r = &f[12 + 2 * n + 128 * i];
        putUcs2(r, a.nameA, 23);
        putUcs2(r + 46, a.nameB, 23);
        putText(r + 92, a.shirtA, 16);
        putText(r + 108, a.shirtB, 16);
        wrU16(r + 124, a.callA);
        wrU16(r + 126, a.callB);
    }
    return f;
}

}  // namespace dbw
