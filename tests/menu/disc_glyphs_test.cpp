// Every character of the sample disc's message files, in each of its
// languages, has a picture in the menu font or in a face it falls back to: a
// character without one is left out of the text it is drawn in.
#include "gfx2d/text_rig.h"
#include "menu/disc_messages.h"

#include "gfx2d/text_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

struct DiscGlyphs : textrig::TextTest {
    void TearDown() override {
        msgUnloadAll();
        textrig::TextTest::TearDown();
    }
};

// Font definition `font` from its member of the common text archive, expanded
// and put into its slot as a finished load would.
bool attachDiscFont(const ArchiveFile& common, int font, u32 member, std::string* why) {
    std::vector<u8> data;
    if (!archiveMemberById(common, member, data, why)) return false;
    const auto* h = reinterpret_cast<const PackedHeader*>(data.data());
    if (packCheck(h, u32(data.size())) != 1) return *why = "not packed", false;
    const u32 size = packOutputSize(h);
    void* image = packExpandOnHeap(h, memGetCurrentHeap());
    if (!image || !fontRelocate(fontGetSlot(font), static_cast<u8*>(image), size)) return *why = "not a font", false;
    return true;
}

std::string hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", v);
    return b;
}

// The characters of every text of the loaded table that no face provides, as
// "block.entry: text" lines.
std::set<std::string> unprovided(u32 fileId, int font) {
    std::set<std::string> out;
    const MsgTable* t = msgFindTable(fileId);
    for (s32 b = 0; t && b < t->blockCount; ++b) {
        const MsgBlock* block = t->blocks.get()[b].get()->block.get();
        const auto* entries = reinterpret_cast<const MsgEntry*>(block + 1);
        for (u32 k = 0; k < block->count; ++k) {
            const char* text = reinterpret_cast<const char*>(uintptr_t(entries[k].text));
            tdecResetState();
            for (const char* p = text;;) {
                tdecNext(p);
                const TextCharState& s = gTextCharState;
                if (!s.printable && s.kind == TDEC_END) break;
                if (s.printable && s.code != 0x20 && !fontFindGlyphSlot(font, s.code))
                    out.insert(hex(block->blockId) + "." + hex(u16(entries[k].entryId)) + ": " + text);
                p += s.srcLen ? s.srcLen : 1;
            }
        }
    }
    return out;
}

TEST_F(DiscGlyphs, EveryMessageCharacterHasAPictureInTheMenuFont) {
    const std::filesystem::path dir = discmsg::usrDir();
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "sample disc not built";
    ArchiveFile common;
    std::string why;
    ASSERT_TRUE(archiveOpen(common, (dir / "0TEXT.cpk").string(), &why)) << why;
    // The menu font (23), the icons (25) and the CJK faces it falls back to.
    for (const auto& [font, member] : {std::pair{23, 0x3Cu}, {25, 0x3Bu}, {34, 0x26Cu}, {35, 0x26Du}, {36, 0x26Eu}})
        ASSERT_TRUE(attachDiscFont(common, font, member, &why)) << font << ": " << why;
    int tables = 0;
    for (int language : {3, 4, 10, 13}) {
        const ArcEntry& e = arcEntry(language + 1, 1);
        ASSERT_TRUE(e.files && e.name) << language;
        ArchiveFile a;
        ASSERT_TRUE(archiveOpen(a, (dir / e.name).string(), &why)) << why;
        for (u32 member = 0; member < 0x1000; ++member) {
            msgUnloadAll();   // one file at a time: the loader keeps a block's first copy
            if (!discmsg::loadMember(a, member, &why)) continue;
            ++tables;
            for (const std::string& line : unprovided(0x30000 + member, 23))
                ADD_FAILURE() << e.name << " member 0x" << std::hex << member << " " << line;
        }
    }
    EXPECT_GE(tables, 4 * 8);
}

}  // namespace
