// What the runtime's test rigs share: a fresh console with one heap, a scratch
// folder on the host that the console's devices can point at, and the ordered
// shut-down of what a rig started.
#pragma once

#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rig {

// Fresh console memory, a running kernel, the heap table and heap 1 as the
// current heap over [base, end).
inline void bootConsole(u32 heapBase, u32 heapEnd) {
    mem::init();
    mem::reset();
    kernel::boot();
    memInit();
    memCreateHeap(1, heapBase, heapEnd);
    memSetCurrentHeap(1);
}

// Stops the loader threads and the kernel that bootConsole started.
inline void haltConsole() {
    fileStopThreads();
    memShutdown();
    kernel::halt();
}

// A folder under /tmp for one test, removed with everything in it at the end.
class ScratchDir {
public:
    explicit ScratchDir(const char* tag) {
        std::string tmpl = std::string("/tmp/qal-") + tag + "-XXXXXX";
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& str() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Writes a file below the folder, making the folders on its way.
    void write(const std::string& rel, const std::vector<u8>& bytes) const {
        std::filesystem::path p = std::filesystem::path(path_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    std::string path_;
};

}  // namespace rig
