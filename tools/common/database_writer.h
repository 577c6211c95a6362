// Writers of the football database image, the per-language data files and the
// player-name alias file.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace dbw {

inline constexpr u32 kImageSize = 1095432;

// Field writers on raw bytes (little-endian; names cut to fit and terminated).
void putUcs2(u8* dst, const std::string& utf8, u32 maxChars);
void putText(u8* dst, const std::string& text, u32 fieldSize);

struct Player {
    std::string name;        // empty: the alias file names the player
    std::string shirtName;
    u16 nameCall = 0xffff;
    u8 flags = 0;
    u8 aliasKey = 0;
    u8 position = 0;         // registered position 0-12
    u8 ability = 60;         // every 7-bit ability value
    u8 spread = 0;           // when set, ability byte k is ability + (k * spread) % 17 - 8
    bool aptitude = false;   // sets the aptitude flag of the registered position
    u8 sidePref = 1;         // ability byte 29 bits 6-7
    u8 strongFoot = 0;       // ability byte 0 bit 0
    u8 weakFoot = 0;         // frequency (byte 29 bits 3-5) and accuracy (byte 28 bits 3-5)
    u8 recovery = 0;         // ability byte 29 bits 0-2
    u8 height = 0;           // ability byte 36 bits 0-6: centimetres above 148
    u8 weight = 0;           // ability byte 37 bits 0-6: kilograms
    // The look, ability bytes 38-58 and 63-71 (look[k - 36]); bytes 36-37
    // (height, weight) and 59-62 stay as the other fields leave them.
    bool hasLook = false;
    u8 look[36] = {};
};
// A 124-byte player record.
std::vector<u8> playerRecord(const Player& p);

// The whole image, zero-filled, with setters at the slots' places.
class Image {
public:
    Image();
    std::vector<u8>& bytes() { return bytes_; }
    u8* at(u32 offset) { return bytes_.data() + offset; }
    u8* slot(u32 slot);                        // the slot's first byte
    void setBasePlayer(u32 id, const Player& p);
    void setEditedPlayer(u32 index, const Player& p);
    void setNationalSquad(u32 team, const std::vector<u16>& players, const std::vector<u8>& shirts);
    void setClubSquad(u32 team, const std::vector<u16>& players, const std::vector<u8>& shirts);
    void setClubRecord(u32 team, const std::string& name, const std::string& shortName, u32 emblem, u8 kitStyle,
                       u8 stadium);
    // Kit k of a team's set: shirt, shorts and socks colours (5:5:5).
    void setKitColours(u32 team, u32 kit, u16 shirt, u16 shorts, u16 socks);
    // The 88-byte colour record of kit k of a team's set.
    u8* kitRecord(u32 team, u32 kit);
    void setFormation(u32 team, const std::string& shortName);
    // A formation record whose line-up is built from a team's tables, as the
    // program builds one.
    void setFormation(u32 team, const std::string& shortName, const struct TeamTables& t);
    void setStadiumName(u32 n, const std::string& name);
    // A 256-colour custom emblem (354..383) in the next large block of the
    // custom emblem store: 1,024 palette bytes (RGBA), 64 x 64 index bytes.
    void addCustomEmblem(u32 emblemId, const u8* palette, const u8* pixels);
    void setUserDefaults(u8 dataLanguage, u8 systemLanguage, const std::string& profile);

private:
    std::vector<u8> bytes_;
};

// The sample card's custom emblem 360: a white rim around a field split on
// the diagonal, gold above (x > y) and navy below.
inline constexpr u32 kSampleCustomEmblem = 360;
inline constexpr u8 kSampleEmblemGold[4] = {230, 180, 40, 255};
inline constexpr u8 kSampleEmblemNavy[4] = {20, 40, 120, 255};
inline constexpr u8 kSampleEmblemRim[4] = {255, 255, 255, 255};
void sampleCustomEmblem(u8* palette, u8* pixels);   // 1,024 and 4,096 bytes
// A team's tables of language data file 1: role slots, formation table and
// tactics record, with the program's default records to start from.
struct TeamTables {
    u8 roles[6] = {8, 8, 8, 8, 5, 5};
    u8 table[52] = {7,  3,  1,  14, 10, 16, 15, 26, 40, 36, 10, 9,  10, 20, 17, 25, 28, 32,
                    43, 39, 72, 52, 32, 62, 41, 79, 26, 55, 66, 38, 0,  0,  0,  0,  0,  1,
                    24, 40, 0,  0,  0,  1,  0,  0,  0,  0,  1,  0,  2,  1,  1,  1};
    u8 tactics[36] = {30, 30, 40, 50, 50, 50, 50, 50, 50, 50, 1, 40, 0, 2, 3, 8, 0, 0,
                      0,  0,  0,  0,  7,  7,  7,  0,  0,  0, 50, 50, 1, 1, 1, 1, 1, 0};
    void setKeyPlayer(u32 k, u16 player, u8 role, u8 share);
};
// The 358-byte line-up data of a team's tables.
std::vector<u8> lineupData(const TeamTables& t);
// The sub-blocks of language data file 1 (sub-blocks 7-17): role slots of
// teams 0-201 in 7, formation tables of teams 0-201 then 242-279 in 13,
// tactics of the same teams in 14; the other runs keep the defaults.
std::vector<std::vector<u8>> teamTableSubBlocks(const TeamTables (&teams)[202]);

// A per-language data file: a packed file (zlib) holding a relocatable block
// whose entries point at packed sub-blocks, stored or zlib by turns. An empty
// sub-block gets an empty entry.
std::vector<u8> langDataFile(const std::vector<std::vector<u8>>& subBlocks, bool packOuter = true);

struct Alias {
    u16 player;
    std::string nameA, nameB, shirtA, shirtB;
    u16 callA = 0xffff, callB = 0xffff;
};
// The alias file, raw (it has no packed header).
std::vector<u8> aliasFile(const std::vector<Alias>& aliases);

}  // namespace dbw
