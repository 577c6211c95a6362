// Every stand-in overlay image, at the index of its overlay's file id in the
// overlay archive. Member names start with the index in hex, so that their
// ASCII order is the order of the indices.
#include "disc.h"

#include "overlay_image.h"
#include "phrase_writer.h"
#include "overlays/common/standin.h"
#include "runtime/overlay.h"

#include <cstdio>
#include <string>

namespace {

void addOverlays(mkdisc::Disc& disc) {
    u32 n = 0;
    const StandIn* const* all = stiAll(&n);
    for (u32 i = 0; i < n; ++i) {
        const StandIn& s = *all[i];
        const u32 index = kOvlDefaultTable[s.overlay].fileId & 0xFFFF;
        char name[64];
        std::snprintf(name, sizeof name, "%02x_%s.bin", index, s.name);
        disc.add(mkdisc::kOverlays, index, phw::isPhraseImage(s) ? phw::phraseImageBuild(s) : stiImageBuild(s), name);
    }
}

}  // namespace

MKDISC_CONTENT(overlays, addOverlays);
