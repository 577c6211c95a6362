// Files the program asks for on every sample run, read from the built disc
// at the byte level: the boot's language texture file, every scene preset,
// and the menu parts texels the team select and replay panel layouts cut.
#include "archive_reader.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "runtime/archive.h"
#include "runtime/packed_file.h"
#include "runtime/scene_files.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::filesystem::path usrDir() { return std::filesystem::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME" / "USRDIR"; }

u32 le32(const std::vector<u8>& b, size_t at) {
    return at + 4 <= b.size() ? u32(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | u32(b[at + 3]) << 24) : 0xFFFFFFFFu;
}

// A packed file's payload after its 32-byte header, inflated when the method
// byte says zlib; empty when the header does not fit.
std::vector<u8> unpacked(const std::vector<u8>& file) {
    if (file.size() < kPackedHeaderSize || le32(file, 4) > file.size() - kPackedHeaderSize) return {};
    auto* h = reinterpret_cast<const PackedHeader*>(file.data());
    std::vector<u8> out(le32(file, 8));
    if (file[2] != 1) return std::vector<u8>(file.begin() + 32, file.begin() + 32 + le32(file, 4));
    if (packExpandInto(h, u32(file.size()), out.data(), u32(out.size())) < 0) return {};
    return out;
}

struct SampleDiscFiles : ::testing::Test {
    void SetUp() override {
        if (!std::filesystem::is_directory(usrDir())) GTEST_SKIP() << "sample disc not built";
        rig::bootConsole(0x09000000, 0x09800000);
    }
    void TearDown() override { rig::haltConsole(); }
    static std::vector<u8> member(const std::string& archive, u32 index) {
        ArchiveFile a;
        std::string why;
        std::vector<u8> out;
        EXPECT_TRUE(archiveOpen(a, (usrDir() / archive).string(), &why)) << why;
        EXPECT_TRUE(archiveMemberById(a, index, out, &why)) << archive << " " << index << ": " << why;
        return out;
    }
};

// The boot waits for language texture slot 18, keeps its textures and then
// frames its windows with texture 20047: every sample language's text archive
// holds it as a texture file {count, name-table offset, block-table offset}
// whose one block is the packed menu parts texture, named "mn_parts".
TEST_F(SampleDiscFiles, TheBootTextureFileHoldsTheMenuParts) {
    for (int language : {3, 4, 10, 13}) {
        cfgSet(1, language);
        const u32 id = langTexFileId(18);
        EXPECT_EQ(id, 0x30045u) << language;
        const ArcEntry& e = arcEntry(language + 1, 1);
        ASSERT_TRUE(e.name) << language;
        const std::vector<u8> file = unpacked(member(e.name, id & 0xFFFF));
        SCOPED_TRACE(e.name);
        ASSERT_GE(file.size(), 20u);
        EXPECT_EQ(le32(file, 0) & 0xFF, 1u);
        const u32 names = le32(file, 4), blocks = le32(file, 8);
        ASSERT_GE(names, 12u);
        ASSERT_GE(blocks, 12u);
        EXPECT_EQ(txhFileCheck(file.data(), u32(file.size())), 1);

        const u32 name = le32(file, names);
        ASSERT_LT(name, file.size());
        EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + name), "mn_parts");
        const u32 block = le32(file, blocks);
        ASSERT_LT(block, file.size());
        const std::vector<u8> tex = unpacked(std::vector<u8>(file.begin() + block, file.end()));
        ASSERT_GE(tex.size(), 64u);
        EXPECT_EQ(le32(tex, 12), 20047u);                       // texture id
        EXPECT_EQ(tex[16] | tex[17] << 8, 64 + 1024);           // pixels behind a 256-entry palette
        EXPECT_EQ(tex[20] | tex[21] << 8, 128);                 // width
        EXPECT_EQ(tex[22] | tex[23] << 8, 128);                 // height
        EXPECT_EQ(tex[25], 5);                                  // 8-bit indexed
        EXPECT_EQ(tex.size(), 64u + 1024 + 128 * 128);
    }
}

// The menu parts texture as the boot file holds it: RGBA of texel (x, y),
// read through the palette from the 8-bit indices (swizzled when byte 60 says so).
struct MenuParts {
    std::vector<u8> tex;
    bool load() {
        cfgSet(1, 3);
        const std::vector<u8> file = unpacked(SampleDiscFiles::member(arcEntry(4, 1).name, langTexFileId(18) & 0xFFFF));
        const u32 block = le32(file, le32(file, 8));
        if (block >= file.size()) return false;
        tex = unpacked(std::vector<u8>(file.begin() + block, file.end()));
        return tex.size() == 64u + 1024 + 128 * 128;
    }
    u32 at(int x, int y) const {
        const u32 o = tex[60] ? u32(y >> 3) * 8 * 128 + u32(x >> 4) * 128 + u32(y & 7) * 16 + u32(x & 15) : u32(y * 128 + x);
        return le32(tex, 64 + 4 * size_t(tex[64 + 1024 + o]));
    }
};

// A layout of the common text archive, read at the byte level: the texel
// rectangle {x0, y0, x1, y1} (end exclusive) of scene n's part 0, from the
// smallest and largest of its vertices' texture coordinates (1/4096).
struct LayoutBytes {
    std::vector<u8> b;
    u16 le16(size_t at) const { return at + 2 <= b.size() ? u16(b[at] | b[at + 1] << 8) : 0; }
    u32 sceneCount() const { return le32(b, le32(b, 4)); }
    std::array<int, 4> rect(u32 scene) const {
        const u32 sceneAt = le32(b, le32(b, le32(b, 4) + 4) + 4 * scene);
        const u32 partAt = le32(b, le32(b, sceneAt + 12));
        const u32 uvs = le32(b, partAt + 20), n = le16(partAt + 4);
        std::array<int, 4> r = {4096, 4096, 0, 0};
        for (u32 k = 0; k < n; ++k) {
            const int u = s16(le16(uvs + 4 * k)), v = s16(le16(uvs + 4 * k + 2));
            r = {std::min(r[0], u), std::min(r[1], v), std::max(r[2], u), std::max(r[3], v)};
        }
        return {r[0] / 32, r[1] / 32, r[2] / 32, r[3] / 32};
    }
};

u8 alpha(u32 c) { return u8(c >> 24); }
int light(u32 c) { return int(c & 0xFF) + int(c >> 8 & 0xFF) + int(c >> 16 & 0xFF); }

// The team select's two rules stand on one flat light patch, with a texel of
// it round the cut on every side so that filtering sees nothing else.
TEST_F(SampleDiscFiles, TheTeamSelectRulesCutAFlatLightPatch) {
    MenuParts parts;
    ASSERT_TRUE(parts.load());
    LayoutBytes l{unpacked(member("0TEXT.cpk", 0x0459))};
    ASSERT_GE(l.sceneCount(), 1u);
    const auto r = l.rect(0);
    ASSERT_TRUE(r[0] >= 1 && r[1] >= 1 && r[2] < 128 && r[3] < 128 && r[0] < r[2] && r[1] < r[3]);
    const u32 c = parts.at(r[0], r[1]);
    EXPECT_EQ(alpha(c), 255);
    EXPECT_GT(light(c), 600);
    for (int y = r[1] - 1; y <= r[3]; ++y)
        for (int x = r[0] - 1; x <= r[2]; ++x) EXPECT_EQ(parts.at(x, y), c) << x << "," << y;
}

// Each of the 17 replay lamps has three frames, off, half lit and lit: one
// picture each, a lamp on a clear ground that brightens frame by frame.
TEST_F(SampleDiscFiles, TheReplayLampsCutLampsThatLightUp) {
    MenuParts parts;
    ASSERT_TRUE(parts.load());
    LayoutBytes l{unpacked(member("0TEXT.cpk", 0x02bd))};
    ASSERT_EQ(l.sceneCount(), 51u);
    int last = 0;
    for (int f = 0; f < 3; ++f) {
        const auto r = l.rect(u32(f));
        SCOPED_TRACE(f);
        for (u32 i = 1; i < 17; ++i) EXPECT_EQ(l.rect(3 * i + u32(f)), r) << "lamp " << i;
        ASSERT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= 128 && r[3] <= 128 && r[2] - r[0] >= 4 && r[3] - r[1] >= 4);
        for (int x : {r[0], r[2] - 1})
            for (int y : {r[1], r[3] - 1}) EXPECT_EQ(alpha(parts.at(x, y)), 0) << x << "," << y;
        const u32 mid = parts.at((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
        EXPECT_EQ(alpha(mid), 255);
        EXPECT_GT(light(mid), last);
        last = light(mid);
    }
}

u8 gPreset;
StsSceneConditions presetOnly() {
    StsSceneConditions c{};
    c.preset = gPreset;
    return c;
}

// Each of the 38 presets names a file of the common text archive, a scene
// container: 32 unread bytes, then a relocatable block whose member 0 (the
// board textures) and member 1 (the swap table) are packed blocks.
TEST_F(SampleDiscFiles, EveryScenePresetHasItsContainer) {
    stsSetConditionsHook(presetOnly);
    for (gPreset = 0; gPreset < 38; ++gPreset) {
        const u32 id = stsGetPresetFileId();
        SCOPED_TRACE(id);
        ASSERT_EQ(id >> 16, 1u);
        const std::vector<u8> file = member("0TEXT.cpk", id & 0xFFFF);
        ASSERT_GT(file.size(), 32u + 8u);
        const std::vector<u8> block(file.begin() + 32, file.end());
        const u32 count = le32(block, 0), table = le32(block, 4);
        ASSERT_GE(count, 2u);
        for (u32 m = 0; m < 2; ++m) {
            const u32 at = le32(block, table + 4 * m);
            ASSERT_TRUE(at != 0 && at < block.size()) << "member " << m;
            const std::vector<u8> packed(block.begin() + at, block.end());
            EXPECT_FALSE(unpacked(packed).empty()) << "member " << m;
        }
    }
    stsSetConditionsHook(nullptr);
}

}  // namespace
