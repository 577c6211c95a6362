// A console with the display core, heaps 1 and 5 and the scene module set up,
// and small helpers that place file bytes in console memory.
#pragma once

#include "console/memory.h"
#include "runtime/heap.h"
#include "runtime/reloc_block.h"
#include "scene_render.h"
#include "scene_writer.h"
#include "stadium/scene_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace strig {

struct Rig : ::testing::Test {
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scnr::begin(&why)) << why;
    }
    void TearDown() override {
        scnr::stop();
        scnr::end();
    }
    // The bytes on heap 1, 64-byte aligned; relocated as a table when asked.
    static SceneBlock place(const std::vector<u8>& bytes, bool relocate = false) {
        auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        if (relocate) {
            EXPECT_EQ(fileRelocateBlock(p, u32(bytes.size())), 1);
        }
        return {p, u32(bytes.size())};
    }
    static bool startSample(scnr::Conditions c = {}) {
        std::string why;
        const bool ok = scnr::start(scnw::sampleSceneFiles(), c, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
};

inline void put16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(b.data() + at, &v, 2); }
inline void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace strig
