/*
 * Reads the parts of a CPK archive from buffers the caller has filled: the header, then the TOC,
 * ITOC and GTOC sections, each an "@UTF" table behind a chunk head. utfOpen checks a table's
 * layout once and keeps pointers into the buffer, so the buffer has to outlive the table. cpkInit
 * takes the parsed header before a section is opened, because the header holds the checksums, the
 * alignment and the choice of ITOC form. Look-ups by id, path or position then combine whichever
 * sections are open into a CpkMember.
 */
#include "runtime/archive_format.h"

#include <algorithm>
#include <cstring>

// ---- "@UTF" tables ----

int utfTypeSize(u32 type) {
    // Bytes per value, indexed by type code. Unknown codes give -1, on which utfOpen rejects the
    // table, since it could not step over the value to the next column.
    static constexpr int kSizes[14] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 4, 8, 16, 0};
    return type < 14 ? kSizes[type] : -1;
}

// The table is filled in after the last check, so a failure leaves it empty and the accessors find
// nothing in it.
bool utfOpen(UtfTable& t, const void* buf, u32 bufSize) {
    t = UtfTable{};
    if (!buf || bufSize < kUtfHeaderSize) return false;
    const u8* p = static_cast<const u8*>(buf);
    if (std::memcmp(p, "@UTF", 4) != 0) return false;
    // The stored length leaves out the first kUtfBodyBase bytes. The sum is made in 64 bits
    // because a stored length near the 32-bit limit would wrap and pass the check.
    const u64 length = u64(rdBe32(p + 4)) + kUtfBodyBase;
    if (length > bufSize || length < kUtfHeaderSize) return false;
    const u32 len = u32(length);
    const u32 rows = rdBe16(p + 10);
    const u32 strings = rdBe32(p + 12);
    const u32 data = rdBe32(p + 16);
    // This checks where the areas start. Single strings and data blocks are checked when they are
    // read.
    if (u64(rows) + kUtfBodyBase > len || u64(strings) + kUtfBodyBase > len || u64(data) + kUtfBodyBase > len)
        return false;
    const u32 columnCount = rdBe16(p + 24);
    const u32 rowWidth = rdBe16(p + 26);
    const u32 rowCount = rdBe32(p + 28);
    // The product needs 64 bits, as a 16-bit width times a 32-bit count can exceed 32. A width of
    // 12 with 1000 rows needs 12000 bytes after the start of the rows.
    if (u64(rows) + kUtfBodyBase + u64(rowWidth) * rowCount > len) return false;
    // Rows without stored columns take no bytes; still, no table has more rows than bytes.
    if (rowCount > len) return false;

    std::vector<UtfColumn> cols;
    cols.reserve(columnCount);
    u64 pos = kUtfHeaderSize;
    // Offset of the next stored value inside a row. After a 4-byte and a 2-byte column, for
    // example, the third starts at 6.
    u32 rowPos = 0;
    for (u32 c = 0; c < columnCount; ++c) {
        if (pos + 1 > len) return false;
        UtfColumn col;
        col.flags = p[pos];
        col.type = col.flags & kUtfTypeMask;
        const int size = utfTypeSize(col.type);
        if (size < 0) return false;
        pos += 1;
        // The flag byte is followed by the name offset and then the constant value, each present
        // if flagged, so these steps have to keep this order.
        if (col.flags & kUtfNamed) {
            if (pos + 4 > len) return false;
            col.name = rdBe32(p + pos);
            pos += 4;
        }
        if (col.flags & kUtfConstant) {
            if (pos + u32(size) > len) return false;
            col.constPos = u32(pos);
            pos += u32(size);
        }
        if (col.flags & kUtfPerRow) {
            col.rowPos = rowPos;
            rowPos += u32(size);
            // Columns wider than the declared row would make valuePtr read into the next row or
            // past the last one.
            if (rowPos > rowWidth) return false;
        }
        cols.push_back(col);
    }
    t.base = p;
    t.length = len;
    // The offsets are kept as stored; the accessors add kUtfBodyBase.
    t.rowsOffset = rows;
    t.stringsOffset = strings;
    t.dataOffset = data;
    t.nameOffset = rdBe32(p + 20);
    t.rowWidth = u16(rowWidth);
    t.rowCount = rowCount;
    t.columns = std::move(cols);
    return true;
}

void utfClose(UtfTable& t) { t = UtfTable{}; }

namespace {

// A zero-terminated string of the pool, or null when it runs past the table.
const char* poolString(const UtfTable& t, u32 offset) {
    // Added in 64 bits, so a huge offset lands past the table and gives null instead of wrapping
    // to a position inside it.
    u64 pos = u64(kUtfBodyBase) + t.stringsOffset + offset;
    if (!t.base || pos >= t.length) return nullptr;
    const void* end = std::memchr(t.base + pos, 0, t.length - pos);
    return end ? reinterpret_cast<const char*>(t.base + pos) : nullptr;
}

// Where the value of (row, col) is stored; null for none.
const u8* valuePtr(const UtfTable& t, u32 r, int col, u8* typeOut) {
    if (!t.base || col < 0 || u32(col) >= t.columns.size()) return nullptr;
    const UtfColumn& c = t.columns[col];
    *typeOut = c.type;
    // Row 3 of 12-byte rows with the column at 4 lies 3 * 12 + 4 = 40 bytes into the rows. A row
    // out of range falls through to the column's constant, so a constant column answers for any
    // row number.
    if ((c.flags & kUtfPerRow) && r < t.rowCount)
        return t.base + kUtfBodyBase + t.rowsOffset + u64(r) * t.rowWidth + c.rowPos;
    if (c.flags & kUtfConstant) return t.base + c.constPos;
    return nullptr;
}

}  // namespace

const char* utfTableName(const UtfTable& t) { return poolString(t, t.nameOffset); }

const char* utfColumnName(const UtfTable& t, int col) {
    if (col < 0 || u32(col) >= t.columns.size() || !(t.columns[col].flags & kUtfNamed)) return nullptr;
    return poolString(t, t.columns[col].name);
}

// The first column with exactly this name wins, case included. The getters accept the -1 for a
// missing column and answer 0 or null.
int utfColumnIndex(const UtfTable& t, const char* name) {
    if (!name) return -1;
    for (u32 c = 0; c < t.columns.size(); ++c) {
        const char* n = utfColumnName(t, int(c));
        if (n && std::strcmp(n, name) == 0) return int(c);
    }
    return -1;
}

namespace {

// An integer value of (row, col); 64-bit and 32-bit bit-field columns read as
// 0 unless asked for.
u64 intValue(const UtfTable& t, u32 r, int col, bool wide, bool bits32) {
    u8 type = kUtfNone;
    const u8* v = valuePtr(t, r, col, &type);
    if (!v) return 0;
    switch (type) {
    // Signed types are not sign-extended: a stored 8-bit -1 reads as 255, and the caller has to
    // narrow the result itself.
    case kUtfU8: case kUtfS8: return v[0];
    case kUtfU16: case kUtfS16: return rdBe16(v);
    case kUtfU32: case kUtfS32: return rdBe32(v);
    case kUtfBits32: return bits32 ? rdBe32(v) : 0;
    case kUtfU64: case kUtfS64: case kUtfBits64: return wide ? rdBe64(v) : 0;
    default: return 0;
    }
}

}  // namespace

// A 64-bit column reads as 0 here, not as its low half; utfGetInt64 reads the narrower integers as
// well.
u32 utfGetInt(const UtfTable& t, u32 r, int col) { return u32(intValue(t, r, col, false, false)); }
u64 utfGetInt64(const UtfTable& t, u32 r, int col) { return intValue(t, r, col, true, false); }
u64 utfGetBits(const UtfTable& t, u32 r, int col) { return intValue(t, r, col, true, true); }

const char* utfGetString(const UtfTable& t, u32 r, int col) {
    u8 type = kUtfNone;
    const u8* v = valuePtr(t, r, col, &type);
    if (!v || type != kUtfString) return nullptr;
    u32 off = rdBe32(v);
    // Offset 0 means that the cell has no string.
    return off ? poolString(t, off) : nullptr;
}

UtfData utfGetData(const UtfTable& t, u32 r, int col) {
    u8 type = kUtfNone;
    const u8* v = valuePtr(t, r, col, &type);
    if (!v || type != kUtfData) return {};
    // A data cell holds an offset and a size. An empty block, or one that runs past the table,
    // comes back with a null pointer.
    u32 off = rdBe32(v), size = rdBe32(v + 4);
    u64 pos = u64(kUtfBodyBase) + t.dataOffset + off;
    if (size == 0 || pos + size > t.length) return {};
    return {t.base + pos, size};
}

// The index is a list of row numbers ordered by the column's value; the table itself is not moved.
// The sort is stable, so equal values keep their table order: ids 7, 3, 7 give rows 1, 0, 2, and a
// search for 7 returns row 0.
bool utfBuildIndex(const UtfTable& t, int col, UtfIndex& out) {
    out = UtfIndex{};
    if (col < 0 || u32(col) >= t.columns.size()) return false;
    out.col = col;
    out.rows.resize(t.rowCount);
    for (u32 r = 0; r < t.rowCount; ++r) out.rows[r] = r;
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [&](u32 a, u32 b) { return utfGetInt64(t, a, col) < utfGetInt64(t, b, col); });
    return true;
}

// The halving needs the same table the index was built from. Returns the row number, or -1 when
// the value is absent.
s64 utfFindIndexed(const UtfTable& t, const UtfIndex& index, u64 v) {
    auto it = std::lower_bound(index.rows.begin(), index.rows.end(), v,
                               [&](u32 row, u64 key) { return utfGetInt64(t, row, index.col) < key; });
    if (it == index.rows.end() || utfGetInt64(t, *it, index.col) != v) return -1;
    return *it;
}

// ---- sections ----

void cpkScramble(u8* table, u32 length) {
    u32 key = kCpkScrambleKey;
    for (u32 i = 0; i < length; ++i) {
        table[i] ^= u8(key);
        key *= kCpkScrambleMul;
    }
}

u32 cpkChecksum(const void* data, u32 length, u32 seed) {
    const u8* p = static_cast<const u8*>(data);
    u32 h = seed;
    for (u32 i = 0; i < length; ++i) h = p[i] + h * kCpkCrcMul;
    // The result is the complement, except that a sum of 0 gives 0xFFFFFFFE instead of 0xFFFFFFFF.
    return h == 0 ? 0xFFFFFFFEu : ~h;
}

// The order matters: the checksum is taken over the plain table, so unscrambling comes first, and
// parsing follows once the sum agrees. The caller's buffer is changed in place.
bool cpkOpenSection(UtfTable& t, u8* buf, u32 sectionSize, bool check, u32 crc, u32 seed) {
    utfClose(t);
    // The minimum size also keeps the subtraction below from wrapping.
    if (!buf || sectionSize < kCpkChunkSize + kUtfHeaderSize) return false;
    u8* table = buf + kCpkChunkSize;
    const u32 length = sectionSize - kCpkChunkSize;
    if (buf[4] == 0) {
        cpkScramble(table, length);
        buf[4] = 0xFF;  // plain from now on; opening twice must not scramble again
    }
    // A stored checksum of 0 means there is none to compare.
    if (check && crc != 0 && cpkChecksum(table, length, seed) != crc) return false;
    return utfOpen(t, table, length);
}

// ---- the archive ----

int cpkOpenHeader(CpkHeader& h, u8* buf, u32 size) {
    h = CpkHeader{};
    if (!buf || size < kCpkChunkSize) return kCpkHeaderBadTable;
    if (std::memcmp(buf, "CPK ", 4) != 0) return kCpkHeaderNotCpk;
    const u32 length = rdU32(buf + 8);
    if (length > kCpkHeaderTableMax) return kCpkHeaderTooLong;
    // This has to precede the unscrambling, which writes length bytes after the chunk head. The
    // size was checked above, so the subtraction cannot wrap.
    if (length > size - kCpkChunkSize) return kCpkHeaderBadTable;
    if (buf[4] == 0) {
        cpkScramble(buf + kCpkChunkSize, length);
        buf[4] = 0xFF;
    }
    UtfTable t;
    if (!utfOpen(t, buf + kCpkChunkSize, length)) return kCpkHeaderBadTable;
    // A column the table lacks reads as 0, so a missing section shows up as offset and size 0 and
    // not as an error.
    h.contentOffset = utfGetInt64(t, 0, "ContentOffset");
    h.tocOffset = utfGetInt64(t, 0, "TocOffset");
    h.tocSize = utfGetInt64(t, 0, "TocSize");
    h.etocOffset = utfGetInt64(t, 0, "EtocOffset");
    h.etocSize = utfGetInt64(t, 0, "EtocSize");
    h.itocOffset = utfGetInt64(t, 0, "ItocOffset");
    h.itocSize = utfGetInt64(t, 0, "ItocSize");
    h.gtocOffset = utfGetInt64(t, 0, "GtocOffset");
    h.gtocSize = utfGetInt64(t, 0, "GtocSize");
    h.version = u16(utfGetInt(t, 0, "Version"));
    h.revision = u16(utfGetInt(t, 0, "Revision"));
    h.align = u16(utfGetInt(t, 0, "Align"));
    h.sorted = u16(utfGetInt(t, 0, "Sorted"));
    h.eid = u16(utfGetInt(t, 0, "EID"));
    h.cpkMode = utfGetInt(t, 0, "CpkMode");
    h.codec = utfGetInt(t, 0, "Codec");
    h.dpkItoc = utfGetInt(t, 0, "DpkItoc");
    h.tocCrc = utfGetInt(t, 0, "TocCrc");
    h.itocCrc = utfGetInt(t, 0, "ItocCrc");
    h.gtocCrc = utfGetInt(t, 0, "GtocCrc");
    h.files = utfGetInt(t, 0, "Files");
    if (const char* s = utfGetString(t, 0, "Comment")) h.comment = s;
    if (const char* s = utfGetString(t, 0, "Tvers")) h.tvers = s;
    return kCpkHeaderOk;
}

void cpkInit(CpkArchive& a, const CpkHeader& h) {
    a = CpkArchive{};
    a.header = h;
}

void cpkClose(CpkArchive& a) {
    // Copied first because cpkInit clears the whole archive, header included, before it stores the
    // one it is given.
    CpkHeader h = a.header;
    cpkInit(a, h);
}

// An alignment of 0 becomes 1, since roundUp divides by it.
u32 cpkAlign(const CpkArchive& a) { return a.header.align ? a.header.align : 1; }

bool cpkOpenToc(CpkArchive& a, u8* buf, u32 size, bool check) {
    // Cleared first and set at the very end, so look-ups do not use a TOC whose opening failed.
    a.hasToc = false;
    if (!cpkOpenSection(a.toc, buf, size, check, a.header.tocCrc, kCpkCrcSeedToc)) return false;
    auto& c = a.tc;
    // The columns are looked up by name once here, so reading a member needs no string search. A
    // missing column stays -1 and its values read as 0 or null.
    c.dir = utfColumnIndex(a.toc, "DirName");
    c.name = utfColumnIndex(a.toc, "FileName");
    c.size = utfColumnIndex(a.toc, "FileSize");
    c.extract = utfColumnIndex(a.toc, "ExtractSize");
    c.offset = utfColumnIndex(a.toc, "FileOffset");
    c.id = utfColumnIndex(a.toc, "ID");
    c.user = utfColumnIndex(a.toc, "UserString");
    c.crc = utfColumnIndex(a.toc, "CRC");
    a.tocIds = UtfIndex{};
    if (c.id >= 0) utfBuildIndex(a.toc, c.id, a.tocIds);
    a.hasToc = true;
    return true;
}

namespace {

// 5000 with alignment 2048 gives 7047 / 2048 = 3, and so 6144.
u64 roundUp(u64 v, u32 align) { return (v + align - 1) / align * align; }

// An embedded table of a data column. Absent data is an empty table (true, no
// base); data that is there but unreadable is false.
bool openEmbedded(const UtfTable& outer, const char* column, UtfTable& inner) {
    utfClose(inner);
    UtfData d = utfGetData(outer, 0, column);
    return !d.ptr || utfOpen(inner, d.ptr, d.size);
}

}  // namespace

// The header's EID picks one of two forms. Non-zero means a table from id to TOC row; zero means
// the ids carry their own sizes, and the offsets are worked out here.
bool cpkOpenItoc(CpkArchive& a, u8* buf, u32 size, bool check) {
    a.hasItoc = false;
    a.ids.clear();
    a.itocIds = UtfIndex{};
    if (!cpkOpenSection(a.itoc, buf, size, check, a.header.itocCrc, kCpkCrcSeedItoc)) return false;
    if (a.header.eid != 0) {
        // Table form: id -> TOC row, searched by halving.
        if (!utfBuildIndex(a.itoc, 0, a.itocIds)) return false;
        a.hasItoc = true;
        return true;
    }
    // Id form: DataL has 16-bit sizes, DataH 32-bit ones; both sorted by id.
    if (!openEmbedded(a.itoc, "DataL", a.itocL) || !openEmbedded(a.itoc, "DataH", a.itocH)) return false;
    std::vector<ItocEntry> all;
    for (const UtfTable* t : {&a.itocL, &a.itocH}) {
        if (!t->base) continue;
        const bool withCrc = t->columns.size() >= 4;
        for (u32 r = 0; r < t->rowCount; ++r) {
            ItocEntry e{};
            e.id = utfGetInt(*t, r, 0);
            e.fileSize = utfGetInt(*t, r, 1);
            e.extractSize = utfGetInt(*t, r, 2);
            // An expanded size of 0 means that the member has no separate one, so the stored size
            // stands for both.
            if (e.extractSize == 0) e.extractSize = e.fileSize;
            e.crc = withCrc ? utfGetInt(*t, r, 3) : 0;
            all.push_back(e);
        }
    }
    // The sort has to come before the offsets, because the members lie in the content area in id
    // order.
    std::stable_sort(all.begin(), all.end(), [](const ItocEntry& x, const ItocEntry& y) { return x.id < y.id; });
    const u32 align = cpkAlign(a);
    // No offsets are stored, so they are summed up. With content at 2048, alignment 2048 and sizes
    // 100 and 3000, the members start at 2048 and 4096 and the next would start at 8192. A missing
    // entry would shift those after it.
    u64 pos = a.header.contentOffset;
    for (ItocEntry& e : all) {
        e.offset = pos;
        pos += roundUp(e.fileSize, align);
    }
    a.ids = std::move(all);
    a.hasItoc = true;
    return true;
}

bool cpkOpenGtoc(CpkArchive& a, u8* buf, u32 size, bool check) {
    a.hasGtoc = false;
    if (!cpkOpenSection(a.gtoc, buf, size, check, a.header.gtocCrc, kCpkCrcSeedGtoc)) return false;
    // The results are not needed: an embedded table that does not open stays empty, and the
    // look-ups below answer -1 for it.
    openEmbedded(a.gtoc, "Gdata", a.gdata);
    openEmbedded(a.gtoc, "Fdata", a.fdata);
    openEmbedded(a.gtoc, "AttrData", a.attrs);
    a.hasGtoc = true;
    return true;
}

// The sources are tried in the same order as in cpkMemberAt, so positions from 0 up to this count
// are valid there.
u32 cpkMemberCount(const CpkArchive& a) {
    if (a.hasItoc && a.header.eid == 0) return u32(a.ids.size());
    if (a.hasItoc) return a.itoc.rowCount;
    if (a.hasToc) return a.toc.rowCount;
    return 0;
}

bool cpkMemberByRow(const CpkArchive& a, u32 row, CpkMember& m) {
    m = CpkMember{};
    if (!a.hasToc || row >= a.toc.rowCount) return false;
    const auto& c = a.tc;
    m.tocRow = row;
    m.dir = utfGetString(a.toc, row, c.dir);
    m.name = utfGetString(a.toc, row, c.name);
    m.fileSize = utfGetInt(a.toc, row, c.size);
    m.extractSize = utfGetInt(a.toc, row, c.extract);
    if (m.extractSize == 0) m.extractSize = m.fileSize;
    // Before version 8 the TOC's offsets count from a fixed base of one sector, from then on from
    // the content offset.
    const u64 base = a.header.version < 8 ? kCpkSector : a.header.contentOffset;
    m.offset = base + utfGetInt64(a.toc, row, c.offset);
    // Without an ID column the row number serves as the id, which cpkMemberById follows too.
    m.id = c.id >= 0 ? utfGetInt(a.toc, row, c.id) : row;
    m.crc = utfGetInt(a.toc, row, c.crc);
    return true;
}

bool cpkMemberById(const CpkArchive& a, u32 id, CpkMember& m) {
    m = CpkMember{};
    if (a.hasItoc && a.header.eid == 0) {
        // The halving relies on cpkOpenItoc having sorted the ids. Among equal ids the first is
        // found.
        auto it = std::lower_bound(a.ids.begin(), a.ids.end(), id, [](const ItocEntry& e, u32 k) { return e.id < k; });
        if (it == a.ids.end() || it->id != id) return false;
        m.id = id;
        m.offset = it->offset;
        m.fileSize = it->fileSize;
        m.extractSize = it->extractSize;
        m.crc = it->crc;
        // Names come from the TOC when there is one with the same id.
        if (a.hasToc && a.tc.id >= 0) {
            s64 r = utfFindIndexed(a.toc, a.tocIds, id);
            // The TOC adds names and the row here; offset and sizes stay those of the ITOC. An id
            // the TOC does not have still counts as found.
            if (r >= 0) {
                m.dir = utfGetString(a.toc, u32(r), a.tc.dir);
                m.name = utfGetString(a.toc, u32(r), a.tc.name);
                m.tocRow = r;
            }
        }
        return true;
    }
    if (a.hasItoc) {
        s64 row = utfFindIndexed(a.itoc, a.itocIds, id);
        if (row < 0) return false;
        // Column 1 of the ITOC holds the TOC row, so this form finds nothing unless the TOC is
        // open as well.
        return cpkMemberByRow(a, utfGetInt(a.itoc, u32(row), 1), m);
    }
    if (a.hasToc) {
        s64 r = a.tc.id >= 0 ? utfFindIndexed(a.toc, a.tocIds, id) : (id < a.toc.rowCount ? s64(id) : -1);
        if (r >= 0) return cpkMemberByRow(a, u32(r), m);
    }
    return false;
}

namespace {

// Folds ASCII letters to lower case and backslashes to slashes; bytes from 128 up are compared as
// they are.
inline int fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c == '\\') return '/';
    return c;
}

// Compares the first n characters of a (n = -1: all of it) with b.
int foldCompare(const char* a, s64 n, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (s64 i = 0;; ++i) {
        // Reaching n counts as the end of the string, so a folder can be compared without cutting
        // it out of the path: the first 4 characters of "data/a.bin" equal "data".
        int ca = (n >= 0 && i >= n) ? 0 : fold(static_cast<unsigned char>(a[i]));
        int cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

}  // namespace

int cpkPathCompare(const char* a, const char* b) { return foldCompare(a, -1, b); }

bool cpkMemberByPath(const CpkArchive& a, const char* path, CpkMember& m) {
    m = CpkMember{};
    if (!a.hasToc || !path) return false;
    // One leading separator is dropped and the last one splits the path: "/snd/bgm/a.adx" gives
    // folder "snd/bgm" and name "a.adx". A path without a folder matches rows whose folder is
    // empty or null.
    if (*path == '/' || *path == '\\') ++path;
    const char* slash = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') slash = p;
    const char* name = slash ? slash + 1 : path;
    const s64 dirLen = slash ? slash - path : 0;
    // Rows compare by folder first, then by name.
    auto cmpRow = [&](u32 r) {
        // The length limit applies to the first argument, so the path goes there and the sign is
        // turned round. A negative result then means that the row sorts before the path.
        int c = -foldCompare(path, dirLen, utfGetString(a.toc, r, a.tc.dir));
        if (c) return c;
        return -foldCompare(name, -1, utfGetString(a.toc, r, a.tc.name));
    };
    // Halving is possible when the header says the rows are sorted, and it needs them in the order
    // cmpRow uses. Otherwise the rows are tried one by one.
    if (a.header.sorted) {
        s64 lo = 0, hi = s64(a.toc.rowCount) - 1;
        while (lo <= hi) {
            s64 mid = lo + (hi - lo) / 2;
            int c = cmpRow(u32(mid));
            if (c == 0) return cpkMemberByRow(a, u32(mid), m);
            if (c < 0) lo = mid + 1; else hi = mid - 1;
        }
        return false;
    }
    for (u32 r = 0; r < a.toc.rowCount; ++r)
        if (cmpRow(r) == 0) return cpkMemberByRow(a, r, m);
    return false;
}

// Goes through the members in id order when there is an ITOC, and in row order with a TOC alone.
bool cpkMemberAt(const CpkArchive& a, u32 n, CpkMember& m) {
    if (a.hasItoc && a.header.eid == 0) {
        if (n >= a.ids.size()) return false;
        return cpkMemberById(a, a.ids[n].id, m);
    }
    if (a.hasItoc) {
        if (n >= a.itocIds.rows.size()) return false;
        return cpkMemberById(a, utfGetInt(a.itoc, a.itocIds.rows[n], 0), m);
    }
    return cpkMemberByRow(a, n, m);
}

// Each element is looked up among all Gdata rows, so "a/b" gives the row of b but fails if a is
// missing. The match is exact in case and splits at '/' alone, unlike cpkPathCompare. An empty
// path gives -1.
s64 cpkGroupRow(const CpkArchive& a, const char* path) {
    if (!a.hasGtoc || !a.gdata.base || !path) return -1;
    // Each path element names a Gdata row; the last one found is the group.
    s64 found = -1;
    const int nameCol = utfColumnIndex(a.gdata, "Gname");
    const char* p = path;
    while (*p) {
        const char* e = p;
        while (*e && *e != '/') ++e;
        const s64 n = e - p;
        found = -1;
        for (u32 r = 0; r < a.gdata.rowCount && found < 0; ++r) {
            const char* g = utfGetString(a.gdata, r, nameCol);
            // The lengths are compared as well, so that a group is not matched by a mere prefix of
            // its name.
            if (g && std::strlen(g) == size_t(n) && std::strncmp(g, p, size_t(n)) == 0) found = r;
        }
        if (found < 0) return -1;
        p = *e ? e + 1 : e;
    }
    return found;
}

s64 cpkAttrAlign(const CpkArchive& a, const char* name) {
    if (!a.hasGtoc || !a.attrs.base || !name) return -1;
    const int nameCol = utfColumnIndex(a.attrs, "Aname");
    const int alignCol = utfColumnIndex(a.attrs, "Align");
    for (u32 r = 0; r < a.attrs.rowCount; ++r) {
        const char* n = utfGetString(a.attrs, r, nameCol);
        if (n && std::strcmp(n, name) == 0) {
            // Narrowed to 16 bits to bring back the sign: a stored 0xFFFF becomes -1 and is
            // returned as 1. The result -1 is thus left to mean that there is no such attribute.
            s16 v = s16(utfGetInt(a.attrs, r, alignCol));
            return v <= 0 ? 1 : v;
        }
    }
    return -1;
}
