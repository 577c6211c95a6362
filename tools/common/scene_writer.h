// Writers of the stadium scene's files, independent of the program's reader:
// scene containers of packed members, relocatable model and effect tables,
// collision sets, shadow maps, light data and board tables, and the sample
// stadiums of the disc built from them.
#pragma once

#include "console/types.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace scnw {

inline constexpr u32 kCommonTextures = 74444;
inline constexpr u32 kColdFiles[2] = {74404, 74405};
inline constexpr u32 kVariantFiles[2] = {74592, 74593};
inline constexpr u32 kFastDrawBase = 74589;
inline constexpr u32 kSamplePreset0 = 74406;

// Texture ids of the sample stadium.
inline constexpr u32 kTexGrass = 10000;   // drawn from the VRAM buffer
inline constexpr u32 kTexSky = 10001, kTexCrowd = 10010, kTexRoof = 10011, kTexLines = 10021;
inline constexpr u32 kTexSurround = 10022, kTexConcrete = 10023, kTexFrame = 10024, kTexVariant = 10030;
inline constexpr u32 kTexVariantFile = 10031, kTexCold = 10040;
inline constexpr u32 kTexTies = 10050, kTexNet = 10051;
inline constexpr u32 kBoardSlot = 10300, kBoardPanel = 10400;
inline constexpr int kBoards = 8;

// A scene container: the unread 32-byte header, then a relocatable block of
// zlib-packed members (an empty member leaves its entry 0).
std::vector<u8> container(const std::vector<std::vector<u8>>& members);
// A member stored, not compressed (the base file's prop container).
std::vector<u8> storedMember(const std::vector<u8>& data);
// A relocatable table of blocks, each 64-byte aligned; empty entries are 0.
std::vector<u8> table(const std::vector<std::vector<u8>>& entries);

// Collision quads: corners A, B, C, D (the quad runs A, B, D, C) and the
// outward normal in 4.12.
struct Quad {
    std::array<s16, 12> corners;
    std::array<s16, 3> normal;
};
struct Marker {
    s16 enabled = 0, flag = 0, x = 0, z = 0;
};
// Lists for x < 0, z >= 0, z < 0 and x >= 0.
std::vector<u8> collisionSet(const std::array<std::vector<Quad>, 4>& lists, const Marker* marker);

// A shadow map: 900 cells (row = z band, column = x band).
struct ShadowCell {
    u16 shade = 0;
    std::vector<s16> triangles;   // empty: the shade holds for the whole cell
};
struct ShadowVertexW {
    s16 x, z;
    u16 shade;
};
std::vector<u8> shadowMap(const std::vector<ShadowCell>& cells, const std::vector<std::array<s16, 3>>& triangles,
                          const std::vector<ShadowVertexW>& vertices);

// Light data: the scene settings (at least 46 bytes) and two 168-byte light sets.
std::vector<u8> lightData(const std::vector<u8>& settings, const std::vector<u8>& normal, const std::vector<u8>& cold);
struct Fog {
    u8 level, r, g, b;
    s32 near, far;
};
std::vector<u8> lightSet(u32 mode, std::array<u16, 3> colour, const Fog& fog);
std::vector<u8> sceneSettings(bool rainOnPitch, std::array<u8, 3> net1, std::array<u8, 3> net2);

struct BoardEntry {
    u8 panel, quarter, scrolling;
};
std::vector<u8> boardTable(u8 mode, const std::vector<BoardEntry>& entries);

// Stand data: 13 offset words, then the lists they name. Areas by stand
// number (written in the order 1, 3, 2, 0 of the header), flag points by
// variant and end (0: stand 1), giant-flag grids by end, light points.
struct StandAreaW {
    std::array<std::array<f32, 3>, 4> p;
    f32 facingX, facingZ, value;
    u16 kinds;
};
struct PointW {
    f32 x, y, z, value;
};
struct LightW {
    f32 size;
    s16 group, flare;
    f32 x, y, z;
};
struct StandDataW {
    std::array<std::vector<StandAreaW>, 4> areas;
    std::array<std::array<std::vector<PointW>, 2>, 2> flags;
    std::array<std::vector<PointW>, 2> grids;
    std::vector<LightW> lights;
};
std::vector<u8> standData(const StandDataW& d);
StandDataW sampleStands();

// A camera shot: duration, the two easing curves, start and end keys
// (focal, eye, target in game units), and its command words (the end code
// is added).
struct ShotW {
    u32 duration;
    u16 curveXz, curveY;
    f32 focal0;
    std::array<f32, 3> eye0, target0;
    f32 focal1;
    std::array<f32, 3> eye1, target1;
    std::vector<u32> commands;
};
// A prop set of shots: a count, an offset per shot, the shots.
std::vector<u8> shotTable(const std::vector<ShotW>& shots);
std::vector<ShotW> sampleShots(int set);

// The presentation's sample object table (file 0x1D200, slot 0): member 0 a
// model table with the trophy and the sample figure (the presentation's
// people), member 1 the textures of both, each member 32 bytes after its
// start; the trophy model alone.
inline constexpr u32 kObjectTableFile = 0x1D200, kTexTrophy = 0xD210;
std::vector<u8> sampleTrophyModel();
std::vector<u8> sampleObjectTable();

// The sample stadiums: common textures, base, scene, preset, cold, variant
// and fast-draw files by file id.
std::map<u32, std::vector<u8>> sampleSceneFiles();
// One sample file by name, for the tools and tests.
std::vector<u8> sampleBaseFile(int stadium, bool night);
std::vector<u8> sampleSceneFile(bool second);
std::vector<u8> samplePresetFile();
std::vector<u8> sampleCommonTextures();
std::string sampleFileName(u32 id);

}  // namespace scnw
