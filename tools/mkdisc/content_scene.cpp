// The stadium scene files (74404-74593): common textures, stadium 0 and
// stadium 1 by day and night, their scene files, every preset, the cold-weather,
// variant and fast-draw files, and the presentation's object table, all in the
// common text archive.
#include "disc.h"

#include "packed_writer.h"
#include "scene_writer.h"

#include <string>

namespace {

constexpr u32 kScenePresets = 38;

void addScene(mkdisc::Disc& disc) {
    for (auto& [id, bytes] : scnw::sampleSceneFiles())
        disc.add(mkdisc::kCommonText, id & 0xffff, bytes, scnw::sampleFileName(id), false);
    // The preset table maps the 38 presets one to one onto files 74406-74443;
    // every preset gets the sample boards, so no match's preset goes missing.
    const std::vector<u8> preset = scnw::samplePresetFile();
    for (u32 id = scnw::kSamplePreset0 + 1; id < scnw::kSamplePreset0 + kScenePresets; ++id)
        disc.add(mkdisc::kCommonText, id & 0xffff, preset, "scene_preset_" + std::to_string(id) + ".bin", false);
    disc.add(mkdisc::kCommonText, scnw::kObjectTableFile & 0xffff, packw::packZlib(scnw::sampleObjectTable()),
             "object_table0.bin");
}

}  // namespace

MKDISC_CONTENT(scene, addScene);
