// The kit composition cache: the four lookup passes, the replacement by the
// counter, the glyph reuse, the kept copies and their rebuild, release and
// cancelling, preloaded parts, and the jobs' completion order through the
// real loader.
#include "console/io.h"
#include "kit_rig.h"
#include "packed_writer.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kitrig;

// Drives the kit composition cache: a character wearing a kit block asks for an entry, the entry's
// file requests are recorded in gJobs, and the tests complete them with made-up files. Each file
// is filled with one index value, so a pixel tells which file landed. An entry moves from loading
// (1) to ready (2), or back to free (0) when cancelled, and counts the characters wearing it. The
// four entries are shared by the characters, so the order of acquiring, completing and releasing
// decides what gets reused. The last test runs the same requests through the real file loader.
std::vector<u8> numberGlyphs(u8 v) {
    kitw::Indexed sheet = filled(256, 128, v, 16);
    std::vector<u8> palB(64, 0), palA(64, 0);
    // Byte 4 is the lowest byte of palette entry 1. The different values show later which of the
    // two palettes was copied.
    palB[4] = 0x35, palA[4] = 0x15;
    return kitw::glyphFile(sheet, {palB, palA});
}
std::vector<u8> nameGlyphs(u8 v) { return kitw::glyphFile(filled(256, 64, v, 16), {}); }
std::vector<u8> smallPicture(u8 v) { return kitw::smallPictureFile(filled(32, 32, v)); }
// The two null members are the reduced pictures, which then have to be resampled from the full
// one.
std::vector<u8> kit(u8 v) { return kitw::kitFile(filled(512, 256, v), nullptr, nullptr, 5); }

class KitCache : public KitRig {
protected:
    // Completes every taken job with a file of its kind, in order.
    void completeAll(u8 v = 3) {
        std::vector<Job> jobs;
        // Swapping leaves gJobs empty, which later size checks count on, and the loop keeps its
        // own list whatever a completion does to gJobs.
        jobs.swap(gJobs);
        for (const Job& j : jobs) {
            const u32 id = j.id;
            if (id >= 0x11936 && id < 0x1194a) complete(j, smallPicture(v));
            else if ((id >= 0x1194a && id < 0x11956) || (id >= 0x21a3d && (id - 0x21a3d) % 3 == 0)) complete(j, numberGlyphs(v));
            else if ((id >= 0x11956 && id < 0x11962) || (id >= 0x21a3e && (id - 0x21a3e) % 3 == 0)) complete(j, nameGlyphs(v));
            else complete(j, kit(v));
        }
    }
    static u8* design(u8 base, u16 colour = 0) {
        u8* b = block(0);
        b[KAB_BASE_DESIGN] = base;
        b[KAB_COLOURS] = u8(colour), b[KAB_COLOURS + 1] = u8(colour >> 8);
        return b;
    }
    // The same 128 bytes at another address, so sharing an entry has to come from comparing
    // contents and not pointers.
    static u8* copyOf(const u8* b) {
        u8* c = static_cast<u8*>(memAllocAny(128));
        std::memcpy(c, b, 128);
        return c;
    }
    KitCompositionEntry* ready(CharacterRecord* c) {
        chrKitTexAcquireFor(c);
        // This finishes whatever is in gJobs, including requests of other characters, so an entry
        // meant to stay loading must not be pending here.
        completeAll();
        KitCompositionEntry* e = chrKitTexEntryOf(c);
        EXPECT_TRUE(e && e->state == 2);
        return e;
    }
};

TEST_F(KitCache, PlayersOfOneKitShareAnEntry) {
    u8* b = design(0);
    CharacterRecord* a = wearer(2, b);
    CharacterRecord* c = wearer(3, copyOf(b));
    chrKitTexAcquireFor(a);
    ASSERT_EQ(gJobs.size(), 4u);
    const FileId expected[4] = {0x11936, 0x21a3d, 0x21a3e, 0x21a3c};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gJobs[size_t(i)].id, expected[i]);
    // The entry is still in state 1, yet the second character joins it and raises its user count.
    chrKitTexAcquireFor(c);
    EXPECT_EQ(gJobs.size(), 4u);   // nothing reloaded, even while loading
    KitCompositionEntry* e = chrKitTexEntryOf(a);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(chrKitTexEntryOf(c), e);
    EXPECT_EQ(e->users, 2);
    EXPECT_EQ(e->state, 1);
    completeAll();
    EXPECT_EQ(e->state, 2);
    // acquiring again for the same character keeps the count
    chrKitTexAcquireFor(a);
    EXPECT_EQ(e->users, 2);
    // characters past 22 never take a kit
    CharacterRecord* menu = wearer(23, copyOf(b));
    chrKitTexAcquireFor(menu);
    EXPECT_EQ(chrKitTexEntryOf(menu), nullptr);
    EXPECT_EQ(e->users, 2);
}

TEST_F(KitCache, OtherColoursRecolourAReadyEntryWithoutLoading) {
    u8* b = design(0, 0x001F);
    CharacterRecord* a = wearer(2, b);
    KitCompositionEntry* e = ready(a);
    // Palette entry 1 belongs to the range coloured by slot 0, so it shows a recolouring.
    const u32 before = clutEntry(KIT_TEX_EIGHTH_DRAW + e->slot, 1);
    // worn by another character: refused, a new entry is composed
    CharacterRecord* c = wearer(3, design(0, 0x7C00));
    chrKitTexAcquireFor(c);
    EXPECT_NE(chrKitTexEntryOf(c), e);
    EXPECT_EQ(gJobs.size(), 2u);   // its glyph sheets are copied from the ready entry
    // The two requests are dropped uncompleted, and the release then cancels the half-loaded
    // entry.
    gJobs.clear();
    chrKitTexRelease(c, 1);
    // worn only by the asking character: recoloured in place, no request
    std::memcpy(mem::ptr<u8>(a->kitBlock) + KAB_COLOURS, "\x00\x7C", 2);
    // A whole kit brings its palette in its file, while kind 1 colours it from the slots. The kind
    // changes in the worn block and in the entry's copy alike, so that the colours are what
    // differs between them.
    mem::ptr<u8>(a->kitBlock)[KAB_KIND] = 1;
    e->block[KAB_KIND] = 1;
    chrKitTexAcquireFor(a);
    EXPECT_EQ(chrKitTexEntryOf(a), e);
    EXPECT_TRUE(gJobs.empty());
    EXPECT_EQ(e->state, 2);
    EXPECT_NE(clutEntry(KIT_TEX_EIGHTH_DRAW + e->slot, 1), before);
}

TEST_F(KitCache, OtherStylesQueueTheGlyphSheetsOnly) {
    CharacterRecord* a = wearer(2, design(0));
    KitCompositionEntry* e = ready(a);
    // The entry must be unworn before another character may have its glyphs changed.
    chrKitTexRelease(a, 1);
    EXPECT_EQ(e->state, 2);   // a released ready entry stays ready
    u8* b = design(0);
    b[KAB_NAME_STYLE] = 2;
    CharacterRecord* c = wearer(3, b);
    chrKitTexAcquireFor(c);
    EXPECT_EQ(chrKitTexEntryOf(c), e);
    // Just the name style differs, but the number sheet is requested again too. Style 2 gives
    // 0x11957, the second of the common name sheets that start at 0x11956.
    ASSERT_EQ(gJobs.size(), 2u);
    EXPECT_EQ(gJobs[0].id, 0x21a3du);
    EXPECT_EQ(gJobs[1].id, 0x11957u);
    EXPECT_EQ(e->state, 1);
    completeAll();
    EXPECT_EQ(e->state, 2);
}

TEST_F(KitCache, AFifthKitTakesTheCountersEntryAndNeverAWornOne) {
    CharacterRecord* c[4];
    for (u8 i = 0; i < 4; ++i) {
        c[i] = wearer(2 + i, design(u8(i)));
        ready(c[i]);
    }
    EXPECT_EQ(chrKitTexCounter(), 3);
    // The entries stay ready but unworn, so any of them may now be replaced.
    for (CharacterRecord* w : c) chrKitTexRelease(w, 0);
    CharacterRecord* fifth = wearer(9, design(9));
    chrKitTexAcquireFor(fifth);
    // The counter moves on from 3 and wraps to 0, so the first kit is the one lost. The loop below
    // finds the other three still in place without a request.
    EXPECT_EQ(chrKitTexEntryOf(fifth), &chrKitTexEntries()[0]);   // counter 3 + 1
    completeAll();
    for (int i = 1; i < 4; ++i) chrKitTexAcquireFor(c[i]);
    EXPECT_TRUE(gJobs.empty());
    // all four worn: a sixth kit is refused and nothing is replaced
    CharacterRecord* sixth = wearer(10, design(10));
    // Both ways of asking are tried: the plain one returns null, and the other leaves the
    // character without an entry.
    EXPECT_EQ(chrKitTexAcquire(sixth), nullptr);
    chrKitTexAcquireFor(sixth);
    EXPECT_EQ(chrKitTexEntryOf(sixth), nullptr);
    EXPECT_TRUE(gJobs.empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chrKitTexEntries()[i].users, 1) << i;
}

TEST_F(KitCache, AFreeOrUnwornLoadingEntryIsTakenAndCancelled) {
    CharacterRecord* a = wearer(2, design(0));
    chrKitTexAcquireFor(a);
    KitCompositionEntry* e = chrKitTexEntryOf(a);
    chrKitTexRelease(a, 1);
    EXPECT_EQ(e->state, 0);
    // Kind 4 marks a block that no request equals, so the half-loaded contents cannot be found
    // again.
    EXPECT_EQ(e->block[KAB_KIND], 4);
    EXPECT_EQ(e->pendingCount, 0);
    // the cancelled copy matches nothing
    gJobs.clear();
    chrKitTexAcquireFor(wearer(3, design(0)));
    // The design is the same as the cancelled one, yet the full set of four files is requested.
    EXPECT_EQ(gJobs.size(), 4u);
}

TEST_F(KitCache, GlyphSheetsOfTheSameStylesAreReusedWithTheirPalettes) {
    CharacterRecord* a = wearer(2, design(0));
    KitCompositionEntry* first = ready(a);
    CharacterRecord* c = wearer(3, design(1));
    chrKitTexAcquireFor(c);
    KitCompositionEntry* e = chrKitTexEntryOf(c);
    ASSERT_NE(e, first);
    ASSERT_EQ(gJobs.size(), 2u);   // the small picture and the kit only
    EXPECT_EQ(gJobs[1].id, 0x21a3cu);   // base design 1 without a bank list: position 0
    // No name file was delivered for this entry; the 3 is the first entry's fill value, copied
    // over.
    EXPECT_EQ(pixel(KIT_TEX_NAMES + e->slot, 5, 5), 3);
    EXPECT_EQ(clutEntry(KIT_TEX_NUMBER_PAL_B + e->slot, 1), clutEntry(KIT_TEX_NUMBER_PAL_B + first->slot, 1));
    EXPECT_EQ(clutEntry(KIT_TEX_NUMBER_PAL_B + e->slot, 1) & 0xFF, 0x35u);
    EXPECT_EQ(clutEntry(KIT_PAL_NUMBER_C + e->slot, 1) & 0xFF, 0x35u);
    ASSERT_NE(e->keptNames, 0u);
    // The packed copy kept for a rebuild is duplicated as well, so this entry can be restored like
    // one that loaded its own sheets.
    EXPECT_EQ(std::memcmp(mem::ptr(e->keptNames), mem::ptr(first->keptNames), 64), 0);
}

TEST_F(KitCache, FilesLargerThanTheirKeptPartAreRefused) {
    CharacterRecord* a = wearer(2, design(0));
    chrKitTexAcquireFor(a);
    KitCompositionEntry* e = chrKitTexEntryOf(a);
    // a small picture that does not pack small: noise
    kitw::Indexed noisy = filled(32, 32, 0);
    // Scattered index values, stored without compression, push the file over the limit for its
    // kept copy.
    for (size_t i = 0; i < noisy.idx.size(); ++i) noisy.idx[i] = u8(i * 2654435761u >> 13);
    const std::vector<u8> big = packw::packStored(kitw::member(noisy, 2, true));
    ASSERT_GT(big.size(), kKitKeptSmallBytes);
    complete(gJobs[0], big);
    // A refused file is neither kept nor drawn. The entry stays open for the same job, and the
    // smaller file delivered next is accepted.
    EXPECT_EQ(e->keptSmall, 0u);
    EXPECT_EQ(pixel(KIT_TEX_SMALL + e->slot, 0, 0), 0);
    complete(gJobs[0], smallPicture(6));
    EXPECT_NE(e->keptSmall, 0u);
    EXPECT_EQ(pixel(KIT_TEX_SMALL + e->slot, 0, 0), 6);
}

TEST_F(KitCache, TheRestoreRebuildsFromTheKeptCopies) {
    CharacterRecord* a = wearer(2, design(0));
    KitCompositionEntry* e = ready(a);
    const u32 s = e->slot;
    // Taken before the rebuild to show that expanding a kept copy leaves its bytes as they were.
    std::vector<u8> kept(mem::ptr<u8>(e->keptNumbers), mem::ptr<u8>(e->keptNumbers) + 256);
    // Wipes the pictures so that the values read below can come from nothing but the restore. The
    // probes at far corners such as 31, 31 and 255, 63 show that whole sheets came back.
    for (u32 id : {KIT_TEX_SMALL, KIT_TEX_NAMES, KIT_TEX_NUMBERS, KIT_TEX_QUARTER_DRAW, KIT_TEX_EIGHTH_DRAW}) txmClearPixels(txmFind(id + s));
    chrRestoreCompositeTextures();
    EXPECT_EQ(pixel(KIT_TEX_SMALL + s, 31, 31), 3);
    EXPECT_EQ(pixel(KIT_TEX_NAMES + s, 255, 63), 3);
    EXPECT_EQ(pixel(KIT_TEX_NUMBERS + s, 0, 127), 3);
    EXPECT_EQ(pixel(KIT_TEX_QUARTER_DRAW + s, 10, 10), 3);
    EXPECT_EQ(pixel(KIT_TEX_EIGHTH_DRAW + s, 10, 10), 3);
    EXPECT_EQ(std::memcmp(kept.data(), mem::ptr(e->keptNumbers), kept.size()), 0);
}

TEST_F(KitCache, UnchangedPreloadedPartsAreDrawnWithMarksAndCopies) {
    u8* b = block(1, 1);
    b[KAB_MARK_A] = 0;
    // 15 means no mark, so mark A at position 0 is the one to be drawn.
    b[KAB_MARK_B] = 15;
    CharacterRecord* a = wearer(2, b);
    chrKitTexPreloadParts(a);
    ASSERT_EQ(gJobs.size(), 1u);   // part 0 only
    EXPECT_EQ(gJobs[0].id, 0x1057eu);
    complete(gJobs[0], kit(4));
    gJobs.clear();
    chrKitTexAcquireFor(a);
    KitCompositionEntry* e = chrKitTexEntryOf(a);
    ASSERT_EQ(gJobs.size(), 3u);   // no part job: the record's file is current
    // Value 4 is there before any of the three new jobs completes, so the part was drawn during
    // the acquire from the preloaded file.
    EXPECT_EQ(pixel(KIT_TEX_FULL + e->slot, 0, 0), 4);
    EXPECT_EQ(pixel(KIT_TEX_QUARTER_DRAW + e->slot, 0, 0), 4);
    EXPECT_EQ(pixel(KIT_TEX_FULL + e->slot, 386, 137), 233);   // mark A drawn
    chrKitTexFreePreloadedParts();
}

TEST_F(KitCache, BankPositionsFollowTheTeamList) {
    // no list installed: every team falls back to the first team's files
    EXPECT_EQ(chrKitTexBankPosition(3 * 12 + 7), 0u);
}

// Through the real loader: the jobs complete in submission order, and the
// entry turns ready only with the last.
std::vector<std::pair<FileId, u8>> gOrder;
std::map<FileId, FileLoadCallback> gReal;
// Runs the cache's own callback first, so the state recorded is the one the completion left
// behind. The caller data starts with the entry's 32-bit address.
void trampoline(const FileLoadResult* r) {
    gReal[r->fileId](r);
    u32 e;
    std::memcpy(&e, r->callerData, 4);
    gOrder.push_back({r->fileId, mem::ptr<KitCompositionEntry>(e)->state});
}
int viaLoader(FileId id, FileLoadCallback cb, const void* data, u32 len, const FileLoadOptions* o) {
    // Callbacks are looked up by file id when the load completes, so this has to be stored before
    // the load is started.
    gReal[id] = cb;
    return fileLoadEx(id, trampoline, data, len, o);
}

TEST_F(KitCache, TheLoaderCompletesTheJobsInOrder) {
    rig::ScratchDir dir("kitload");
    ASSERT_TRUE(dir.ok());
    fileShutdown();
    io::reset();
    io::setRoot("host0:", dir.str());
    cfgSet(0, 0);
    packw::FileList list;
    list.overlayFolder = "OVER";
    packw::FileListArchive common{"COMMON", {"t"}, {}}, lang{"LANG", {"s"}, {}};
    // The lists must reach the highest entry used: 0x11936 is entry 0x1936 of the common archive,
    // and 0x21a3e is entry 0x1a3e of the language archive.
    for (u32 i = 0; i <= 0x1936; ++i) common.entries.push_back({0, "c" + std::to_string(i)});
    for (u32 i = 0; i <= 0x1a3e; ++i) lang.entries.push_back({0, "l" + std::to_string(i)});
    list.archives[{0, 1}] = common;
    list.archives[{1, 0}] = lang;
    dir.write("filelist.bin", packw::fileListImage(list));
    fileInit(FILE_DEV_HOST_DIRECT);
    auto put = [&dir](FileId id, const std::vector<u8>& bytes) {
        char path[256] = "";
        fileBuildHostPath(id, path);
        // The path comes from the file layer itself; its first six characters are the device name,
        // and the rest is relative to the scratch folder.
        ASSERT_EQ(std::strncmp(path, "host0:", 6), 0) << path;
        dir.write(path + 6, bytes);
    };
    put(0x11936, smallPicture(1));
    put(0x21a3d, numberGlyphs(2));
    put(0x21a3e, nameGlyphs(3));
    const kitw::Indexed quarter = filled(128, 64, 4);
    put(0x21a3c, kitw::kitFile(filled(512, 256, 4), &quarter, nullptr, 1));
    gOrder.clear();
    chrKitTexSetLoader(viaLoader);
    CharacterRecord* a = wearer(2, design(0));
    chrKitTexAcquireFor(a);
    // The cap of 400 turns a load that never finishes into a failed check instead of a hang.
    for (int n = 0; n < 400 && !fileAllDone(); ++n) fileFrameService();
    ASSERT_TRUE(fileAllDone());
    // The entry stays at 1 through the first three completions and turns 2 with the kit file.
    const std::vector<std::pair<FileId, u8>> expected = {{0x11936, 1}, {0x21a3d, 1}, {0x21a3e, 1}, {0x21a3c, 2}};
    EXPECT_EQ(gOrder, expected);
    const u32 s = chrKitTexEntryOf(a)->slot;
    // The fill values 1 to 4 differ per file, so a sheet that landed in the wrong texture would
    // show.
    EXPECT_EQ(pixel(KIT_TEX_SMALL + s, 0, 0), 1);
    EXPECT_EQ(pixel(KIT_TEX_NUMBERS + s, 0, 0), 2);
    EXPECT_EQ(pixel(KIT_TEX_NAMES + s, 0, 0), 3);
    EXPECT_EQ(pixel(KIT_TEX_QUARTER_DRAW + s, 0, 0), 4);
    // The threads stop before the device root is cleared and before the scratch folder goes out of
    // scope, so no load can reach for a folder that is gone.
    fileStopThreads();
    io::setRoot("host0:", "");
}

}  // namespace
