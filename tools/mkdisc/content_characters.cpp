// The characters' data in the common text archive: the kit models the sample
// match wears (kits 0 and 1, the referee kit 257), kit 256, the mascot's
// costume (264), both shared body-parts files, the body template, the skin
// part pictures of the sample players, their body files and heads, the shared
// model lists, the character texture sets, the lookup tables (0x286 in the
// common sound archive) and the expression files.
#include "disc.h"

#include "character_art.h"
#include "character_samples.h"
#include "mascot_samples.h"
#include "packed_writer.h"
#include "players/body_cache.h"
#include "players/kit_model_cache.h"
#include "runtime/file_loader.h"

#include <cstdio>
#include <string>

namespace {

void add(mkdisc::Disc& disc, u32 fileId, const std::vector<u8>& data, const char* fmt, u32 n) {
    char name[40];
    std::snprintf(name, sizeof name, fmt, n);
    const char* archive = fileCategory(fileId) == 0 ? mkdisc::kCommonSound : mkdisc::kCommonText;
    disc.add(archive, fileIndex(fileId), packw::packZlib(data), name, false);
}

void addCharacters(mkdisc::Disc& disc) {
    for (u32 id : {0u, 1u, 256u, 257u}) add(disc, chrKitModelTable(id)->fileId, chrw::kitModelFile(id), "kit_%03u.mdl", id);
    add(disc, chrKitModelTable(kMascotKitModel)->fileId, chrw::mascotKitModelFile(), "kit_%03u.mdl", kMascotKitModel);
    add(disc, 0x10578, chrw::bodyPartsFile(1), "body_parts_%u.mdl", 1);
    add(disc, 0x104e0, chrw::bodyPartsFile(2), "body_parts_%u.mdl", 2);
    for (int part = 0; part < 6; ++part)
        for (u8 tone = 0; tone < 4; ++tone)
            for (u8 v = 0; v < 2; ++v) {
                const u16 code = chrBodyPartCode(part, tone, v);
                add(disc, kBodyPartFiles + code, chrw::partArtFile(part, code), "skin_part_%03u.tex", code);
            }
    for (u32 body = 0; body < 3; ++body) add(disc, 0x1195b + body, chrw::bodyArtFile(0x1195b + body), "body_%02u.mdl", body);
    for (u32 head = 1; head <= 4; ++head) add(disc, 0x12b91 + head, chrw::headArtFile(0x12b91 + head), "head_%02u.mdl", head);
    for (u32 f : {0x10030u, 0x118a5u, 0x118a6u}) add(disc, f, chrw::sharedModelFile(f), "shared_models_%05x.mdl", f);
    add(disc, kBodyTemplateFile, chrw::bodyTemplateFile(), "body_template.mdl", 0);
    for (u32 f : chrw::kTextureSetFiles) add(disc, f, chrw::textureSetArtFile(f), "char_tex_%05x.tex", f);
    for (u32 f : {0x118abu, 0x118aau, 0x118a9u, 0x118a8u, 0x286u}) add(disc, f, chrw::tablesFile(f), "char_tables_%05x.bin", f);
    for (u32 f : {0x1057au, 0x1057bu, 0x1057cu, 0x1057du}) add(disc, f, chrw::expressionFile(f), "expression_%05x.bin", f);
}

}  // namespace

MKDISC_CONTENT(characters, addCharacters);
