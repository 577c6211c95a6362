// The file loader through its two threads, on the host direct device with a
// file list image, one frame service per frame.
#include "runtime/file_loader.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "gfx3d/texture_manager.h"
#include "packed_writer.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The main heap spans 4 MB and the small heap starts where it ends. kScratch lies 2 MB past that
// point, outside both, so no heap block can overlap a caller buffer.
constexpr u32 kHeapBase = 0x09000000;
constexpr u32 kHeapEnd = 0x09400000;
constexpr u32 kSmallBase = 0x09400000;  // heap 2: 64 KB, for memory pressure
constexpr u32 kSmallEnd = 0x09410000;
constexpr u32 kScratch = 0x09600000;    // plain console memory: caller buffers

// One delivery as the callback saw it. The bytes are copied because the block may be freed or read
// into again before the test looks at them.
struct Event {
    u32 tag;
    u32 fileId;
    u32 data;
    u32 size;
    std::vector<u8> bytes;
};
std::vector<Event> gEvents;

// The tag is the first word of the caller data. A failed load arrives with data 0 and leaves bytes
// empty.
void record(const FileLoadResult* r) {
    Event e{rdU32(r->callerData), r->fileId, r->data, r->size, {}};
    if (r->data) e.bytes.assign(mem::ptr<u8>(r->data), mem::ptr<u8>(r->data) + r->size);
    gEvents.push_back(e);
}

// The same n and seed give the same bytes, so a test can rebuild the expected content. The shifted
// index keeps the pattern from simply repeating every 256 bytes.
std::vector<u8> pattern(size_t n, u32 seed) {
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++) v[i] = u8((i * 131 + seed * 17) ^ (i >> 7));
    return v;
}

// Overlay ids carry the category in the upper half and the index in the lower: index 0 is
// 0x00040000, as the log lines checked further down show.
FileId ovl(u32 i) { return fileMakeId(FILE_CAT_OVERLAY, i); }

class FileLoader : public ::testing::Test {
protected:
    rig::ScratchDir dir{"file"};

    // The order matters: the heaps, the host root and the file list must be in place before
    // fileInit, which reads the list for a host device. The volatile memory has to be held too,
    // because loads pause while it is lent out.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        rig::bootConsole(kHeapBase, kHeapEnd);
        memCreateHeap(2, kSmallBase, kSmallEnd);
        io::reset();
        io::setRoot("host0:", dir.str());
        gfxVolatileAcquire();
        txmInit();
        gEvents.clear();
        cfgSet(0, 2);
        cfgSet(1, 5);

        packw::FileList list;
        list.overlayFolder = "OVER";
        for (int i = 0; i < 16; i++) list.overlayFiles.push_back("f" + std::to_string(i) + ".bin");
        // An archive record is a folder, its subfolders, and files that name their subfolder by
        // position. File 1 here is {1, "s1.bin"}, giving 0SOUND/b/s1.bin. The first number of the
        // key is the language row, 0 for the common archives.
        list.archives[{0, 0}] = {"0SOUND", {"a", "b"}, {{0, "s0.bin"}, {1, "s1.bin"}}};
        list.archives[{3, 0}] = {"GSOUND", {"v"}, {{0, "g0.bin"}}};
        auto img = packw::fileListImage(list);
        write("filelist.bin", img);
        fileInit(FILE_DEV_HOST_DIRECT);
    }
    void TearDown() override {
        rig::haltConsole();
        io::setRoot("host0:", "");
    }

    void write(const std::string& rel, const std::vector<u8>& bytes) { dir.write(rel, bytes); }
    void putOverlay(u32 i, const std::vector<u8>& bytes) { write("OVER/f" + std::to_string(i) + ".bin", bytes); }

    // Frame services until the loader is idle; the number of frames it took.
    int frames(int max = 200) {
        // Stops after max frames, so a load that never ends shows up in the checks that follow
        // instead of hanging the test. An idle loader gives 0.
        int n = 0;
        while (!fileAllDone() && n < max) {
            fileFrameService();
            n++;
        }
        return n;
    }
    // Passes the address of its own parameter, which is gone once this returns. That works because
    // the loader copies the caller data when the request is submitted.
    static int load(FileId id, u32 tag, const FileLoadOptions* o = nullptr) {
        return fileLoadEx(id, record, &tag, 4, o);
    }
};

TEST_F(FileLoader, DeliversPackedStoredAndUnchangedFiles) {
    auto a = pattern(70000, 1), b = pattern(100, 2), c = pattern(3000, 3);
    putOverlay(0, packw::packZlib(a));
    putOverlay(1, packw::packStored(b));
    putOverlay(2, c);
    ASSERT_EQ(load(ovl(0), 10), 1);
    ASSERT_EQ(load(ovl(1), 11), 1);
    // The fields are the flags, the caller's read buffer, the caller's target buffer, the heap for
    // reading and the heap for the result. A zero buffer makes the loader allocate one, and a zero
    // heap ends up on heap 1 here.
    FileLoadOptions raw{FILE_LOAD_UNCHANGED, 0, 0, 0, 0};
    ASSERT_EQ(load(ovl(2), 12, &raw), 1);
    EXPECT_LT(frames(), 20);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0].bytes, a);
    EXPECT_EQ(gEvents[0].data % 16, 0u);
    EXPECT_EQ(gEvents[1].bytes, b);
    // An unchanged load delivers what was read from the device: 3000 bytes take two sectors of
    // 2048. Only the first 3000 bytes are compared, as the rest is padding.
    EXPECT_EQ(gEvents[2].size, 4096u);  // whole sectors
    EXPECT_EQ(gEvents[2].data % 64, 0u);
    EXPECT_EQ(std::memcmp(gEvents[2].bytes.data(), c.data(), c.size()), 0);
    EXPECT_EQ(gEvents[2].fileId, ovl(2));
    // The read buffers of the packed loads went back; the delivered blocks are the caller's.
    EXPECT_EQ(memGetLiveCount(1), 3);
}

// All five requests are queued before the first frame service, so none has started when the urgent
// ones arrive. Urgent requests overtake the normal ones but not each other, hence 3, 4, 0, 1, 2.
TEST_F(FileLoader, UrgentRequestsGoAheadInArrivalOrder) {
    for (u32 i = 0; i < 5; i++) putOverlay(i, packw::packStored(pattern(64, i)));
    for (u32 i = 0; i < 3; i++) load(ovl(i), i);
    FileLoadOptions urgent{FILE_LOAD_URGENT, 0, 0, 0, 0};
    load(ovl(3), 3, &urgent);
    load(ovl(4), 4, &urgent);
    frames();
    std::vector<u32> order;
    for (auto& e : gEvents) order.push_back(e.tag);
    EXPECT_EQ(order, (std::vector<u32>{3, 4, 0, 1, 2}));
}

// Runs the same four loads twice and compares the kernel traces and the frame counts, so any
// change in the order in which the threads hand work over shows up.
TEST_F(FileLoader, SameLoadsGiveTheSameHandOvers) {
    for (u32 i = 0; i < 4; i++) putOverlay(i, packw::packZlib(pattern(3000 + 500 * i, i)));
    std::string trace[2];
    for (auto& t : trace) {
        kernel::traceEnable(true);
        for (u32 i = 0; i < 4; i++) load(ovl(i), i);
        int n = frames();
        t = kernel::traceText() + " frames " + std::to_string(n);
        kernel::traceEnable(false);
        // The delivered blocks are given back so that the second pass starts with the heap as the
        // first found it.
        for (auto& e : gEvents) memFree(mem::ptr<void>(e.data));
        gEvents.clear();
    }
    EXPECT_EQ(trace[0], trace[1]);
    // Two traces that recorded nothing would also be equal, so both queues must appear by name.
    EXPECT_NE(trace[0].find("TQ_FILE_DECOMPRESS"), std::string::npos);
    EXPECT_NE(trace[0].find("TQ_FILE_LOAD"), std::string::npos);
}

// Done means that no request for the file is pending, so an id that was never submitted counts as
// done.
TEST_F(FileLoader, DoneQueries) {
    EXPECT_EQ(fileIsDone(ovl(9)), 1);  // never submitted
    EXPECT_EQ(fileAllDone(), 1);
    putOverlay(5, packw::packStored(pattern(10, 5)));
    load(ovl(5), 5);
    EXPECT_EQ(fileIsDone(ovl(5)), 0);
    EXPECT_EQ(fileIsDone(ovl(6)), 1);
    EXPECT_EQ(fileAllDone(), 0);
    frames();
    EXPECT_EQ(fileIsDone(ovl(5)), 1);
    EXPECT_EQ(fileAllDone(), 1);
    // The size is that of the host file rounded up to whole sectors, so ten packed bytes give
    // 2048. It does not depend on a load being pending.
    EXPECT_EQ(fileGetSize(ovl(5)), 2048u);
    EXPECT_EQ(fileGetSize(ovl(15)), 0u);  // no such host file
}

// Cancels a request in two states: still queued, and already taken up but waiting for its read
// buffer. In neither case may the callback run or a block stay allocated.
TEST_F(FileLoader, CancelWaitingAndReading) {
    putOverlay(0, pattern(20000, 0));
    putOverlay(1, packw::packStored(pattern(50, 1)));
    // Waiting: gone at once, nothing called, nothing allocated.
    load(ovl(1), 1);
    // The result is 1 when a pending request was cancelled and 0 when there was none, as the
    // second call shows.
    EXPECT_EQ(fileCancel(ovl(1)), 1);
    EXPECT_EQ(fileAllDone(), 1);
    EXPECT_EQ(fileCancel(ovl(1)), 0);
    // Reading: its buffer cannot be had yet on the small heap, so it waits there.
    void* hog = memAlloc(2, 48 * 1024);
    // With 48 KB of the 64 KB heap taken, less than 16 KB is left, too little for the 20480 bytes
    // that the next load needs.
    ASSERT_NE(hog, nullptr);
    FileLoadOptions raw{FILE_LOAD_UNCHANGED, 0, 0, 0, 2};
    load(ovl(0), 0, &raw);
    // These frames move the request out of the queue and into its wait for memory, so the cancel
    // below meets the second state.
    for (int i = 0; i < 3; i++) fileFrameService();
    EXPECT_EQ(fileIsDone(ovl(0)), 0);
    EXPECT_EQ(fileCancel(ovl(0)), 1);
    memFree(hog);
    // The memory is free again, so a request that had survived the cancel would now finish and
    // show up in gEvents.
    frames();
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(memGetLiveCount(2), 0);
    EXPECT_EQ(memGetLiveCount(1), 0);
}

// Once the packed data has been read, the request belongs to the expanding stage and fileCancel
// refuses it. The load then waits for its target block and is delivered in full when memory is
// free.
TEST_F(FileLoader, ExpandingIsNotCancellableAndWaitsForMemory) {
    auto data = pattern(30000, 7);
    putOverlay(3, packw::packZlib(data));
    void* hog = memAlloc(2, 48 * 1024);
    FileLoadOptions opt{0, 0, 0, 1, 2};  // read on heap 1, expand on the full heap 2
    load(ovl(3), 3, &opt);
    for (int i = 0; i < 4; i++) fileFrameService();
    EXPECT_EQ(fileIsDone(ovl(3)), 0);
    // The refusal leaves the request as it was: the delivery further down is this same load.
    EXPECT_EQ(fileCancel(ovl(3)), 0);
    EXPECT_TRUE(gEvents.empty());
    memFree(hog);
    frames();
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].bytes, data);
    EXPECT_EQ(memHeapOfPointer(mem::ptr<void>(gEvents[0].data)), 2);
}

// A load whose buffer cannot be had holds every later load in its place,
// says so once with its file and size, and says when it has its memory.
TEST_F(FileLoader, AStarvedLoadIsLoggedOnceAndKeepsTheOrder) {
    // Each case starves a different stage. An unchanged load lacks its read buffer, sized in
    // sectors (ten of 2048 make 20480), while a packed load reads on heap 1 and lacks its target,
    // sized to the expanded 20000 bytes.
    const struct { const char* what; FileLoadOptions opt; u32 bytes; } cases[] = {
        {"read", {FILE_LOAD_UNCHANGED, 0, 0, 0, 2}, 20480},   // 20000 bytes in whole sectors
        {"target", {0, 0, 0, 1, 2}, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gEvents.clear();
        // The file must fit the case: plain bytes for the unchanged load, a packed file for the
        // one that expands.
        putOverlay(0, c.opt.flags & FILE_LOAD_UNCHANGED ? pattern(20000, 1) : packw::packStored(pattern(20000, 1)));
        putOverlay(1, packw::packStored(pattern(100, 2)));
        void* hog = memAlloc(2, 48 * 1024);
        logCapture(true);
        logClearCaptured();
        load(ovl(0), 0, &c.opt);
        load(ovl(1), 1);   // needs nothing of heap 2
        // Several frames pass while the load is starved, so a message written on each retry would
        // be counted more than once below.
        for (int i = 0; i < 6; i++) fileFrameService();
        EXPECT_TRUE(gEvents.empty());
        EXPECT_EQ(fileIsDone(ovl(1)), 0);
        // Counts the captured lines that contain the text, which lets the checks ask for exactly
        // one.
        auto lines = [](const std::string& part) {
            int n = 0;
            for (const std::string& l : logCaptured()) n += l.find(part) != std::string::npos;
            return n;
        };
        const std::string waits = "file: 0x00040000 (host0:OVER/f0.bin) waits for a " + std::string(c.what) +
                                  " buffer of " + std::to_string(c.bytes) + " bytes on heap 2";
        EXPECT_EQ(lines(waits), 1);
        EXPECT_EQ(lines("file: heap 2's largest free block has "), 1);
        memFree(hog);
        frames();
        EXPECT_EQ(lines("file: 0x00040000 has its " + std::to_string(c.bytes) + " bytes after "), 1);
        logCapture(false);
        ASSERT_EQ(gEvents.size(), 2u);
        EXPECT_EQ(gEvents[0].tag, 0u);
        EXPECT_EQ(gEvents[1].tag, 1u);
        // Frees the blocks so that the second case finds the heaps as the first did.
        for (const Event& e : gEvents) memFree(mem::ptr<void>(e.data));
    }
}

// Both loads read into the same caller buffer. B's target is on heap 1, which has room, yet B must
// not start reading while A's packed data is still in the buffer, or A would expand B's bytes.
TEST_F(FileLoader, SharedCallerReadBufferWaitsForTheEarlierDelivery) {
    auto a = pattern(20000, 1), b = pattern(20000, 2);
    putOverlay(0, packw::packStored(a));
    putOverlay(1, packw::packStored(b));
    void* hog = memAlloc(2, 48 * 1024);
    // A's packed data waits in the caller's buffer while its target cannot be had.
    FileLoadOptions optA{0, kScratch, 0, 1, 2}, optB{0, kScratch, 0, 1, 1};
    load(ovl(0), 0, &optA);
    load(ovl(1), 1, &optB);
    for (int i = 0; i < 5; i++) fileFrameService();
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(fileIsDone(ovl(1)), 0);
    memFree(hog);
    frames();
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].tag, 0u);
    EXPECT_EQ(gEvents[0].bytes, a);
    EXPECT_EQ(gEvents[1].bytes, b);
}

// The second read may begin only after the first callback has returned. The callback copies the
// buffer, so an early read would show up as wrong bytes in the first event.
TEST_F(FileLoader, TwoUnchangedLoadsIntoOneCallerBuffer) {
    putOverlay(0, pattern(5000, 1));
    putOverlay(1, pattern(5000, 2));
    FileLoadOptions raw{FILE_LOAD_UNCHANGED, 0, kScratch, 0, 0};
    load(ovl(0), 0, &raw);
    load(ovl(1), 1, &raw);
    frames();
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].data, kScratch);
    EXPECT_EQ(std::memcmp(gEvents[0].bytes.data(), pattern(5000, 1).data(), 5000), 0);
    EXPECT_EQ(std::memcmp(gEvents[1].bytes.data(), pattern(5000, 2).data(), 5000), 0);
    EXPECT_EQ(memGetLiveCount(1), 0);  // the caller's buffer is never the loader's
}

// While the volatile memory is lent, a queued load makes no progress but is not failed either; it
// goes on once the memory is taken back.
TEST_F(FileLoader, LoadsPauseWhileTheVolatileMemoryIsLent) {
    putOverlay(0, packw::packStored(pattern(10, 0)));
    gfxVolatileRelease(1);
    load(ovl(0), 0);
    for (int i = 0; i < 10; i++) fileFrameService();
    EXPECT_EQ(fileIsDone(ovl(0)), 0);
    gfxVolatileAcquire();
    frames();
    EXPECT_EQ(gEvents.size(), 1u);
}

// Five kinds of bad input, each of which must end in one callback with a null block and size 0.
// Nothing may stay allocated, so the buffers of loads that failed half way have to be given back
// too.
TEST_F(FileLoader, BadFilesCompleteAsFailedLoads) {
    auto damaged = packw::packZlib(pattern(9000, 4));
    damaged[45] ^= 0xFF;
    damaged[46] ^= 0x0F;
    putOverlay(0, damaged);
    auto longer = packw::packStored(pattern(100, 5));
    // The word at offset 4 is the stored size. The file fills a single sector of 2048 bytes, so
    // 5000 would reach past what was read.
    wrU32(&longer[4], 5000);  // stored size runs past the file's sector
    putOverlay(1, longer);
    putOverlay(2, std::vector<u8>(20, 1));  // shorter than a header
    auto huge = packw::packZlib(pattern(100, 6));
    // 0xF0000000 is far more than the 4 MB heap could ever supply, so this load has to fail
    // instead of waiting for memory.
    wrU32(&huge[8], 0xF0000000u);
    putOverlay(3, huge);
    for (u32 i = 0; i < 5; i++) load(ovl(i), i);  // 4: no such file
    // The frame limit tells a prompt failure from one that goes on retrying.
    EXPECT_LT(frames(), 50);
    ASSERT_EQ(gEvents.size(), 5u);
    for (auto& e : gEvents) {
        EXPECT_EQ(e.data, 0u) << e.tag;
        EXPECT_EQ(e.size, 0u) << e.tag;
    }
    EXPECT_EQ(memGetLiveCount(1), 0);  // nothing left behind
}

// Covers the two reasons for refusing a submission: too much caller data and no free request. A
// refused call returns 0 and leaves nothing pending.
TEST_F(FileLoader, SubmissionLimits) {
    putOverlay(0, packw::packStored(pattern(40, 0)));
    std::vector<u8> data(76, 0xAB);
    EXPECT_EQ(fileLoad(ovl(0), record, data.data(), 77), 0);  // longer than the result area
    EXPECT_EQ(fileAllDone(), 1);
    // 76 bytes are accepted, but the last 12 share their place with the file id, address and size
    // that the loader fills in. The first 64 bytes reach the callback as they were given.
    ASSERT_EQ(fileLoad(ovl(0), record, data.data(), 76), 1);
    frames();
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].tag, 0xABABABABu);
    EXPECT_EQ(gEvents[0].fileId, ovl(0));  // the last three words are the result's
    // No frame service runs in this loop, so each request keeps its place in the pool until none
    // is left. The same file may be queued many times.
    for (int i = 0; i < kFileRequestCount; i++) ASSERT_EQ(fileLoadFlags(ovl(0), nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(fileLoad(ovl(0), record, nullptr, 0), 0);  // pool full: refused
    // The requests are all still waiting, so cancelling empties the pool at once and the next
    // submission is accepted.
    fileCancelAll();
    EXPECT_EQ(fileAllDone(), 1);
    EXPECT_EQ(fileLoad(ovl(0), record, nullptr, 0), 1);
    frames();
}

// A preloaded block stands in for the file's packed data. There is no host file for this id, so a
// successful load can only have come from the block.
TEST_F(FileLoader, PreloadedBlockIsUsedInsteadOfReading) {
    auto data = pattern(500, 9);
    auto packed = packw::packZlib(data);
    std::memcpy(mem::ptr(kScratch), packed.data(), packed.size());
    // Setting the block is not enough: it is ignored until filePreloadEnable(1), as the first load
    // shows by failing.
    filePreloadSet(0, ovl(8), kScratch);  // no host file for it
    load(ovl(8), 8);
    frames();
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].data, 0u);  // disabled: read, and there is no file
    filePreloadEnable(1);
    load(ovl(8), 8);
    frames();
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[1].bytes, data);
    EXPECT_EQ(std::memcmp(mem::ptr(kScratch), packed.data(), packed.size()), 0);  // the block stays
}

// Takes the loader's ready-made callbacks through good, refused and missing files. Each gets an
// address in console memory as its caller data and stores the resulting pointer there, or null.
TEST_F(FileLoader, StandardCallbacks) {
    // A texture set: two textures and an empty entry.
    packw::RelocBlockWriter set(3);
    TexImage t1{}, t2{};
    txmCreateNoClut(&t1, 0x501, kTexKind5551, 0, 0);   // header-only records
    txmCreateNoClut(&t2, 0x502, kTexKind5551, 0, 0);
    set.add(0, &t1, 64);
    set.add(2, &t2, 64);
    putOverlay(0, packw::packZlib(set.finish()));
    putOverlay(1, packw::packStored(pattern(64, 1)));
    // The second word places the table at offset 8, which is already the end of this 8-byte block,
    // so its four entries would lie outside.
    putOverlay(2, packw::packStored(std::vector<u8>{4, 0, 0, 0, 8, 0, 0, 0}));  // table outside the block
    u32 slots = kScratch;
    // The slots start as all ones, so a null stored by a callback can be told from a slot that was
    // never written.
    for (u32 i = 0; i < 4; i++) wrU32(mem::ptr(slots + 4 * i), 0xFFFFFFFF);
    u32 w0 = slots, w1 = slots + 4, w2 = slots + 8, w3 = slots + 12;
    fileLoad(ovl(0), fileOnTextureSet, &w0, 4);
    fileLoad(ovl(1), fileOnStorePointer, &w1, 4);
    fileLoad(ovl(2), fileOnRelocBlock, &w2, 4);
    fileLoad(ovl(7), fileOnStorePointer, &w3, 4);  // missing: stores null
    frames();
    u32 setAt = rdU32(mem::ptr(w0));
    ASSERT_NE(setAt, 0u);
    // Follows the relocated block: the word at setAt + 4 holds the table's address, and the
    // table's first entry holds the texture's. The manager finds that same address, so textures
    // are registered in place and the block has to stay allocated.
    EXPECT_EQ(txmFind(0x501), mem::ptr<TexImage>(rdU32(mem::ptr(rdU32(mem::ptr(setAt + 4))))));
    EXPECT_NE(txmFind(0x502), nullptr);
    EXPECT_EQ(rdU32(mem::ptr(setAt + 4)), setAt + 8);
    EXPECT_EQ(std::memcmp(mem::ptr(rdU32(mem::ptr(w1))), pattern(64, 1).data(), 64), 0);
    EXPECT_EQ(rdU32(mem::ptr(w2)), 0u);  // refused block: dropped, null
    EXPECT_EQ(rdU32(mem::ptr(w3)), 0u);
    // A single texture: registered itself, or copied into a registered one and dropped.
    TexImage t3{};
    txmCreateNoClut(&t3, 0x700, kTexKind5551, 0, 0);
    putOverlay(4, packw::packStored(&t3, 64));
    // The caller data chooses what fileOnTexture does: 0 registers the loaded texture itself, and
    // an address copies it into the texture there.
    u32 none = 0, into = mem::addrOf(txmFind(0x501));
    fileLoad(ovl(4), fileOnTexture, &none, 4);
    frames();
    ASSERT_NE(txmFind(0x700), nullptr);
    // Counted after the first load, whose block stays as the registered texture. The second load
    // must free its own block after copying, so the count may not grow.
    s32 live = memGetLiveCount(1);
    fileLoad(ovl(4), fileOnTexture, &into, 4);
    frames();
    EXPECT_EQ(memGetLiveCount(1), live);
    // The copy leaves the target's id alone; taking over 0x700 from the source would break lookups
    // of 0x501.
    EXPECT_EQ(txmFind(0x501)->id, 0x501u);
    // A clone under a new id, not registered.
    TexImage* c = txmCloneAs(0x501, 0x600);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->id, 0x600u);
    EXPECT_EQ(txmFind(0x600), nullptr);
    // A clone is refused when the new id is already registered, when the source id is unknown, and
    // when both are the same.
    EXPECT_EQ(txmCloneAs(0x501, 0x502), nullptr);
    EXPECT_EQ(txmCloneAs(0x777, 0x601), nullptr);
    EXPECT_EQ(txmCloneAs(0x501, 0x501), nullptr);
}

// Builds paths by following the pointers in the file list image. When a record is absent or a
// pointer leads outside the image, nothing is written to out.
TEST_F(FileLoader, PathsFromTheFileList) {
    char out[256] = "";
    fileBuildPath(ovl(3), out, "host0:");
    EXPECT_STREQ(out, "host0:OVER/f3.bin");
    // File 1 of the archive names subfolder 1, which is "b". The prefix is put in front exactly as
    // given.
    fileBuildPath(fileMakeId(FILE_CAT_COMMON_SOUND, 1), out, "R:");
    EXPECT_STREQ(out, "R:0SOUND/b/s1.bin");
    fileBuildHostPath(fileMakeId(FILE_CAT_LANG_SOUND, 0), out);  // sound language 2: row 3
    EXPECT_STREQ(out, "host0:GSOUND/v/g0.bin");
    // Cleared because the next call is expected to write nothing; the previous path would
    // otherwise still be there.
    out[0] = 0;
    fileBuildPath(fileMakeId(FILE_CAT_LANG_TEXT, 0), out, "host0:");  // no record for that row
    EXPECT_STREQ(out, "");
    // A damaged image: pointers outside it are not followed.
    u32 base = kFileListBase;
    wrU32(mem::ptr(base + kFileListCat4Record), 0x08000000);
    fileBuildPath(ovl(3), out, "host0:");
    EXPECT_STREQ(out, "");
    // The table would start inside the image, two bytes before its end, so even its first
    // four-byte word would run past it. A check of the start address alone would let this through.
    wrU32(mem::ptr(base + kFileListArchiveTable), base + fileListSize() - 2);
    fileBuildPath(fileMakeId(FILE_CAT_COMMON_SOUND, 1), out, "host0:");
    EXPECT_STREQ(out, "");
}

// The file list is read at loader start by the host devices only; the archive
// device of the finished game (and no device) leave it as it was.
TEST_F(FileLoader, OnlyTheHostDevicesReadTheFileList) {
    const u32 first = fileListSize();
    ASSERT_GT(first, 0u);
    // The new list differs in folder, file count and size, so a fresh read can be told from the
    // list that SetUp loaded.
    packw::FileList bigger;
    bigger.overlayFolder = "OVER2";
    for (int i = 0; i < 40; i++) bigger.overlayFiles.push_back("g" + std::to_string(i) + ".bin");
    const std::vector<u8> img = packw::fileListImage(bigger);
    ASSERT_NE(img.size(), first);
    write("filelist.bin", img);
    struct { int device; bool reads; } cases[] = {
        {FILE_DEV_NONE, false}, {FILE_DEV_ARCHIVE, false}, {FILE_DEV_HOST_KIT, true}, {2, true},
        {5, true},              {FILE_DEV_HOST_DIRECT, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.device);
        write("filelist.bin", img);
        // Reading the list overwrites this marker, so its survival shows that the device left the
        // memory alone.
        wrU32(mem::ptr(kFileListBase), 0xDEADBEEF);  // marks what was there
        // The running threads are stopped first, since fileInit starts the loader again for the
        // new device.
        fileStopThreads();
        fileInit(c.device);
        EXPECT_EQ(rdU32(mem::ptr(kFileListBase)) != 0xDEADBEEF, c.reads);
        EXPECT_EQ(fileDevice(), c.device);
        if (c.reads) {
            EXPECT_EQ(fileListSize(), img.size());
        }
    }
    char out[256] = "";
    // Index 39 exists only in the new list, as the first had 16 files, so this path shows that the
    // lookups use the new image.
    fileBuildPath(ovl(39), out, "host0:");
    EXPECT_STREQ(out, "host0:OVER2/g39.bin");
}

// With no device the file's presence on the host makes no difference. The request is still
// accepted and completes through its callback with a null block, so a caller waiting for it is not
// left hanging.
TEST_F(FileLoader, NoDevice) {
    fileStopThreads();
    fileInit(FILE_DEV_NONE);
    EXPECT_EQ(fileGetSize(ovl(0)), 0u);
    putOverlay(0, packw::packStored(pattern(10, 0)));
    load(ovl(0), 0);
    frames();
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].data, 0u);
}

}  // namespace
