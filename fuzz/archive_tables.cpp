// Fuzz target: the archive table reader. The input is taken as an archive (its
// header, sections and members) and as a bare "@UTF" table.
#include "runtime/archive_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Feeds the input to the table and archive readers and touches what they return, so that a bad
// pointer or length shows as a faulty read. The whole input is first tried as a table, then its
// first sector as an archive header. A good header leads to the sections and member look-ups, a
// rejected one to the bare id table. Sums end in this volatile, which keeps the compiler from
// dropping the reads.
volatile u64 gSink;

void readTable(const UtfTable& t) {
    u64 acc = 0;
    // Small tables are also asked for one row past their end: with 3 rows, rows 0 to 3 are read.
    // The cap bounds the work and keeps a huge rowCount from wrapping when 1 is added.
    const u32 rows = t.rowCount < 64 ? t.rowCount + 1 : 64;
    for (u32 c = 0; c < utfColumnCount(t); ++c) {
        if (const char* n = utfColumnName(t, int(c))) acc += std::strlen(n);
        for (u32 r = 0; r < rows; ++r) {
            // Each getter is tried on each cell whatever the column's type, so mismatched types
            // are exercised too.
            acc += utfGetInt(t, r, int(c)) + utfGetInt64(t, r, int(c)) + utfGetBits(t, r, int(c));
            if (const char* s = utfGetString(t, r, int(c))) acc += std::strlen(s);
            UtfData d = utfGetData(t, r, int(c));
            // A non-null ptr must come with a size of at least 1, since the last byte is read at
            // size - 1.
            if (d.ptr) acc += d.ptr[0] + d.ptr[d.size - 1];
        }
    }
    if (const char* n = utfTableName(t)) acc += std::strlen(n);
    gSink = acc;
}

bool section(const std::vector<u8>& file, u64 at, u64 size, std::vector<u8>& out) {
    // Comparing size with the space left avoids at + size, which could wrap. For a 100-byte file,
    // at 90 and size 20 fail because 20 exceeds 10.
    if (size == 0 || at > file.size() || size > file.size() - at) return false;
    out.assign(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + size));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<u8> file(data, data + size);

    UtfTable t;
    if (utfOpen(t, file.data(), u32(file.size()))) readTable(t);

    std::vector<u8> first(file.begin(), file.begin() + std::ptrdiff_t(size < kCpkSector ? size : kCpkSector));
    CpkHeader h;
    if (cpkOpenHeader(h, first.data(), u32(first.size())) != kCpkHeaderOk) {
        // Also try the input as a bare id table of each form.
        for (u16 eid : {u16(0), u16(1)}) {
            CpkArchive a;
            CpkHeader hh;
            hh.eid = eid;
            hh.align = u16(size);
            cpkInit(a, hh);
            // A fresh copy gives each eid the unchanged input, even if opening alters the bytes.
            std::vector<u8> sec = file;
            if (cpkOpenItoc(a, sec.data(), u32(sec.size()), true)) {
                CpkMember m;
                for (u32 i = 0; i < cpkMemberCount(a) && i < 256; ++i) cpkMemberAt(a, i, m);
                cpkMemberById(a, 1, m);
            }
        }
        return 0;
    }
    CpkArchive a;
    cpkInit(a, h);
    // These buffers are declared out here so that they outlive the member look-ups made through
    // the archive.
    std::vector<u8> toc, itoc, gtoc;
    if (section(file, h.tocOffset, h.tocSize, toc) && cpkOpenToc(a, toc.data(), u32(toc.size()), true)) readTable(a.toc);
    if (section(file, h.itocOffset, h.itocSize, itoc) && cpkOpenItoc(a, itoc.data(), u32(itoc.size()))) readTable(a.itoc);
    if (section(file, h.gtocOffset, h.gtocSize, gtoc) && cpkOpenGtoc(a, gtoc.data(), u32(gtoc.size()))) {
        cpkAttrAlign(a, "default");
        cpkGroupRow(a, "a/b");
    }
    u64 acc = 0;
    CpkMember m;
    const u32 n = cpkMemberCount(a);
    // The member count comes from the input, so the cap keeps one run short.
    for (u32 i = 0; i < n && i < 4096; ++i) {
        if (!cpkMemberAt(a, i, m)) continue;
        acc += m.offset + m.fileSize + m.extractSize;
        if (m.name) acc += std::strlen(m.name);
        if (m.dir) acc += std::strlen(m.dir);
    }
    for (u32 id : {0u, 1u, 2u, 65535u}) acc += cpkMemberById(a, id, m) ? m.offset : 0;
    for (const char* p : {"a/b", "/DATA/file.bin", "x\\y\\z", ""}) acc += cpkMemberByPath(a, p, m) ? m.id : 0;
    gSink = acc;
    return 0;
}
