// qal-tex: looks into texture files through the program's own reader, and
// makes texture blocks from pictures.
//
//   qal-tex info FILE              every texture: slot, id, kind, size, levels
//   qal-tex dump FILE OUTDIR       every level of every texture as PNG
//   qal-tex make KIND PNG OUT [--id N] [--levels N] [--linear] [--packed]
//                                  one texture block from a picture (KIND: t4, t8, 5551, 8888)
//
// FILE is a texture block, a texture set or a 2D texture file (named packed
// blocks), plain or packed.
#include "console/memory.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "packed_writer.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"
#include "texture_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lists or exports the textures of a file, and builds a single texture block from a PNG. The info
// and dump commands share load, which puts the file at a fixed address in emulated console memory,
// works out which of three layouts it has and returns Entry records pointing into that memory. The
// make command does not touch console memory: it turns the picture into a record, the record into
// bytes, packs them on request and moves the finished file into place.
constexpr u32 kLoadAt = 0x08800000;            // where the file sits in console memory
constexpr u32 kMaxFile = 16u * 1024 * 1024;
// The heap starts where the largest file ends: 0x08800000 plus 16 MiB is 0x09800000. Raising
// kMaxFile or moving either address alone could make the two overlap.
constexpr u32 kHeapBase = 0x09800000, kHeapEnd = 0x09C00000;

const char* kUsage =
    "usage: qal-tex info FILE\n"
    "       qal-tex dump FILE OUTDIR\n"
    "       qal-tex make KIND PNG OUT [--id N] [--levels N] [--linear] [--packed]\n"
    "\n"
    "FILE is a texture block, a texture-set file or a 2D texture file, plain or packed.\n"
    "  info  lists every texture: slot, id, kind, size and levels\n"
    "  dump  writes every level of every texture as PNG into OUTDIR:\n"
    "        SLOT-ID.png (SLOT-ID-lK.png for level K) for a set, ID.png for a block\n"
    "  make  writes one texture block of KIND (t4, t8, 5551, 8888) from a PNG picture;\n"
    "        --id N (default 1), --levels N extra levels (0-6), --linear unswizzled,\n"
    "        --packed wrapped as a packed file as the disc holds it\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string& m) {
    std::fprintf(stderr, "qal-tex: %s\n", m.c_str());
    return 1;
}

// A kind outside 0 to 5 maps to the first name, so the table is not read past its end.
const char* kindName(int kind) {
    static const char* names[] = {"?", "T4", "T8", "5551", "8888", "DXT1"};
    return names[kind >= 0 && kind <= 5 ? kind : 0];
}

// The tex pointer is borrowed: it leads into console memory, either the loaded file or a block
// expanded on the heap, and is good only while that memory stays set up.
struct Entry {
    int slot;          // -1 for a single block
    TexImage* tex;
    std::string name;  // 2D texture files name their textures
};

// A 2D texture file: every block expanded and checked; false with a message.
bool load2d(const std::string& path, u8* at, u32 size, std::vector<Entry>* out, std::string* why) {
    // Must come before the header is used, since the block and name tables are then followed as
    // console addresses. The caller has already run txhFileCheck on the data.
    txhFileRelocate(at);
    const auto* h = reinterpret_cast<const TexFileHeader*>(at);
    // Only the low byte is the number of blocks: a count field of 0x0203 gives 3.
    for (u32 i = 0; i < (h->count & 0xff); ++i) {
        const auto* packed = mem::ptr<const PackedHeader>(rdU32(mem::ptr<u8>(h->blockTable) + 4 * i));
        // The expanded block is left on the heap because the Entry made from it keeps the pointer.
        auto* tex = static_cast<TexImage*>(packExpandOnHeap(packed, 1));
        if (!tex || !txmCheckImage(tex, packOutputSize(packed))) {
            *why = path + ": block " + std::to_string(i) + " is damaged (it does not expand to a texture record)";
            return false;
        }
        // Without a name table the name stays empty, and info then leaves its name column out.
        const char* name = h->nameTable ? mem::ptr<const char>(rdU32(mem::ptr<u8>(h->nameTable) + 4 * i)) : "";
        out->push_back({int(i), tex, name});
    }
    (void)size;
    return true;
}

// Reads FILE into console memory and finds its textures; false with a message.
bool load(const std::string& path, std::vector<Entry>* out, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) { *why = "cannot read " + path; return false; }
    std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Checked while the size is still a size_t, before it is narrowed to u32 and before anything
    // is copied to console memory.
    if (bytes.size() > kMaxFile) { *why = path + ": larger than 16 MB"; return false; }
    mem::init();
    memInit();
    memCreateHeap(1, kHeapBase, kHeapEnd);   // the inflater's work memory
    memSetCurrentHeap(1);
    u8* at = mem::ptr<u8>(kLoadAt);
    u32 size = u32(bytes.size());
    const auto* packed = reinterpret_cast<const PackedHeader*>(bytes.data());
    // A file that starts with the texture magic is taken as plain without trying the packed
    // header. The stored size must account for all bytes after the header, so a file with extra
    // bytes at its end is not expanded.
    if (size >= kPackedHeaderSize && rdU32(bytes.data()) != kTexMagic && packCheck(packed, size) &&
        packed->storedSize == size - kPackedHeaderSize) {
        // The output limit keeps the expanded data below the heap, which holds the inflater's work
        // memory during this call.
        const s64 n = packExpandInto(packed, size, at, kMaxFile);
        if (n < 0) { *why = path + ": packed data damaged"; return false; }
        size = u32(n);
    } else if (size) {   // an empty file has no bytes to copy: it is refused as too short below
        std::memcpy(at, bytes.data(), size);
    }
    // The single block is tested first because its magic settles the matter. A set is tried last,
    // since it is recognised only by its size and by whether its table can be relocated.
    if (size >= sizeof(TexImage) && rdU32(at) == kTexMagic) {
        auto* tex = reinterpret_cast<TexImage*>(at);
        if (!txmCheckImage(tex, size)) { *why = path + ": the texture block's header does not match its data"; return false; }
        out->push_back({-1, tex, ""});
        return true;
    }
    if (txhFileCheck(at, size)) return load2d(path, at, size, out, why);
    if (size < sizeof(TexSet)) { *why = path + ": neither a texture block nor a texture set (too short)"; return false; }
    if (!fileRelocateBlock(at, size)) {
        *why = path + ": neither a texture block nor a texture set (member table outside the file)";
        return false;
    }
    const auto* set = reinterpret_cast<const TexSet*>(at);
    for (s32 i = 0; i < set->count; ++i) {
        const u32 e = rdU32(mem::ptr<u8>(set->table) + 4 * i);
        // An empty slot is skipped, but the slots after it keep their own numbers in the listing.
        if (!e) continue;
        // Turns the member's console address back into a file offset: 0x08800400 gives 0x400. The
        // bytes from there to the end of the file are the most the member may use.
        const u32 off = e - kLoadAt;
        if (off + sizeof(TexImage) > size || !txmCheckImage(mem::ptr<TexImage>(e), size - off)) {
            *why = path + ": member " + std::to_string(i) + " is damaged (its header does not match its data)";
            return false;
        }
        out->push_back({int(i), mem::ptr<TexImage>(e), ""});
    }
    return true;
}

int info(const std::string& path) {
    std::vector<Entry> list;
    std::string why;
    if (!load(path, &list, &why)) return fail(why);
    for (const Entry& e : list) {
        const TexImage* t = e.tex;
        // The level count includes the base picture, so a texture with 2 extra levels shows 3.
        std::printf("%4d  id %-10u %-4s %4u x %-4u levels %d  %s%s%s%s\n", e.slot, t->id, kindName(txmKindOf(t)), t->width,
                    t->height, txmExtraLevels(t) + 1, t->swizzled ? "swizzled" : "linear",
                    txmGetClut(t) ? ", palette" : "", e.name.empty() ? "" : "  ", e.name.c_str());
    }
    std::printf("%zu texture%s\n", list.size(), list.size() == 1 ? "" : "s");
    return 0;
}

int dump(const std::string& path, const fs::path& outDir) {
    std::vector<Entry> list;
    std::string why;
    if (!load(path, &list, &why)) return fail(why);
    // Every picture is decoded first and written into a scratch folder, which
    // only then moves into place: a failure leaves nothing behind.
    std::vector<std::pair<std::string, texw::Picture>> pics;
    for (const Entry& e : list) {
        for (int k = 0; k <= txmExtraLevels(e.tex); ++k) {
            texw::Picture p;
            p.w = txmLevelWidth(e.tex, k);
            p.h = txmLevelHeight(e.tex, k);
            // A level with no width or height has no pixels to write and is passed over without
            // failing the dump.
            if (p.w <= 0 || p.h <= 0) continue;
            p.rgba.resize(size_t(p.w) * size_t(p.h) * 4);
            if (!txmDecodeLevel(e.tex, k, p.rgba.data()))
                return fail(path + ": texture " + std::to_string(e.tex->id) + " cannot be decoded");
            // For slot 3 and id 17, the base picture becomes 3-17.png and level 2 becomes
            // 3-17-l2.png. A single block has slot -1 and gives 17.png.
            std::string name = (e.slot >= 0 ? std::to_string(e.slot) + "-" : "") + std::to_string(e.tex->id);
            if (k) name += "-l" + std::to_string(k);
            pics.emplace_back(name + ".png", std::move(p));
        }
    }
    if (!texw::writePngSet(outDir.string(), pics, &why)) return fail(why);
    std::printf("%zu picture%s of %zu texture%s written to %s\n", pics.size(), pics.size() == 1 ? "" : "s", list.size(),
                list.size() == 1 ? "" : "s", outDir.string().c_str());
    return 0;
}

// Base 0 lets strtol accept hexadecimal and octal, so 0x10 is 16 and 010 is 8. An empty string,
// trailing characters or a value out of range returns false and leaves out as it was.
bool number(const char* s, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 0);
    if (!*s || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int make(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string k = argv[2];
    // Zero stands for an unknown name here, which the next line turns into an error.
    const int kind = k == "t4" ? texw::kT4 : k == "t8" ? texw::kT8 : k == "5551" ? texw::k5551 : k == "8888" ? texw::k8888 : 0;
    if (!kind) return fail("unknown kind " + k + " (t4, t8, 5551 or 8888)");
    long id = 1, levels = 0;
    bool linear = false, packed = false;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--id" && i + 1 < argc) {
            if (!number(argv[++i], 1, 0xFFFFFFFFL, &id)) return fail("--id takes a number from 1");
        } else if (a == "--levels" && i + 1 < argc) {
            if (!number(argv[++i], 0, 6, &levels)) return fail("--levels takes 0 to 6");
        } else if (a == "--linear") {
            linear = true;
        } else if (a == "--packed") {
            packed = true;
        } else {
            return usage();
        }
    }
    texw::Picture pic;
    std::string why;
    if (!texw::readPng(argv[3], &pic, &why)) return fail(std::string(argv[3]) + ": " + why);
    if (pic.w > 512 || pic.h > 512) return fail(std::string(argv[3]) + ": the GE draws textures of at most 512 x 512");
    texw::Record r;
    if (!texw::fromPicture(pic, kind, u32(id), int(levels), &r, &why)) return fail(std::string(argv[3]) + ": " + why);
    // The flag belongs to the record, so it has to be set before recordBytes turns the record into
    // file bytes.
    r.swizzled = !linear;
    std::vector<u8> bytes = texw::recordBytes(r);
    if (packed) bytes = packw::packZlib(bytes);
    // The data goes to a name beside the target and is renamed at the end, so a failed write does
    // not replace an existing file.
    const std::string out = argv[4], tmp = out + ".partial";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return fail("cannot write " + out);
        }
    }
    std::error_code ec;
    fs::rename(tmp, out, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return fail("cannot write " + out);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) return info(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "dump") == 0) return dump(argv[2], argv[3]);
    // Any number of arguments is passed on, because make checks the count and the options itself.
    if (argc >= 2 && std::strcmp(argv[1], "make") == 0) return make(argc, argv);
    return usage();
}
