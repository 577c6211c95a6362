// qal-archive: lists or extracts an archive through the program's own reader,
// and expands packed files through the program's own packed-file code.
//
//   qal-archive list ARCHIVE            every member: id, size, extract size, path
//   qal-archive extract ARCHIVE [DIR]   every member, expanded, into DIR (default ".")
//   qal-archive unpack PACKED OUT       one packed file, expanded, into OUT
#include "console/memory.h"
#include "runtime/archive_compression.h"
#include "runtime/archive_format.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The return value is the exit status: 0 when the text was asked for and goes to stdout, 2 for a
// bad command line. Work that fails returns 1 instead, so a script can tell the two apart.
int usage(FILE* to = stderr) {
    std::fprintf(to,
                 "usage: qal-archive list ARCHIVE\n       qal-archive extract ARCHIVE [DIR]\n"
                 "       qal-archive unpack PACKED OUT\n");
    return to == stdout ? 0 : 2;
}

// One opened archive. open() fills bytes first, cuts the sections out of it and then hands cpk
// pointers into those section vectors. Leave the vectors unchanged for as long as cpk is used;
// member data is read from bytes by offset.
struct Archive {
    std::vector<u8> bytes;
    std::vector<u8> toc, itoc, gtoc;   // the sections, copied as the kit keeps them
    CpkArchive cpk;
};

// Copies one section out of the file. A size of zero means the archive has no such section: that
// counts as success and leaves out empty, which open() later reads as nothing to parse.
bool section(Archive& a, u64 at, u64 size, std::vector<u8>& out, const char* what) {
    if (size == 0) return true;
    // The start is checked first so that the subtraction cannot wrap, and at + size is not formed
    // until both tests have passed. In a 1000-byte file, a section at 900 with size 200 fails
    // because 200 is more than the 100 bytes left. The last test keeps the size within the u32
    // that open() passes on.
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
    // The header is read from the first sector at most. A file shorter than that gives a shorter
    // buffer, and its real length goes along with it, so nothing past the end is read.
    std::vector<u8> first(a.bytes.begin(), a.bytes.begin() + std::ptrdiff_t(std::min<std::size_t>(a.bytes.size(), kCpkSector)));
    CpkHeader h;
    int r = cpkOpenHeader(h, first.data(), u32(first.size()));
    if (r != kCpkHeaderOk) {
        // The texts are indexed by the result code, so their order must follow the codes
        // cpkOpenHeader returns. The empty first entry only keeps the others in place.
        static const char* const why[] = {"", "header table too long", "not an archive", "header table not readable"};
        std::fprintf(stderr, "qal-archive: %s: %s\n", path, why[r]);
        return false;
    }
    // The header goes into cpk before the tables are opened on it. All three sections are copied
    // out before the first is parsed, so a bad range in one of them stops the work early.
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
    // Nothing is tested here, unlike the two tables above: the GTOC cannot stop the archive from
    // opening.
    if (!a.gtoc.empty()) cpkOpenGtoc(a.cpk, a.gtoc.data(), u32(a.gtoc.size()));
    return true;
}

// Builds the path shown by list() and used by extract(). A member without a name is called after
// its id, padded to five digits, and its directory is dropped: id 42 gives "00042.bin". The buffer
// holds the longest case, ten digits, ".bin" and the terminator, 15 bytes in all.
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
    // Same form as in section(): with the offset known to lie within the file, the subtraction
    // cannot wrap.
    if (m.offset > a.bytes.size() || m.fileSize > a.bytes.size() - m.offset) {
        std::fprintf(stderr, "qal-archive: member %u lies outside the archive\n", m.id);
        return false;
    }
    const u8* p = a.bytes.data() + m.offset;
    if (!m.compressed()) {
        out.assign(p, p + m.fileSize);
        return true;
    }
    // The size the packed data gives must equal the one in the table before anything is allocated
    // from it. The comparison is in s64, so a negative result matches no extract size.
    s64 ex = laylaExpandedSize(p, m.fileSize);
    if (ex != s64(m.extractSize)) {
        std::fprintf(stderr, "qal-archive: member %u: decoded size is incorrect\n", m.id);
        return false;
    }
    // Expansion runs in place, with the packed bytes at the front of the same buffer that receives
    // the output. It therefore needs room for the larger of the two: 300 packed bytes that expand
    // to 1000 take 1000. The resize at the end drops any surplus when the packed form was the
    // longer one.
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

// Decides whether a member's path stays below the output folder. Parts are compared whole, so
// "a..b/c" passes and "a/../b" does not; the colon test turns away drive letters. It expects
// slashes, since not every platform splits a path at backslashes.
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
        // An index that yields no member is passed over, so there may be fewer rows than the count
        // in the heading.
        if (!cpkMemberAt(a.cpk, i, m)) continue;
        std::printf("%8u %10u %10u %10llu  %s\n", m.id, m.fileSize, m.extractSize,
                    static_cast<unsigned long long>(m.offset), memberPath(m).c_str());
    }
    return 0;
}

// A member that fails is counted and the rest are still extracted; one failure is enough for exit
// status 1.
int extract(const Archive& a, const std::string& dir) {
    int failures = 0;
    for (u32 i = 0, n = cpkMemberCount(a.cpk); i < n; ++i) {
        CpkMember m;
        if (!cpkMemberAt(a.cpk, i, m)) continue;
        std::string rel = memberPath(m);
        // Must come before the path check, which would otherwise see "a\..\b" as a single part on
        // some platforms.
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
        // The error code form keeps a failure here from throwing. A folder that could not be made
        // shows up as a failed open, which the stream test below reports.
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

// Runs a zlib stream to its end without keeping the output: the bytes it holds,
// or -1 when it is damaged or does not end within the payload.
s64 zlibStreamLength(const u8* p, u32 size) {
    // Zeroed fields select zlib's default allocator and must be set before inflateInit.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return -1;
    zs.next_in = const_cast<u8*>(p);
    zs.avail_in = size;
    std::vector<u8> sink(65536);
    int rc;
    do {
        zs.next_out = sink.data();
        zs.avail_out = u32(sink.size());
        rc = inflate(&zs, Z_NO_FLUSH);
    } while (rc == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0));
    const s64 total = s64(zs.total_out);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? total : -1;
}

// Why a packed file does not expand; empty when it does (out then holds the data).
std::string unpackBytes(const std::vector<u8>& file, std::vector<u8>& out) {
    // The length is checked before the header is copied out, and the 4 GB limit before the size is
    // narrowed to u32.
    if (file.size() < kPackedHeaderSize)
        return "shorter than the " + std::to_string(kPackedHeaderSize) + "-byte packed header";
    if (file.size() > 0xFFFFFFFFu) return "larger than 4 GB";
    PackedHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    const u32 available = u32(file.size());
    if (!packCheck(reinterpret_cast<const PackedHeader*>(file.data()), available))
        return "truncated: the header gives " + std::to_string(h.storedSize) + " payload bytes, the file has " +
               std::to_string(available - kPackedHeaderSize);
    const u32 want = packOutputSize(&h);
    // The limit is tested before the allocation, and it also keeps want + 1 below from wrapping.
    constexpr u32 kLimit = 1u << 30;
    if (want > kLimit) return "the header's unpacked size of " + std::to_string(want) + " bytes is beyond 1 GB";
    // One byte of room more than the header says shows a stream that runs longer.
    std::vector<u8> dest(std::size_t(want) + 1);
    const auto* packed = reinterpret_cast<const PackedHeader*>(file.data());
    if (h.method != kPackMethodZlib) {
        if (packExpandInto(packed, available, dest.data(), want) != s64(want)) return "stored data cannot be copied";
        dest.resize(want);
        out.swap(dest);
        return "";
    }
    // Goes in as the room in dest and comes back as the bytes written. With 100 bytes promised,
    // 101 are offered: a stream of 101 or more then betrays itself instead of seeming to fit.
    u32 lengths[2] = {want + 1, 0};
    int rc = packInflate(file.data() + kPackedHeaderSize, dest.data(), h.storedSize, 0, lengths);
    if (rc == Z_OK && lengths[0] > want)
        return "the zlib stream holds more than the header's " + std::to_string(want) + " bytes";
    // This code can mean either that the output is full or that the input ran out. A second pass
    // with no limit on the output tells them apart: a stream of 500 bytes against a promised 100
    // gives 500, a truncated one gives -1.
    if (rc == Z_BUF_ERROR) {
        const s64 full = zlibStreamLength(file.data() + kPackedHeaderSize, h.storedSize);
        if (full > s64(want))
            return "the zlib stream holds " + std::to_string(full) + " bytes, more than the header's " + std::to_string(want);
        return "the zlib stream is truncated (it does not end)";
    }
    if (rc != Z_OK) return "the zlib stream is damaged (zlib error " + std::to_string(rc) + ")";
    if (lengths[0] != want)
        return "the zlib stream ends after " + std::to_string(lengths[0]) + " of the header's " + std::to_string(want) +
               " bytes";
    // The program's own expansion into exactly the header's size must agree.
    std::vector<u8> check(std::max<u32>(want, 1));
    if (packExpandInto(packed, available, check.data(), want) != s64(want) ||
        !std::equal(check.begin(), check.begin() + want, dest.begin()))
        return "the zlib stream does not expand";
    // Drops the extra byte that was only there to catch an overlong stream.
    dest.resize(want);
    out.swap(dest);
    return "";
}

int unpack(const char* in, const char* outPath) {
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "qal-archive: cannot open %s\n", in);
        return 1;
    }
    // The inner parentheses keep this from being parsed as a function declaration.
    std::vector<u8> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // zlib's work areas come from a heap in console memory, as in the program.
    mem::init();
    mem::reset();
    memInit();
    // Heap 1 spans 2 MB and must be current before unpackBytes runs. The expanded file itself lies
    // in ordinary vectors, so its size is not bound by this heap.
    memCreateHeap(1, mem::kStaticEnd, mem::kStaticEnd + 0x200000);   // above the static records
    memSetCurrentHeap(1);
    std::vector<u8> data;
    const std::string why = unpackBytes(file, data);
    if (!why.empty()) {
        std::fprintf(stderr, "qal-archive: %s: %s; nothing written\n", in, why.c_str());
        return 1;
    }
    // Written under a temporary name and renamed, so a failed write leaves no OUT.
    const std::string tmp = std::string(outPath) + ".part";
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Closing flushes the last buffered bytes, so a late write error shows in the test below. The
    // rename is tried only when the stream is still good, and the comma makes its error code the
    // second half of the condition.
    o.close();
    std::error_code ec;
    if (!o || (fs::rename(tmp, outPath, ec), ec)) {
        fs::remove(tmp, ec);
        std::fprintf(stderr, "qal-archive: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

}  // namespace

// Each command checks its own argument count before any file is touched. Only extract has an
// optional argument, the folder, which defaults to the current one.
int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return usage(stdout);
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    if (cmd == "unpack") return argc == 4 ? unpack(argv[2], argv[3]) : usage();
    if (cmd != "list" && cmd != "extract") return usage();
    if (cmd == "list" && argc != 3) return usage();
    if (cmd == "extract" && argc > 4) return usage();
    Archive a;
    if (!open(a, argv[2])) return 1;
    if (cmd == "list") return list(a, argv[2]);
    return extract(a, argc == 4 ? argv[3] : ".");
}
