// qal-kit: looks into the kit textures' files through the program's own
// reader and writes their members as PNG.
//
//   qal-kit dump FILE OUTDIR [--plain | --scrambled]
//   qal-kit compose TEAMID OUT.png [--kit 0-3] [--player ID] [--disc DIR]
#include "compose.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "players/kit_file.h"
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

// Turns the members of a packed texture set into PNG pictures, or passes a team, kit and player on
// to composeKit. For a dump, the file's bytes go through read, which expands them at fixed console
// addresses and lists the members; picture then converts each to RGBA, and the set is written once
// all have converted. Console memory and a heap are set up before read runs. The listed members
// point into the expanded data, so a second read overwrites them. Failures give exit code 1, wrong
// usage 2.
constexpr u32 kLoadAt = 0x08800000;
constexpr u32 kExpandAt = 0x09000000;
// Limits both the file and its expanded data, and just fills the gaps between the addresses:
// 0x08800000 plus 8 MB is 0x09000000, and 8 MB more is 0x09800000, where the heap begins. A larger
// limit needs the addresses moved too.
constexpr u32 kMaxFile = 8u * 1024 * 1024;
constexpr u32 kHeapBase = 0x09800000, kHeapEnd = 0x09C00000;

const char* kUsage =
    "usage: qal-kit dump FILE OUTDIR [--plain | --scrambled]\n"
    "       qal-kit compose TEAMID OUT.png [--kit 0-3] [--player ID] [--disc DIR]\n"
    "\n"
    "FILE is a kit or part file, a glyph file or a small-picture file: a packed\n"
    "texture set. dump writes each member into OUTDIR as M.png (M the member's\n"
    "number): pictures in their palette's colours, unscrambled; a palette-only\n"
    "member as a strip of its entries (N x 1).\n"
    "\n"
    "Kit and part files are stored with their first words scrambled; glyph and\n"
    "small-picture files are plain. The file is first read as a plain file; when\n"
    "that does not give a sound texture set, it is unscrambled and read again.\n"
    "  --plain      read it as a plain file only\n"
    "  --scrambled  read it as a scrambled kit or part file only\n"
    "\n"
    "compose runs the program headless over the disc (default: the sample disc,\n"
    "disc/ beside the tool) to its first match, puts team TEAMID on side 0 and\n"
    "has the program compose the team's kit from the disc's database and kit\n"
    "files, with the player's name and number drawn from the kit's glyph sheets.\n"
    "OUT.png is 512 x 320: the composed kit (512 x 256) in its colours, and below\n"
    "it the name (256 x 64, at x 0) and the number (64 x 64, at x 320) on the\n"
    "shirt's colour.\n"
    "  --kit K      0 the keeper's, 1 the outfield kit (default), 2 and 3 the\n"
    "               second choices of each\n"
    "  --player ID  a player of the team's squad (default: its first keeper for\n"
    "               kits 0 and 2, its first other player for 1 and 3)\n"
    "  --disc DIR   the disc folder to read\n"
    "It exits 1 with the reason, and writes nothing, for a team without kits, a\n"
    "kit outside 0-3 or a player not in the squad.\n";

// Returns 2 so that "return fail(...), usage()" prints the reason, then the help, and exits with 2
// instead of fail's 1.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}
int fail(const std::string& m) {
    std::fprintf(stderr, "qal-kit: %s\n", m.c_str());
    return 1;
}

// tex points into the data at kExpandAt and is not owned; index is the slot in the member table,
// which also names the PNG.
struct Member {
    int index;
    TexImage* tex;
};

// Expands the file (as it is, or unscrambled) and lists its members; an
// empty reason when it worked.
std::string read(std::vector<u8> bytes, bool scrambled, std::vector<Member>* out) {
    // A failed plain try may already have listed members, so the list starts empty each time. The
    // bytes come by value because unscrambling changes them in place and the caller needs them
    // unchanged for its second try.
    out->clear();
    if (bytes.size() < kPackedHeaderSize) return "too short for a packed file";
    if (scrambled && !chrKitFileToggle(bytes.data(), u32(bytes.size()))) return "too short for a kit or part file";
    u8* at = mem::ptr<u8>(kLoadAt);
    std::memcpy(at, bytes.data(), bytes.size());
    const auto* h = reinterpret_cast<const PackedHeader*>(at);
    if (!packCheck(h, u32(bytes.size()))) return "its packed header does not match its length";
    u8* set = mem::ptr<u8>(kExpandAt);
    const s64 n = packExpandInto(h, u32(bytes.size()), set, kMaxFile);
    // Expansion gives a signed length; at least 8 bytes are needed for the two words read below,
    // the member count and the table's address.
    if (n < 8) return "its packed data is damaged";
    const u32 size = u32(n);
    s32 count;
    std::memcpy(&count, set, 4);
    if (count < 1 || count > 64) return "it is not a texture set (member count " + std::to_string(count) + ")";
    // Must come before the loop: the table and member words are used as console addresses from
    // here on.
    if (!fileRelocateBlock(set, size)) return "it is not a texture set (member table outside the data)";
    for (s32 i = 0; i < count; ++i) {
        u32 e, table;
        std::memcpy(&table, set + 4, 4);
        std::memcpy(&e, mem::ptr<u8>(table) + 4 * i, 4);
        // An empty slot is skipped but keeps its number, so a set with only slots 0 and 2 filled
        // gives 0.png and 2.png.
        if (!e) continue;
        // The offset wraps if e lies below kExpandAt, which is why that is tested first. For e =
        // 0x09000040 it is 0x40, and the image check gets the size - 0x40 bytes that remain.
        const u32 off = e - kExpandAt;
        if (e < kExpandAt || off >= size || !txmCheckImage(mem::ptr<TexImage>(e), size - off))
            return "member " + std::to_string(i) + " is damaged (its header does not match its data)";
        out->push_back({int(i), mem::ptr<TexImage>(e)});
    }
    if (out->empty()) return "the texture set has no members";
    return "";
}

// A member with no width or height is taken as a palette: 16 entries become a 16 x 1 picture of 64
// bytes. False means there is nothing to show or the decoding failed, and ends the dump.
bool picture(const TexImage* t, texw::Picture* p) {
    if (t->width == 0 || t->height == 0) {
        const int n = txmClutEntryCount(t);
        if (n <= 0) return false;
        p->w = n, p->h = 1;
        p->rgba.assign(size_t(n) * 4, 0);
        std::memcpy(p->rgba.data(), txmGetClut(t), size_t(n) * 4);
        return true;
    }
    p->w = t->width, p->h = t->height;
    p->rgba.resize(size_t(p->w) * size_t(p->h) * 4);
    return txmDecodeLevel(t, 0, p->rgba.data());
}

// Mode 0 tries plain, then scrambled; 1 tries plain only, 2 scrambled only.
int dump(const std::string& path, const fs::path& outDir, int mode) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail("cannot read " + path);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Checked here because read copies the bytes to kLoadAt without a limit of its own.
    if (bytes.size() > kMaxFile) return fail(path + ": larger than 8 MB");
    mem::init();
    memInit();
    memCreateHeap(1, kHeapBase, kHeapEnd);
    memSetCurrentHeap(1);
    std::vector<Member> members;
    // "not tried" only keeps the reason non-empty, so that mode 2 goes on to the scrambled read
    // below.
    std::string why = mode == 2 ? "not tried" : read(bytes, false, &members);
    const char* kind = "plain";
    if (!why.empty() && mode != 1) {
        const std::string scrambledWhy = read(bytes, true, &members);
        if (scrambledWhy.empty()) why.clear(), kind = "scrambled";
        else if (mode == 2) why = scrambledWhy;
        else why = "as a plain file " + why + "; unscrambled " + scrambledWhy;
    }
    if (!why.empty()) return fail(path + ": " + why);
    // All members are decoded before any is written, so one that fails leaves no half-finished set
    // in the folder.
    std::vector<std::pair<std::string, texw::Picture>> pics;
    for (const Member& m : members) {
        texw::Picture p;
        if (!picture(m.tex, &p)) return fail(path + ": member " + std::to_string(m.index) + " cannot be decoded");
        pics.emplace_back(std::to_string(m.index) + ".png", std::move(p));
    }
    if (!texw::writePngSet(outDir.string(), pics, &why)) return fail(why);
    std::printf("%zu picture%s of a %s file written to %s\n", pics.size(), pics.size() == 1 ? "" : "s", kind,
                outDir.string().c_str());
    return 0;
}

// A whole decimal number in [lo, hi].
bool number(const std::string& s, long lo, long hi, int* v) {
    // Nine digits at most, so 999999999 still fits a 32-bit long and int. Signs and spaces are
    // refused below, and *v changes only on success.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const long n = std::strtol(s.c_str(), nullptr, 10);
    if (n < lo || n > hi) return false;
    *v = int(n);
    return true;
}

int compose(const std::vector<std::string>& args, const char* argv0) {
    ComposeRequest req;
    std::vector<std::string> pos;
    // Starts past the word "compose". Options not given keep ComposeRequest's defaults, kit 1 and
    // player -1.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before each ++i, so an option at the end of the line never reads past args.
        const bool more = i + 1 < args.size();
        if (a == "--kit") {
            if (!more || !number(args[++i], 0, 3, &req.kit)) return fail("--kit takes a number from 0 to 3");
        } else if (a == "--player") {
            if (!more || !number(args[++i], 1, 65535, &req.player)) return fail("--player takes a player id from 1 to 65535");
        } else if (a == "--disc") {
            if (!more) return fail("--disc needs a folder");
            req.disc = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return fail("unknown option " + a), usage();
        } else {
            pos.push_back(a);
        }
    }
    if (pos.size() != 2) return fail("compose takes a team id and an output file"), usage();
    if (!number(pos[0], 0, 372, &req.team)) return fail("the team id is a number from 0 to 372, not " + pos[0]);
    // The folder comes from the path the tool was started with: bin/qal-kit gives bin/disc, and a
    // bare qal-kit gives disc in the current folder.
    if (req.disc.empty()) req.disc = (fs::path(argv0).parent_path() / "disc").string();
    // Never returns, so no return value is needed after it.
    composeKit(req, pos[1]);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    // Taken before the loop below, which would refuse --kit, --player and --disc as unknown
    // options.
    if (!args.empty() && args[0] == "compose") return compose(args, argv[0]);
    int mode = 0;
    std::vector<std::string> pos;
    for (const std::string& a : args) {
        if (a == "--plain") mode = 1;
        else if (a == "--scrambled") mode = 2;
        else if (a.rfind("--", 0) == 0) return fail("unknown option " + a), usage();
        else pos.push_back(a);
    }
    if (pos.empty()) return usage();
    if (pos[0] != "dump") return fail("unknown command " + pos[0]), usage();
    if (pos.size() != 3) return usage();
    return dump(pos[1], pos[2], mode);
}
