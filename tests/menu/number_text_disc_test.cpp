// The number texts in each of the sample disc's four languages, with the
// separators the disc's own language files carry (the boot list and the
// menu's boot messages).
#include "menu_rig.h"

#include "archive_reader.h"
#include "gfx2d/message_files.h"
#include "menu/number_text.h"
#include "runtime/archive.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <filesystem>

namespace {

struct NumberTextDisc : mnrig::MenuTest {
    void TearDown() override {
        msgUnloadAll();
        mnrig::MenuTest::TearDown();
    }
};

TEST_F(NumberTextDisc, EachLanguageOfTheSampleDiscGroupsAndSeparatesItsOwnWay) {
    const std::filesystem::path dir = std::filesystem::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME" / "USRDIR";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "sample disc not built";
    // Italian, Spanish, Portuguese and Greek: a point between thousands, a comma before decimals.
    struct Case { int language; const char* grouped; const char* decimals; } cases[] = {
        {3, "1.234.567", "-5,00"}, {4, "1.234.567", "-5,00"}, {10, "1.234.567", "-5,00"}, {13, "1.234.567", "-5,00"}};
    for (const Case& c : cases) {
        const ArcEntry& e = arcEntry(c.language + 1, 1);
        ASSERT_TRUE(e.files && e.name) << c.language;
        ArchiveFile a;
        std::string why;
        ASSERT_TRUE(archiveOpen(a, (dir / e.name).string(), &why)) << e.name << ": " << why;
        for (u32 member : {0x01u, 0x11u}) {
            SCOPED_TRACE(std::string(e.name) + " member " + std::to_string(member));
            std::vector<u8> data;
            ASSERT_TRUE(archiveMemberById(a, member, data, &why)) << why;
            msgUnloadAll();
            // The file is packed as a whole; the loader expands it before the table is built.
            const auto* h = reinterpret_cast<const PackedHeader*>(data.data());
            ASSERT_EQ(packCheck(h, u32(data.size())), 1);
            void* m = packExpandOnHeap(h, memGetCurrentHeap());
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(msgBuildTable(0x30000 + member, m, packOutputSize(h), memGetCurrentHeap()), 1);
            EXPECT_STREQ(mnIntToText(1234567, 0, 2), c.grouped);
            EXPECT_STREQ(mnIntToText(-5, 2, 1), c.decimals);
            EXPECT_STREQ(mnIntToText(-5, 2, 0), "-5.00");   // plain keeps the point
        }
    }
}

}  // namespace
