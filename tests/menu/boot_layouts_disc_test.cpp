// The layouts of the toolkit's boot and common lists on the sample disc load
// before any menu font set registers its aliases: each font they name must be
// found without them, or the layout keeps font 0 and its texts cannot be built.
#include "menu_rig.h"

#include "archive_reader.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/layout.h"
#include "runtime/archive.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct BootLayoutsDisc : mnrig::MenuTest {};

TEST_F(BootLayoutsDisc, NameOnlyFontsKnownBeforeTheFirstFontSet) {
    const std::filesystem::path dir = std::filesystem::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME" / "USRDIR";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "sample disc not built";
    const ArcEntry& common = arcEntry(0, 1);
    ASSERT_TRUE(common.name);
    ArchiveFile a;
    std::string why;
    ASSERT_TRUE(archiveOpen(a, (dir / common.name).string(), &why)) << why;
    fontInitTable(kFontDefCount, fontDefinitionTable());
    fontAliasClear();   // as at start-up: no set registered yet

    std::vector<u32> layouts;
    for (const auto& list : {&mnResBootList, &mnResCommonList}) {
        int count = 0;
        const MnResEntry* e = (*list)(&count);
        for (int i = 0; i < count; ++i)
            if (e[i].type == MN_RES_LAYOUT) layouts.push_back(e[i].id);
    }
    ASSERT_EQ(layouts.size(), 6u);
    int named = 0;
    for (u32 key : layouts) {
        SCOPED_TRACE(::testing::Message() << std::hex << key);
        std::vector<u8> packed;
        ASSERT_TRUE(archiveMemberById(a, key & 0xFFFF, packed, &why)) << why;
        auto* head = static_cast<PackedHeader*>(memAllocAny(u32(packed.size())));
        ASSERT_NE(head, nullptr);
        std::memcpy(head, packed.data(), packed.size());
        ASSERT_EQ(packCheck(head, u32(packed.size())), 1);
        void* data = packExpandNew(head);
        const u32 size = packOutputSize(head);
        memFree(head);
        ASSERT_NE(data, nullptr);
        LayoutRes* l = lytRegister(key, data, size, memGetCurrentHeap());
        ASSERT_NE(l, nullptr);
        for (u32 f = 0; f < lytGetFontCount(l); ++f, ++named) EXPECT_NE(l->fontIds[f], 0) << "font slot " << f;
        lytUnload(key);
    }
    EXPECT_GT(named, 0);   // the jukebox line names one
    for (const std::string& line : logCaptured()) EXPECT_EQ(line.find("unknown"), std::string::npos) << line;
}

}  // namespace
