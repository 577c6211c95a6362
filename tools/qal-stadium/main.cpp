// qal-stadium: looks into stadium scene files and draws a stadium scene.
//
//   qal-stadium info FILE
//   qal-stadium render [--disc DIR] [--stadium N] [--night] [--frames N] [--sequence KIND] --out DIR
#include "archive_reader.h"
#include "console/kernel.h"
#include "runtime/scene_files.h"
#include "picture_files.h"
#include "scene_render.h"
#include "scene_writer.h"
#include "stadium_info.h"
#include "stadium/camera_shots.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Describes one scene file as text, or renders a stadium scene into numbered pictures. The info
// path hands the file's bytes to stadiumInfo and prints the result only on success. The render
// path collects scene files in a map keyed by file id, then runs the renderer in a fixed order:
// begin, start, the frames or a sequence, stop, end. Pictures are held in memory until the
// renderer has shut down, so a failure before that point writes none.
const char* kUsage =
    "usage: qal-stadium info FILE\n"
    "       qal-stadium render [--disc DIR] [--stadium N] [--night] [--frames N] [--sequence KIND] --out DIR\n"
    "\n"
    "info    prints what a scene file holds (container members, texture sets, model\n"
    "        tables, collision sets, light data, board table); exits 1 with the reason\n"
    "        when the file is damaged.\n"
    "render  builds the stadium scene from the scene files of the disc (default: the\n"
    "        sample files) and draws it from the broadcast view into DIR/frame_000.png ...\n"
    "  --disc DIR    a disc folder whose 0TEXT.cpk holds the scene files\n"
    "  --stadium N   stadium 0-23 (default 0)\n"
    "  --night       the night scene\n"
    "  --frames N    frames to draw, at most 1000 (default 1)\n"
    "  --sequence K  plays the stadium's camera sequence of prop set kind K (0-3)\n"
    "                with full stands, one picture per frame until it ends\n"
    "Nothing is written unless every picture is made.\n";

int fail(const std::string& m) {
    std::fprintf(stderr, "qal-stadium: %s\n", m.c_str());
    return 1;
}

int info(const std::string& path) {
    // With an error code, is_regular_file does not throw; a missing path and a folder both end in
    // the same message.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail("cannot read " + path + ": not a file");
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail("cannot read " + path);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string out, why;
    const bool ok = stadiumInfo(bytes, &out, &why);
    // Runs before the result is looked at, so a damaged file takes the same shutdown as a good
    // one.
    kernel::halt();
    if (!ok) return fail(path + ": " + why);
    std::fputs(out.c_str(), stdout);
    return 0;
}

int render(int argc, char** argv) {
    std::string disc, outDir;
    scnr::Conditions c;
    int frames = 1, sequence = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the option's value from the next argument and moves i past it, so the loop does
        // not read it as an option. The target changes only on success: for --stadium, 23 is
        // stored, while 24 and 3x are refused.
        auto num = [&](int lo, int hi, int* v) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < lo || n > hi) return false;
            *v = int(n);
            return true;
        };
        // Without a following argument this test fails, and the option ends in the unknown option
        // message below.
        if (a == "--disc" && i + 1 < argc) disc = argv[++i];
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--night") c.night = true;
        else if (a == "--stadium") {
            if (!num(0, 23, &c.stadium)) return fail("--stadium takes a number from 0 to 23");
        } else if (a == "--frames") {
            if (!num(1, 1000, &frames)) return fail("--frames takes a number from 1 to 1000");
        } else if (a == "--sequence") {
            if (!num(0, 3, &sequence)) return fail("--sequence takes a number from 0 to 3");
        } else return fail("unknown option " + a);
    }
    if (outDir.empty()) return fail("--out DIR is needed");
    std::map<u32, std::vector<u8>> files;
    if (disc.empty()) {
        files = scnw::sampleSceneFiles();
    } else {
        ArchiveFile arc;
        std::string why;
        if (!archiveOpen(arc, (fs::path(disc) / "0TEXT.cpk").string(), &why)) return fail(why);
        // Covers 190 ids, both ends included. The archive is asked for the low 16 bits, so 74404
        // becomes 8868, but the map keeps the full id. A member that cannot be read is left out,
        // and scnr::start gets the map without it.
        for (u32 id = 74404; id <= 74593; ++id) {
            std::vector<u8> m;
            if (archiveMemberById(arc, id & 0xffff, m, &why)) files[id] = std::move(m);
        }
    }
    std::string why;
    if (!scnr::begin(&why)) return fail(why);
    c.preset = 38;
    if (sequence >= 0) c.crowd[0] = c.crowd[1] = 2;
    // A failed start is undone with end alone; once start has succeeded, each way out calls stop
    // and then end.
    if (!scnr::start(files, c, &why)) {
        scnr::end();
        return fail(why);
    }
    std::printf("base file %u\n", stsGetSceneBaseFileId());
    std::vector<texw::Picture> pictures;
    // A sequence sets its own number of pictures, so --frames has no effect beside it.
    if (sequence >= 0) {
        if (!scnr::sequence(sequence, &pictures, &why)) {
            scnr::stop();
            scnr::end();
            return fail(why);
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            scnr::frame();
            pictures.push_back(scnr::grab());
        }
    }
    scnr::stop();
    scnr::end();
    if (!picf::writeFrames(outDir, pictures, &why)) return fail(why);
    std::printf("%zu picture%s in %s\n", pictures.size(), pictures.size() == 1 ? "" : "s", outDir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for in all arguments before any command runs, so render --out x -h prints the
    // usage and draws nothing.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    // A missing command returns 2, an unknown one returns 1 through fail.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string cmd = argv[1];
    if (cmd == "info") {
        if (argc != 3) return fail("info takes one file");
        return info(argv[2]);
    }
    if (cmd == "render") return render(argc, argv);
    return fail("unknown command " + cmd);
}
