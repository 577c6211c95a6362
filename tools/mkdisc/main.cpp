// mkdisc: writes the sample disc ("disc0:") and memory card ("ms0:") folders.
//
//   mkdisc --out DIR      writes DIR/disc/ and DIR/ms0/
#include "archive_writer.h"
#include "disc.h"
#include "packed_writer.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsrDir = "PSP_GAME/USRDIR";
constexpr const char* kFileListName = "filelist.bin";   // "host0:filelist.bin" when host0: is the disc folder (--host)

// Writes only when the bytes differ, so an unchanged disc keeps its file times.
bool writeFile(const fs::path& p, const std::vector<u8>& bytes, int* written) {
    std::error_code ec;
    // Directory errors are not examined here; a folder that could not be made shows up as a failed
    // write below.
    fs::create_directories(p.parent_path(), ec);
    if (fs::exists(p, ec) && fs::file_size(p, ec) == bytes.size()) {
        std::ifstream in(p, std::ios::binary);
        std::vector<u8> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Leaves before the counter moves, so a run that finds every file identical reports 0
        // files written.
        if (old == bytes) return true;
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ++*written;
    return bool(out);
}

// Refuses empty and absolute paths, device prefixes such as "ms0:" and any ".." component. The
// test is per component: "a/../b" is refused, "a..b/c" passes.
bool safeRelative(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find(':') != std::string::npos) return false;
    for (const auto& part : fs::path(p)) if (part == "..") return false;
    return true;
}

// An unnamed member 25 becomes "00025.bin". The archive and the file list must agree on names, so
// both take them from here.
std::string memberName(u32 index, const mkdisc::Member& m) {
    if (!m.name.empty()) return m.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05u.bin", index);
    return buf;
}

// Row and kind of an archive in the file list; false for the overlay archive.
bool listKey(const mkdisc::Disc& disc, const std::string& archive, std::pair<u32, u32>* key) {
    if (archive == mkdisc::kCommonSound) { *key = {0, 0}; return true; }
    if (archive == mkdisc::kCommonText) { *key = {0, 1}; return true; }
    // Language 3 gives row 4, kind 0 for sound and 1 for text; row 0 belongs to the common
    // archives. If two languages share an archive, the first one's row is used.
    for (int l : disc.languages()) {
        if (archive == mkdisc::soundArchiveOf(l)) { *key = {u32(l + 1), 0}; return true; }
        if (archive == mkdisc::textArchiveOf(l)) { *key = {u32(l + 1), 1}; return true; }
    }
    return false;
}

// Runs all content functions before writing anything, since a later one may replace a placeholder.
// The file list grows along with the archives and is written after them. The first failed write
// returns 1 and leaves the files already written in place.
int run(const fs::path& out) {
    mkdisc::Disc disc;
    for (const auto& c : mkdisc::contents()) c.fn(disc);

    const fs::path discDir = out / "disc", cardDir = out / "ms0";
    int written = 0, members = 0;
    packw::FileList list;
    list.overlayFolder = "OVER";
    for (const auto& [archive, byIndex] : disc.archives()) {
        std::vector<CpkMemberIn> in;
        for (const auto& [index, m] : byIndex) in.push_back({index, "", memberName(index, m), m.data, m.compress, ""});
        members += int(in.size());
        CpkOptions opt;
        opt.align = 2048;
        opt.comment = "sample disc";
        if (!writeFile(discDir / kUsrDir / archive, cpkBuild(in, opt), &written)) {
            std::fprintf(stderr, "mkdisc: cannot write %s\n", archive.c_str());
            return 1;
        }
        // An archive that is neither the overlay archive nor known to listKey is still written,
        // but gets no entry in the file list.
        std::pair<u32, u32> key;
        if (archive == mkdisc::kOverlays) {
            for (const auto& [index, m] : byIndex) {
                // A name's position is its member index, so gaps stay as empty names: members 1
                // and 3 give four entries, with 0 and 2 empty.
                if (list.overlayFiles.size() <= index) list.overlayFiles.resize(index + 1);
                list.overlayFiles[index] = memberName(index, m);
            }
        } else if (listKey(disc, archive, &key)) {
            packw::FileListArchive& a = list.archives[key];
            // The folder is the archive name up to the first point: "0TEXT.cpk" gives "0TEXT".
            a.folder = archive.substr(0, archive.find('.'));
            a.subFolders = {"data"};
            for (const auto& [index, m] : byIndex) {
                // Positions are indices here too; a gap holds a zero and an empty name.
                if (a.entries.size() <= index) a.entries.resize(index + 1, {0, ""});
                a.entries[index] = {0, memberName(index, m)};
            }
        }
    }
    if (!writeFile(discDir / kFileListName, packw::fileListImage(list), &written)) return 1;
    for (const auto& [path, bytes] : disc.discFiles()) {
        // The path is tested first, so a refused one never reaches writeFile.
        if (!safeRelative(path) || !writeFile(discDir / path, bytes, &written)) {
            std::fprintf(stderr, "mkdisc: cannot write disc file %s\n", path.c_str());
            return 1;
        }
    }
    for (const auto& [path, bytes] : disc.cardFiles()) {
        if (!safeRelative(path) || !writeFile(cardDir / path, bytes, &written)) {
            std::fprintf(stderr, "mkdisc: cannot write card file %s\n", path.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // Made even when no content adds a card file.
    fs::create_directories(cardDir / "PSP/SAVEDATA", ec);
    std::printf("mkdisc: %zu archives, %d members, %d files written to %s\n", disc.archives().size(), members, written,
                out.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        // An "--out" without a value fails this test and ends in the usage error with exit code 2.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: mkdisc --out DIR\n"
                        "Writes the sample disc into DIR/disc and the sample memory card into DIR/ms0.\n");
            return 0;
        } else {
            std::fprintf(stderr, "usage: mkdisc --out DIR\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: mkdisc --out DIR\n");
        return 2;
    }
    // Content functions and Disc report errors by throwing, for example on a member added twice;
    // here that becomes exit code 1.
    try {
        return run(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdisc: %s\n", e.what());
        return 1;
    }
}
