/*
 * Loads a whole archive into memory and hands out its members expanded. archiveOpen parses the
 * header from the first sector, copies the table sections it points to into the ArchiveFile and
 * opens them, so it must succeed before a member is looked up. archiveMemberById finds a member
 * through the opened tables and passes it to archiveMemberData, which works on the file bytes kept
 * in memory.
 */
#include "archive_reader.h"

#include "runtime/archive_compression.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

bool section(ArchiveFile& a, u64 at, u64 size, std::vector<u8>& out, const char* what, std::string* why) {
    // A size of 0 marks an absent section: out stays as it was, and archiveOpen skips a table
    // whose vector is empty.
    if (size == 0) return true;
    // Testing at first keeps the subtraction from wrapping for an offset past the end. The last
    // test keeps the later casts of the section size to u32 exact.
    if (at > a.bytes.size() || size > a.bytes.size() - at || size > 0xFFFFFFFFu)
        return fail(why, std::string("the ") + what + " lies outside the archive");
    out.assign(a.bytes.begin() + std::ptrdiff_t(at), a.bytes.begin() + std::ptrdiff_t(at + size));
    return true;
}

}  // namespace

bool archiveOpen(ArchiveFile& a, const std::string& path, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail(why, "cannot open " + path);
    a.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    std::vector<u8> first(a.bytes.begin(), a.bytes.begin() + std::ptrdiff_t(std::min<std::size_t>(a.bytes.size(), kCpkSector)));
    CpkHeader h;
    const int r = cpkOpenHeader(h, first.data(), u32(first.size()));
    if (r != kCpkHeaderOk) {
        static const char* const kWhy[] = {"", "header table too long", "not an archive", "header table not readable"};
        return fail(why, path + ": " + kWhy[r]);
    }
    cpkInit(a.cpk, h);
    if (!section(a, h.tocOffset, h.tocSize, a.toc, "TOC", why) || !section(a, h.itocOffset, h.itocSize, a.itoc, "ITOC", why) ||
        !section(a, h.gtocOffset, h.gtocSize, a.gtoc, "GTOC", why))
        return false;
    if (!a.toc.empty() && !cpkOpenToc(a.cpk, a.toc.data(), u32(a.toc.size()))) return fail(why, path + ": TOC not readable");
    if (!a.itoc.empty() && !cpkOpenItoc(a.cpk, a.itoc.data(), u32(a.itoc.size())))
        return fail(why, path + ": ITOC not readable");
    if (!a.gtoc.empty()) cpkOpenGtoc(a.cpk, a.gtoc.data(), u32(a.gtoc.size()));
    return true;
}

bool archiveMemberData(const ArchiveFile& a, const CpkMember& m, std::vector<u8>& out, std::string* why) {
    if (m.offset > a.bytes.size() || m.fileSize > a.bytes.size() - m.offset)
        return fail(why, "member " + std::to_string(m.id) + " lies outside the archive");
    const u8* p = a.bytes.data() + m.offset;
    if (!m.compressed()) {
        out.assign(p, p + m.fileSize);
        return true;
    }
    if (laylaExpandedSize(p, m.fileSize) != s64(m.extractSize))
        return fail(why, "member " + std::to_string(m.id) + ": decoded size is incorrect");
    // Expansion runs in place: the stored bytes sit at the start of out and are overwritten by the
    // result, so the buffer must hold the larger of the two sizes. For 3000 stored and 9000
    // expanded bytes it holds 9000.
    out.assign(std::max<std::size_t>(m.fileSize, m.extractSize), 0);
    std::memcpy(out.data(), p, m.fileSize);
    std::vector<u8> work(kLaylaWorkSize);
    if (laylaExpand(work.data(), out.data(), m.fileSize, out.data(), m.extractSize) != m.extractSize)
        return fail(why, "member " + std::to_string(m.id) + " cannot be expanded");
    out.resize(m.extractSize);
    return true;
}

bool archiveMemberById(const ArchiveFile& a, u32 id, std::vector<u8>& out, std::string* why) {
    CpkMember m;
    if (!cpkMemberById(a.cpk, id, m)) return fail(why, "no member " + std::to_string(id));
    return archiveMemberData(a, m, out, why);
}
