// The system message window and the data install: the install through the
// install dialog's stand-in onto a card folder, loads from the installed
// copies, interrupted installs, the setting switch and the check after loading.
#include "program/data_install.h"
#include "console/log.h"

#include "archive_writer.h"
#include "console/ctrl.h"
#include "console/io.h"
#include "console/memory.h"
#include "console/utility.h"
#include "console/utility_install.h"
#include "football/database.h"
#include "gfx3d/display_core.h"
#include "menu/message_window.h"
#include "packed_writer.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "runtime/pad.h"
#include "runtime/settings.h"
#include "support/archive_rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Message texts for these tests: the ids they show.
std::map<u32, std::string> gTexts;
const char* testText(u32 id) {
    auto it = gTexts.find(id);
    return it == gTexts.end() ? nullptr : it->second.c_str();
}

using rig::gLoaded;
using rig::onLoaded;

const char* const kArchives[] = {"0SOUND.cpk", "SSOUND.cpk", "0TEXT.cpk", "STEXT.cpk"};

std::vector<u8> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<u8> noise(u32 seed, std::size_t n) {
    std::vector<u8> d(n);
    for (auto& b : d) {
        seed = seed * 1664525u + 1013904223u;
        b = u8(seed >> 24);
    }
    return d;
}

class DataInstall : public rig::DiscAndCard {
protected:
    DataInstall() : DiscAndCard("inst") {}

    void SetUp() override {
        bootDiscAndCard("ms0");
        // The install setting lives in the user data record.
        dbSetSlot(static_cast<u8*>(mem::staticAlloc(dbSlotSize(0))), 0);
        u32 seed = 1;
        for (const char* n : kArchives) putArchive(disc(n), n, seed++);
        putArchive(disc("OVER.cpk"), "OVER.cpk", 9);
        padInit();
        utility::resetInstall();
        instResetForTest();
        instSetSetting(0);
        gTexts.clear();
        sysMsgSetTextSource(testText);
        arcInit();
        arcBindStartup();
    }
    void TearDown() override {
        sysMsgSetTextSource(nullptr);
        utility::resetInstall();
        instResetForTest();
        instSetSetting(0);
        haltDiscAndCard();
    }
    static std::string installed(const std::string& n) { return n.substr(0, n.size() - 3) + "DNS"; }
    // Member 0 says which archive it is; member 2 is incompressible, so each
    // archive takes several chunks of the dialog's copy.
    static void putArchive(const std::string& path, const std::string& label, u32 seed) {
        std::vector<u8> who(label.begin(), label.end());
        who.resize(64, ' ');
        std::vector<CpkMemberIn> m = {{0, "", "who", who, false, ""},
                                      {1, "", "packed", packw::packStored(noise(seed, 3000)), false, ""},
                                      {2, "", "noise", noise(seed + 100, 40000), false, ""}};
        CpkOptions o;
        o.toc = false;
        ASSERT_TRUE(cpkWriteFile(path, cpkBuild(m, o)));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) arcFrameService();
    }
    static std::string whoIs(int category) { return DiscAndCard::whoIs(category, 200); }
    // Runs a step function once a frame until it answers; 0 when it never did.
    template <typename F>
    int untilDone(F step, int max = 400) {
        for (int i = 0; i < max; ++i) {
            if (int r = step()) return r;
            arcFrameService();
        }
        return 0;
    }
    // One frame with these buttons held on pad 0.
    static void pad(u16 held) {
        PadState* p = const_cast<PadState*>(padGetState(0));
        p->status = 0;
        p->buttons = u16(~held);
        padDerive(0);
    }
    static void press(u16 button) {
        pad(button);
    }
    static void release() { pad(0); }
};

TEST_F(DataInstall, FullInstallThenLoadsComeFromTheInstalledCopies) {
    int progressCalls = 0, lastPercent = -1;
    bool rising = true;
    utility::setInstallChunkHook([&](u64, u64) {
        ++progressCalls;
        rising &= utility::installProgress() >= lastPercent;
        lastPercent = utility::installProgress();
    });
    EXPECT_EQ(instFolderCheck(), 1);  // no folder yet: no question
    EXPECT_EQ(sysMsgKind(), kSysMsgNone);
    ASSERT_EQ(untilDone(instFlow), 1);
    EXPECT_TRUE(rising);
    EXPECT_GT(progressCalls, 8);
    EXPECT_EQ(lastPercent, 100);
    for (const char* n : kArchives) {
        EXPECT_EQ(readAll(card(installed(n))), readAll(disc(n))) << n;
        EXPECT_FALSE(fs::exists(card(std::string(n).substr(0, 7) + "TMP"))) << n;
    }
    EXPECT_FALSE(fs::exists(card("OVER.DNS")));

    instSetSetting(1);
    ASSERT_EQ(untilDone([] { return instApplySetting(0); }), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(arcSlot(i).installed, 1) << i;
    // The disc copy of the common text archive goes: its loads still arrive, from the card.
    fs::rename(disc("0TEXT.cpk"), disc("0TEXT.bak"));
    EXPECT_EQ(whoIs(1), "0TEXT.cpk");
    EXPECT_EQ(whoIs(3), "STEXT.cpk");
    fs::rename(disc("0TEXT.bak"), disc("0TEXT.cpk"));

    // The check after a match finds every copy reading.
    EXPECT_EQ(untilDone(instVerifyStep), 1);
    EXPECT_EQ(instGetSetting(), 1);
    EXPECT_EQ(sysMsgKind(), kSysMsgNone);

    // An installed copy is gone: the check says so, waits for the confirm
    // button, switches the setting off and goes back to the disc.
    fs::remove(card("STEXT.DNS"));
    int r = 0;
    for (int i = 0; i < 400 && !r; ++i) {
        r = instVerifyStep();
        arcFrameService();
        if (sysMsgKind() == 15) break;
    }
    ASSERT_EQ(sysMsgKind(), 15);  // error class 1
    EXPECT_EQ(instGetSetting(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(instVerifyStep(), 0);  // waits for cross
    press(PSP_CTRL_CROSS);
    EXPECT_EQ(instVerifyStep(), 0);
    release();
    EXPECT_EQ(instVerifyStep(), 1);
    EXPECT_EQ(instGetSetting(), 0);
    EXPECT_EQ(arcInstalledMode(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(arcSlot(i).installed, 0) << i;
    EXPECT_EQ(sysMsgWindow(), nullptr);
    EXPECT_EQ(whoIs(3), "STEXT.cpk");
}

// The card's setting read at boot takes effect without a question; off, the
// boot says the disc serves the loads.
TEST_F(DataInstall, TheBootAppliesTheCardsInstalledDataSetting) {
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(instBootApplyStep(), 1);
    EXPECT_TRUE(logContains("install: the archives load from the disc"));
    ASSERT_EQ(untilDone(instFlow), 1);
    arcSetInstalled(0);
    instSetSetting(1);
    ASSERT_EQ(untilDone(instBootApplyStep), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(arcSlot(i).installed, 1) << i;
    EXPECT_TRUE(logContains("install: the archives load from the installed copy in "));
    EXPECT_EQ(whoIs(3), "STEXT.cpk");
    logCapture(false);
}

TEST_F(DataInstall, InterruptedInstallLeavesNoHalfCopy) {
    enum Fault { CardOut, CardFull, ReadFails };
    struct { Fault fault; const char* what; } cases[] = {
        {CardOut, "card taken out during the copy"}, {CardFull, "card full"}, {ReadFails, "a disc file cannot be read"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "ms0");
        fs::create_directories(dir / "ms0");
        io::setCardInserted(true);
        io::setCardSpace(1ull << 30, 1ull << 29);
        utility::resetInstall();
        instResetForTest();
        if (c.fault == CardOut)
            utility::setInstallChunkHook([](u64 done, u64) {
                if (done > 60000) io::setCardInserted(false);
            });
        if (c.fault == CardFull) io::setCardSpace(1ull << 30, 3 * 32768);
        if (c.fault == ReadFails)
            utility::setInstallChunkHook([this](u64 done, u64) {
                if (done > 60000) fs::resize_file(disc("0TEXT.cpk"), 10000);  // the second file ends early
            });
        EXPECT_EQ(untilDone(instFlow), -1);
        io::setCardInserted(true);
        if (c.fault == ReadFails) {
            putArchive(disc("0TEXT.cpk"), "0TEXT.cpk", 3);
            EXPECT_FALSE(fs::exists(card("0TEXT.DNS")));
        }
        // Whatever carries an installed name is a whole copy.
        int whole = 0;
        for (const char* n : kArchives)
            if (fs::exists(card(installed(n)))) {
                EXPECT_EQ(readAll(card(installed(n))), readAll(disc(n))) << n;
                ++whole;
            }
        EXPECT_LT(whole, 4);
        if (c.fault == CardFull) {
            EXPECT_EQ(whole, 0);
        }
        // The setting stays off, so the archives stay on the disc.
        ASSERT_EQ(untilDone([] { return instApplySetting(0); }), 1);
        EXPECT_EQ(instGetSetting(), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(arcSlot(i).installed, 0) << i;
        utility::setInstallChunkHook(nullptr);
    }
    // Switching on with copies missing fails with class 1 and the message of
    // context 1; confirmed, the setting goes off again.
    instResetForTest();
    instSetSetting(1);
    int r = 0;
    for (int i = 0; i < 100 && !r && sysMsgKind() != 15; ++i) r = instApplySetting(1);
    ASSERT_EQ(sysMsgKind(), 15);
    press(PSP_CTRL_CROSS);
    EXPECT_EQ(instApplySetting(1), -1);
    release();
    EXPECT_EQ(instGetSetting(), 0);
    EXPECT_EQ(arcInstalledMode(), 0);
    // Context 0 shows no message, and still takes the input step before it
    // reports the failure.
    instResetForTest();
    instSetSetting(1);
    EXPECT_EQ(instApplySetting(0), 0);
    EXPECT_EQ(instApplySetting(0), 0);
    EXPECT_EQ(sysMsgKind(), kSysMsgNone);
    EXPECT_EQ(instGetSetting(), 1);
    EXPECT_EQ(instApplySetting(0), -1);
    EXPECT_EQ(instGetSetting(), 0);
}

TEST_F(DataInstall, ExistingFolderAsksFirstAndNoKeepsIt) {
    fs::create_directories(dir / "ms0/PSP/SAVEDATA/QVZX73906DAT");
    EXPECT_EQ(instFolderCheck(), 0);
    EXPECT_EQ(instFolderCheck(), 0);
    EXPECT_EQ(sysMsgKind(), 3);
    EXPECT_EQ(instFolderCheck(), 0);
    press(PSP_CTRL_CROSS);  // the default is the second choice: no
    EXPECT_EQ(instFolderCheck(), -1);
    release();
    // Asked again, up then cross: overwrite.
    instResetForTest();
    EXPECT_EQ(instFolderCheck(), 0);
    EXPECT_EQ(instFolderCheck(), 0);
    press(PSP_CTRL_UP);
    EXPECT_EQ(instFolderCheck(), 0);
    release();
    press(PSP_CTRL_CROSS);
    EXPECT_EQ(instFolderCheck(), 1);
    release();
}

TEST_F(DataInstall, MessageWindowTextsAndInput) {
    gTexts[0x3280013] = "Copying %d%% %s %n %x";
    gTexts[0x328000d] = "please wait";
    gTexts[0x3280011] = "Overwrite?";
    gTexts[0x6c0006] = "Yes";
    gTexts[0x6c0007] = "No";
    sysMsgReset();
    sysMsgShow(5, 1, 42);
    // Data texts are no format: only the value's %d and %% are read.
    EXPECT_STREQ(sysMsgText(), "Copying 42% %s %n %x\nplease wait");
    ASSERT_NE(sysMsgWindow(), nullptr);
    EXPECT_EQ(sysMsgWindow()->pages[1].lineCount, 2);   // the text and the progress line, filled on the back page
    const MnMsgWinWork* w = sysMsgWindow();
    sysMsgShow(5, 1, 43);  // the same kind: not rebuilt
    EXPECT_EQ(sysMsgWindow(), w);
    sysMsgShow(26, 1, 0);  // none: nothing changes
    EXPECT_EQ(sysMsgKind(), 5);
    press(PSP_CTRL_CROSS);
    EXPECT_EQ(sysMsgInput(1), 0);  // a window without input
    release();

    sysMsgShow(3, 0, 0);
    EXPECT_EQ(mnMsgWinChoiceCount(sysMsgWindow(), 0), 2);
    struct { u16 button; int cursor; } moves[] = {{PSP_CTRL_UP, 0}, {PSP_CTRL_UP, 0}, {PSP_CTRL_DOWN, 1}, {PSP_CTRL_DOWN, 1}};
    for (auto m : moves) {
        press(m.button);
        EXPECT_EQ(sysMsgInput(1), 0);
        release();
        EXPECT_EQ(sysMsgWindow()->cursor, m.cursor);
    }
    press(PSP_CTRL_CROSS);
    EXPECT_EQ(sysMsgInput(1), 2);
    release();
    EXPECT_EQ(sysMsgWindow()->state, 6);  // hidden

    sysMsgShow(0, 1, 0);
    press(PSP_CTRL_CROSS);
    EXPECT_EQ(sysMsgInput(1), 1);  // acknowledged
    release();
    sysMsgClose();
    EXPECT_EQ(sysMsgWindow(), nullptr);
    sysMsgReset();
    EXPECT_EQ(sysMsgInput(1), 1);
}

TEST_F(DataInstall, SettingSwitchShowsItsMessageFor58Calls) {
    int calls = 0, r = 0, firstShown = 0;
    while (!r && calls < 200) {
        r = instApplySetting(1);
        ++calls;
        if (!firstShown && sysMsgKind() == 9) firstShown = calls;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(firstShown, 2);
    EXPECT_EQ(calls - firstShown - 1, 58);
    // The check with the setting off is done at once and shows nothing.
    instResetForTest();
    EXPECT_EQ(instVerifyStep(), 1);
    EXPECT_EQ(sysMsgKind(), kSysMsgNone);
}

TEST_F(DataInstall, DialogParametersAndRefusals) {
    instResetParams(7);
    instBuildParams();
    EXPECT_EQ(sceUtilityGameDataInstallInitStart(nullptr), SCE_UTILITY_ERROR_INVALID_ARG);
    SceUtilityGameDataInstallParam p{};
    p.base.size = 1000;
    EXPECT_EQ(sceUtilityGameDataInstallInitStart(&p), SCE_UTILITY_ERROR_INVALID_ARG);
    EXPECT_EQ(sceUtilityGameDataInstallUpdate(1), SCE_UTILITY_ERROR_WRONG_STATE);
    EXPECT_EQ(sceUtilityGameDataInstallShutdownStart(), SCE_UTILITY_ERROR_WRONG_STATE);
    // A game name that would leave the card's data folder is refused.
    p = SceUtilityGameDataInstallParam{};
    p.base.size = sizeof p;
    std::snprintf(p.gameName, sizeof p.gameName, "..");
    std::snprintf(p.dataName, sizeof p.dataName, "/x");
    ASSERT_EQ(sceUtilityGameDataInstallInitStart(&p), 0);
    EXPECT_EQ(sceUtilityGameDataInstallInitStart(&p), SCE_UTILITY_ERROR_BUSY);
    int status = 0;
    for (int i = 0; i < 10 && (status = sceUtilityGameDataInstallGetStatus()) != PSP_UTILITY_DIALOG_QUIT; ++i)
        sceUtilityGameDataInstallUpdate(1);
    EXPECT_EQ(status, PSP_UTILITY_DIALOG_QUIT);
    EXPECT_EQ(p.base.result, SCE_UTILITY_ERROR_INVALID_ARG);
    EXPECT_EQ(sceUtilityGameDataInstallShutdownStart(), 0);
    EXPECT_EQ(sceUtilityGameDataInstallGetStatus(), PSP_UTILITY_DIALOG_FINISHED);
    EXPECT_EQ(sceUtilityGameDataInstallGetStatus(), PSP_UTILITY_DIALOG_NONE);
    EXPECT_TRUE(fs::is_empty(dir / "ms0"));
}

}  // namespace
