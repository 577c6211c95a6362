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
    void setFormation(u32 team, const std::string& shortName);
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
