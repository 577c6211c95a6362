// The archive format: "CPK " archives whose tables are "@UTF" tables.
//
// An archive is a header section (one 2048-byte sector), optional TOC, ETOC,
// ITOC and GTOC sections and the member data. Each section is a 16-byte chunk
// and a table. Every read from a table is checked against the table's size:
// a damaged table is refused when it is opened, and a damaged value reads as
// 0, no string or no data.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

// ---- "@UTF" tables (big-endian) ----

enum UtfType : u8 {
    kUtfU8 = 0, kUtfS8 = 1, kUtfU16 = 2, kUtfS16 = 3, kUtfU32 = 4, kUtfS32 = 5,
    kUtfU64 = 6, kUtfS64 = 7, kUtfBits32 = 8, kUtfBits64 = 9,
    kUtfString = 10, kUtfData = 11, kUtfU128 = 12, kUtfNone = 13,
};
enum : u8 {
    kUtfTypeMask = 0x0F,
    kUtfNamed = 0x10,     // a u32 name offset follows
    kUtfConstant = 0x20,  // a constant of the column's type follows
    kUtfPerRow = 0x40,    // the column has a value in every row
};
inline constexpr u32 kUtfHeaderSize = 32;   // fields before the column descriptors
inline constexpr u32 kUtfBodyBase = 8;      // body offsets count from here

// Size in bytes of a value of each type; -1 for a type that does not exist.
int utfTypeSize(u32 type);

struct UtfColumn {
    u8 flags = 0;
    u8 type = kUtfNone;
    u32 name = 0;        // string-pool offset when named
    u32 constPos = 0;    // table offset of the constant, when it has one
    u32 rowPos = 0;      // offset of the value inside a row, when per-row
};

struct UtfTable {
    const u8* base = nullptr;  // the magic
    u32 length = 0;            // whole table in bytes (size field + 8)
    u32 rowsOffset = 0;        // these three count from byte 8
    u32 stringsOffset = 0;
    u32 dataOffset = 0;
    u32 nameOffset = 0;
    u16 rowWidth = 0;
    u32 rowCount = 0;
    std::vector<UtfColumn> columns;
};

struct UtfData {
    const u8* ptr = nullptr;  // null: no data
    u32 size = 0;
};

// Opens the table at buf. Refuses (false) a wrong magic, a table longer than
// the buffer, and any header field, descriptor or row area outside the table.
bool utfOpen(UtfTable& t, const void* buf, u32 bufSize);
void utfClose(UtfTable& t);
inline u32 utfRowCount(const UtfTable& t) { return t.rowCount; }
inline u32 utfColumnCount(const UtfTable& t) { return u32(t.columns.size()); }
const char* utfTableName(const UtfTable& t);          // null when unreadable
const char* utfColumnName(const UtfTable& t, int col);
// Exact, case-sensitive; the first match counts. -1 when absent.
int utfColumnIndex(const UtfTable& t, const char* name);

// Values of column col in row r: the row's value for a per-row column and r
// below the row count, else the constant, else 0 / no string / no data. A
// missing column (col < 0) reads the same way.
u32 utfGetInt(const UtfTable& t, u32 r, int col);      // types 0-5, widened without sign extension
u64 utfGetInt64(const UtfTable& t, u32 r, int col);    // types 0-5 widened, 6, 7 and 9 as stored
u64 utfGetBits(const UtfTable& t, u32 r, int col);     // raw bits of types 0-9
const char* utfGetString(const UtfTable& t, u32 r, int col);
UtfData utfGetData(const UtfTable& t, u32 r, int col);
inline u32 utfGetInt(const UtfTable& t, u32 r, const char* name) { return utfGetInt(t, r, utfColumnIndex(t, name)); }
inline u64 utfGetInt64(const UtfTable& t, u32 r, const char* name) { return utfGetInt64(t, r, utfColumnIndex(t, name)); }
inline const char* utfGetString(const UtfTable& t, u32 r, const char* name) { return utfGetString(t, r, utfColumnIndex(t, name)); }
inline UtfData utfGetData(const UtfTable& t, u32 r, const char* name) { return utfGetData(t, r, utfColumnIndex(t, name)); }

// Up to four row orders per table for look-ups by halving.
struct UtfIndex {
    int col = -1;
    std::vector<u32> rows;  // row numbers sorted by the column's integer value
};
bool utfBuildIndex(const UtfTable& t, int col, UtfIndex& out);
// A row whose column value equals v, found by halving the index; -1 when none.
s64 utfFindIndexed(const UtfTable& t, const UtfIndex& index, u64 v);

// ---- sections ----

inline constexpr u32 kCpkSector = 2048;
inline constexpr u32 kCpkChunkSize = 16;
inline constexpr u32 kCpkHeaderTableMax = kCpkSector - kCpkChunkSize;  // 2032

// Table scrambling: the running key and its multiplier.
inline constexpr u16 kCpkScrambleKey = 0x4D31;
inline constexpr u16 kCpkScrambleMul = 0x1B87;
void cpkScramble(u8* table, u32 length);   // its own inverse

// Table and member checksums.
inline constexpr u32 kCpkCrcMul = 0x9E3779B1u;
inline constexpr u32 kCpkCrcSeedToc = 0x544F4331u;
inline constexpr u32 kCpkCrcSeedItoc = 0x49544F43u;
inline constexpr u32 kCpkCrcSeedGtoc = 0x47544F43u;
u32 cpkChecksum(const void* data, u32 length, u32 seed);   // the stored form; 0 is never returned

// Opens a non-header section held whole in buf (sectionSize bytes, chunk
// included). A scrambled table is unscrambled in place. With check set and a
// non-zero crc the table must match it. False when the section is unusable.
bool cpkOpenSection(UtfTable& t, u8* buf, u32 sectionSize, bool check = false, u32 crc = 0, u32 seed = 0);

// ---- the archive ----

struct CpkHeader {
    u64 contentOffset = 0;
    u64 tocOffset = 0, tocSize = 0;
    u64 etocOffset = 0, etocSize = 0;
    u64 itocOffset = 0, itocSize = 0;
    u64 gtocOffset = 0, gtocSize = 0;
    u16 version = 0, revision = 0, align = 0, sorted = 0, eid = 0;
    u32 cpkMode = 0, codec = 0, dpkItoc = 0;
    u32 tocCrc = 0, itocCrc = 0, gtocCrc = 0;
    u32 files = 0;
    std::string comment, tvers;
};

enum : int {
    kCpkHeaderOk = 0,
    kCpkHeaderTooLong = 1,   // table longer than 2032 bytes
    kCpkHeaderNotCpk = 2,    // chunk is not "CPK "
    kCpkHeaderBadTable = 3,  // table not readable
};
// Opens the header section at buf (at least the chunk and its table; normally
// the first sector). A scrambled table is unscrambled in place.
int cpkOpenHeader(CpkHeader& h, u8* buf, u32 size);

struct CpkMember {
    u32 id = 0;
    u64 offset = 0;        // from the archive's start
    u32 fileSize = 0;      // stored bytes
    u32 extractSize = 0;   // bytes after expansion
    u32 crc = 0;
    const char* dir = nullptr;
    const char* name = nullptr;
    s64 tocRow = -1;
    bool compressed() const { return fileSize != extractSize; }
};

struct ItocEntry {
    u32 id, fileSize, extractSize, crc;
    u64 offset;
};

struct CpkArchive {
    CpkHeader header;
    bool hasToc = false, hasItoc = false, hasGtoc = false;
    UtfTable toc;
    UtfTable itoc, itocL, itocH;   // id form: DataL and DataH
    UtfIndex itocIds;              // table form: rows by id
    UtfIndex tocIds;               // TOC rows by their ID column
    std::vector<ItocEntry> ids;    // id form: both tables merged by id, with positions
    UtfTable gtoc, gdata, fdata, attrs;
    struct TocCols { int dir = -1, name = -1, size = -1, extract = -1, offset = -1, id = -1, user = -1, crc = -1; } tc;
};

void cpkInit(CpkArchive& a, const CpkHeader& h);
// Sections over the caller's buffers (each held whole, chunk included; the
// buffer must outlive the archive). False when the section is unusable.
bool cpkOpenToc(CpkArchive& a, u8* buf, u32 size, bool check = false);
bool cpkOpenItoc(CpkArchive& a, u8* buf, u32 size, bool check = false);
bool cpkOpenGtoc(CpkArchive& a, u8* buf, u32 size, bool check = false);
void cpkClose(CpkArchive& a);

// The member alignment in the id layout; a zero alignment counts as 1.
u32 cpkAlign(const CpkArchive& a);
// Number of members the tables describe.
u32 cpkMemberCount(const CpkArchive& a);
bool cpkMemberByRow(const CpkArchive& a, u32 tocRow, CpkMember& m);
bool cpkMemberById(const CpkArchive& a, u32 id, CpkMember& m);
// "folder/name", one leading slash allowed; case and slash direction ignored.
bool cpkMemberByPath(const CpkArchive& a, const char* path, CpkMember& m);
// The n-th member in id order (the ITOC's order, else the TOC's); for listings.
bool cpkMemberAt(const CpkArchive& a, u32 n, CpkMember& m);

// Group table look-ups: the Gdata row named by a slash-separated group path, and
// an attribute's alignment (0 or less counts as 1). -1 when not found.
s64 cpkGroupRow(const CpkArchive& a, const char* path);
s64 cpkAttrAlign(const CpkArchive& a, const char* name);

// Path comparison of the TOC: a-z equal A-Z, backslash equals slash.
int cpkPathCompare(const char* a, const char* b);
