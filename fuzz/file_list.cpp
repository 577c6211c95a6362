// Fuzz target: the file list image as the host devices read it at loader start,
// and the paths built from it. The first two bytes choose the sound and text
// languages; the rest is the image.
#include "console/io.h"
#include "console/memory.h"
#include "runtime/file_loader.h"
#include "runtime/settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string gDir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/qal-fuzz-list-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    gDir = tmpl;
    std::atexit([] {
        std::remove((gDir + "/filelist.bin").c_str());
        ::rmdir(gDir.c_str());
    });
    mem::init();
    io::setRoot("host0:", gDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size - 2 > kFileListCapacity) return 0;
    std::FILE* f = std::fopen((gDir + "/filelist.bin").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
    // What the last run left behind the image must not count.
    std::memset(mem::ptr(kFileListBase), 0xA5, std::min<size_t>(size + 64, kFileListCapacity));
    if (!fileReadFileList()) return 0;
    if (fileListSize() != size - 2) __builtin_trap();
    cfgSet(0, data[0] % 24);
    cfgSet(1, data[1] % 24);
    for (u32 cat = 0; cat < 8; ++cat) {
        for (u32 idx : {0u, 1u, 2u, 3u, 7u, 31u, 68u, 0xFFFFu}) {
            char out[256];
            std::memset(out, 0x5A, sizeof out);
            out[0] = 0;
            fileBuildPath(fileMakeId(cat, idx), out, "host0:");
            if (!std::memchr(out, 0, sizeof out)) __builtin_trap();
        }
    }
    return 0;
}
