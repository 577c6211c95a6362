// Writers for "@UTF" tables and "CPK " archives (fixtures and the sample disc).
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

// ---- "@UTF" tables ----

struct UtfValue {
    enum Kind : u8 { kNum, kStr, kData, kNull } kind = kNull;
    u64 num = 0, num2 = 0;       // num2: low half of a 16-byte value
    std::string str;
    std::vector<u8> data;
    static UtfValue n(u64 v) { UtfValue x; x.kind = kNum; x.num = v; return x; }
    static UtfValue s(std::string v) { UtfValue x; x.kind = kStr; x.str = std::move(v); return x; }
    static UtfValue d(std::vector<u8> v) { UtfValue x; x.kind = kData; x.data = std::move(v); return x; }
    static UtfValue none() { return {}; }   // 0, no string, no data
};

enum class UtfStore : u8 {
    kPerRow,     // a value in every row
    kConstant,   // one value in the descriptor
    kZero,       // no value at all: reads as 0
};

struct UtfColumnSpec {
    std::string name;     // empty: an unnamed column
    u8 type = 4;          // UtfType
    UtfStore store = UtfStore::kPerRow;
    UtfValue constant;
};

struct UtfBuilder {
    std::string name;
    std::vector<UtfColumnSpec> columns;
    std::vector<std::vector<UtfValue>> rows;   // per-row values, one per column (others ignored)

    int column(std::string colName, u8 type, UtfStore store = UtfStore::kPerRow, UtfValue constant = {}) {
        columns.push_back({std::move(colName), type, store, std::move(constant)});
        return int(columns.size()) - 1;
    }
    std::vector<UtfValue>& row() {
        rows.emplace_back(columns.size());
        return rows.back();
    }
    std::vector<u8> build() const;
};

// ---- "CPK " archives ----

struct CpkMemberIn {
    u32 id = 0;
    std::string dir, name;       // TOC path (folder part may be empty)
    std::vector<u8> data;
    bool compress = true;        // stored plain anyway when it does not pay
    std::string user;
};

enum class CpkItocForm : u8 { kNone, kIdForm, kTableForm };

struct CpkOptions {
    u16 align = 2048;
    bool toc = true;
    CpkItocForm itoc = CpkItocForm::kIdForm;
    u16 version = 8;
    bool sorted = true;          // TOC rows in path order
    bool scramble = false;
    bool checksums = false;
    bool itocCrcColumn = false;  // a fourth (checksum) column in DataL/DataH
    std::string comment;
    std::vector<std::string> groups;                       // GTOC Gdata names
    std::vector<std::pair<std::string, u16>> attributes;   // GTOC AttrData {name, align}
};

struct CpkWritten {
    u32 id;
    u64 offset;
    u32 fileSize, extractSize;
};

// The archive's bytes. Ids must be unique and, with an id-form ITOC, below 65536.
// `placed`, when given, receives each member's position and sizes in id order.
std::vector<u8> cpkBuild(std::vector<CpkMemberIn> members, const CpkOptions& options = {},
                         std::vector<CpkWritten>* placed = nullptr);
bool cpkWriteFile(const std::string& path, const std::vector<u8>& bytes);
