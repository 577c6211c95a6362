// Fuzz target: the file-system kit binding an archive from a file on "disc0:"
// and loading its members by id and by path, and the same file bound as a file
// list. The input is the archive file.
#include "console/io.h"
#include "kits/fskit/fskit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const u32 kConfig[kFsCfgWords] = {0, 6, 6, 0, 2, 0, 6, 10, 256};
std::string gDir;
// Sized once at start and lent to the kit by each fsInit, so it must not be resized before
// fsFinish.
std::vector<u8> gWork;
volatile u64 gSink;

// malloc(0) may return null, which would look like a failed allocation, so an empty request takes
// one byte.
void* kitAlloc(void*, u32 size) { return std::malloc(size ? size : 1); }
void kitFree(void*, void* p) { std::free(p); }

bool writeInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((gDir + "/a.cpk").c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // The close counts too, since buffered bytes may fail to reach the file only then. It runs
    // even after a short write.
    return std::fclose(f) == 0 && ok;
}

// Loads one member into a buffer of its size, polling as the loader does.
void load(FsBinder binder, bool byPath, u32 id, const char* path, s64 size) {
    // Sizes come from the archive, so negative ones and those above 1 MiB are skipped before a
    // buffer is made.
    if (size < 0 || size > (1 << 20)) return;
    // The extra byte gives a member of size 0 a real buffer address.
    std::vector<u8> buf(std::size_t(size) + 1);
    FsLoader l = fsLoaderCreate();
    if (!l) return;
    int r = byPath ? fsLoad(l, binder, path, 0, u32(size), buf.data()) : fsLoadById(l, binder, id, 0, u32(size), buf.data());
    if (r == 0) {
        // At most four server steps. A loader still busy after them falls to the error branch and
        // is destroyed, so no input can hang the loop.
        for (int i = 0; i < 4 && fsLoaderStatus(l) == kFsStatusBusy; ++i) fsServer();
        if (fsLoaderStatus(l) == kFsStatusComplete) {
            s64 got = fsLoaderLoadedSize(l);
            // Loading more than was asked for breaks the loader's contract, so it counts as a
            // crash.
            if (got < 0 || got > size) __builtin_trap();
            if (got) gSink = gSink + buf[std::size_t(got) - 1];
        } else {
            gSink = gSink + u64(fsLoaderErrorCode(l));
        }
    }
    fsLoaderDestroy(l);
}

void bindAndLoad(bool fileList, u32 tableSize) {
    // The kit works in this table while the file is bound, so it is declared first and outlives
    // the binder destroyed at the end.
    std::vector<u8> table(tableSize);
    FsBinder binder = fsBinderCreate();
    if (!binder) return;
    FsBindId bind = fileList ? fsBindFileList(binder, "disc0:/a.cpk", table.data(), tableSize)
                             : fsBindCpk(binder, "disc0:/a.cpk", table.data(), tableSize);
    if (bind) {
        fsServer();
        if (fsBindStatus(bind) == kFsStatusComplete) {
            for (u32 id = 0; id < (fileList ? 4u : 72u); ++id) load(binder, false, id, nullptr, fsFileSizeById(binder, id));
            for (const char* p : {"a.bin", "d/a.bin", "b", "x/y/big", "01_bootset.bin"})
                load(binder, true, 0, p, fsFileSize(binder, p));
        }
        gSink = gSink + u64(fsBindErrorCode(bind));
    }
    fsBinderDestroy(binder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/qal-fuzz-fskit-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    gDir = tmpl;
    // Registered after gDir was constructed, so it runs before that string is destroyed. The file
    // goes first because rmdir needs an empty directory.
    std::atexit([] {
        std::remove((gDir + "/a.cpk").c_str());
        ::rmdir(gDir.c_str());
    });
    io::setRoot("disc0:", gDir);
    gWork.resize(std::size_t(fsWorkSize(kConfig)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || !writeInput(data, size)) return 0;
    // Configuration and work size don't depend on the input, so a failure here is a fault of the
    // setup or of an earlier run's clean-up.
    if (fsInit(kConfig, gWork.data(), u32(gWork.size())) != 0) std::abort();
    fsSetHeapCallbacks(kitAlloc, kitFree, nullptr);
    // The input's length picks the mode: 101 bytes turn the check on, 100 turn it off.
    fsSetCheckCrc(size & 1);
    bindAndLoad(false, 0x24000);
    bindAndLoad(false, 256);  // tables that do not fit their buffer
    bindAndLoad(true, 4096);
    fsFinish();
    io::reset();
    return 0;
}
