// qal-view: draws a model file through the engine's own model instances, draw
// layers and camera into PNG pictures, optionally animated.
//
//   qal-view MODEL [--entry N] [--tex FILE]... [--anim FILE] [--frames N] --out DIR
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/animation.h"
#include "gfx3d/camera.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"
#include "runtime/model_draw.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"
#include "picture_files.h"
#include "texture_writer.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The limit applies twice in loadFile, to the file on disk and to its expanded size. The messages
// there spell out 8 MB as text, so they have to change with it.
constexpr u32 kMaxFile = 8u * 1024 * 1024;
constexpr int kMaxFrames = 1000;
// The bytes give red 0x60, green 0x80, blue 0x60, the same colour run passes to vwSetFogColor.
// Keep the two equal, or distant parts of the model fade to a colour other than the background.
constexpr u32 kGround = 0xFF608060;  // ABGR: the clear colour stands for the ground

const char* kUsage =
    "usage: qal-view MODEL [--entry N] [--tex FILE]... [--anim FILE] [--frames N] --out DIR\n"
    "\n"
    "Draws MODEL (a model block, plain or packed) with the textures of every --tex FILE\n"
    "(texture blocks or texture sets) through the engine's model instances, layers and\n"
    "camera, with a ground shadow under it, into DIR/frame_000.png, frame_001.png, ...\n"
    "  --entry N    MODEL is a relocatable block of models (a kit model file with its\n"
    "               detail versions, a shared model list): draw its entry N; without\n"
    "               it such a block's first model is drawn\n"
    "  --anim FILE  a skeletal animation for the model's joints, or a keyframe\n"
    "               (camera) animation that moves the camera\n"
    "  --frames N   pictures spread evenly over the animation's length (default 1, at most 1000)\n"
    "  --out DIR    the folder for the pictures (made when missing)\n"
    "Nothing is written unless every picture is made.\n";

// Returns 1 so that parse and run can write `return fail(...)`; both use 0 for success and main
// passes the 1 on as the exit code.
int fail(const std::string& m) {
    std::fprintf(stderr, "qal-view: %s\n", m.c_str());
    return 1;
}

// A block in console memory. After entryOf the pointer may lie inside a larger block, and size
// then counts the bytes up to that block's end, not the length of the entry itself.
struct Loaded {
    u8* at = nullptr;
    u32 size = 0;
};

// The file in console memory (heap 1), expanded when packed; false with a message.
bool loadFile(const std::string& path, Loaded* out, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *why = "cannot read " + path;
        return false;
    }
    std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        *why = path + ": empty file";
        return false;
    }
    if (bytes.size() > kMaxFile) {
        *why = path + ": larger than 8 MB";
        return false;
    }
    u32 size = u32(bytes.size());
    const auto* packed = reinterpret_cast<const PackedHeader*>(bytes.data());
    // The size test comes first, so the header is only looked at when it is all there and the
    // subtraction cannot wrap. The stored size must match the rest of the file exactly; anything
    // else is loaded as a plain file.
    if (size >= kPackedHeaderSize && packCheck(packed, size) && packed->storedSize == size - kPackedHeaderSize) {
        // Only what the header says, so several packed files fit the heap.
        const u32 want = packOutputSize(packed);
        if (want == 0 || want > kMaxFile) {
            *why = path + ": expands to " + std::to_string(want) + " bytes, not 1 to 8 MB";
            return false;
        }
        auto* at = static_cast<u8*>(memAllocAligned(1, 64, want));
        if (!at) {
            *why = path + ": no room in console memory";
            return false;
        }
        // The result is compared as a signed 64-bit number, so a negative value fails the test
        // just as a short count does.
        const s64 n = packExpandInto(packed, size, at, want);
        if (n != s64(want)) {
            *why = path + ": packed data damaged";
            return false;
        }
        out->at = at;
        out->size = u32(n);
        return true;
    }
    auto* at = static_cast<u8*>(memAllocAligned(1, 64, size));
    if (!at) {
        *why = path + ": no room in console memory";
        return false;
    }
    // The vector goes away on return, and the engine refers to data by console address, so the
    // bytes have to move into the console heap.
    std::memcpy(at, bytes.data(), size);
    out->at = at;
    out->size = size;
    return true;
}

// What a file that is not a texture block is, for the message that refuses it; empty when unknown.
std::string otherKind(const Loaded& l, const ModelData* model) {
    if (l.size >= sizeof(ModelData) && mdlIsModel(reinterpret_cast<const ModelData*>(l.at)) &&
        mdlCheckBlock(reinterpret_cast<ModelData*>(l.at), l.size))
        return "a model block";
    if (anmIsValid(l.at) && anmCheckBlock(l.at, l.size)) return "a keyframe animation";
    if (sklCheckBlock(l.at, l.size, u32(mdlJointCount(model)))) return "a skeletal animation";
    return "";
}

// Models and animations are turned away first, then the data is taken as a single texture or as a
// relocatable set of them. The model must be loaded beforehand, because its joint count is used to
// recognise a skeletal animation. Set members registered before a bad one stay registered; run
// stops on the failure.
bool registerTextures(const std::string& path, const Loaded& l, const ModelData* model, std::string* why) {
    const std::string kind = otherKind(l, model);
    if (!kind.empty()) {
        *why = path + ": " + kind + ", not a texture block or texture set";
        return false;
    }
    if (l.size >= sizeof(TexImage) && rdU32(l.at) == kTexMagic) {
        auto* tex = reinterpret_cast<TexImage*>(l.at);
        if (!txmCheckImage(tex, l.size)) {
            *why = path + ": the texture block's header does not match its data";
            return false;
        }
        txmRegister(tex);
        return true;
    }
    if (l.size < sizeof(TexSet) || !fileRelocateBlock(l.at, l.size)) {
        *why = path + ": neither a texture block nor a texture set";
        return false;
    }
    const auto* set = reinterpret_cast<const TexSet*>(l.at);
    const u32 base = mem::addrOf(l.at);
    for (s32 i = 0; i < set->count; ++i) {
        // After relocation the table holds console addresses of four bytes each, so subtracting
        // the block's base turns an entry back into an offset. Empty entries are skipped.
        const u32 e = rdU32(mem::ptr<u8>(set->table) + 4 * i);
        if (!e) continue;
        const u32 off = e - base;
        // An address below the base makes off wrap to a huge number, hence the separate test. Once
        // both tests pass, l.size - off below cannot go under zero and is the room left for this
        // member.
        if (e < base || off + sizeof(TexImage) > l.size) {
            *why = path + ": member " + std::to_string(i) + " lies outside the file";
            return false;
        }
        if (rdU32(mem::ptr<u8>(e)) != kTexMagic) {
            *why = path + ": a relocatable block whose member " + std::to_string(i) + " is not a texture record";
            return false;
        }
        if (!txmCheckImage(mem::ptr<TexImage>(e), l.size - off)) {
            *why = path + ": member " + std::to_string(i) + " is damaged";
            return false;
        }
        txmRegister(mem::ptr<TexImage>(e));
    }
    return true;
}

// Every texture slot of the model that no --tex file gave gets a white texture: the model is drawn
// untextured (and lit as its meshes say). Returns the ids it stands in for.
std::vector<u32> standInTextures(const ModelData* m) {
    std::vector<u32> missing;
    const u32* slots = mdlSlotTable(m);
    for (u32 i = 0; i < m->slotCount; ++i) {
        const u32 id = slots[i];
        if (!id || txmFind(id)) continue;
        TexImage* t = txmCreate(nullptr, id, kTexKind8888, 8, 8);
        if (!t) break;
        // One 32-bit pixel for each of the 8 by 8 texels, with all channels at full value.
        const std::vector<u32> white(64, 0xFFFFFFFFu);
        txmSetPixels(t, white.data());
        txmRegister(t);
        missing.push_back(id);
    }
    return missing;
}

// Centre and radius of the model from its bounds, or its joints; `reach` is the half diagonal of the
// box, the radius of a sphere around the whole model.
void modelExtent(const ModelData* m, f32* c, f32* r, f32* reach) {
    // The limits start inside out so that the first point replaces both. The flag `any` records
    // whether a point came in, because otherwise these huge values would reach the results.
    f32 lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    bool any = false;
    if (m->bounds) {
        // The corners lie in the first joint's space: into model space by its matrix (row vectors).
        const f32* b = mdlAt<const f32>(m, m->bounds);
        const f32* j = m->jointMatrices && m->jointCount ? mdlAt<const f32>(m, m->jointMatrices) : nullptr;
        for (int k = 0; k < 8; ++k) {
            const f32* p = b + 4 * k;
            for (int i = 0; i < 3; ++i) {
                // Each corner takes four floats, of which three are used. Elements 12 to 14 of the
                // matrix are the translation: with no rotation and a translation of (5, 0, 0),
                // corner (1, 0, 0) becomes (6, 0, 0). Without a joint the corner is taken as it
                // stands.
                const f32 v = j ? p[0] * j[i] + p[1] * j[4 + i] + p[2] * j[8 + i] + j[12 + i] : p[i];
                lo[i] = std::fmin(lo[i], v);
                hi[i] = std::fmax(hi[i], v);
                any = true;
            }
        }
    }
    if (!any && m->jointMatrices && m->jointCount) {
        const f32* j = mdlAt<const f32>(m, m->jointMatrices);
        for (u32 k = 0; k < m->jointCount; ++k)
            for (int i = 0; i < 3; ++i) {
                // Without bounds, the translation row of each 16-float joint matrix serves as a
                // point, so the extent covers the joints and not the surface around them.
                lo[i] = std::fmin(lo[i], j[16 * k + 12 + i]);
                hi[i] = std::fmax(hi[i], j[16 * k + 12 + i]);
                any = true;
            }
    }
    if (!any) {
        for (int i = 0; i < 3; ++i) lo[i] = hi[i] = 0;
    }
    // The ground (y = 0) stays in the picture, with the shadow on it.
    lo[1] = std::fmin(lo[1], 0.0f);
    hi[1] = std::fmax(hi[1], 0.0f);
    // Here d becomes the longest side and diag the squared diagonal. A box of 20 by 30 by 10,
    // ground included, gives r = 15 and reach = sqrt(1400) / 2, about 18.7. The floor of 10 on
    // both keeps the camera distance and fog range from shrinking to nothing for a tiny or empty
    // model.
    f32 d = 0, diag = 0;
    for (int i = 0; i < 3; ++i) {
        c[i] = (lo[i] + hi[i]) / 2;
        d = std::fmax(d, hi[i] - lo[i]);
        diag += (hi[i] - lo[i]) * (hi[i] - lo[i]);
    }
    *r = std::fmax(d / 2, 10.0f);
    *reach = std::fmax(std::sqrt(diag) / 2, 10.0f);
}

struct Options {
    std::string model, anim, out;
    std::vector<std::string> tex;
    int frames = 1;
    // Any negative value means that no entry was asked for; run then tries the file as a plain
    // model before it looks for a block of models.
    long entry = -1;   // the model is entry N of a relocatable block
};

// Returns 0 when the options are usable, otherwise 1 with the message already printed. A repeated
// --anim, --out, --entry or --frames replaces the earlier value, while each --tex adds a file.
int parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i onto the value, so the loop does not see it again as an argument of its own. The
        // next argument is taken as it is, even when it begins with a dash.
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--tex") {
            if (!value(&v)) return fail("--tex needs a file");
            o->tex.push_back(v);
        } else if (a == "--anim") {
            if (!value(&o->anim)) return fail("--anim needs a file");
        } else if (a == "--out") {
            if (!value(&o->out)) return fail("--out needs a folder");
        } else if (a == "--entry") {
            if (!value(&v)) return fail("--entry needs a number");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // The empty test matters here: strtol turns an empty string into 0 with nothing left
            // over, which would pass as entry 0. For --frames the lower limit of 1 already refuses
            // that case.
            if (!end || *end || v.empty() || n < 0) return fail("--entry takes a number from 0");
            o->entry = n;
        } else if (a == "--frames") {
            if (!value(&v)) return fail("--frames needs a number");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n < 1 || n > kMaxFrames) return fail("--frames takes a number from 1 to 1000");
            o->frames = int(n);
        } else if (!a.empty() && a[0] == '-') {
            return fail("unknown option " + a);
        } else if (o->model.empty()) {
            o->model = a;
        } else {
            return fail("one model only (extra argument " + a + ")");
        }
    }
    if (o->model.empty()) return fail("no model file given");
    if (o->out.empty()) return fail("--out DIR is needed");
    return 0;
}

// Sets up the engine, loads the model, then textures, then the animation, places camera, light and
// fog, and draws each frame into memory before writing any. Later loads depend on the model, since
// its joint count and texture slots decide what is accepted and what is filled in.
int run(const Options& o) {
    mem::init();
    mem::reset();
    kernel::boot();
    txmInit();
    gfxInit();
    memInit();
    // loadFile and the shadow allocate from heap 1, so it has to exist before the first file is
    // loaded.
    memCreateHeap(1, 0x09000000, 0x09E00000);
    memSetCurrentHeap(1);
    vwInit();
    rstMaterialDefaults();
    lgtClearAll();

    std::string why;
    Loaded model;
    if (!loadFile(o.model, &model, &why)) return fail(why);
    // entry N of a relocatable block, checked to lie inside it
    auto entryOf = [&](const Loaded& block, long n, Loaded* out) {
        const auto* b = reinterpret_cast<const RelocBlock*>(block.at);
        u32 at;
        std::memcpy(&at, mem::ptr<const u8>(b->tableOffset) + 4 * n, 4);
        const u32 base = mem::addrOf(block.at);
        if (!at || at < base || at - base >= block.size) return false;
        out->at = mem::ptr<u8>(at);
        // A block of 0x1000 bytes with an entry 0x200 in leaves 0xE00. Callers pass the same
        // object as block and out, so base is taken before out->at is written and block.size is
        // read before it is replaced.
        out->size = block.size - (at - base);
        return true;
    };
    long entry = o.entry;
    // A file that passes as a plain model is never relocated here. If both tests fail, nothing
    // changes and the model check further down reports the error.
    if (entry < 0 && !mdlCheckBlock(reinterpret_cast<ModelData*>(model.at), model.size) &&
        fileRelocateBlock(model.at, model.size)) {
        // a block of models (kit models with their detail versions, shared
        // lists, a ball, body or head with its pictures): its first model is drawn
        const long count = std::max<s32>(reinterpret_cast<const RelocBlock*>(model.at)->count, 0);
        long models = 0, first = -1;
        for (long i = 0; i < count; ++i) {
            Loaded e;
            if (!entryOf(model, i, &e) || !mdlCheckBlock(reinterpret_cast<ModelData*>(e.at), e.size)) continue;
            ++models;
            if (first < 0) first = i;
        }
        if (first < 0) return fail(o.model + ": a block of " + std::to_string(count) + " entries, none of them a model");
        std::printf("qal-view: a block of %ld model%s: entry %ld drawn\n", models, models == 1 ? "" : "s", first);
        // The result needs no test, because the same entry was already resolved in the loop above.
        entryOf(model, first, &model);
    } else if (entry >= 0) {
        if (!fileRelocateBlock(model.at, model.size)) return fail(o.model + ": not a relocatable block");
        const long count = std::max<s32>(reinterpret_cast<const RelocBlock*>(model.at)->count, 0);
        if (entry >= count)
            return fail(o.model + ": no entry " + std::to_string(entry) + " (" + std::to_string(count) + " entries)");
        if (!entryOf(model, entry, &model)) return fail(o.model + ": entry " + std::to_string(entry) + " is empty");
    }
    auto* md = reinterpret_cast<ModelData*>(model.at);
    // A plain model or an entry picked by the loop has passed this check once already, so
    // mdlCheckBlock has to accept a block it has seen before.
    if (!mdlCheckBlock(md, model.size)) return fail(o.model + ": not a model block (or damaged)");
    for (const std::string& t : o.tex) {
        Loaded l;
        if (!loadFile(t, &l, &why) || !registerTextures(t, l, md, &why)) return fail(why);
    }
    const std::vector<u32> missing = standInTextures(md);
    if (!missing.empty()) {
        std::string ids;
        for (u32 id : missing) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        std::printf("qal-view: no texture for id%s %s: drawn untextured\n", missing.size() == 1 ? "" : "s", ids.c_str());
    }
    Loaded anim;
    // At most one of the two becomes true. With no animation length stays 0, so every frame is
    // drawn at time 0 and the pictures are alike.
    bool skeletal = false, camera = false;
    f32 length = 0;
    if (!o.anim.empty()) {
        if (!loadFile(o.anim, &anim, &why)) return fail(why);
        // The keyframe test comes first, and a block that passes it but is damaged is refused at
        // once instead of being tried as a skeletal animation.
        if (anmIsValid(anim.at)) {
            if (!anmCheckBlock(anim.at, anim.size)) return fail(o.anim + ": keyframe animation damaged");
            camera = true;
            length = anmGetLength(anim.at);
        } else if (sklCheckBlock(anim.at, anim.size, u32(mdlJointCount(md)))) {
            skeletal = true;
            length = sklAnimLength(anim.at);
        } else {
            return fail(o.anim + ": not an animation for this model (" + std::to_string(mdlJointCount(md)) + " joints)");
        }
    }

    mdiInit();
    mdiSet3dOn(1);
    camInit();
    camSetDefaults();
    f32 c[3], r, reach;
    modelExtent(md, c, &r, &reach);
    // Render space is the game world x mirrored and a fifth: the camera takes game units. The eye
    // stands along (2, -1, 2) / 3 at twice the radius of a sphere round the whole model (its bounds and
    // the ground under it), which keeps all of it in the picture at the focal distance of 400.
    const f32 away = 2 * reach / 3;
    const f32 e[3] = {c[0] + 2 * away, c[1] - away, c[2] + 2 * away};
    // For a centre of (0, 15, 0) and a reach of 18.7, away is about 12.5, the eye lies near (25,
    // 2.5, 25) and the camera receives about (-125, 12.5, 125). The target below needs the same
    // mirroring and scale.
    camSetEyeXyz(-5 * e[0], 5 * e[1], 5 * e[2]);
    camSetTargetXyz(-5 * c[0], 5 * c[1], 5 * c[2]);
    camSetFocal(400);
    // In game units the far side of the model is at most 15 * reach from the starting eye. As
    // reach is no more than about 1.74 * r, that stays well within 100 * r + 1000.
    camSetNearFar(5, 5 * 20 * r + 1000);
    const f32 front[4] = {-0.4f, 0.6f, 0.7f, 0}, white[4] = {1, 1, 1, 1};
    lgtSetKind1(0, front, white);
    // Distance fades the far side of the model towards the ground, so that even a flat model shows its depth.
    const f32 dist = 3 * away;
    vwSetFogColor(0x60, 0x80, 0x60);
    vwSetFogRange(std::fmax(dist - reach, 1.0f), dist + 3 * reach);

    ModelInstance* inst = mdiCreate(skeletal ? 1 : 0, 1, 0, 0, 1);
    if (!inst) return fail("no room for the model instance");
    mdiSetPart(inst, 0, md);
    // Comes after mdiSetPart, so the instance already has its model, and before the loop sets the
    // first pose.
    if (skeletal) mdiBuildSkeletons(inst, nullptr);
    inst->enabled = 1;
    mdiAddToLayer(inst, 1);
    // One allocation holds the block header and its four vertices. The vertices begin right behind
    // the header, at shadow + 1, and the header stores their console address, not a host pointer.
    auto* shadow = static_cast<MeshBlock*>(memAllocAligned(1, 16, sizeof(MeshBlock) + 4 * sizeof(MeshVertex)));
    if (!shadow) return fail("no room for the shadow");
    std::memset(shadow, 0, sizeof(MeshBlock) + 4 * sizeof(MeshVertex));
    shadow->flags = 4;
    shadow->count = 1;
    shadow->vertices = mem::addrOf(shadow + 1);
    mdiSetExtraParams(inst, 0, shadow, 0.5f * r);
    KeyframePlayer player;
    if (camera) camAnimStart(&player, anim.at);

    // All pictures stay in memory until the loop is done, so memory use grows with --frames and a
    // failure before that point leaves the output folder untouched.
    std::vector<texw::Picture> pictures;
    for (int i = 0; i < o.frames; ++i) {
        // The end of the animation is not drawn: a length of 60 with 4 frames gives times 0, 15,
        // 30 and 45. In a looping animation the last picture therefore does not repeat the first.
        const f32 t = length * f32(i) / f32(o.frames);
        if (skeletal) mdiSetAnimation(inst, anim.at, t);
        if (camera) camApplyAnimation(&player, nullptr, 1, 0, 1.0f, t, 0);
        // The order within a frame matters: animation time first, then the camera update, then the
        // clear, the pose and the drawing. The picture is grabbed last, before the next frame
        // clears the buffer.
        camFrameUpdate();
        picf::startFrame(kGround);
        mdiPoseTask();
        mdiLayer0Task();
        mdiDrawTask();
        pictures.push_back(picf::grabDrawBuffer());
    }
    // The instance leaves its layer before it is destroyed, so the layer does not keep a reference
    // to it.
    mdiRemoveFromLayer(inst);
    mdiDestroy(inst);

    if (!picf::writeFrames(o.out, pictures, &why)) return fail(why);
    std::printf("%zu picture%s in %s\n", pictures.size(), pictures.size() == 1 ? "" : "s", o.out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for before anything is parsed, so it works next to wrong options too and
    // exits with 0. A call without arguments prints the same text to stderr and exits with 2.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Options o;
    if (parse(argc, argv, &o)) return 1;
    const int rc = run(o);
    // Reached whether run succeeded or failed. Bad options return earlier, before run has booted
    // the kernel.
    kernel::halt();
    return rc;
}
