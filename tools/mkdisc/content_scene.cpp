// The stadium scene files (74404-74593): common textures, stadium 0 and
// stadium 1 by day and night, their scene files, preset 0, the cold-weather,
// variant and fast-draw files, and the presentation's object table, all in the
// common text archive.
#include "disc.h"

#include "packed_writer.h"
#include "scene_writer.h"

namespace {

void addScene(mkdisc::Disc& disc) {
    for (auto& [id, bytes] : scnw::sampleSceneFiles())
        disc.add(mkdisc::kCommonText, id & 0xffff, bytes, scnw::sampleFileName(id), false);
    disc.add(mkdisc::kCommonText, scnw::kObjectTableFile & 0xffff, packw::packZlib(scnw::sampleObjectTable()),
             "object_table0.bin");
}

}  // namespace

MKDISC_CONTENT(scene, addScene);
