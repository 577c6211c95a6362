/*
 * Checks the reader of CPK archives from the bottom up, from single @UTF tables to whole archives.
 * The early tests build their input byte by byte with Bytes, rawTable and chunk, so expected
 * offsets can be worked out by hand and single fields can be damaged. Archive tests pass the bytes
 * through openArchive, which reads the header and then the tables it points to, and look members
 * up by id or path. The last tests take archives from cpkBuild instead and compare what is read
 * back with what went in.
 */
#include "archive_writer.h"
#include "runtime/archive_compression.h"
#include "runtime/archive_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Appends fields to a growing buffer; each call returns the object so that a layout reads as one
// chain. Tables store numbers with the high byte first (be), chunk heads and compressed members
// with the low byte first (le).
struct Bytes {
    std::vector<u8> b;
    Bytes& be(u64 v, int n) { for (int i = n - 1; i >= 0; --i) b.push_back(u8(v >> (8 * i))); return *this; }
    Bytes& le(u64 v, int n) { for (int i = 0; i < n; ++i) b.push_back(u8(v >> (8 * i))); return *this; }
    Bytes& raw(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
    Bytes& raw(const std::vector<u8>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    Bytes& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
    // Pads up to an absolute length and never shortens, so a section that outgrew its place would
    // push the later ones out of position.
    Bytes& padTo(std::size_t n) { if (b.size() < n) b.resize(n, 0); return *this; }
};

// The fixture table: seven columns, two rows, every storage kind.
//   strings: "<NULL>"@0 "T"@7 "a"@9 "b"@11 "c"@13 "d"@15 "k"@17 "z"@19 "q"@21 "hello"@23
std::vector<u8> fixtureTable() {
    Bytes t;
    // The size and the three offsets count from byte 8, after the magic and the size field. The
    // table is therefore 144 + 8 = 152 bytes long, rows start at 63 + 8 = 71, strings at 117 and
    // data at 146. Then come the name's offset in the string pool (7, "T"), 7 columns, 23 bytes
    // per row and 2 rows.
    t.raw("@UTF").be(144, 4).be(1, 2).be(63, 2).be(109, 4).be(138, 4).be(7, 4).be(7, 2).be(23, 2).be(2, 4);
    // The high half of the flag byte is the storage kind (5 per row, 3 constant, 1 no value) and
    // the low half the type. A pool offset for the column's name follows.
    t.be(0x50, 1).be(9, 4);                        // a: u8 per row
    t.be(0x53, 1).be(11, 4);                       // b: s16 per row
    t.be(0x5A, 1).be(13, 4);                       // c: string per row
    t.be(0x5B, 1).be(15, 4);                       // d: data per row
    // A constant sits in the column description itself, after the name, and takes no room in the
    // rows. That makes this entry 9 bytes instead of 5: 32 + 6 * 5 + 9 = 71.
    t.be(0x34, 1).be(17, 4).be(0x12345678, 4);     // k: u32 constant
    t.be(0x14, 1).be(19, 4);                       // z: u32, no value
    t.be(0x56, 1).be(21, 4);                       // q: u64 per row
    EXPECT_EQ(t.b.size(), 71u);
    // Row 0 holds 1 + 2 + 4 + 8 + 8 = 23 bytes; the data cell is an offset into the data area
    // followed by a size. Row 1 leaves its string and data cells at 0 to test the empty cases.
    t.be(0xFF, 1).be(0xFFFE, 2).be(23, 4).be(0, 4).be(3, 4).be(0x0102030405060708ull, 8);
    t.be(0x01, 1).be(0x0002, 2).be(0, 4).be(0, 4).be(0, 4).be(1, 8);
    EXPECT_EQ(t.b.size(), 117u);
    for (const char* s : {"<NULL>", "T", "a", "b", "c", "d", "k", "z", "q", "hello"}) t.raw(s).zeros(1);
    EXPECT_EQ(t.b.size(), 146u);
    t.raw("xyz").padTo(152);
    return t.b;
}

TEST(UtfTable, ReadsEveryStorageKind) {
    std::vector<u8> b = fixtureTable();
    UtfTable t;
    ASSERT_TRUE(utfOpen(t, b.data(), u32(b.size())));
    EXPECT_STREQ(utfTableName(t), "T");
    EXPECT_EQ(utfRowCount(t), 2u);
    EXPECT_EQ(utfColumnIndex(t, "q"), 6);
    EXPECT_EQ(utfColumnIndex(t, "A"), -1);   // names are case-sensitive
    EXPECT_EQ(utfColumnIndex(t, "none"), -1);
    // Integer reads widen without sign extension.
    EXPECT_EQ(utfGetInt(t, 0, "a"), 0xFFu);
    EXPECT_EQ(utfGetInt(t, 0, "b"), 0xFFFEu);
    EXPECT_EQ(utfGetInt(t, 1, "b"), 2u);
    EXPECT_STREQ(utfGetString(t, 0, "c"), "hello");
    EXPECT_EQ(utfGetString(t, 1, "c"), nullptr);          // offset 0: no string
    UtfData d = utfGetData(t, 0, "d");
    ASSERT_EQ(d.size, 3u);
    EXPECT_EQ(0, std::memcmp(d.ptr, "xyz", 3));
    EXPECT_EQ(utfGetData(t, 1, "d").ptr, nullptr);
    EXPECT_EQ(utfGetInt(t, 0, "k"), 0x12345678u);         // constant, any row
    // Row 9 does not exist, yet the constant is still found because the lookup needs no row.
    EXPECT_EQ(utfGetInt(t, 9, "k"), 0x12345678u);
    EXPECT_EQ(utfGetInt(t, 0, "z"), 0u);                  // neither per-row nor constant
    EXPECT_EQ(utfGetInt64(t, 0, "q"), 0x0102030405060708ull);
    EXPECT_EQ(utfGetInt(t, 0, "q"), 0u);                  // not an integer type of 32 bits
    EXPECT_EQ(utfGetInt64(t, 2, "q"), 0u);                // beyond the rows, no constant
    EXPECT_EQ(utfGetInt(t, 0, "missing"), 0u);
}

// Overwrites one field of a good table at a time. Damage to the head or a column description must
// make utfOpen refuse the table; a bad offset in a single cell leaves it open, and just that cell
// reads as null.
TEST(UtfTable, RefusesOrNeutralisesDamage) {
    const std::vector<u8> good = fixtureTable();
    // at is a byte position in the table and value is written there high byte first in the given
    // number of bytes. opens tells whether utfOpen should still accept the result.
    struct Case { const char* what; std::size_t at; u64 value; int bytes; bool opens; };
    const Case cases[] = {
        {"magic", 0, 0x40555446ull + 1, 4, false},
        {"size beyond buffer", 4, 145, 4, false},
        {"rows offset beyond table", 10, 200, 2, false},
        {"string pool beyond table", 12, 0xFFFFFFF0u, 4, false},
        {"row count too large", 28, 100, 4, false},
        {"row count wraps", 28, 0xFFFFFFFFu, 4, false},
        {"column count beyond table", 24, 500, 2, false},
        {"type 14", 32, 0x5E, 1, false},
        {"row width too small", 26, 10, 2, false},
        {"string offset outside", 71 + 3, 5000, 4, true},
        {"data outside", 71 + 7, 140, 4, true},
    };
    for (const auto& c : cases) {
        std::vector<u8> b = good;
        for (int i = 0; i < c.bytes; ++i) b[c.at + i] = u8(c.value >> (8 * (c.bytes - 1 - i)));
        UtfTable t;
        ASSERT_EQ(utfOpen(t, b.data(), u32(b.size())), c.opens) << c.what;
        if (c.opens) {
            // Null is expected exactly when this cell was the damaged one (row 0 starts at 71, its
            // string cell at 71 + 3), so the undamaged cell must still read.
            EXPECT_EQ(utfGetString(t, 0, "c") == nullptr, c.at == 71 + 3) << c.what;
            EXPECT_EQ(utfGetData(t, 0, "d").ptr == nullptr, c.at == 71 + 7) << c.what;
        }
    }
    UtfTable t;
    EXPECT_FALSE(utfOpen(t, good.data(), u32(good.size()) - 1));   // buffer shorter than the table
    // A string that runs to the table's end without a terminator.
    std::vector<u8> b = good;
    // Fills the data area and the padding, bytes 146 to 151, so no zero is left before the table
    // ends.
    std::memset(&b[146], 'x', 6);
    b[71 + 6] = 29;  // row 0's string now starts at table byte 146
    ASSERT_TRUE(utfOpen(t, b.data(), u32(b.size())));
    EXPECT_EQ(utfGetString(t, 0, "c"), nullptr);
}

TEST(UtfTable, RowsWithoutBytesAreBounded) {
    // One constant column and no stored ones: the rows take no bytes, but a row
    // count above the table's size is refused rather than walked.
    for (u32 rows : {1u, 56u, 57u, 0xFFFFFFFFu}) {
        Bytes t;
        // Rows and strings both start at 33 + 8 = 41, since a row width of 0 leaves nothing
        // between them. The whole table is 48 + 8 = 56 bytes, which is the largest row count
        // accepted here.
        t.raw("@UTF").be(48, 4).be(1, 2).be(33, 2).be(33, 4).be(42, 4).be(0, 4).be(1, 2).be(0, 2).be(rows, 4);
        t.be(0x34, 1).be(7, 4).be(9, 4);        // "k": u32 constant 9
        // The explicit length keeps the zero bytes; a plain literal would end at the first one.
        t.raw(std::string("<NULL>\0k\0", 9)).padTo(56);
        UtfTable u;
        ASSERT_EQ(utfOpen(u, t.b.data(), u32(t.b.size())), rows <= 56) << rows;
        if (rows <= 56) { EXPECT_EQ(utfGetInt(u, rows - 1, "k"), 9u); }
    }
}

// A table with per-row columns only, laid out by hand.
struct Col { const char* name; u8 type; };
// Lays out a complete table from columns and rows. A cell's number means different things by
// column type: an index into blobs for data, a character that becomes a one-letter string for
// strings (0 for none), and the value itself otherwise.
std::vector<u8> rawTable(const char* name, const std::vector<Col>& cols, const std::vector<std::vector<u64>>& rows,
                         const std::vector<std::vector<u8>>& blobs = {}) {
    // The pool opens with "<NULL>", so offset 0 is never a real string and can stand for none.
    std::string pool("<NULL>\0", 7);
    // Appends a string with its terminator and returns where it starts. The pool keeps growing
    // while columns and rows are encoded, so the section offsets can be computed only after both
    // loops.
    auto str = [&](const std::string& s) { u32 o = u32(pool.size()); pool += s; pool.push_back(0); return o; };
    u32 nameOff = str(name);
    Bytes desc, body;
    u32 width = 0;
    for (const auto& c : cols) {
        desc.be(0x50 | c.type, 1).be(str(c.name), 4);
        width += u32(utfTypeSize(c.type));
    }
    std::vector<u8> data;
    for (const auto& r : rows)
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].type == kUtfData) {
                const auto& blob = blobs.at(r[i]);
                // The offset is the data size so far, so it must be written before the blob is
                // appended.
                body.be(data.size(), 4).be(blob.size(), 4);
                data.insert(data.end(), blob.begin(), blob.end());
            } else if (cols[i].type == kUtfString) {
                body.be(r[i] ? str(std::string(1, char(r[i]))) : 0, 4);
            } else {
                body.be(r[i], utfTypeSize(cols[i].type));
            }
        }
    // The head takes 32 bytes and each column 5. One u16 column "Align" with one row in
    // "CpkHeader" gives rows at 37, strings at 39 and, after 7 + 10 + 6 pool bytes, a total of 62.
    const u32 rowsAt = 32 + u32(desc.b.size());
    const u32 strAt = rowsAt + u32(body.b.size());
    const u32 dataAt = strAt + u32(pool.size());
    const u32 total = dataAt + u32(data.size());
    Bytes t;
    // Offsets are stored relative to byte 8, hence the - 8 on each.
    t.raw("@UTF").be(total - 8, 4).be(1, 2).be(rowsAt - 8, 2).be(strAt - 8, 4).be(dataAt - 8, 4).be(nameOff, 4);
    t.be(cols.size(), 2).be(width, 2).be(rows.size(), 4).raw(desc.b).raw(body.b).raw(pool).raw(data);
    return t.b;
}

// Puts a 16-byte head before a table: id, a flag byte, three zeros, the table's size low byte
// first, four zeros. Exactly four characters of id are copied, so short ids need their trailing
// space, as in "CPK ".
std::vector<u8> chunk(const char* id, const std::vector<u8>& table) {
    Bytes c;
    c.raw(std::string(id, 4)).be(0xFF, 1).zeros(3).le(table.size(), 4).zeros(4).raw(table);
    return c.b;
}

std::vector<u8> laylaMember() {
    // One literal 'A' after 256 plain bytes: bits 0 01000001 -> 0x20 0x80, stored reversed.
    Bytes m;
    // 16 bytes of head, 2 of stream and 256 plain ones make 274, while the output is 256 + 1 =
    // 257. The member is longer than what it expands to.
    m.raw("CRILAYLA").le(1, 4).le(2, 4).be(0x80, 1).be(0x20, 1);
    for (int i = 0; i < 256; ++i) m.be(u8(i), 1);
    return m.b;
}

// Members: id 0 stored (100 bytes), id 1 stored (3000, in DataH), id 2 compressed
// (274 bytes expanding to 257). Align 2048, content at 4096.
std::vector<u8> idFormArchive(u16 align = 2048) {
    // The L table keeps sizes in 16 bits and the H table in 32. No offsets are stored in this
    // form; the reader must merge both tables by id and add up aligned sizes.
    std::vector<u8> lo = rawTable("L", {{"ID", kUtfU16}, {"FileSize", kUtfU16}, {"ExtractSize", kUtfU16}},
                                  {{0, 100, 100}, {2, 274, 257}});
    std::vector<u8> hi = rawTable("H", {{"ID", kUtfU16}, {"FileSize", kUtfU32}, {"ExtractSize", kUtfU32}}, {{1, 3000, 0}});
    // The single row's cells 0 and 1 are indexes into the blobs, so DataL gets lo and DataH gets
    // hi.
    std::vector<u8> itoc = rawTable("I", {{"DataL", kUtfData}, {"DataH", kUtfData}}, {{0, 1}}, {lo, hi});
    std::vector<u8> itocSec = chunk("ITOC", itoc);
    std::vector<u8> header = rawTable("CpkHeader",
        {{"ContentOffset", kUtfU64}, {"ItocOffset", kUtfU64}, {"ItocSize", kUtfU64}, {"Align", kUtfU16},
         {"Files", kUtfU32}, {"Version", kUtfU16}, {"EID", kUtfU16}},
        {{4096, 2048, itocSec.size(), align, 3, 8, 0}});
    Bytes a;
    a.raw(chunk("CPK ", header)).padTo(2048).raw(itocSec).padTo(4096);
    // Member 0 fills 100 bytes and is padded to 2048, member 1 fills 3000 and is padded to 4096.
    // Member 2 therefore starts at 4096 + 2048 + 4096 = 10240.
    a.raw(std::vector<u8>(100, 0xA0)).padTo(4096 + 2048);
    a.raw(std::vector<u8>(3000, 0xA1)).padTo(4096 + 2048 + 4096);
    a.raw(laylaMember());
    return a.b;
}

// Keeps the bytes together with the archive, because the tables are opened on pointers into them.
struct Opened {
    std::vector<u8> bytes;
    CpkArchive a;
};

// The header comes first since it supplies the positions of the other sections; a section of size
// 0 is absent and skipped. The result goes through a reference because ASSERT macros need a
// function that returns void.
void openArchive(Opened& o) {
    CpkHeader h;
    ASSERT_EQ(cpkOpenHeader(h, o.bytes.data(), 2048), kCpkHeaderOk);
    cpkInit(o.a, h);
    if (h.tocSize) { ASSERT_TRUE(cpkOpenToc(o.a, o.bytes.data() + h.tocOffset, u32(h.tocSize))); }
    if (h.itocSize) { ASSERT_TRUE(cpkOpenItoc(o.a, o.bytes.data() + h.itocOffset, u32(h.itocSize))); }
}

TEST(CpkArchive, IdFormPositionsSizesAndCompression) {
    Opened o{idFormArchive(), {}};
    openArchive(o);
    EXPECT_EQ(o.a.header.contentOffset, 4096u);
    EXPECT_EQ(cpkMemberCount(o.a), 3u);
    struct { u32 id; u64 offset; u32 size, extract; } expect[] = {
        {0, 4096, 100, 100}, {1, 4096 + 2048, 3000, 3000}, {2, 4096 + 6144, 274, 257}};
    for (auto e : expect) {
        CpkMember m;
        ASSERT_TRUE(cpkMemberById(o.a, e.id, m)) << e.id;
        EXPECT_EQ(m.offset, e.offset) << e.id;
        EXPECT_EQ(m.fileSize, e.size) << e.id;
        EXPECT_EQ(m.extractSize, e.extract) << e.id;  // id 1: extract 0 reads as the file size
    }
    CpkMember m;
    EXPECT_FALSE(cpkMemberById(o.a, 3, m));
    ASSERT_TRUE(cpkMemberById(o.a, 2, m));
    ASSERT_TRUE(m.compressed());
    std::vector<u8> buf(274);   // this member is longer than its output
    std::memcpy(buf.data(), &o.bytes[m.offset], m.fileSize);
    u8 work[kLaylaWorkSize];
    // Input and output share one buffer. Bytes up to 255 come from the plain head and byte 256 is
    // the single coded literal.
    ASSERT_EQ(laylaExpand(work, buf.data(), m.fileSize, buf.data(), 257), 257u);
    EXPECT_EQ(buf[255], 255);
    EXPECT_EQ(buf[256], 'A');
}

// With an alignment of 1 the members follow each other without gaps: 4096 + 100 + 3000 = 7196.
// Just the computed position is checked, since the fixture's bytes stay laid out for 2048.
TEST(CpkArchive, ZeroAlignCountsAsOne) {
    Opened o{idFormArchive(0), {}};
    openArchive(o);
    CpkMember m;
    ASSERT_TRUE(cpkMemberById(o.a, 2, m));
    EXPECT_EQ(m.offset, 4096u + 100 + 3000);
}

TEST(CpkArchive, HeaderTableLimitAndIdentity) {
    // A header whose table is exactly 2032 bytes opens; 2033 is refused.
    for (u32 len : {2032u, 2033u}) {
        std::vector<u8> table = rawTable("CpkHeader", {{"Align", kUtfU16}}, {{16}});
        table.resize(len, 0);
        // The added padding has to count as part of the table, so its size field is rewritten to
        // the new length less 8, for instance 2024 for 2032.
        table[4] = u8((len - 8) >> 24); table[5] = u8((len - 8) >> 16); table[6] = u8((len - 8) >> 8); table[7] = u8(len - 8);
        std::vector<u8> sec = chunk("CPK ", table);
        // 4096 bytes hold either table with its 16-byte head, so a short buffer cannot be the
        // reason for the refusal. The limit itself is 2048 - 16 = 2032.
        sec.resize(4096, 0);
        CpkHeader h;
        EXPECT_EQ(cpkOpenHeader(h, sec.data(), u32(sec.size())), len == 2032 ? kCpkHeaderOk : kCpkHeaderTooLong);
        if (len == 2032) { EXPECT_EQ(h.align, 16); }
    }
    std::vector<u8> sec = chunk("CPK ", rawTable("CpkHeader", {{"Align", kUtfU16}}, {{16}}));
    sec.resize(2048);
    CpkHeader h;
    std::vector<u8> bad = sec;
    bad[3] = 'X';
    EXPECT_EQ(cpkOpenHeader(h, bad.data(), 2048), kCpkHeaderNotCpk);
    bad = sec;
    // Byte 16 is the "@" of the table's magic, right behind the chunk head, so the chunk is
    // recognised but its table is not.
    bad[16] = '#';
    EXPECT_EQ(cpkOpenHeader(h, bad.data(), 2048), kCpkHeaderBadTable);
}

// Table form: a TOC (version 7: offsets from 2048) and id -> TOC row.
std::vector<u8> tableFormArchive() {
    std::vector<u8> toc = rawTable("T",
        {{"DirName", kUtfString}, {"FileName", kUtfString}, {"FileSize", kUtfU32}, {"ExtractSize", kUtfU32},
         {"FileOffset", kUtfU64}, {"ID", kUtfU32}},
        {{'D', 'F', 100, 0, 4096, 7}, {'D', 'G', 5, 5, 6144, 3}});
    // Rows are ordered by id and point to TOC rows: id 3 to row 1 and id 7 to row 0. The order
    // differs from the TOC's, so using the id table's own row number would give the wrong member.
    std::vector<u8> itoc = rawTable("E", {{"ID", kUtfU32}, {"TocIndex", kUtfU32}}, {{3, 1}, {7, 0}});
    std::vector<u8> tocSec = chunk("TOC ", toc), itocSec = chunk("ITOC", itoc);
    std::vector<u8> header = rawTable("CpkHeader",
        {{"ContentOffset", kUtfU64}, {"TocOffset", kUtfU64}, {"TocSize", kUtfU64}, {"ItocOffset", kUtfU64},
         {"ItocSize", kUtfU64}, {"Version", kUtfU16}, {"EID", kUtfU16}, {"Files", kUtfU32}},
        {{6144, 2048, tocSec.size(), 4096, itocSec.size(), 7, 1, 2}});
    Bytes a;
    a.raw(chunk("CPK ", header)).padTo(2048).raw(tocSec).padTo(4096).raw(itocSec).padTo(6144 + 100);
    return a.b;
}

TEST(CpkArchive, TableFormAndPathLookup) {
    Opened o{tableFormArchive(), {}};
    openArchive(o);
    CpkMember m;
    ASSERT_TRUE(cpkMemberById(o.a, 7, m));
    EXPECT_STREQ(m.name, "F");
    EXPECT_EQ(m.offset, 2048u + 4096);
    EXPECT_EQ(m.extractSize, 100u);   // extract 0 with a file size: the file size
    ASSERT_TRUE(cpkMemberById(o.a, 3, m));
    EXPECT_STREQ(m.name, "G");
    EXPECT_EQ(m.offset, 2048u + 6144);
    EXPECT_FALSE(cpkMemberById(o.a, 4, m));
    // A leading separator, either slash and any letter case lead to the same member, while the
    // bare name "F" without its directory does not.
    for (const char* p : {"D/F", "/d/f", "d\\F", "\\D\\f"}) {
        ASSERT_TRUE(cpkMemberByPath(o.a, p, m)) << p;
        EXPECT_EQ(m.id, 7u) << p;
    }
    EXPECT_FALSE(cpkMemberByPath(o.a, "D/H", m));
    EXPECT_FALSE(cpkMemberByPath(o.a, "F", m));
}

// Makes repeatable test data. The compressible kind repeats every 17 bytes and shifts its
// characters by one after each 4096; the other takes the top byte of a running generator.
std::vector<u8> pattern(std::size_t n, u32 seed, bool compressible) {
    std::vector<u8> d(n);
    u32 s = seed;
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        d[i] = compressible ? u8("football archive "[i % 17] + (i / 4096)) : u8(s >> 24);
    }
    return d;
}

TEST(CpkWriter, RoundTripsBothItocForms) {
    for (CpkItocForm form : {CpkItocForm::kIdForm, CpkItocForm::kTableForm}) {
        for (bool scramble : {false, true}) {
            std::vector<CpkMemberIn> in;
            // Ids, directories and letter case are deliberately out of order, so lookups cannot
            // succeed merely by following the input order. Id 2 repeats well but does not ask for
            // compression, and must come back stored.
            in.push_back({5, "Data", "File.BIN", pattern(100, 1, false), true, ""});
            in.push_back({0, "data/sub", "a.bin", pattern(70000, 2, true), true, "u"});
            in.push_back({2, "", "plain.txt", pattern(5000, 3, true), false, ""});
            in.push_back({1, "Data", "noise", pattern(80000, 4, false), true, ""});
            CpkOptions opt;
            opt.itoc = form;
            opt.align = 32;
            opt.scramble = scramble;
            opt.checksums = true;
            opt.attributes = {{"zero", 0}, {"big", 2048}};
            opt.groups = {"grp"};
            std::vector<CpkWritten> placed;
            Opened o{cpkBuild(in, opt, &placed), {}};
            openArchive(o);
            CpkHeader& h = o.a.header;
            ASSERT_NE(h.gtocSize, 0u);
            // openArchive leaves the group section alone, so it is opened here before attributes
            // and groups are asked for. An attribute written with alignment 0 reads back as 1.
            ASSERT_TRUE(cpkOpenGtoc(o.a, o.bytes.data() + h.gtocOffset, u32(h.gtocSize), true));
            EXPECT_EQ(cpkAttrAlign(o.a, "zero"), 1);
            EXPECT_EQ(cpkAttrAlign(o.a, "big"), 2048);
            EXPECT_EQ(cpkGroupRow(o.a, "grp"), 0);
            EXPECT_EQ(cpkMemberCount(o.a), 4u);
            ASSERT_EQ(placed.size(), 4u);
            for (const auto& p : placed) {
                CpkMember m;
                ASSERT_TRUE(cpkMemberById(o.a, p.id, m));
                EXPECT_EQ(m.offset, p.offset);
                EXPECT_EQ(m.fileSize, p.fileSize);
                EXPECT_EQ(m.extractSize, p.extractSize);
                const CpkMemberIn* src = nullptr;
                // Matched by id because the placed list need not follow the input order.
                for (const auto& x : in) if (x.id == p.id) src = &x;
                ASSERT_NE(src, nullptr);
                EXPECT_EQ(m.extractSize, src->data.size());
                // Sized for the larger of the stored and expanded forms, as the expansion happens
                // in place; the later resize cuts off surplus input.
                std::vector<u8> buf(std::max(m.fileSize, m.extractSize));
                std::memcpy(buf.data(), &o.bytes[m.offset], m.fileSize);
                if (m.compressed()) {
                    u8 work[kLaylaWorkSize];
                    ASSERT_EQ(laylaExpand(work, buf.data(), m.fileSize, buf.data(), m.extractSize), m.extractSize);
                }
                buf.resize(m.extractSize);
                EXPECT_EQ(buf, src->data) << p.id;
            }
            CpkMember m;
            ASSERT_TRUE(cpkMemberById(o.a, 0, m));
            EXPECT_TRUE(m.compressed());
            ASSERT_TRUE(cpkMemberById(o.a, 2, m));
            EXPECT_FALSE(m.compressed());
            ASSERT_TRUE(cpkMemberByPath(o.a, "data\\file.bin", m));   // sorted: found by halving
            EXPECT_EQ(m.id, 5u);
            ASSERT_TRUE(cpkMemberByPath(o.a, "DATA/SUB/A.BIN", m));
            EXPECT_EQ(m.id, 0u);
            ASSERT_TRUE(cpkMemberByPath(o.a, "plain.txt", m));
            EXPECT_EQ(m.id, 2u);
        }
    }
}

// Flips one bit in the id table that does not keep it from opening. The table is accepted with the
// last argument false and refused with it true, so the stored checksum alone makes the difference.
TEST(CpkWriter, ChecksumsRefuseADamagedTable) {
    std::vector<CpkMemberIn> in = {{0, "d", "f", std::vector<u8>(10, 1), false, ""}};
    CpkOptions opt;
    opt.checksums = true;
    std::vector<u8> bytes = cpkBuild(in, opt);
    CpkHeader h;
    ASSERT_EQ(cpkOpenHeader(h, bytes.data(), 2048), kCpkHeaderOk);
    ASSERT_NE(h.itocCrc, 0u);
    std::vector<u8> sec(bytes.begin() + h.itocOffset, bytes.begin() + h.itocOffset + h.itocSize);
    sec.back() ^= 1;  // padding byte inside the table
    CpkArchive a;
    cpkInit(a, h);
    // Each attempt gets a fresh copy of the damaged section, so the second does not depend on what
    // the first left in the buffer.
    std::vector<u8> copy = sec;
    EXPECT_TRUE(cpkOpenItoc(a, copy.data(), u32(copy.size()), false));
    copy = sec;
    EXPECT_FALSE(cpkOpenItoc(a, copy.data(), u32(copy.size()), true));
}

}  // namespace
