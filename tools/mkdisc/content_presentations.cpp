// The attract demonstration's seven presentation lists: 70 clips at the fixed
// indices 9058-9127 of category 1.
#include "disc.h"
#include "packed_writer.h"
#include "presentation_writer.h"

#include <cstdio>
#include <string>

namespace {

void addPresentations(mkdisc::Disc& disc) {
    for (int list = 0; list < presw::kLists; ++list)
        for (int k = 0; k < presw::kFilesPerList; ++k) {
            const u32 index = presw::kFirstIndex + u32(presw::kFilesPerList * list + k);
            char name[32];
            std::snprintf(name, sizeof name, "present%d_%d.bin", list, k);
            disc.add(mkdisc::kCommonText, index, packw::packZlib(presw::sampleClip(list, k)), name);
        }
}

}  // namespace

MKDISC_CONTENT(presentations, addPresentations);
