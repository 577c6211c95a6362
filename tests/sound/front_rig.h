// The sound front end on the host: SD_initHost over console memory, the driver
// ticked by hand, every command the router hands to the driver recorded.
#pragma once

#include "console/log.h"
#include "console/memory.h"
#include "sound/sound_front.h"
#include "sound/sound_output.h"
#include "sound/sound_router.h"
#include "sound/sound_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace frig {

using Post = std::array<u32, 4>;
inline std::vector<Post> gPosts;
inline void record(u32 code, int p1, int p2, int p3) { gPosts.push_back({code, u32(p1), u32(p2), u32(p3)}); }

inline constexpr u32 kWork = 0x09000000;

struct Front {
    Front() {
        mem::init();
        mem::reset();
        SD_resetState();
        sndRouterReset();
        strmSetFake(0, 0);
        strmSetFake(1, 0);
        SD_initHost(mem::ptr<void>(kWork));
        frames(4);  // the boot's queued category masters
        gPosts.clear();
        sndSetPostTrace(record);
    }
    ~Front() {
        sndSetPostTrace(nullptr);
        sdrvStopManual();
        strmSetFake(0, -1);
        strmSetFake(1, -1);
        SD_resetState();
    }
    // The posts of one code.
    static std::vector<Post> of(u32 code) {
        std::vector<Post> out;
        for (const Post& p : gPosts)
            if (p[0] == code) out.push_back(p);
        return out;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) SD_main();
    }
};

}  // namespace frig
