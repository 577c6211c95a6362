// qal-archive: lists or extracts an archive through the program's own reader.
//
//   qal-archive list ARCHIVE            every member: id, size, extract size, path
//   qal-archive extract ARCHIVE [DIR]   every member, expanded, into DIR (default ".")
#include "runtime/archive_compression.h"
#include "runtime/archive_format.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage() {
    std::fprintf(stderr, "usage: qal-archive list ARCHIVE\n       qal-archive extract ARCHIVE [DIR]\n");
    return 2;
}

struct Archive {
    std::vector<u8> bytes;
    std::vector<u8> toc, itoc, gtoc;   // the sections, copied as the kit keeps them
    CpkArchive cpk;
};

bool section(Archive& a, u64 at, u64 size, std::vector<u8>& out, const char* what) {
    if (size == 0) return true;
    if (at > a.bytes.size() || size > a.bytes.size() - at || size > 0xFFFFFFFFu) {
        std::fprintf(stderr, "qal-archive: the %s lies outside the archive\n", what);
        return false;
    }
    out.assign(a.bytes.begin() + std::ptrdiff_t(at), a.bytes.begin() + std::ptrdiff_t(at + size));
    return true;
}

bool open(Archive& a, const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "qal-archive: cannot open %s\n", path);
        return false;
    }
    a.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    std::vector<u8> first(a.bytes.begin(), a.bytes.begin() + std::ptrdiff_t(std::min<std::size_t>(a.bytes.size(), kCpkSector)));
    CpkHeader h;
    int r = cpkOpenHeader(h, first.data(), u32(first.size()));
    if (r != kCpkHeaderOk) {
        static const char* const why[] = {"", "header table too long", "not an archive", "header table not readable"};
        std::fprintf(stderr, "qal-archive: %s: %s\n", path, why[r]);
        return false;
    }
    cpkInit(a.cpk, h);
    if (!section(a, h.tocOffset, h.tocSize, a.toc, "TOC") || !section(a, h.itocOffset, h.itocSize, a.itoc, "ITOC") ||
        !section(a, h.gtocOffset, h.gtocSize, a.gtoc, "GTOC"))
        return false;
    if (!a.toc.empty() && !cpkOpenToc(a.cpk, a.toc.data(), u32(a.toc.size()))) {
        std::fprintf(stderr, "qal-archive: %s: TOC not readable\n", path);
        return false;
    }
    if (!a.itoc.empty() && !cpkOpenItoc(a.cpk, a.itoc.data(), u32(a.itoc.size()))) {
        std::fprintf(stderr, "qal-archive: %s: ITOC not readable\n", path);
        return false;
    }
    if (!a.gtoc.empty()) cpkOpenGtoc(a.cpk, a.gtoc.data(), u32(a.gtoc.size()));
    return true;
}

std::string memberPath(const CpkMember& m) {
    std::string p;
    if (m.dir && *m.dir) p = std::string(m.dir) + "/";
    if (m.name && *m.name) return p + m.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05u.bin", m.id);
    return buf;
}

// The member's data as the program sees it; false with a message when damaged.
bool memberData(const Archive& a, const CpkMember& m, std::vector<u8>& out) {
    if (m.offset > a.bytes.size() || m.fileSize > a.bytes.size() - m.offset) {
        std::fprintf(stderr, "qal-archive: member %u lies outside the archive\n", m.id);
        return false;
    }
    const u8* p = a.bytes.data() + m.offset;
    if (!m.compressed()) {
        out.assign(p, p + m.fileSize);
        return true;
    }
    s64 ex = laylaExpandedSize(p, m.fileSize);
    if (ex != s64(m.extractSize)) {
        std::fprintf(stderr, "qal-archive: member %u: decoded size is incorrect\n", m.id);
        return false;
    }
    out.assign(std::max<std::size_t>(m.fileSize, m.extractSize), 0);
    std::memcpy(out.data(), p, m.fileSize);
    u8 work[kLaylaWorkSize];
    if (laylaExpand(work, out.data(), m.fileSize, out.data(), m.extractSize) != m.extractSize) {
        std::fprintf(stderr, "qal-archive: member %u cannot be expanded\n", m.id);
        return false;
    }
    out.resize(m.extractSize);
    return true;
}

bool safeRelative(const std::string& p) {
    if (p.empty() || p[0] == '/' || p[0] == '\\' || p.find(':') != std::string::npos) return false;
    for (const auto& part : fs::path(p)) if (part == "..") return false;
    return true;
}

int list(const Archive& a, const char* path) {
    const u32 n = cpkMemberCount(a.cpk);
    std::printf("%s: %u members (align %u, content at %llu)\n", path, n, cpkAlign(a.cpk),
                static_cast<unsigned long long>(a.cpk.header.contentOffset));
    std::printf("%8s %10s %10s %10s  %s\n", "id", "size", "extract", "offset", "path");
    for (u32 i = 0; i < n; ++i) {
        CpkMember m;
        if (!cpkMemberAt(a.cpk, i, m)) continue;
        std::printf("%8u %10u %10u %10llu  %s\n", m.id, m.fileSize, m.extractSize,
                    static_cast<unsigned long long>(m.offset), memberPath(m).c_str());
    }
    return 0;
}

int extract(const Archive& a, const std::string& dir) {
    int failures = 0;
    for (u32 i = 0, n = cpkMemberCount(a.cpk); i < n; ++i) {
        CpkMember m;
        if (!cpkMemberAt(a.cpk, i, m)) continue;
        std::string rel = memberPath(m);
        for (char& c : rel) if (c == '\\') c = '/';
        if (!safeRelative(rel)) {
            std::fprintf(stderr, "qal-archive: member %u: unsafe path %s; skipped\n", m.id, rel.c_str());
            ++failures;
            continue;
        }
        std::vector<u8> data;
        if (!memberData(a, m, data)) {
            ++failures;
            continue;
        }
        fs::path out = fs::path(dir) / rel;
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        std::ofstream f(out, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!f) {
            std::fprintf(stderr, "qal-archive: cannot write %s\n", out.string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    if (cmd != "list" && cmd != "extract") return usage();
    if (cmd == "list" && argc != 3) return usage();
    if (cmd == "extract" && argc > 4) return usage();
    Archive a;
    if (!open(a, argv[2])) return 1;
    if (cmd == "list") return list(a, argv[2]);
    return extract(a, argc == 4 ? argv[3] : ".");
}
