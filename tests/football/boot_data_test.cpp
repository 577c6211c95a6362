// The boot data set on the file loader: the image from the card or the disc,
// the language overlay and the language data, whole or damaged.
#include "db_rig.h"

#include "console/io.h"
#include "database_writer.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/teams.h"
#include "gfx3d/display_core.h"
#include "overlays/defaultdataset/defaultdataset.h"
#include "packed_writer.h"
#include "runtime/file_loader.h"

#include <zlib.h>

#include <filesystem>

#include <map>
#include <string>

namespace {

class BootData : public dbrig::Rig {
protected:
    rig::ScratchDir dir{"db"};
    rig::ScratchDir card{"card"};
    std::map<u32, std::vector<u8>> files;   // by file id, categories 0 and 1

    void SetUp() override {
        ASSERT_TRUE(dir.ok() && card.ok());
        rig::bootConsole(0x09A00000, 0x09C00000);
        memCreateHeap(2, 0x09400000, 0x09A00000);   // clear of the scratch the stand-ins are built in
        ovlInit();
        dbResetAll();
        dbNameAliasReset();
        io::reset();
        io::setRoot("host0:", dir.str());
        io::setRoot("ms0:", card.str());
        gfxVolatileAcquire();

        dbw::Image img;
        img.setUserDefaults(1, 1, "Tester");
        dbw::Player p;
        p.name = "Ada Brook";
        img.setBasePlayer(5, p);
        img.setClubSquad(68, {5}, {9});
        image = img.bytes();
        std::vector<u8> home(373);
        for (u32 t = 0; t < 373; ++t) home[t] = u8(t % 24);
        std::vector<std::vector<u8>> f6(6);
        f6[1] = home;
        files[0x10031] = dbw::langDataFile(f6);
        std::vector<std::vector<u8>> f5 = {std::vector<u8>(828, 0x5A)};
        files[0x10038] = dbw::langDataFile(f5);
        for (u32 id : {0x287u, 0x10039u, 0x10037u, 0x10035u, 0x288u}) files[id] = dbw::langDataFile({{}});
        files[0x1003D] = dbw::aliasFile({{6, "Alias Six", "B", "SIX", "SIX", 1, 2}});
    }

    std::vector<u8> image;

    void writeDisc() {
        files[kDdsImageFileId] = packw::packZlib(image);
        packw::FileList list;
        list.overlayFolder = "OVER";
        for (u32 i = 0; i < 0x45; i++) list.overlayFiles.push_back("o" + std::to_string(i) + ".bin");
        for (u32 cat = 0; cat < 2; ++cat) {
            packw::FileListArchive& a = list.archives[{0, cat}];
            a.folder = cat ? "TEXT" : "SOUND";
            a.subFolders = {"data"};
            a.entries.resize((kDdsImageFileId & 0xFFFF) + 1, {0, ""});
        }
        for (const auto& [id, bytes] : files) {
            const u32 cat = id >> 16, idx = id & 0xFFFF;
            list.archives[{0, cat}].entries[idx] = {0, std::to_string(idx) + ".bin"};
            dir.write((cat ? "TEXT/data/" : "SOUND/data/") + std::to_string(idx) + ".bin", bytes);
        }
        for (s32 ov = 1; ov <= kDdsOverlay; ov = ov == 15 ? kDdsOverlay : ov + 1) dir.write("OVER/o" + std::to_string(ovlGetFileId(ov) & 0xFFFF) + ".bin", stiImageBuild(*stiForOverlay(ov)));
        dir.write("filelist.bin", packw::fileListImage(list));
        fileInit(FILE_DEV_HOST_DIRECT);
        standIn(kDdsOverlay);
    }

    // ddsStep with the loader running between steps; the steps it took.
    int runDataSet() {
        for (int n = 1; n < 200; ++n) {
            if (ddsStep()) return n;
            for (int i = 0; i < 50 && !fileAllDone(); i++) fileFrameService();
        }
        return -1;
    }
};

TEST_F(BootData, TheDiscImageAndTheLanguageDataAreInstalled) {
    writeDisc();
    logCapture(true);
    ASSERT_GT(runDataSet(), 0);
    EXPECT_TRUE(logContains("image installed"));
    EXPECT_TRUE(logContains("language data loaded"));
    ASSERT_NE(dbUserData(), nullptr);
    EXPECT_EQ(dbLanguage(), 1u);
    EXPECT_NE(dbUserDataSaved(), nullptr);
    EXPECT_EQ(std::memcmp(dbUserDataSaved(), dbUserData(), 5048), 0);
    EXPECT_NE(dbSlot(15), nullptr);
    EXPECT_EQ(dbSquadPlayerId(68, 0, 0), 5);
    EXPECT_STREQ(dbSquadPlayerNameText(68, 0, 0), "Ada Brook");
    EXPECT_STREQ(dbTeamName(68, 0, 0), "Harbour Rovers");   // the language overlay's region table
    EXPECT_EQ(dbTeamHomeStadium(250, 0), 250 % 24);          // language file 6
    ASSERT_NE(dbLangColourBlocksDefault(), nullptr);
    EXPECT_EQ(dbLangColourBlocksDefault()[827], 0x5A);       // language file 5
    dbNameAliasLoad(1);
    for (int i = 0; i < 50 && !fileAllDone(); i++) fileFrameService();
    EXPECT_STREQ(dbPlayerNameText(6, 0), "Alias Six");
}

// Sub-block 0 of language file 0, a second copy of every base player, is not
// kept for the run: no table 2 is registered, so source 1 of a base player
// reads as absent (null, no name, no name call, record 0's abilities), while
// source 0 reads the image's record as before and the other tables stay.
TEST_F(BootData, BasePlayersKeepNoSecondCopy) {
    std::vector<u8> defaults(kBasePlayers * kPlayerRecordSize, 0);
    u8* r5 = &defaults[5 * kPlayerRecordSize];
    dbrig::putName16(r5, "Default Ada");
    wrU16(r5 + 48, 4321);
    files[0x287] = dbw::langDataFile({defaults});
    writeDisc();
    ASSERT_GT(runDataSet(), 0);
    EXPECT_EQ(dbLangBasePlayersDefault(), nullptr);
    EXPECT_NE(dbLangEditedPlayersDefault(), nullptr);
    EXPECT_EQ(dbPlayerRecord(5, 1), nullptr);
    EXPECT_EQ(dbPlayerNameTextSrc1(5, 0), nullptr);
    EXPECT_EQ(dbPlayerNameCall(5, 0), 0xffff);
    EXPECT_EQ(dbPlayerAbilitiesSrc1(5), &dbPlayerRecordOrEmpty(0, 0)->abilities);
    EXPECT_STREQ(dbPlayerNameText(5, 0), "Ada Brook");   // the live record is the image's
    EXPECT_LT(dbLangStoreSize(), 400u * 1024) << "the store without the players' second copy";
}

TEST_F(BootData, ATruncatedImageIsRefusedAndStartUpGoesOn) {
    image.resize(image.size() - 1);
    writeDisc();
    logCapture(true);
    ASSERT_GT(runDataSet(), 0);
    EXPECT_TRUE(logContains("refused"));
    EXPECT_EQ(dbUserData(), nullptr);
    EXPECT_EQ(dbSquadPlayerId(68, 0, 0), 0);
    EXPECT_EQ(dbPlayerRecord(5, 0), nullptr);
    EXPECT_STREQ(dbTeamName(68, 0, 0), "Harbour Rovers");
    EXPECT_EQ(dbTeamHomeStadium(250, 0), 250 % 24);
}

TEST_F(BootData, DamagedLanguageFilesAreReported) {
    files[0x10031].resize(files[0x10031].size() / 2);   // the packed file ends early
    std::vector<u8> f5 = dbw::langDataFile({std::vector<u8>(900, 1)});   // larger than its table
    files[0x10038] = f5;
    writeDisc();
    logCapture(true);
    ASSERT_GT(runDataSet(), 0);
    EXPECT_TRUE(logContains("language data incomplete"));
    EXPECT_EQ(dbLangDataFailedFiles() & (1u << 5 | 1u << 6), 1u << 5 | 1u << 6);
    EXPECT_EQ(dbTeamHomeStadium(250, 0), 0);
    EXPECT_NE(dbUserData(), nullptr);
    for (u32 j = 0; j < kLangSubBlocks; ++j) EXPECT_EQ(dbLangDataSlot(j), nullptr) << j;
}

TEST_F(BootData, TheCardsImageWinsWhenItHasTheRightSize) {
    writeDisc();
    std::vector<u8> saved = image;
    saved[12 + 812] = 4;   // another data language
    card.write("PSP/SAVEDATA/QAL2010DATA/DATABASE.BIN", saved);
    ASSERT_GT(runDataSet(), 0);
    EXPECT_EQ(dbLanguage(), 4u);

    dbResetAll();
    ovlClearArea(kDdsArea);
    standIn(kDdsOverlay);
    // a saved image carries its checksum trailer: "QSV1", the size, the CRC-32 and its complement
    std::vector<u8> trailed = saved;
    trailed[12 + 812] = 5;
    const u32 crc = u32(crc32(0, trailed.data(), uInt(trailed.size())));
    const u8 tail[4] = {'Q', 'S', 'V', '1'};
    trailed.insert(trailed.end(), tail, tail + 4);
    for (u32 v : {u32(kDbFileSize), crc, ~crc})
        for (int i = 0; i < 4; ++i) trailed.push_back(u8(v >> (8 * i)));
    card.write("PSP/SAVEDATA/QAL2010DATA/DATABASE.BIN", trailed);
    ASSERT_GT(runDataSet(), 0);
    EXPECT_EQ(dbLanguage(), 5u);

    // short, or damaged behind its checksum: refused, named, and left on the card
    std::vector<u8> damaged = trailed;
    damaged[5000] ^= 1;
    saved.resize(1000);
    for (const std::vector<u8>* bad : {&saved, &damaged}) {
        dbResetAll();
        ovlClearArea(kDdsArea);
        standIn(kDdsOverlay);
        card.write("PSP/SAVEDATA/QAL2010DATA/DATABASE.BIN", *bad);
        logCapture(true);
        ASSERT_GT(runDataSet(), 0);
        EXPECT_TRUE(logContains("DATABASE.BIN refused"));
        EXPECT_EQ(dbLanguage(), 1u);   // the disc's image
        EXPECT_EQ(std::filesystem::file_size(card / std::string("PSP/SAVEDATA/QAL2010DATA/DATABASE.BIN")), bad->size());
    }
}

}  // namespace
