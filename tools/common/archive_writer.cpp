/*
 * Builds @UTF tables and whole CPK archives in memory, and writes the bytes to disk.
 * UtfBuilder::build turns columns and rows into one big-endian table, gathering strings and data
 * blobs in pools that go behind the rows. cpkBuild uses such tables for the header, TOC, ITOC and
 * GTOC, some nested in others as blobs. It compresses the members, builds the tables once to learn
 * their sizes, places them, builds them again with the real member positions, and then lays
 * everything out in file order.
 */
#include "archive_writer.h"

#include "archive_compressor.h"
#include "runtime/archive_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

// Appends the low bytes of v, most significant first; higher bits are dropped. putBe(out, 0x1234,
// 2) adds 12 34, while setBe overwrites bytes that must already exist.
void putBe(std::vector<u8>& out, u64 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(u8(v >> (8 * i)));
}
void setBe(std::vector<u8>& out, std::size_t at, u64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = u8(v >> (8 * (bytes - 1 - i)));
}

// Collects what the fields of one table refer to by offset. Equal strings share one
// zero-terminated entry, and offsets stay valid because the pools only grow.
struct Pools {
    std::vector<u8> strings;
    std::map<std::string, u32> stringAt;
    std::vector<u8> data;
    u32 str(const std::string& s) {
        auto it = stringAt.find(s);
        if (it != stringAt.end()) return it->second;
        u32 off = u32(strings.size());
        strings.insert(strings.end(), s.begin(), s.end());
        strings.push_back(0);
        stringAt.emplace(s, off);
        return off;
    }
    // Each blob starts at a multiple of 8 within the pool: after a 5-byte blob at 0, the next one
    // gets offset 8. build aligns the pool itself, so the blobs are aligned in the table too.
    u32 blob(const std::vector<u8>& d) {
        while (data.size() % 8) data.push_back(0);
        u32 off = u32(data.size());
        data.insert(data.end(), d.begin(), d.end());
        return off;
    }
};

// Writes one field in the form its column type asks for, whatever kind of value it is given. The
// width must not depend on the value, since rows have a fixed size: missing data still takes 8
// zero bytes.
void encode(std::vector<u8>& out, u8 type, const UtfValue& v, Pools& pools) {
    switch (type) {
    case kUtfString:
        putBe(out, v.kind == UtfValue::kStr ? pools.str(v.str) : 0, 4);
        return;
    case kUtfData:
        if (v.kind == UtfValue::kData && !v.data.empty()) {
            putBe(out, pools.blob(v.data), 4);
            putBe(out, v.data.size(), 4);
        } else {
            putBe(out, 0, 8);
        }
        return;
    case kUtfU128:
        putBe(out, v.num, 8);
        putBe(out, v.num2, 8);
        return;
    default: {
        int size = utfTypeSize(type);
        if (size > 0) putBe(out, v.num, size);
    }
    }
}

}  // namespace

std::vector<u8> UtfBuilder::build() const {
    Pools pools;
    // The first string gets offset 0, the value encode writes for a missing string, so such fields
    // point at this entry. It must go in before the table name.
    pools.str("<NULL>");
    const u32 nameOff = pools.str(name);
    std::vector<u8> desc;
    u32 rowWidth = 0;
    for (const auto& c : columns) {
        if (utfTypeSize(c.type) < 0) throw std::runtime_error("utf: bad column type");
        u8 flags = c.type;
        if (!c.name.empty()) flags |= kUtfNamed;
        if (c.store == UtfStore::kConstant) flags |= kUtfConstant;
        // rowWidth counts only per-row columns, and utfTypeSize must agree with the bytes encode
        // writes for that type, or the rows would not match the width in the header.
        if (c.store == UtfStore::kPerRow) flags |= kUtfPerRow, rowWidth += u32(utfTypeSize(c.type));
        desc.push_back(flags);
        if (!c.name.empty()) putBe(desc, pools.str(c.name), 4);
        if (c.store == UtfStore::kConstant) encode(desc, c.type, c.constant, pools);
    }
    std::vector<u8> rowBytes;
    // A row shorter than the column list is filled up with empty values, and values given for
    // constant or zero columns are skipped. This must finish before the offsets below are
    // computed, because encoding rows can still add strings and blobs.
    for (const auto& r : rows)
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].store == UtfStore::kPerRow)
                encode(rowBytes, columns[i].type, i < r.size() ? r[i] : UtfValue{}, pools);

    const u32 rowsAt = kUtfHeaderSize + u32(desc.size());
    const u32 stringsAt = rowsAt + u32(rowBytes.size());
    u32 dataAt = stringsAt + u32(pools.strings.size());
    dataAt = (dataAt + 7) & ~7u;
    u32 total = dataAt + u32(pools.data.size());
    total = (total + 7) & ~7u;
    if (rowsAt - kUtfBodyBase > 0xFFFF || rowWidth > 0xFFFF || columns.size() > 0xFFFF)
        throw std::runtime_error("utf: table too wide");

    std::vector<u8> out(kUtfHeaderSize, 0);
    std::memcpy(out.data(), "@UTF", 4);
    setBe(out, 4, total - kUtfBodyBase, 4);
    setBe(out, 8, 1, 2);
    setBe(out, 10, rowsAt - kUtfBodyBase, 2);
    setBe(out, 12, stringsAt - kUtfBodyBase, 4);
    setBe(out, 16, dataAt - kUtfBodyBase, 4);
    setBe(out, 20, nameOff, 4);
    setBe(out, 24, columns.size(), 2);
    setBe(out, 26, rowWidth, 2);
    setBe(out, 28, rows.size(), 4);
    out.insert(out.end(), desc.begin(), desc.end());
    out.insert(out.end(), rowBytes.begin(), rowBytes.end());
    out.insert(out.end(), pools.strings.begin(), pools.strings.end());
    out.resize(dataAt, 0);
    out.insert(out.end(), pools.data.begin(), pools.data.end());
    out.resize(total, 0);
    return out;
}

namespace {

// Divides instead of masking, so a need not be a power of two, but it must not be 0: roundUp(100,
// 48) is 147 / 48 * 48 = 144.
u64 roundUp(u64 v, u64 a) { return (v + a - 1) / a * a; }

// table comes by value because scrambling changes it in place; the caller's copy stays plain. The
// size at byte 8 covers the table without the chunk header in front of it.
std::vector<u8> section(const char id[4], std::vector<u8> table, bool scramble) {
    std::vector<u8> out(kCpkChunkSize, 0);
    std::memcpy(out.data(), id, 4);
    out[4] = scramble ? 0 : 0xFF;
    wrU32(&out[8], u32(table.size()));
    if (scramble) cpkScramble(table.data(), u32(table.size()));
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

// in points into cpkBuild's members vector, which must therefore not be resorted or resized once
// these entries exist. pos is filled in by buildTables.
struct Stored {
    const CpkMemberIn* in;
    std::vector<u8> bytes;   // as stored (compressed or plain)
    u32 extract;
    u64 pos;
};

}  // namespace

std::vector<u8> cpkBuild(std::vector<CpkMemberIn> members, const CpkOptions& o, std::vector<CpkWritten>* placed) {
    // Id order carries through what follows: duplicates become neighbours, back() has the largest
    // id, and the members' bytes are stored in this order whatever the TOC order is.
    std::sort(members.begin(), members.end(), [](const CpkMemberIn& a, const CpkMemberIn& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < members.size(); ++i)
        if (members[i].id == members[i - 1].id) throw std::runtime_error("cpk: duplicate member id");
    if (o.itoc == CpkItocForm::kIdForm && !members.empty() && members.back().id > 0xFFFF)
        throw std::runtime_error("cpk: member id above 65535");
    if (o.itoc == CpkItocForm::kTableForm && !o.toc) throw std::runtime_error("cpk: table-form ITOC needs a TOC");
    const u32 align = o.align ? o.align : 1;

    std::vector<Stored> stored;
    stored.reserve(members.size());
    for (const auto& m : members) {
        Stored s{&m, {}, u32(m.data.size()), 0};
        if (m.compress) s.bytes = laylaCompress(m.data);
        if (s.bytes.empty()) s.bytes = m.data;
        stored.push_back(std::move(s));
    }

    // Positions only depend on the content offset, which depends on the table
    // sizes; the tables' sizes do not depend on the positions' values.
    auto buildTables = [&](u64 content, std::vector<u8>& toc, std::vector<u8>& itoc, std::vector<u8>& gtoc) {
        // pos is absolute in the file. Each member takes its size rounded up to align: with 2048,
        // a 3000-byte member pushes the next one 4096 further on. An empty member takes no room
        // and shares its position with the next.
        u64 pos = content;
        for (auto& s : stored) {
            s.pos = pos;
            pos += roundUp(s.bytes.size(), align);
        }
        std::vector<std::size_t> tocOrder(stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i) tocOrder[i] = i;
        if (o.sorted)
            std::stable_sort(tocOrder.begin(), tocOrder.end(), [&](std::size_t a, std::size_t b) {
                int c = cpkPathCompare(stored[a].in->dir.c_str(), stored[b].in->dir.c_str());
                if (c) return c < 0;
                return cpkPathCompare(stored[a].in->name.c_str(), stored[b].in->name.c_str()) < 0;
            });
        toc.clear();
        itoc.clear();
        gtoc.clear();
        if (o.toc) {
            UtfBuilder t;
            t.name = "CpkTocInfo";
            int cDir = t.column("DirName", kUtfString), cName = t.column("FileName", kUtfString);
            int cSize = t.column("FileSize", kUtfU32), cExt = t.column("ExtractSize", kUtfU32);
            int cOff = t.column("FileOffset", kUtfU64), cId = t.column("ID", kUtfU32);
            int cUser = t.column("UserString", kUtfString);
            int cCrc = o.checksums ? t.column("CRC", kUtfU32) : -1;
            // Versions below 8 count member offsets from kCpkSector, the others from the content
            // start, where the first member gets 0. In the sizing pass, with content 0, the older
            // form wraps below zero, which does not matter because the field is 8 bytes wide
            // whatever its value.
            const u64 base = o.version < 8 ? kCpkSector : content;
            for (std::size_t i : tocOrder) {
                const Stored& s = stored[i];
                auto& r = t.row();
                r[cDir] = s.in->dir.empty() ? UtfValue::none() : UtfValue::s(s.in->dir);
                r[cName] = UtfValue::s(s.in->name);
                r[cSize] = UtfValue::n(s.bytes.size());
                r[cExt] = UtfValue::n(s.extract);
                r[cOff] = UtfValue::n(s.pos - base);
                r[cId] = UtfValue::n(s.in->id);
                r[cUser] = s.in->user.empty() ? UtfValue::none() : UtfValue::s(s.in->user);
                if (cCrc >= 0) r[cCrc] = UtfValue::n(cpkChecksum(s.bytes.data(), u32(s.bytes.size()), u32(s.bytes.size())));
            }
            toc = t.build();
            if (o.itoc == CpkItocForm::kTableForm) {
                UtfBuilder it;
                it.name = "CpkExtendId";
                it.column("ID", kUtfU32);
                it.column("TocIndex", kUtfU32);
                // tocOrder[k] is the index in stored of TOC row k; rowOf inverts it, so that ITOC
                // rows in id order can name their TOC row. A tocOrder of {2, 0, 1} gives a rowOf
                // of {1, 2, 0}.
                std::vector<u32> rowOf(stored.size());
                for (std::size_t k = 0; k < tocOrder.size(); ++k) rowOf[tocOrder[k]] = u32(k);
                for (std::size_t i = 0; i < stored.size(); ++i) {
                    auto& r = it.row();
                    r[0] = UtfValue::n(stored[i].in->id);
                    r[1] = UtfValue::n(rowOf[i]);
                }
                itoc = it.build();
            }
        }
        if (o.itoc == CpkItocForm::kIdForm) {
            UtfBuilder lo, hi;
            lo.name = "CpkItocL";
            hi.name = "CpkItocH";
            lo.column("ID", kUtfU16); lo.column("FileSize", kUtfU16); lo.column("ExtractSize", kUtfU16);
            hi.column("ID", kUtfU16); hi.column("FileSize", kUtfU32); hi.column("ExtractSize", kUtfU32);
            if (o.itocCrcColumn) { lo.column("CRC", kUtfU32); hi.column("CRC", kUtfU32); }
            for (const auto& s : stored) {
                // DataL has 2-byte size columns, so both sizes must fit: 70000 bytes compressed to
                // 30000 still go to DataH.
                bool small = s.bytes.size() < 0x10000 && s.extract < 0x10000;
                auto& r = (small ? lo : hi).row();
                r[0] = UtfValue::n(s.in->id);
                r[1] = UtfValue::n(s.bytes.size());
                r[2] = UtfValue::n(s.extract);
                if (o.itocCrcColumn) r[3] = UtfValue::n(cpkChecksum(s.bytes.data(), u32(s.bytes.size()), u32(s.bytes.size())));
            }
            UtfBuilder it;
            it.name = "CpkItocInfo";
            it.column("FilesL", kUtfU32, UtfStore::kConstant, UtfValue::n(lo.rows.size()));
            it.column("FilesH", kUtfU32, UtfStore::kConstant, UtfValue::n(hi.rows.size()));
            int cl = it.column("DataL", kUtfData), ch = it.column("DataH", kUtfData);
            auto& r = it.row();
            r[cl] = lo.rows.empty() ? UtfValue::none() : UtfValue::d(lo.build());
            r[ch] = hi.rows.empty() ? UtfValue::none() : UtfValue::d(hi.build());
            itoc = it.build();
        }
        if (!o.groups.empty() || !o.attributes.empty()) {
            UtfBuilder g, f, a, top;
            g.name = "CpkGtocGlink";
            g.column("Gname", kUtfString); g.column("Child", kUtfS32); g.column("Next", kUtfS32);
            for (const auto& n : o.groups) { auto& r = g.row(); r[0] = UtfValue::s(n); r[1] = UtfValue::n(u32(-1)); r[2] = UtfValue::n(u32(-1)); }
            f.name = "CpkGtocFlink";
            f.column("Anum", kUtfU16); f.column("Next", kUtfS32); f.column("Child", kUtfS32); f.column("SortFlink", kUtfS32);
            a.name = "CpkGtocAttr";
            a.column("Aname", kUtfString); a.column("Align", kUtfU16);
            for (const auto& [n, al] : o.attributes) { auto& r = a.row(); r[0] = UtfValue::s(n); r[1] = UtfValue::n(al); }
            top.name = "CpkGtocInfo";
            top.column("Gdata", kUtfData); top.column("Fdata", kUtfData); top.column("AttrData", kUtfData);
            auto& r = top.row();
            r[0] = g.rows.empty() ? UtfValue::none() : UtfValue::d(g.build());
            r[1] = f.rows.empty() ? UtfValue::none() : UtfValue::d(f.build());
            r[2] = a.rows.empty() ? UtfValue::none() : UtfValue::d(a.build());
            gtoc = top.build();
        }
    };

    std::vector<u8> toc, itoc, gtoc;
    buildTables(0, toc, itoc, gtoc);
    u64 cursor = kCpkSector;
    auto place = [&](const std::vector<u8>& t) -> u64 {
        if (t.empty()) return 0;
        u64 at = cursor;
        cursor = roundUp(cursor + kCpkChunkSize + t.size(), kCpkSector);
        return at;
    };
    const u64 tocAt = place(toc), itocAt = place(itoc), gtocAt = place(gtoc);
    const u64 content = roundUp(cursor, std::max<u64>(kCpkSector, align));
    // The tables must come out as long as in the first pass, since tocAt, itocAt, gtocAt and
    // content were derived from those sizes. A new field whose width varies with the position
    // would break this.
    buildTables(content, toc, itoc, gtoc);

    UtfBuilder h;
    h.name = "CpkHeader";
    auto& row = h.row();
    // The only row was added before any column, so each helper widens it to the new column count
    // before storing the value.
    auto col64 = [&](const char* n, u64 v) { int c = h.column(n, kUtfU64); h.rows[0].resize(h.columns.size()); h.rows[0][c] = UtfValue::n(v); };
    auto col32 = [&](const char* n, u64 v) { int c = h.column(n, kUtfU32); h.rows[0].resize(h.columns.size()); h.rows[0][c] = UtfValue::n(v); };
    auto col16 = [&](const char* n, u64 v) { int c = h.column(n, kUtfU16); h.rows[0].resize(h.columns.size()); h.rows[0][c] = UtfValue::n(v); };
    (void)row;
    // Runs to the end of the last member's bytes, without padding: with content at 8192 and a last
    // member of 100 bytes at 12288 it is 4196.
    u64 contentSize = stored.empty() ? 0 : stored.back().pos + stored.back().bytes.size() - content;
    const u32 tocCrc = o.checksums && !toc.empty() ? cpkChecksum(toc.data(), u32(toc.size()), kCpkCrcSeedToc) : 0;
    const u32 itocCrc = o.checksums && !itoc.empty() ? cpkChecksum(itoc.data(), u32(itoc.size()), kCpkCrcSeedItoc) : 0;
    const u32 gtocCrc = o.checksums && !gtoc.empty() ? cpkChecksum(gtoc.data(), u32(gtoc.size()), kCpkCrcSeedGtoc) : 0;
    col64("UpdateDateTime", 1);
    col64("ContentOffset", content);
    col64("ContentSize", contentSize);
    col64("TocOffset", tocAt);
    col64("TocSize", toc.empty() ? 0 : toc.size() + kCpkChunkSize);
    col32("TocCrc", tocCrc);
    col64("EtocOffset", 0);
    col64("EtocSize", 0);
    col64("ItocOffset", itocAt);
    col64("ItocSize", itoc.empty() ? 0 : itoc.size() + kCpkChunkSize);
    col32("ItocCrc", itocCrc);
    col64("GtocOffset", gtocAt);
    col64("GtocSize", gtoc.empty() ? 0 : gtoc.size() + kCpkChunkSize);
    col32("GtocCrc", gtocCrc);
    col32("Files", stored.size());
    col16("Version", o.version);
    col16("Revision", 0);
    col16("Align", o.align);
    col16("Sorted", o.sorted ? 1 : 0);
    col16("EID", o.itoc == CpkItocForm::kTableForm ? 1 : 0);
    col32("CpkMode", o.itoc == CpkItocForm::kIdForm ? 0 : 1);
    {
        int c = h.column("Tvers", kUtfString);
        h.rows[0].resize(h.columns.size());
        h.rows[0][c] = UtfValue::s("QALCPK 1.0");
        c = h.column("Comment", kUtfString);
        h.rows[0].resize(h.columns.size());
        h.rows[0][c] = o.comment.empty() ? UtfValue::none() : UtfValue::s(o.comment);
    }
    col32("Codec", 0);
    col32("DpkItoc", 0);
    std::vector<u8> header = h.build();
    if (header.size() > kCpkHeaderTableMax) throw std::runtime_error("cpk: header table too long");

    std::vector<u8> out = section("CPK ", header, o.scramble);
    auto putSection = [&](u64 at, const char id[4], const std::vector<u8>& t) {
        if (t.empty()) return;
        std::vector<u8> s = section(id, t, o.scramble);
        // Bytes are appended, so the calls must follow the order in which place handed out the
        // offsets; a section written late would land behind its recorded offset.
        if (out.size() < at) out.resize(at, 0);
        out.insert(out.end(), s.begin(), s.end());
    };
    // Fills the rest of the first sector. resize would also cut a longer header section, so
    // kCpkHeaderTableMax plus kCpkChunkSize must not exceed kCpkSector.
    out.resize(kCpkSector, 0);
    putSection(tocAt, "TOC ", toc);
    putSection(itocAt, "ITOC", itoc);
    putSection(gtocAt, "GTOC", gtoc);
    for (const auto& s : stored) {
        if (out.size() < s.pos) out.resize(s.pos, 0);
        out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    }
    if (out.size() < content) out.resize(content, 0);
    if (placed) {
        placed->clear();
        // These positions are absolute, unlike the FileOffset values in the TOC.
        for (const auto& s : stored) placed->push_back({s.in->id, s.pos, u32(s.bytes.size()), s.extract});
    }
    return out;
}

bool cpkWriteFile(const std::string& path, const std::vector<u8>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and because buffered
    // bytes may fail to be written only then. A failed call can leave a partial file behind.
    return std::fclose(f) == 0 && ok;
}
