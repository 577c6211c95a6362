// The overlay manager: areas, the table, loading through the file loader,
// preparation, release, clear, and parking images.
#include "runtime/overlay.h"

#include "console/codemap.h"
#include "console/log.h"
#include "overlays/overlay_rig.h"
#include "runtime/overlay_io.h"
#include "program/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::vector<int> gCalls;

void initA() { gCalls.push_back(1); }
void initB() { gCalls.push_back(2); }
void initC() { gCalls.push_back(3); }

// A plain image for an area: a text part of `text` bytes whose first words are
// the code addresses of three initialisers (registered at those addresses),
// a data part filled with `fill`, and `zero` bytes of zero-initialised data.
std::vector<u8> plainImage(OverlayAreaId area, u32 text, u32 data, u32 zero, u8 fill, bool withInits = true) {
    const u32 base = ovlAreaFixedBase(area);
    OverlayImageParts image;
    image.firstPart.assign(text, 0);
    image.secondPart.assign(data, fill);
    image.zeroSize = zero;
    if (withInits) {
        // The table lists the three functions in the order C, A, B.
        const u32 fnAt = base + kOvlHeaderSize + 32;
        codemap::add(fnAt + 0, &initA);
        codemap::add(fnAt + 4, &initB);
        codemap::add(fnAt + 8, &initC);
        const u32 order[] = {fnAt + 8, fnAt + 0, fnAt + 4};
        for (u32 i = 0; i < 3; i++) wrU32(&image.firstPart[4 * i], order[i]);
        image.initBegin = base + kOvlHeaderSize;
        image.initEnd = image.initBegin + 12;
    }
    return ovlImageWrite(image);
}

const u8* areaBytes(OverlayAreaId a) { return mem::ptr<const u8>(ovlAreaBase(a)); }

class Overlay : public ovlrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        gCalls.clear();
    }
};

TEST_F(Overlay, AreasAndTableAnswerTheirQueries) {
    struct { OverlayAreaId area; u32 base, size; } areas[] = {
        {0, 0x08804000, 4067328}, {1, 0x08BE5000, 24576},  {4, 0x08BEB000, 1507328}, {7, 0x08E4C800, 6144},
        {10, 0x08F2C800, 4089856}, {11, 0x08F2C800, 6144}, {16, 0x09369000, 102400}, {17, 0x09382000, 0},
        {18, 0x09D29800, 0},       {-1, 0, 0},             {19, 0, 0},
    };
    for (auto c : areas) {
        EXPECT_EQ(ovlAreaBase(c.area), c.base) << c.area;
        EXPECT_EQ(ovlAreaSize(c.area), c.size) << c.area;
        EXPECT_EQ(ovlGetAreaOverlay(c.area), -1) << c.area;
        EXPECT_EQ(ovlIsAreaReady(c.area), 0) << c.area;
        EXPECT_EQ(ovlGetAreaRecord(c.area) != nullptr, c.base != 0) << c.area;
    }
    struct { OverlayId id; u32 fileId; OverlayAreaId area; } table[] = {
        {0, 0xFFFFFFFF, 0}, {1, 0x40004, 1}, {28, 0, 4}, {37, 0x4001E, 10}, {47, 0x40027, 13},
        {69, 0x4001C, 18},  {70, 0xFFFFFFFF, 0}, {-1, 0xFFFFFFFF, 0},
    };
    for (auto c : table) {
        EXPECT_EQ(ovlGetFileId(c.id), c.fileId) << c.id;
        EXPECT_EQ(ovlGetArea(c.id), c.area) << c.id;
    }
    EXPECT_EQ(ovlGetAreaRecord(5)->base, 0x08D5B000u);
    EXPECT_EQ(ovlGetAreaRecord(5)->state, OVL_AREA_FREE);
}

TEST_F(Overlay, WithoutATableNothingLoads) {
    putImage(31, plainImage(9, 64, 16, 0, 1));
    ovlSetTable(nullptr, 0);
    EXPECT_EQ(ovlLoad(31), 0);
    EXPECT_EQ(ovlGetFileId(31), 0xFFFFFFFFu);
    EXPECT_EQ(ovlGetArea(31), 0);
    const OverlayTableEntry mine[] = {{0xFFFFFFFF, 0}, {0x40001, 9}};
    ovlSetTable(mine, 2);
    EXPECT_EQ(ovlGetFileId(1), 0x40001u);
    EXPECT_EQ(ovlGetFileId(31), 0xFFFFFFFFu);
    EXPECT_EQ(loadNow(1), 1);
    EXPECT_EQ(ovlGetAreaOverlay(9), 1);
}

TEST_F(Overlay, LoadReadsPreparesAndRunsInitialisersInTableOrder) {
    // Dirt where the zero-initialised data will lie.
    std::memset(mem::ptr(ovlAreaBase(9)), 0xEE, 8192);
    putImage(31, plainImage(9, 64, 100, 3000, 0x5A));
    ASSERT_EQ(ovlLoad(31), 1);
    EXPECT_EQ(ovlGetAreaRecord(9)->state, OVL_AREA_LOADING);
    EXPECT_EQ(ovlLoad(30), 0);  // the area is loading
    EXPECT_EQ(ovlLoad(31), 0);
    frames();
    EXPECT_EQ(ovlIsAreaReady(9), 1);
    EXPECT_EQ(ovlGetAreaOverlay(9), 31);
    EXPECT_EQ(gCalls, (std::vector<int>{3, 1, 2}));
    const u8* img = areaBytes(9);
    EXPECT_EQ(img[kOvlHeaderSize + 64], 0x5A);
    EXPECT_EQ(img[kOvlHeaderSize + 64 + 99], 0x5A);
    for (u32 i = 0; i < 3000; i++) ASSERT_EQ(img[kOvlHeaderSize + 164 + i], 0) << i;
    // Already there: ready at once, nothing read or run again.
    gCalls.clear();
    EXPECT_EQ(ovlLoad(31), 1);
    EXPECT_TRUE(fileAllDone());
    EXPECT_TRUE(gCalls.empty());
}

// The program runs stand-in images only. One without the stand-in marker, a
// missing one and a damaged one are refused: the area stays free, nothing of
// the image runs, and the program is told to stop, naming the file.
TEST_F(Overlay, TheProgramRefusesImagesItCannotRun) {
    ovlRequireStandIns(1);
    logCapture(true);
    std::vector<u8> cut = plainImage(9, 64, 5000, 0, 0x5A);
    cut.resize(2048);  // the header promises more than the file holds
    struct { const char* name; std::vector<u8> image; const char* logged; const char* says; } cases[] = {
        {"plain", plainImage(9, 64, 100, 0, 0x5A), "has no stand-in marker", "has no stand-in marker"},
        {"missing", {}, "is missing", "is missing"},
        {"damaged", cut, "does not fit its file", "is damaged"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sysStartupResetForTest();
        logClearCaptured();
        gCalls.clear();
        std::filesystem::remove(dir.str() + "/OVER/o1.bin");
        if (!c.image.empty()) putImage(31, c.image);
        loadNow(31);
        EXPECT_EQ(ovlIsAreaReady(9), 0);
        EXPECT_EQ(ovlGetAreaOverlay(9), -1);
        EXPECT_TRUE(gCalls.empty());
        EXPECT_TRUE(logContains(c.logged));
        const std::string& m = sysFatalMessage();
        EXPECT_EQ(m.rfind("overlay 31 cannot be loaded: its image, file 0x40001 (host0:OVER/o1.bin), ", 0), 0u) << m;
        EXPECT_NE(m.find(c.says), std::string::npos) << m;
    }
    // Its stand-in image loads.
    sysStartupResetForTest();
    const StandIn* s = stiForOverlay(31);
    ASSERT_NE(s, nullptr);
    putStandIn(*s);
    loadNow(31);
    EXPECT_EQ(ovlIsAreaReady(9), 1);
    EXPECT_EQ(stiBound(9), s);
    EXPECT_EQ(sysFatalMessage(), "");
    logCapture(false);
}

TEST_F(Overlay, ImageWithoutZeroDataOrInitialisersOnlyLoads) {
    std::memset(mem::ptr(ovlAreaBase(9)), 0xEE, 8192);
    putImage(31, plainImage(9, 64, 100, 0, 0x11, false));
    EXPECT_EQ(loadNow(31), 1);
    EXPECT_EQ(ovlIsAreaReady(9), 1);
    EXPECT_TRUE(gCalls.empty());
    // Bytes behind the image's sector are as they were: nothing is zeroed.
    EXPECT_EQ(areaBytes(9)[4096], 0xEE);
}

TEST_F(Overlay, RefusesImagesAndIdsThatCannotBeLoaded) {
    logCapture(true);
    // Overlay 0 is the resident program; overlay 28 names no file.
    EXPECT_EQ(ovlLoad(0), 0);
    EXPECT_EQ(ovlLoad(28), 0);
    EXPECT_EQ(ovlLoad(70), 0);
    EXPECT_EQ(ovlLoad(-1), 0);
    // An overlay whose file is missing.
    EXPECT_EQ(ovlLoad(32), 0);
    EXPECT_EQ(ovlGetAreaRecord(9)->state, OVL_AREA_FREE);
    // A file larger than its area (area 7 holds 6144 bytes).
    putImage(23, std::vector<u8>(8192, 0));
    EXPECT_EQ(ovlLoad(23), 0);
    // A header whose zero-initialised data runs past the area: loaded, refused, nothing run.
    putImage(23, plainImage(7, 64, 16, 7000, 1));
    EXPECT_EQ(loadNow(23), 1);
    EXPECT_EQ(ovlGetAreaOverlay(7), -1);
    EXPECT_EQ(ovlIsAreaReady(7), 0);
    EXPECT_TRUE(gCalls.empty());
    // A header whose parts are longer than the file.
    auto img = plainImage(9, 64, 16, 0, 1);
    wrU32(&img[0x10], 5000);
    putImage(31, img);
    EXPECT_EQ(loadNow(31), 1);
    EXPECT_EQ(ovlGetAreaOverlay(9), -1);
    EXPECT_TRUE(gCalls.empty());
    logCapture(false);
}

TEST_F(Overlay, ReleaseKeepsTheImageAndClearDropsIt) {
    putImage(31, plainImage(9, 64, 100, 0, 0x22));
    putImage(30, plainImage(9, 64, 100, 0, 0x33, false));
    ASSERT_EQ(loadNow(31), 1);
    ovlReleaseArea(9);
    EXPECT_EQ(ovlIsAreaReady(9), 0);
    EXPECT_EQ(ovlGetAreaOverlay(9), 31);
    gCalls.clear();
    EXPECT_EQ(ovlLoad(31), 1);  // ready at once
    EXPECT_EQ(ovlIsAreaReady(9), 1);
    EXPECT_TRUE(fileAllDone());
    EXPECT_TRUE(gCalls.empty());
    // Another overlay of the same area reads its own file.
    ovlReleaseArea(9);
    ASSERT_EQ(ovlLoad(30), 1);
    EXPECT_EQ(ovlGetAreaRecord(9)->state, OVL_AREA_LOADING);
    frames();
    EXPECT_EQ(ovlGetAreaOverlay(9), 30);
    EXPECT_EQ(areaBytes(9)[kOvlHeaderSize + 64], 0x33);
    ovlClearArea(9);
    EXPECT_EQ(ovlGetAreaOverlay(9), -1);
    EXPECT_EQ(ovlIsAreaReady(9), 0);
    for (u32 i = 0; i < ovlAreaSize(9); i += 509) ASSERT_EQ(areaBytes(9)[i], 0) << i;
    ASSERT_EQ(ovlLoad(30), 1);  // read again
    EXPECT_FALSE(fileAllDone());
    frames();
    EXPECT_EQ(ovlIsAreaReady(9), 1);
}

TEST_F(Overlay, AReleasedAreaUsedMeanwhileIsReadAgain) {
    putImage(31, plainImage(9, 64, 100, 0, 0x22));
    ASSERT_EQ(loadNow(31), 1);
    ovlReleaseArea(9);
    // Someone lays data over the free area without clearing it.
    mem::ptr<u8>(ovlAreaBase(9))[kOvlHeaderSize + 70] = 0x99;
    gCalls.clear();
    ASSERT_EQ(ovlLoad(31), 1);
    EXPECT_EQ(ovlGetAreaRecord(9)->state, OVL_AREA_LOADING);
    frames();
    EXPECT_EQ(ovlIsAreaReady(9), 1);
    EXPECT_EQ(areaBytes(9)[kOvlHeaderSize + 70], 0x22);
    EXPECT_EQ(gCalls.size(), 3u);
}

TEST_F(Overlay, OverlappingAreasKeepTheirRecordsButNotTheirImages) {
    // Area 10 spans 11 to 14; area 12 starts 6144 bytes into it.
    putImage(37, plainImage(10, 64, 9000, 0, 0x37, false));
    putImage(45, plainImage(12, 64, 100, 0, 0x45, false));
    ASSERT_EQ(loadNow(37), 1);
    ASSERT_EQ(loadNow(45), 1);
    EXPECT_EQ(ovlGetAreaOverlay(10), 37);
    EXPECT_EQ(ovlIsAreaReady(10), 1);
    EXPECT_EQ(ovlGetAreaOverlay(12), 45);
    EXPECT_EQ(areaBytes(10)[6144 + kOvlHeaderSize + 64], 0x45);
    // The image of area 10 is damaged: asking for it again reads the file.
    ovlReleaseArea(10);
    ASSERT_EQ(ovlLoad(37), 1);
    EXPECT_EQ(ovlGetAreaRecord(10)->state, OVL_AREA_LOADING);
    frames();
    EXPECT_EQ(areaBytes(10)[6144 + kOvlHeaderSize + 64], 0x37);
    // Area 11 lies inside area 10 as well: clearing it spoils area 10's image.
    ovlClearArea(11);
    ovlReleaseArea(10);
    ASSERT_EQ(ovlLoad(37), 1);
    EXPECT_EQ(ovlGetAreaRecord(10)->state, OVL_AREA_LOADING);
    frames();
    // An image that ends before area 12 is left alone by area 12's load.
    putImage(37, plainImage(10, 64, 100, 0, 0x38, false));
    ovlClearArea(10);
    ASSERT_EQ(loadNow(37), 1);
    ASSERT_EQ(loadNow(46), 0);  // no file: refused, nothing written
    ASSERT_EQ(loadNow(45), 1);
    ovlReleaseArea(10);
    EXPECT_EQ(ovlLoad(37), 1);
    EXPECT_EQ(ovlIsAreaReady(10), 1);
    EXPECT_TRUE(fileAllDone());
}

TEST_F(Overlay, SaveAndRestoreCopyTheWholeArea) {
    u8* park = mem::ptr<u8>(ovlrig::kScratch);
    const u32 size = ovlAreaSize(13);
    std::memset(park, 0xCC, size);
    putImage(47, plainImage(13, 64, 200, 100, 0x47));
    putImage(48, plainImage(13, 64, 200, 0, 0x48, false));
    EXPECT_EQ(ovlSaveImage(47, park), 0);  // not loaded
    ASSERT_EQ(loadNow(47), 1);
    EXPECT_EQ(ovlSaveImage(48, park), 0);  // the area holds another overlay
    EXPECT_EQ(park[0], 0xCC);
    mem::ptr<u8>(ovlAreaBase(13))[size - 1] = 0x7E;  // the whole area goes, not only the image
    ASSERT_EQ(ovlSaveImage(47, park), 1);
    EXPECT_EQ(std::memcmp(park, areaBytes(13), size), 0);
    // Restore refuses an area that is not free.
    EXPECT_EQ(ovlRestoreImage(47, park), 0);
    // Park: clear, use the area, come back without reading or initialisers.
    ovlClearArea(13);
    gCalls.clear();
    ASSERT_EQ(ovlRestoreImage(47, park), 1);
    EXPECT_EQ(ovlIsAreaReady(13), 1);
    EXPECT_EQ(ovlGetAreaOverlay(13), 47);
    EXPECT_EQ(areaBytes(13)[size - 1], 0x7E);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(fileAllDone());
    // Released and untouched: restore marks it ready without copying.
    ovlReleaseArea(13);
    std::memset(park, 0, size);
    ASSERT_EQ(ovlRestoreImage(47, park), 1);
    EXPECT_EQ(areaBytes(13)[kOvlHeaderSize + 64], 0x47);
    // Released and reused: restore copies.
    ovlReleaseArea(13);
    ASSERT_EQ(ovlSaveImage(47, park), 0);  // free areas are not saved
    ovlRestoreImage(47, nullptr);          // null source with an intact image: ready
    ovlReleaseArea(13);
    std::memset(park, 0xAB, size);
    mem::ptr<u8>(ovlAreaBase(13))[100] = 1;
    ASSERT_EQ(ovlRestoreImage(47, park), 1);
    EXPECT_EQ(areaBytes(13)[100], 0xAB);
    EXPECT_EQ(ovlRestoreImage(70, park), 0);
}

TEST_F(Overlay, ParkingOverAReleasedImageMakesItBeReadAgain) {
    // The competition overlay parks at the base of area 4, where area 3's image lies.
    u8* park = mem::ptr<u8>(0x08BEB000);
    putImage(27, plainImage(3, 64, 100, 0, 0x27, false));
    putImage(47, plainImage(13, 64, 100, 0, 0x47, false));
    ASSERT_EQ(loadNow(27), 1);
    ovlReleaseArea(3);
    ASSERT_EQ(loadNow(47), 1);
    ASSERT_EQ(ovlSaveImage(47, park), 1);
    ASSERT_EQ(ovlLoad(27), 1);
    EXPECT_EQ(ovlGetAreaRecord(3)->state, OVL_AREA_LOADING);
    frames();
    EXPECT_EQ(areaBytes(3)[kOvlHeaderSize + 64], 0x27);
}

TEST_F(Overlay, RestoreAndInitPreparesACopiedImage) {
    u8* park = mem::ptr<u8>(ovlrig::kScratch);
    putImage(47, plainImage(13, 64, 200, 100, 0x47));
    ASSERT_EQ(loadNow(47), 1);
    mem::ptr<u8>(ovlAreaBase(13))[kOvlHeaderSize + 264 + 5] = 9;  // zero-initialised data in use
    ASSERT_EQ(ovlSaveImage(47, park), 1);
    ovlClearArea(13);
    gCalls.clear();
    ASSERT_EQ(ovlRestoreAndInit(47, park), 1);
    EXPECT_EQ(gCalls, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(areaBytes(13)[kOvlHeaderSize + 264 + 5], 0);
    // Nothing copied, nothing prepared.
    ovlReleaseArea(13);
    gCalls.clear();
    ASSERT_EQ(ovlRestoreAndInit(47, park), 1);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(Overlay, PostLoadSkipsAnInitialiserTableOutsideTheImage) {
    auto img = plainImage(9, 64, 16, 32, 0);
    wrU32(&img[0x18], ovlAreaFixedBase(9) - 64);  // before the image
    u8* at = mem::ptr<u8>(ovlAreaBase(9));
    std::memcpy(at, img.data(), img.size());
    std::memset(at + img.size(), 0xEE, 32);
    ovlPostLoad(at, u32(img.size()));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(at[img.size()], 0);  // the zero-initialised data is still prepared
    EXPECT_EQ(at[img.size() + 31], 0);
}

TEST_F(Overlay, ImageExtentChecksTheHeaderAgainstTheArea) {
    OverlayImageHeader h{};
    struct { u32 a, b, z, cap, extent; } cases[] = {
        {0, 0, 0, 64, 64},          {100, 20, 0, 1000, 184},  {100, 20, 816, 1000, 1000},
        {100, 20, 817, 1000, 0},    {0xFFFFFFF0, 0x20, 0, 0xFFFFFFFF, 0}, {0, 0, 0, 63, 0},
    };
    for (auto c : cases) {
        h.firstPartSize = c.a;
        h.secondPartSize = c.b;
        h.zeroSize = c.z;
        EXPECT_EQ(ovlImageExtent(&h, c.cap), c.extent) << c.a << " " << c.b << " " << c.z;
    }
    EXPECT_EQ(ovlAreaCapacity(17), 0x09D29800u - 0x09382000u);
    EXPECT_EQ(ovlAreaCapacity(18), 0x0A000000u - 0x09D29800u);
    EXPECT_EQ(ovlAreaCapacity(10), 4089856u);
}

}  // namespace
